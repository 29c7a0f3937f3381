#include "widgets/navigator.h"

#include "log/common_print.h"
#include "widgets/page_route.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace tw {

namespace {

// The mouse's back button, Alt+Left and the Back key over any widget go to
// that widget's nearest navigator (and outwards while nobody handles it),
// before the widget itself: buttons would take Alt+Left as an arrow key.
// Esc instead travels up from the focused widget, which may use it first.
class BackButtonFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!watched->isWidgetType())
            return false;
        bool back = false;
        if (event->type() == QEvent::MouseButtonPress) {
            back = static_cast<QMouseEvent *>(event)->button() == Qt::BackButton;
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            back = (key->key() == Qt::Key_Left && key->modifiers() == Qt::AltModifier) ||
                   key->key() == Qt::Key_Back;
        }
        if (!back)
            return false;
        for (Navigator *nav = Navigator::of(static_cast<QWidget *>(watched)); nav;
             nav = Navigator::of(nav->parentWidget())) {
            if (nav->handleBackRequest())
                return true;
        }
        return false;
    }
};

void installBackButtonFilter() {
    static QPointer<BackButtonFilter> filter;
    if (!filter && qApp) {
        filter = new BackButtonFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

bool isInside(const QWidget *widget, const QWidget *container) {
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

bool canTakeFocus(const QWidget *widget) {
    return widget && widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus);
}

constexpr const char *kInitialFocus = "twInitialFocus";

// The control inside `container` named by setInitialFocus that can take the
// focus now, if any.
QWidget *namedInitialFocus(QWidget *container) {
    if (!container)
        return nullptr;
    for (QWidget *w : container->findChildren<QWidget *>())
        if (w->property(kInitialFocus).toBool() && canTakeFocus(w))
            return w;
    return nullptr;
}

// The first widget in the focus chain inside `container` that takes Tab focus.
QWidget *firstFocusable(QWidget *container) {
    if (!container)
        return nullptr;
    if (canTakeFocus(container))
        return container;
    for (QWidget *w = container->nextInFocusChain(); w && w != container;
         w = w->nextInFocusChain()) {
        if (isInside(w, container) && canTakeFocus(w))
            return w;
    }
    return nullptr;
}

} // namespace

BackRequestEvent::BackRequestEvent()
    : QEvent(eventType()) {
    setAccepted(false);
}

QEvent::Type BackRequestEvent::eventType() {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

Route::Route(std::chrono::milliseconds forwardDuration, std::chrono::milliseconds reverseDuration)
    : m_animation(new ValueAnimator(forwardDuration, reverseDuration, this)) {}

Route::~Route() {
    // A route that goes without having been closed still ends its waiters.
    m_result.complete(std::nullopt);
}

bool Route::hidesRoutesBeneath() const {
    return opaque() && !m_popping && m_animation->status() == AnimationStatus::completed;
}

QWidget *Route::initialFocus() const {
    if (QWidget *named = namedInitialFocus(m_host))
        return named;
    if (QWidget *preferred = preferredFocus())
        return preferred;
    return firstFocusable(m_host);
}

Navigator::Navigator(QWidget *parent)
    : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
    installBackButtonFilter();
    // A reader keeps the name it was told: the navigator reads as its top
    // page, so it is told again whenever the routes change.
    connect(this, &Navigator::routesChanged, this, [this] {
        if (!QAccessible::isActive())
            return;
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    });
}

Navigator::~Navigator() {
    // The routes' waiters end with nothing; hosts go with this widget.
    const auto routes = m_routes;
    m_routes.clear();
    qDeleteAll(routes);
}

void Navigator::setInitialPage(QWidget *page) {
    auto route = std::make_unique<StandardPageRoute>(page);
    route->animation()->setValue(1.0);
    // Nobody waits for the first page's value.
    QCoro::Task<std::optional<std::any>> ignored = pushRoute(std::move(route));
}

QCoro::Task<std::optional<std::any>> Navigator::pushRoute(std::unique_ptr<Route> owned) {
    Route *route = owned.release();
    route->setParent(this);
    route->m_navigator = this;
    QWidget *focus = QApplication::focusWidget();
    // A route opened while another window is active (a message after the
    // system's save dialog) belongs to the control this window's focus was
    // in when the customer left it, not to the other window's.
    if (!focus || focus->window() != window())
        focus = window()->focusWidget();
    // Focus parked here by a closing route belongs to that route's opener.
    route->m_opener = focus == this && m_parkedFor ? m_parkedFor.data() : focus;
    Route *beneath = topRoute();
    QWidget *host = route->createHost(this);
    route->m_host = host;
    host->setGeometry(rect());
    m_routes.append(route);
    connect(route->animation(), &ValueAnimator::statusChanged, this,
            [this, route](AnimationStatus status) { onStatusChanged(route, status); });
    if (beneath && route->runsCoverOf(beneath) && beneath->isStandardPage()) {
        route->m_coveringBeneath = true;
        beneath->coveredBy(route->animation());
    }
    host->show();
    host->raise();
    route->didPush();
    updateOffstage();
    emit routesChanged();
    const bool arrived = route->animation()->status() == AnimationStatus::completed;
    if (!arrived) {
        // Input waits until the route has arrived.
        parkFocus(route->m_opener);
        route->animation()->forward();
    } else {
        onStatusChanged(route, AnimationStatus::completed);
    }
    return route->m_result.future();
}

QCoro::Task<std::optional<std::any>> Navigator::resetTo(std::unique_ptr<Route> owned) {
    QList<QPointer<Route>> others;
    for (Route *route : std::as_const(m_routes))
        others.append(route);
    QPointer<Route> route(owned.get());
    auto dropOthers = [this, others, route] {
        if (!route || route->m_popping)
            return; // the new route left before it arrived: keep the rest
        for (qsizetype i = others.size() - 1; i >= 0; --i)
            if (Route *other = others[i]; other && other != route && !other->m_popping)
                removeRoute(other);
    };
    QCoro::Task<std::optional<std::any>> result = pushRoute(std::move(owned));
    if (route && route->animation()->status() == AnimationStatus::completed)
        dropOthers();
    else if (route)
        connect(route, &Route::arrived, this, dropOthers, Qt::SingleShotConnection);
    return result;
}

void Navigator::onStatusChanged(Route *route, AnimationStatus status) {
    updateOffstage();
    if (status == AnimationStatus::completed && !route->m_popping) {
        if (route == topRoute()) {
            QWidget *focus = QApplication::focusWidget();
            if (!focus || focus == this || !isInside(focus, route->host()))
                if (QWidget *target = route->initialFocus())
                    target->setFocus(Qt::OtherFocusReason);
        }
        emit route->arrived();
    } else if (status == AnimationStatus::dismissed && route->m_popping) {
        dispose(route);
    }
}

qsizetype Navigator::openRouteCount() const {
    return std::count_if(m_routes.begin(), m_routes.end(),
                         [](const Route *route) { return !route->m_popping; });
}

bool Navigator::canPop() const {
    const Route *top = topRoute();
    return top && !top->m_popping && openRouteCount() > 1;
}

void Navigator::pop(std::any value) {
    if (!canPop())
        return;
    removeRoute(topRoute(), std::move(value));
}

void Navigator::removeRoute(Route *route, std::any value) {
    if (!route || route->m_popping || !m_routes.contains(route))
        return;
    if (openRouteCount() <= 1)
        return; // the first page stays
    const bool isTop = route == topRoute();
    route->m_popping = true;
    route->didPop();
    updateOffstage();
    emit routesChanged();
    // Complete before the animation ends: the caller learns the value while
    // the route is still leaving. Resumed code may open new routes.
    std::optional<std::any> result;
    if (value.has_value())
        result = std::move(value);
    QPointer<Route> guard(route);
    if (isTop)
        parkFocus(route->m_opener); // input waits for the transition
    route->m_result.complete(result);
    if (!guard)
        return;
    if (isTop)
        guard->animation()->reverse();
    else
        guard->animation()->setValue(0.0); // a covered route goes at once
    if (guard && guard->animation()->status() == AnimationStatus::dismissed)
        dispose(guard);
}

void Navigator::dispose(Route *route) {
    if (!m_routes.contains(route))
        return;
    // The last route even while it leaves (topRoute() skips leaving ones).
    const bool wasTop = !m_routes.isEmpty() && m_routes.last() == route;
    Route *beneath = routeBelow(route);
    m_routes.removeOne(route);
    if (route->m_coveringBeneath && beneath)
        beneath->uncovered();
    if (QWidget *host = route->m_host) {
        host->hide();
        host->deleteLater();
    }
    updateOffstage();
    if (wasTop)
        restoreFocus(route);
    route->deleteLater();
    emit routesChanged();
}

void Navigator::restoreFocus(Route *closed) {
    Route *top = topRoute();
    QWidget *opener = closed->m_opener;
    if (opener && opener != this && opener->isVisible() && opener->isEnabled() &&
        (!top || isInside(opener, top->host()) || !isInside(opener, this))) {
        opener->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (top)
        if (QWidget *target = top->initialFocus())
            target->setFocus(Qt::OtherFocusReason);
}

void Navigator::parkFocus(QWidget *owner) {
    m_parkedFor = owner != this ? owner : nullptr;
    setFocus(Qt::OtherFocusReason);
}

Route *Navigator::coverOf(const QWidget *widget) {
    for (Navigator *nav = of(widget); nav; nav = of(nav->parentWidget())) {
        const qsizetype index = nav->m_routes.indexOf(nav->routeOf(widget));
        if (index >= 0 && index + 1 < nav->m_routes.size())
            return nav->m_routes[index + 1];
    }
    return nullptr;
}

void Navigator::moveFocusTo(QWidget *control) {
    if (!control)
        return;
    if (Route *cover = coverOf(control))
        cover->m_opener = control;
    else
        control->setFocus(Qt::OtherFocusReason);
}

QWidget *Navigator::focusWithin(const QWidget *page) {
    if (QWidget *focus = QApplication::focusWidget(); isInside(focus, page))
        return focus;
    if (Route *cover = coverOf(page); cover && isInside(cover->m_opener, page))
        return cover->m_opener;
    return nullptr;
}

Route *Navigator::routeBelow(const Route *route) const {
    const qsizetype index = m_routes.indexOf(const_cast<Route *>(route));
    for (qsizetype i = index - 1; i >= 0; --i)
        if (!m_routes[i]->m_popping)
            return m_routes[i];
    return nullptr;
}

void Navigator::updateOffstage() {
    bool covered = false;
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i) {
        Route *route = m_routes[i];
        if (QWidget *host = route->m_host)
            host->setVisible(!covered);
        if (route->hidesRoutesBeneath())
            covered = true;
    }
}

bool Navigator::handleBackRequest() {
    Route *top = topRoute();
    if (!top)
        return false;
    if (top->m_popping)
        return true; // already leaving
    if (QWidget *host = top->host()) {
        QWidget *focus = QApplication::focusWidget();
        QWidget *target = isInside(focus, host) ? focus : host;
        for (QWidget *w = target; w; w = w->parentWidget()) {
            BackRequestEvent event;
            QCoreApplication::sendEvent(w, &event);
            if (event.isAccepted())
                return true;
            if (w == host)
                break;
        }
    }
    if (!canPop())
        return false;
    pop();
    return true;
}

Route *Navigator::topRoute() const {
    for (qsizetype i = m_routes.size() - 1; i >= 0; --i)
        if (!m_routes[i]->m_popping)
            return m_routes[i];
    return m_routes.isEmpty() ? nullptr : m_routes.last();
}

QList<Route *> Navigator::routes() const {
    return m_routes;
}

Route *Navigator::routeOf(const QWidget *widget) const {
    for (Route *route : m_routes)
        if (isInside(widget, route->host()))
            return route;
    return nullptr;
}

bool Navigator::isTransitioning() const {
    for (const Route *route : m_routes)
        if (route->animation()->isRunning())
            return true;
    return false;
}

Navigator *Navigator::of(const QWidget *widget) {
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(w))
            return nav;
    return nullptr;
}

