#include "widgets/modal_route.h"

#include "ui_support/blur_filter.h"
#include "widgets/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include <algorithm>

namespace tw {

double backdropScale(const QWidget *navigator) {
    const double width = navigator->width() * navigator->devicePixelRatioF();
    return width > 640 ? 640 / width : 1.0;
}

QImage blurredBackdrop(const QImage &picture, double pixelsPerLogical, const QSize &fullSize) {
    if (picture.isNull())
        return {};
    // Sigma 5 in logical pixels, in the picture's own pixels.
    const double sigma = filter.sigmaX * pixelsPerLogical;
    const QImage blurred = BlurFilter{sigma, sigma}.apply(picture);
    return blurred.scaled(fullSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace {

// The content as it draws itself: what it leaves unpainted (the corners of a
// rounded card) stays clear. grab() would first fill the whole rectangle with
// the window colour, square light corners over what lies beneath.
QPixmap snapshotOf(QWidget *content) {
    const qreal ratio = content->devicePixelRatioF();
    QPixmap picture(content->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    content->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

} // namespace

class ModalRoute::Host : public QWidget {
public:
    Host(ModalRoute *route, QWidget *parent)
        : QWidget(parent)
        , m_route(route) {
        setAccessibleName(route->barrier().label);
        if (route->content())
            route->content()->setParent(this);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        if (!m_route->m_backdropPixmap.isNull())
            painter.drawPixmap(QPointF(0, 0), m_route->m_backdropPixmap);
        else if (!m_route->m_picture.isNull())
            painter.drawPixmap(QRectF(rect()), m_route->m_picture,
                               QRectF(m_route->m_picture.rect()));
        const QColor barrier = m_route->barrierColorNow();
        if (barrier.alpha() > 0)
            painter.fillRect(rect(), barrier);
        QWidget *content = m_route->content();
        if (!m_route->m_snapshot.isNull() && content)
            m_route->paintSnapshot(painter, m_route->m_snapshot, content->geometry(),
                                   m_route->animation()->value());
        else if (content && content->isVisible())
            m_route->paintBeneathContent(painter, content->geometry());
    }
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        QWidget *content = m_route->content();
        if (content && content->isVisible() && content->geometry().contains(event->pos()))
            return;
        if (event->button() == Qt::LeftButton && m_route->navigator() &&
            m_route->barrier().dismissible)
            m_route->navigator()->removeRoute(m_route);
    }
    bool event(QEvent *event) override {
        // A back request that the content left alone ends here.
        if (event->type() == BackRequestEvent::eventType() && !m_route->barrier().dismissible) {
            event->accept();
            return true;
        }
        // The content asked for another size (an error line under a field
        // appeared): place it again so it grows rather than clipping.
        if (event->type() == QEvent::LayoutRequest) {
            m_route->placeContent(rect(), m_route->animation()->value());
            update();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *) override {
        m_route->placeContent(rect(), m_route->animation()->value());
    }
    // A hidden window draws nothing: its backdrop is let go and made again
    // when it shows.
    void hideEvent(QHideEvent *) override {
        if (m_route)
            m_route->dropBackdrop();
    }
    void showEvent(QShowEvent *) override {
        if (m_route)
            m_route->restoreBackdrop();
    }

private:
    // The route may go before its host widget does (a window closing).
    QPointer<ModalRoute> m_route;
};

ModalRoute::ModalRoute(QWidget *content, std::chrono::milliseconds forwardDuration,
                       std::chrono::milliseconds reverseDuration, Barrier barrier, bool blur)
    : Route(forwardDuration, reverseDuration)
    , m_content(content)
    , m_barrier(std::move(barrier))
    , m_blur(blur) {
    // A theme switch repaints the pages beneath: the blurred picture of them
    // must follow, or the dialog sits on the old theme until it closes.
    // Routes are told in the order they were pushed, so a route over another
    // pictures the one beneath once that has its new backdrop.
    connect(&theme(), &Theme::changed, this, [this] {
        if (!m_blur || m_backdropDropped || isPopping() || !navigator())
            return;
        captureBackdrop();
        finishBackdrop();
    });
    connect(animation(), &ValueAnimator::valueChanged, this, [this](double value) {
        if (m_modalHost) {
            placeContent(m_modalHost->rect(), value);
            m_modalHost->update();
        }
    });
    connect(animation(), &ValueAnimator::statusChanged, this, [this](AnimationStatus status) {
        sync();
        // Once it has arrived an unblurred route shows the live pages again.
        if (!m_blur && status == AnimationStatus::completed) {
            m_picture = QPixmap();
            if (Navigator *nav = navigator())
                nav->updateOffstage();
        }
    });
}

bool ModalRoute::hidesRoutesBeneath() const {
    if (m_blur)
        return true;
    return animation()->isRunning() && !m_picture.isNull();
}

void ModalRoute::capturePicture() {
    if (Navigator *nav = navigator())
        m_picture = QPixmap::fromImage(nav->renderBeneath(this));
}

// A blur still running works on its own copy of the picture and is dropped.
ModalRoute::~ModalRoute() = default;

QColor ModalRoute::barrierColorNow() const {
    QColor color = m_barrier.color;
    if (color.alpha() == 0)
        return color; // a barrier without colour does not fade
    const double t = std::clamp(animation()->value(), 0.0, 1.0);
    color.setAlphaF(float(m_barrier.color.alphaF() * m_barrier.curve.valueForProgress(t)));
    return color;
}

QWidget *ModalRoute::createHost(Navigator *navigator) {
    auto *host = new Host(this, navigator);
    m_modalHost = host;
    return host;
}

void ModalRoute::didPush() {
    if (m_blur)
        captureBackdrop();
    else
        capturePicture();
    if (m_modalHost)
        placeContent(m_modalHost->rect(), animation()->value());
    sync();
}

void ModalRoute::didPop() {
    // The pages beneath may have changed while the route was up.
    if (!m_blur)
        capturePicture();
}

void ModalRoute::navigatorResized() {
    if (m_blur && !isPopping())
        captureBackdrop();
}

QWidget *ModalRoute::initialFocus() const {
    // Content that names where the keyboard starts (its focus proxy, e.g. a
    // dialog's default button) gets that; else the first control in the chain.
    if (m_content && m_content->focusProxy() && m_content->focusProxy()->isEnabled() &&
        m_content->focusProxy()->isVisible())
        return m_content->focusProxy();
    QWidget *focus = Route::initialFocus();
    return focus ? focus : m_content.data();
}

void ModalRoute::captureBackdrop() {
    Navigator *nav = navigator();
    // Whatever the order of events, one capture at a time: a capture that
    // sets off another (through a resize it causes) would never end.
    if (!nav || m_capturing)
        return;
    const QScopedValueRollback<bool> capturing(m_capturing, true);
    // A reduced picture: quick to draw, quick to blur. It stands in,
    // unblurred, until the blur is ready.
    const double scale = backdropScale(nav);
    const QImage picture = nav->renderBeneath(this, scale);
    m_picture = QPixmap::fromImage(picture);
    const QSize fullSize = (QSizeF(nav->size()) * nav->devicePixelRatioF()).toSize();
    const qreal ratio = nav->devicePixelRatioF();
    const double pixelsPerLogical = ratio * scale;
    if (m_backdropWatcher) {
        m_backdropWatcher->disconnect(this);
        m_backdropWatcher->deleteLater();
    }
    m_backdropWatcher = new QFutureWatcher<QImage>(this);
    QFutureWatcher<QImage> *watcher = m_backdropWatcher;
    connect(watcher, &QFutureWatcher<QImage>::finished, this,
            [this, ratio] { takeBackdrop(ratio); });
    watcher->setFuture(QtConcurrent::run([picture, pixelsPerLogical, fullSize] {
        return blurredBackdrop(picture, pixelsPerLogical, fullSize);
    }));
}

void ModalRoute::dropBackdrop() {
    if (!m_blur || (m_backdropPixmap.isNull() && !m_backdropWatcher))
        return;
    if (m_backdropWatcher) {
        m_backdropWatcher->disconnect(this);
        m_backdropWatcher->deleteLater();
        m_backdropWatcher = nullptr;
    }
    m_backdropPixmap = QPixmap();
    m_picture = QPixmap();
    m_backdropDropped = true;
}

void ModalRoute::restoreBackdrop() {
    if (!std::exchange(m_backdropDropped, false) || isPopping())
        return;
    // Made at once, so the window never shows the pages beneath unblurred.
    captureBackdrop();
    finishBackdrop();
}

QImage ModalRoute::backdrop() const {
    return m_backdropPixmap.toImage();
}

void ModalRoute::showBackdrop(const QImage &backdrop, qreal ratio) {
    m_backdropPixmap = QPixmap::fromImage(backdrop);
    m_backdropPixmap.setDevicePixelRatio(ratio);
    // The reduced picture only stood in until the blur was ready.
    m_picture = QPixmap();
    if (m_modalHost)
        m_modalHost->update();
}

void ModalRoute::finishBackdrop() {
    if (!m_backdropWatcher)
        return;
    m_backdropWatcher->waitForFinished();
    if (Navigator *nav = navigator())
        takeBackdrop(nav->devicePixelRatioF());
}

void ModalRoute::takeBackdrop(qreal ratio) {
    // The finished future holds its own copy of the picture: it goes with the
    // watcher once the pixmap is made.
    QFutureWatcher<QImage> *watcher = std::exchange(m_backdropWatcher, nullptr);
    watcher->disconnect(this);
    showBackdrop(watcher->result(), ratio);
    watcher->deleteLater();
}

bool ModalRoute::setBarrierClip(const QMargins &insets) {
    if (insets == m_barrierClip)
        return false;
    m_barrierClip = insets;
    return true;
}

void ModalRoute::sync() {
    if (!paintsSnapshot() || !m_content)
        return;
    const bool running = animation()->isRunning();
    if (running && m_snapshot.isNull()) {
        if (m_modalHost)
            placeContent(m_modalHost->rect(), animation()->value());
        m_snapshot = snapshotOf(m_content);
        m_content->hide();
    } else if (!running && !m_snapshot.isNull()) {
        m_snapshot = QPixmap();
        if (animation()->status() == AnimationStatus::completed)
            m_content->show();
    }
    if (m_modalHost)
        m_modalHost->update();
}

} // namespace tw
