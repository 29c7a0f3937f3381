#include "widgets/modal_route.h"

#include "ui_support/blur_filter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tw {

QImage blurredBackdrop(const QImage &picture) {
    if (picture.isNull())
        return {};
    const qreal ratio = picture.devicePixelRatio();
    const double factor = std::min(1.0, 640.0 / picture.width());
    QImage small =
        factor < 1.0 ? picture.scaled(int(picture.width() * factor), int(picture.height() * factor),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     : picture;
    const double sigma = filter.sigmaX * ratio * factor;
    QImage blurred = BlurFilter{sigma, sigma}.apply(small);
    blurred.setDevicePixelRatio(1.0);
    return blurred;
}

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
        if (!m_route->m_backdrop.isNull()) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(rect()), m_route->m_backdrop);
        }
        const QColor barrier = m_route->barrierColorNow();
        if (barrier.alpha() > 0)
            painter.fillRect(rect(), barrier);
        if (!m_route->m_snapshot.isNull() && m_route->content())
            m_route->paintSnapshot(painter, m_route->m_snapshot, m_route->content()->geometry(),
                                   m_route->animation()->value());
    }
    void mousePressEvent(QMouseEvent *event) override {
        event->accept();
        QWidget *content = m_route->content();
        if (content && content->isVisible() && content->geometry().contains(event->pos()))
            return;
        if (event->button() == Qt::LeftButton && m_route->navigator())
            m_route->navigator()->removeRoute(m_route);
    }
    void resizeEvent(QResizeEvent *) override {
        m_route->placeContent(rect(), m_route->animation()->value());
    }

private:
    ModalRoute *m_route;
};

ModalRoute::ModalRoute(QWidget *content, std::chrono::milliseconds forwardDuration,
                       std::chrono::milliseconds reverseDuration, Barrier barrier, bool blur)
    : Route(forwardDuration, reverseDuration)
    , m_content(content)
    , m_barrier(std::move(barrier))
    , m_blur(blur) {
    connect(animation(), &AnimationController::valueChanged, this, [this](double value) {
        if (m_modalHost) {
            placeContent(m_modalHost->rect(), value);
            m_modalHost->update();
        }
    });
    connect(animation(), &AnimationController::statusChanged, this, [this] { sync(); });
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
    if (m_modalHost)
        placeContent(m_modalHost->rect(), animation()->value());
    sync();
}

void ModalRoute::navigatorResized() {
    if (m_blur && !isPopping())
        captureBackdrop();
}

QWidget *ModalRoute::initialFocus() const {
    QWidget *focus = Route::initialFocus();
    return focus ? focus : m_content.data();
}

void ModalRoute::captureBackdrop() {
    Navigator *nav = navigator();
    if (!nav)
        return;
    const QImage picture = nav->renderBeneath(this);
    if (m_backdropWatcher) {
        m_backdropWatcher->disconnect(this);
        m_backdropWatcher->deleteLater();
    }
    m_backdropWatcher = new QFutureWatcher<QImage>(this);
    QFutureWatcher<QImage> *watcher = m_backdropWatcher;
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher] {
        m_backdrop = watcher->result();
        if (m_modalHost)
            m_modalHost->update();
    });
    watcher->setFuture(QtConcurrent::run([picture] { return blurredBackdrop(picture); }));
}

void ModalRoute::finishBackdrop() {
    if (!m_backdropWatcher)
        return;
    m_backdropWatcher->waitForFinished();
    m_backdrop = m_backdropWatcher->result();
    if (m_modalHost)
        m_modalHost->update();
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
        m_snapshot = m_content->grab();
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
