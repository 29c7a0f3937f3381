/*
 * Chooses how a page appears from the view mode, asking the process-wide source first and falling
 * back on the navigator's width.
 */
#include "widgets/base_navigator.h"

#include "base/process_wide.h"
#include "models/app_state.h"

namespace tw {

std::optional<ViewMode> ViewModeSource::viewMode() const {
    // Calling an empty std::function throws; none sends currentViewMode() to the width instead.
    if (!m_read)
        return std::nullopt;
    return m_read();
}

ViewMode currentViewMode(const QWidget *navigator) {
    if (const ViewModeSource *source = ProcessWide<ViewModeSource>::find())
        if (const std::optional<ViewMode> mode = source->viewMode())
            return *mode;
    return viewModeForWidth(navigator ? navigator->width() : 0.0);
}

std::unique_ptr<PageRoute> BaseNavigator::routeFor(const QWidget *navigator, QWidget *page) {
    if (currentViewMode(navigator) == ViewMode::mobile)
        return std::make_unique<CommonRoute>(page);
    return std::make_unique<CommonDesktopRoute>(page);
}

} // namespace tw
