#pragma once

// Opening a page in the form that suits the window: BaseNavigator::push reads
// the view mode once, at the call. In mobile view (up to 600 wide) the page
// slides in (CommonRoute); wider, it fades in (CommonDesktopRoute).
//
// The view mode comes from the process-wide ViewModeSource, which the app
// points at its state's AppState::viewMode(); without one, or while it
// follows nothing, it is the navigator's own width.

#include "enum/enums.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"

#include <functional>
#include <optional>

namespace tw {

// Where the kit reads the view mode: the composition root makes the one
// instance (ProcessWide<ViewModeSource>), and the app session has it follow
// its store while the store lives. A test makes its own.
class ViewModeSource {
public:
    using Read = std::function<ViewMode()>;

    ViewModeSource() = default;
    explicit ViewModeSource(Read read)
        : m_read(std::move(read)) {}

    // `read` answers from now on; an empty one answers nothing.
    void follow(Read read) { m_read = std::move(read); }
    std::optional<ViewMode> viewMode() const;

private:
    Read m_read;
};

// The view mode now: the source's answer, else the navigator's width.
ViewMode currentViewMode(const QWidget *navigator);

class BaseNavigator {
public:
    // Pushes `page` on the nearest navigator of `from` and completes with the
    // value it is closed with. Without a navigator the page is dropped and
    // the result is none.
    template <class T>
    [[nodiscard]] static QCoro::Task<std::optional<T>> push(const QWidget *from, QWidget *page);

    // The route push would use now.
    static std::unique_ptr<PageRoute> routeFor(const QWidget *navigator, QWidget *page);
};

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>> BaseNavigator::push(const QWidget *from,
                                                                QWidget *page) {
    Navigator *navigator = navigatorFor(from, page, "a page");
    if (!navigator)
        co_return std::nullopt;
    QCoro::Task<std::optional<T>> pending = navigator->push<T>(routeFor(navigator, page));
    co_return co_await pending;
}

} // namespace tw
