#include "widgets/modal_route.h"

#include "ui_support/blur_filter.h"
#include "widgets/theme.h"

#include <QMouseEvent>
#include <QPaintEngine>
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

// What the frame being painted holds where `widget` lies, before the widget
// draws into it: everything beneath the widget, just drawn. Only a frame
// that draws straight into an image at the widget's own scale, and repaints
// the whole widget, holds all of it; otherwise none.
QImage drawnBeneath(const QPainter &painter, const QWidget *widget) {
    const QPaintEngine *engine = painter.paintEngine();
    const QPaintDevice *device = engine ? engine->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    const QTransform &toDevice = painter.deviceTransform();
    const qreal ratio = widget->devicePixelRatioF();
    if (toDevice.type() > QTransform::TxScale || !qFuzzyCompare(toDevice.m11(), ratio) ||
        !qFuzzyCompare(toDevice.m22(), ratio))
        return {};
    const QRect pixels = toDevice.mapRect(QRectF(widget->rect())).toRect();
    const auto *frame = static_cast<const QImage *>(device);
    if (pixels.isEmpty() || !frame->rect().contains(pixels))
        return {};
    return frame->copy(pixels);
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
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        if (m_route->m_pictureFromFrame && (QRegion(rect()) - event->region()).isEmpty() &&
            m_route->takePictureFromFrame(painter)) {
            // The frame holds the pages beneath already.
        } else if (!m_route->m_backdropPixmap.isNull()) {
            painter.drawPixmap(QPointF(0, 0), m_route->m_backdropPixmap);
        } else if (!m_route->m_picture.isNull()) {
            painter.drawImage(QRectF(rect()), m_route->m_picture,
                              QRectF(m_route->m_picture.rect()));
        }
        QWidget *content = m_route->content();
        const QColor barrier = m_route->barrierColorNow();
        if (barrier.alpha() > 0) {
            // A translucent fill this large is costly (Qt's raster engine
            // splits it among its threads): none where the content, or the
            // picture standing in for it, covers it.
            const QRect covered = showsContent() ? m_route->opaqueContentRect() : QRect();
            for (const QRect &part : QRegion(rect()).subtracted(covered))
                painter.fillRect(part, barrier);
        }
        if (!m_route->m_snapshot.isNull() && content)
            m_route->paintSnapshot(painter, m_route->m_snapshot, content->geometry(),
                                   m_route->animation()->value());
        else if (content && content->isVisible())
            m_route->paintBeneathContent(painter, content->geometry());
    }
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        // A tap on the content's picture while it moves is no tap on the
        // barrier.
        if (showsContent() && m_route->content()->geometry().contains(event->pos()))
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
    // The content is on screen, live or as its picture.
    bool showsContent() const {
        const QWidget *content = m_route->content();
        return content && (content->isVisible() || !m_route->m_snapshot.isNull());
    }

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
            if (std::exchange(m_snapshotDue, false) && m_content)
                m_snapshot = snapshotOf(m_content);
            m_modalHost->update();
        }
    });
    connect(animation(), &ValueAnimator::statusChanged, this, [this](AnimationStatus status) {
        sync();
        // Once it has arrived an unblurred route shows the live pages again
        // (at once under reduced motion, where it never took their picture).
        if (!m_blur && status == AnimationStatus::completed) {
            m_picture = QImage();
            m_pictureFromFrame = false;
            pictureChanged();
        }
    });
}

bool ModalRoute::hidesRoutesBeneath() const {
    if (m_blur)
        return !m_backdropPixmap.isNull() || !m_picture.isNull();
    return animation()->isRunning() && !m_picture.isNull();
}

void ModalRoute::capturePicture() {
    Navigator *nav = navigator();
    if (!nav)
        return;
    m_pictureFromFrame = false;
    m_picture = nav->renderBeneath(this);
    pictureChanged();
}

bool ModalRoute::takePictureFromFrame(const QPainter &painter) {
    m_pictureFromFrame = false;
    Navigator *nav = navigator();
    // An unblurred route needs the picture only while it moves, a blurred
    // one only until it leaves.
    if (!nav || !m_modalHost || (m_blur ? isPopping() : !animation()->isRunning()))
        return false;
    // A route on its way out is drawn beneath this one, but stays out of
    // its picture (renderBeneath leaves it out).
    QImage frame =
        nav->leavingRouteShowsBeneath(this) ? QImage() : drawnBeneath(painter, m_modalHost);
    if (frame.isNull()) {
        capturePictureLater();
        return false;
    }
    if (m_blur)
        blurInBackground(frame);
    m_picture = std::move(frame);
    pictureChanged(true);
    return true;
}