Navigator *Navigator::rootOf(const QWidget *widget) {
    Navigator *root = nullptr;
    for (QWidget *w = const_cast<QWidget *>(widget); w; w = w->parentWidget())
        if (auto *nav = qobject_cast<Navigator *>(w))
            root = nav;
    return root;
}

QImage Navigator::renderBeneath(const Route *route, double scale) const {
    // The routes that show through `route`: down to the first opaque one
    // that has arrived. They may be hidden at the moment (render draws them
    // all the same). A route on its way out is left out: a dialog asked
    // right after another closed would otherwise keep the closing one,
    // frozen mid-fade, in its backdrop for as long as it stays up.
    QList<const Route *> showing;
    for (qsizetype i = m_routes.indexOf(const_cast<Route *>(route)) - 1; i >= 0; --i) {
        const Route *r = m_routes[i];
        if (r->m_popping)
            continue;
        showing.prepend(r);
        if (r->opaque() && !r->m_popping && r->animation()->status() == AnimationStatus::completed)
            break;
    }
    // Device pixels times the reduction, through the painter (a device pixel
    // ratio below 1 does not scale painting).
    const qreal pixels = devicePixelRatioF() * scale;
    QImage image((QSizeF(size()) * pixels).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(palette().color(QPalette::Window));
    // Rendering a widget that was never shown lays out its window first and
    // sends its pending resize events, ours included: a route told of that
    // resize at once would render again, without end.
    const bool outermost = !m_rendering;
    m_rendering = true;
    {
        QPainter painter(&image);
        painter.scale(pixels, pixels);
        // Only the bottom route brings the window's background: a route
        // above it is see-through where it draws nothing (a sheet's barrier
        // beside its panel), and a background filled in there would hide
        // the pages beneath behind a flat colour.
        for (const Route *r : std::as_const(showing))
            if (QWidget *host = r->host())
                host->render(&painter, host->pos(), QRegion(),
                             r == showing.first()
                                 ? QWidget::DrawWindowBackground | QWidget::DrawChildren
                                 : QWidget::RenderFlags(QWidget::DrawChildren));
    }
    if (outermost) {
        m_rendering = false;
        if (std::exchange(m_resizedWhileRendering, false)) {
            QPointer<Navigator> self(const_cast<Navigator *>(this));
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->tellRoutesResized();
                },
                Qt::QueuedConnection);
        }
    }
    return image;
}

