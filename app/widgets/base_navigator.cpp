#include "widgets/base_navigator.h"

#include "models/app_state.h"

namespace tw {

namespace {
ViewModeSource &viewModeSource() {
    static ViewModeSource source;
    return source;
}
} // namespace

void setViewModeSource(ViewModeSource source) {
    viewModeSource() = std::move(source);
}

ViewMode currentViewMode(const QWidget *navigator) {
    if (const ViewModeSource &source = viewModeSource())
        return source();
    return viewModeForWidth(navigator ? navigator->width() : 0.0);
}

std::unique_ptr<PageRoute> BaseNavigator::routeFor(const QWidget *navigator, QWidget *page) {
    if (currentViewMode(navigator) == ViewMode::mobile)
        return std::make_unique<CommonRoute>(page);
    return std::make_unique<CommonDesktopRoute>(page);
}

} // namespace tw
