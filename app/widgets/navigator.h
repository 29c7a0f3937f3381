#pragma once

// The navigator: a widget holding a stack of routes (full pages, and on top
// of them sheets, dialogs and popups with their barriers). Opening a route
// gives a task that completes with the value the route is closed with, or
// none. The nearest navigator of a widget is its nearest ancestor; the root
// navigator is the outermost one of its window.
//
// Back requests (Esc, Alt+Left, the mouse's back button) go first to the top
// route's widgets as a BackRequestEvent (a page in search mode takes it), then
// close the top route; with nothing to close they go to the outer navigator.
// While a transition runs the pages take no input. A modal route keeps the
// keyboard focus inside itself; when a route closes, the focus returns to the
// control that had it when the route opened.

#include "common/completer.h"
#include "widgets/value_animator.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <any>
#include <chrono>
#include <memory>
#include <optional>

namespace tw {

class Navigator;

// Sent to the focused widget of the top route (and on up to the route's
// host) before a back request closes the route; accept it to keep the route.
class BackRequestEvent : public QEvent {
public:
    BackRequestEvent();
    static QEvent::Type eventType();
};

class Route : public QObject {
    Q_OBJECT
public:
    Route(std::chrono::milliseconds forwardDuration, std::chrono::milliseconds reverseDuration);
    ~Route() override;

    ValueAnimator *animation() const { return m_animation; }
    Navigator *navigator() const { return m_navigator; }
    // The widget that shows the route, covering the whole navigator.
    QWidget *host() const { return m_host; }
    bool isPopping() const { return m_popping; }

    // An opaque route hides the routes beneath once it has fully arrived.
    virtual bool opaque() const { return true; }
    // A modal route has a barrier and keeps the focus inside itself.
    virtual bool isModal() const { return false; }
    // Standard page routes drift aside (their cover animation runs) while a
    // standard page route comes on top of them.
    virtual bool isStandardPage() const { return false; }
    virtual bool runsCoverOf(const Route *) const { return false; }
    // True while nothing of the routes beneath shows through this one, so
    // they need not be drawn: an opaque route once it has arrived, or a
    // route that paints a picture of them instead.
    virtual bool hidesRoutesBeneath() const;

signals:
    // The route has fully arrived (or, under reduced motion, at once).
    void arrived();

protected:
    virtual QWidget *createHost(Navigator *navigator) = 0;
    virtual void didPush() {}
    // The route starts to close (its value is already set).
    virtual void didPop() {}
    // A route above starts to cover this one with its animation, or stops.
    virtual void coveredBy(ValueAnimator *) {}
    virtual void uncovered() {}
    virtual void navigatorResized() {}
    // The widget that gets the focus when the route has arrived: the control
    // its page named, else preferredFocus(), else its first control.
    virtual QWidget *initialFocus() const;
    virtual QWidget *preferredFocus() const { return nullptr; }

private:
    friend class Navigator;
    ValueAnimator *m_animation;
    QPointer<Navigator> m_navigator;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_opener;
    Completer<std::optional<std::any>> m_result;
    bool m_popping = false;
    bool m_coveringBeneath = false;
};

class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The first page, shown at once (a standard page route that can't be
    // closed).
    void setInitialPage(QWidget *page);

    // Opens the route on top; completes with the value it closes with.
    [[nodiscard]] QCoro::Task<std::optional<std::any>> pushRoute(std::unique_ptr<Route> route);
    template <class T>
    [[nodiscard]] QCoro::Task<std::optional<T>> push(std::unique_ptr<Route> route);

    // Opens the route on top and, once it has arrived, closes every other
    // route at once (their waiters get none): the route becomes the first
    // page, which can't be closed. Completes with the value it closes with.
    [[nodiscard]] QCoro::Task<std::optional<std::any>> resetTo(std::unique_ptr<Route> route);

    // True when a route can be closed (the first page can't).
    bool canPop() const;
    // Closes the top route with the value; ignored when nothing can close.
    void pop(std::any value = {});
    // Closes the given route (animated when it is the top one).
    void removeRoute(Route *route, std::any value = {});
    // Esc, Alt+Left and the mouse's back button: true when handled here.
    bool handleBackRequest();

    Route *topRoute() const;
    QList<Route *> routes() const;
    // The route whose host holds the widget, or none.
    Route *routeOf(const QWidget *widget) const;
    bool isTransitioning() const;

    static Navigator *of(const QWidget *widget);
    static Navigator *rootOf(const QWidget *widget);

    // Renders the routes that show beneath `route` (for backdrops) into an
    // image of `scale` times the navigator's size in device pixels. Safe on
    // a navigator that was never shown: rendering one delivers its pending
    // resize, and the routes hear of it only after the picture is done.
    QImage renderBeneath(const Route *route, double scale = 1.0) const;
    // True when a route on its way out still shows beneath `route`: drawn in
    // the window, though renderBeneath leaves it out.
    bool leavingRouteShowsBeneath(const Route *route) const;
    // Hides or shows the routes beneath again after a route's needs changed.
    void updateOffstage();
    // Gives `control` the keyboard focus; while a route covers its page,
    // makes it the control the focus returns to once that route closes (a
    // page that locks the field its opener left the focus in).
    static void moveFocusTo(QWidget *control);
    // The control inside `page` that holds the focus, or that gets it back
    // once the route covering the page closes; none when neither.
    static QWidget *focusWithin(const QWidget *page);

signals:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void onStatusChanged(Route *route, AnimationStatus status);
    void dispose(Route *route);
    void restoreFocus(Route *closed);
    Route *routeBelow(const Route *route) const;
    // The route right above the one holding `widget` in the innermost
    // navigator where one is open above it (leaving or not): the route whose
    // closing hands the focus back into the widget's page.
    static Route *coverOf(const QWidget *widget);
    qsizetype openRouteCount() const;
    // Moves the focus onto the navigator while a transition runs, noting
    // where it belongs once input resumes.
    void parkFocus(QWidget *owner);

    void tellRoutesResized();

    QList<Route *> m_routes; // bottom first
    // Where the focus belongs while it is parked on the navigator: a route
    // opened meanwhile (a popup's action opening a dialog) returns it there.
    QPointer<QWidget> m_parkedFor;
    mutable bool m_rendering = false;
    mutable bool m_resizedWhileRendering = false;
};

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>> Navigator::push(std::unique_ptr<Route> route) {
    QCoro::Task<std::optional<std::any>> pending = pushRoute(std::move(route));
    const std::optional<std::any> value = co_await pending;
    if (!value || !value->has_value())
        co_return std::nullopt;
    if (const T *typed = std::any_cast<T>(&*value))
        co_return T(*typed);
    co_return std::nullopt;
}

// The control the keyboard goes to when the route holding it arrives, in
// place of the route's first control (a form's first field rather than the
// frame's back button). Set it while building the page; `initial` false
// takes the mark back.
void setInitialFocus(QWidget *control, bool initial = true);

// Closes the route that holds `inside` with the value (a dialog's buttons,
// a sheet's choices).
void closeRoute(const QWidget *inside, std::any value = {});

// What a back or close button of a route does: the route's host first gets a
// BackRequestEvent (a page with unsaved work accepts it and asks), else the
// route closes.
void requestRouteClose(const QWidget *inside);

// The nearest (or, with `root`, the outermost) navigator of `from`. Without
// one, `what` is logged and `content`, meant for a route, is dropped.
Navigator *navigatorFor(const QWidget *from, QWidget *content, const char *what, bool root = false);

} // namespace tw