bool Navigator::leavingRouteShowsBeneath(const Route *route) const {
    for (qsizetype i = m_routes.indexOf(const_cast<Route *>(route)) - 1; i >= 0; --i) {
        const Route *r = m_routes[i];
        if (r->m_popping && r->host() && r->host()->isVisible())
            return true;
        if (r->hidesRoutesBeneath())
            break;
    }
    return false;
}

void Navigator::resizeEvent(QResizeEvent *) {
    for (Route *route : std::as_const(m_routes))
        if (QWidget *host = route->host())
            host->setGeometry(rect());
    if (m_rendering) {
        m_resizedWhileRendering = true; // told once the picture is done
        return;
    }
    tellRoutesResized();
}

void Navigator::tellRoutesResized() {
    // A copy: a route may close while it hears of the resize.
    const QList<Route *> routes = m_routes;
    for (Route *route : routes)
        if (m_routes.contains(route))
            route->navigatorResized();
}

void Navigator::keyPressEvent(QKeyEvent *event) {
    const bool back = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    if (back && handleBackRequest()) {
        event->accept();
        return;
    }
    event->ignore();
}

void Navigator::focusOutEvent(QFocusEvent *event) {
    m_parkedFor = nullptr; // the focus moved on
    QWidget::focusOutEvent(event);
}