void ModalRoute::capturePictureLater() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_picture.isNull() || !m_backdropPixmap.isNull() || m_backdropDropped)
                return;
            if (m_blur && !isPopping())
                captureBackdrop();
            else if (!m_blur && animation()->isRunning())
                capturePicture();
        },
        Qt::QueuedConnection);
}

void ModalRoute::pictureChanged(bool later) {
    const bool hiding = hidesRoutesBeneath();
    // Whatever lies beneath a host that draws a picture of it over its
    // whole area need not be drawn first, even before the navigator hides it.
    if (m_modalHost)
        m_modalHost->setAttribute(Qt::WA_OpaquePaintEvent, hiding);
    Navigator *nav = navigator();
    if (hiding == m_hidingBeneath || !nav)
        return;
    m_hidingBeneath = hiding;
    if (!later) {
        nav->updateOffstage();
        return;
    }
    QMetaObject::invokeMethod(nav, &Navigator::updateOffstage, Qt::QueuedConnection);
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
    // The first frame draws the pages beneath anyway, with the route's
    // barrier still clear: the picture is taken from there.
    m_pictureFromFrame = true;
    if (m_modalHost)
        placeContent(m_modalHost->rect(), animation()->value());
    sync();
}

void ModalRoute::didPop() {
    // The pages beneath may have changed while the route was up: the first
    // frame of its leaving draws them anew. A route closed while it still
    // rises keeps the picture it has.
    if (!m_blur && m_picture.isNull())
        m_pictureFromFrame = true;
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
    // A window put away (in the tray) draws nothing: a route that opens
    // meanwhile (an update offer) makes its picture when the window shows
    // again, instead of holding megabytes for as long as it stays hidden.
    const QWidget *window = nav->window();
    if (window->testAttribute(Qt::WA_WState_ExplicitShowHide) && !window->isVisible()) {
        m_picture = QImage();
        m_backdropDropped = true;
        return;
    }
    const QScopedValueRollback<bool> capturing(m_capturing, true);
    m_pictureFromFrame = false;
    // A reduced picture: quicker to draw, quick to blur. It stands in,
    // unblurred, until the blur is ready.
    m_picture = nav->renderBeneath(this, backdropScale(nav));
    blurInBackground(m_picture);
    pictureChanged();
}

void ModalRoute::blurInBackground(const QImage &picture) {
    Navigator *nav = navigator();
    const qreal ratio = nav->devicePixelRatioF();
    const double pixelsPerLogical = ratio * backdropScale(nav);
    // The sizes renderBeneath gives at full and at the blur's reduction.
    const QSize fullSize = (QSizeF(nav->size()) * ratio).toSize();
    const QSize reduced = (QSizeF(nav->size()) * pixelsPerLogical).toSize();
    if (m_backdropWatcher) {
        m_backdropWatcher->disconnect(this);
        m_backdropWatcher->deleteLater();
    }
    m_backdropWatcher = new QFutureWatcher<QImage>(this);
    QFutureWatcher<QImage> *watcher = m_backdropWatcher;
    connect(watcher, &QFutureWatcher<QImage>::finished, this,
            [this, ratio] { takeBackdrop(ratio); });
    watcher->setFuture(QtConcurrent::run([picture, reduced, pixelsPerLogical, fullSize] {
        // A picture taken from a frame is at full size: reduced here, off
        // the UI thread, like the blur.
        const QImage small =
            picture.size() == reduced
                ? picture
                : picture.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return blurredBackdrop(small, pixelsPerLogical, fullSize);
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
    m_picture = QImage();
    m_backdropDropped = true;
    // Hidden, the host draws nothing; the navigator's view of what it hides
    // stays as it was, for the backdrop is made again as it shows.
    if (m_modalHost)
        m_modalHost->setAttribute(Qt::WA_OpaquePaintEvent, false);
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
    // The unblurred picture only stood in until the blur was ready.
    m_picture = QImage();
    if (m_modalHost)
        m_modalHost->update();
    pictureChanged();
}

void ModalRoute::finishBackdrop() {
    if (m_blur && m_pictureFromFrame && !isPopping())
        captureBackdrop();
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
    const bool standingIn = !m_snapshot.isNull() || m_snapshotDue;
    if (running && !standingIn) {
        if (m_modalHost)
            placeContent(m_modalHost->rect(), animation()->value());
        // At the start of the way in nothing of the content shows yet, so its
        // picture waits for the first step: the opening stays as quick as
        // before, and the frame that first shows the content draws it once.
        if (animation()->value() > 0)
            m_snapshot = snapshotOf(m_content);
        else
            m_snapshotDue = true;
        m_content->hide();
    } else if (!running && standingIn) {
        m_snapshot = QPixmap();
        m_snapshotDue = false;
        if (animation()->status() == AnimationStatus::completed)
            m_content->show();
    }
    if (m_modalHost)
        m_modalHost->update();
}

} // namespace tw
