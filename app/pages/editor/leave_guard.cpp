/*
 * Filters the events of a page and of its route's host widget, and answers a back request on
 * either by calling the page's callback. Further requests are swallowed until the page calls
 * done().
 */
#include "pages/editor/leave_guard.h"

#include "widgets/navigator.h"

#include <QEvent>
#include <QWidget>

namespace tw {

LeaveGuard::LeaveGuard(QWidget *page, std::function<void()> onLeave)
    : QObject(page)
    , m_page(page)
    , m_onLeave(std::move(onLeave)) {
    page->installEventFilter(this);
}

void LeaveGuard::watchHost() {
    Navigator *nav = Navigator::of(m_page);
    Route *route = nav ? nav->routeOf(m_page) : nullptr;
    QWidget *host = route ? route->host() : nullptr;
    if (host && host != m_host) {
        m_host = host;
        host->installEventFilter(this);
    }
}

bool LeaveGuard::eventFilter(QObject *watched, QEvent *event) {
    // The guard can be made before the page is in a route, so the host is looked up when the page
    // is shown.
    if (watched == m_page && event->type() == QEvent::Show)
        watchHost();
    if (event->type() == BackRequestEvent::eventType()) {
        event->accept();
        if (!m_asking) {
            // Set before the call, because the callback may finish at once and call done() inside
            // it; set afterwards, the flag would stay true and block later requests.
            m_asking = true;
            m_onLeave();
        }
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tw