bool Navigator::focusNextPrevChild(bool next) {
    QWidget *focus = QApplication::focusWidget();
    if (!isInside(focus, this))
        return QWidget::focusNextPrevChild(next);
    if (isTransitioning())
        return true; // input waits for the transition
    Route *top = topRoute();
    if (!top || !top->isModal() || !top->host())
        return QWidget::focusNextPrevChild(next);
    // Cycle inside the modal route.
    QWidget *host = top->host();
    QList<QWidget *> chain;
    for (QWidget *w = host->nextInFocusChain(); w && w != host; w = w->nextInFocusChain())
        if (isInside(w, host) && canTakeFocus(w))
            chain.append(w);
    if (canTakeFocus(host))
        chain.prepend(host);
    if (chain.isEmpty())
        return true;
    qsizetype index = chain.indexOf(focus);
    if (index < 0)
        index = next ? -1 : 0;
    const qsizetype target = (index + (next ? 1 : -1) + chain.size()) % chain.size();
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

Navigator *navigatorFor(const QWidget *from, QWidget *content, const char *what, bool root) {
    Navigator *navigator = root ? Navigator::rootOf(from) : Navigator::of(from);
    if (!navigator) {
        commonPrint().log(
            QStringLiteral("navigator: no navigator to open %1 on").arg(QString::fromLatin1(what)));
        if (content)
            content->deleteLater();
    }
    return navigator;
}

void setInitialFocus(QWidget *control, bool initial) {
    if (control)
        control->setProperty(kInitialFocus, initial);
}

void closeRoute(const QWidget *inside, std::any value) {
    Navigator *nav = Navigator::of(inside);
    Route *route = nav ? nav->routeOf(inside) : nullptr;
    if (!route) {
        commonPrint().log(QStringLiteral("navigator: nothing to close for this control"));
        return;
    }
    nav->removeRoute(route, std::move(value));
}

void requestRouteClose(const QWidget *inside) {
    Navigator *nav = Navigator::of(inside);
    Route *route = nav ? nav->routeOf(inside) : nullptr;
    if (route && route->host()) {
        BackRequestEvent event;
        QCoreApplication::sendEvent(route->host(), &event);
        if (event.isAccepted())
            return;
    }
    closeRoute(inside);
}

} // namespace tw
