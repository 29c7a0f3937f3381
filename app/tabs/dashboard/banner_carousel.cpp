#include "tabs/dashboard/banner_carousel.h"

#include "common/error_text.h"
#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "shell/web_url.h"
#include "ui_support/picture_fetcher.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/motion.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>
#include <QTimeLine>

namespace tw {

using namespace dashboard;

namespace {

constexpr std::chrono::milliseconds kTurnEvery{5000};
constexpr int kSlideFrameMs = 42;
constexpr int kSlideMs = 1000;
constexpr int kCornerRadius = 12;
// The page dots and the gap between two, on a pill 8 px wider at each end.
constexpr double kDot = 8;
constexpr double kDotGap = 6;
constexpr std::chrono::milliseconds kTapGap{2000};

double dotsWidth(int count) {
    return count * kDot + (count - 1) * kDotGap + 16;
}

// The part of the image that shows in the box, and where it goes.
std::pair<QRectF, QRectF> placement(const QSizeF &image, const QRectF &box, BannerFit fit) {
    const double sx = box.width() / image.width();
    const double sy = box.height() / image.height();
    double scale = 1;
    switch (fit) {
    case BannerFit::cover:
        scale = std::max(sx, sy);
        break;
    case BannerFit::contain:
        scale = std::min(sx, sy);
        break;
    case BannerFit::fitWidth:
        scale = sx;
        break;
    case BannerFit::fitHeight:
        scale = sy;
        break;
    }
    const QSizeF drawn = image * scale;
    QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2,
                  drawn.width(), drawn.height());
    return {QRectF(QPointF(0, 0), image), target};
}

} // namespace

BannerCarousel::BannerCarousel(const Parts &parts, PageClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_openUrl(parts.openUrl)
    , m_clock(clock)
    , m_loader(new PictureFetcher(kMaxImageBytes, this))
    , m_slide(new QTimeLine(kSlideMs, this)) {
    connect(m_loader, &PictureFetcher::fetched, this, &BannerCarousel::loaded);
    connect(m_loader, &PictureFetcher::failed, this, &BannerCarousel::failed);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_Hover);
    m_slide->setEasingCurve(QEasingCurve::InOutCubic);
    // A turn is drawn at twenty-four frames a second, not at the animation
    // clock's sixty: a one-second slide reads as a smooth motion at a film's
    // rate, and its own timer wakes the event loop only for those frames
    // (each is a picture of the whole banner box sent to the window system;
    // the turns were over half of what the idle dashboard cost). At the
    // slide's ends the banner moves by less than a pixel a frame; those
    // frames, which would draw the same picture, are not drawn.
    m_slide->setUpdateInterval(kSlideFrameMs);
    connect(m_slide, &QTimeLine::valueChanged, this, [this] {
        const int offset = slideOffset();
        if (offset == m_slideOffset)
            return;
        m_slideOffset = offset;
        // Only where the banner was and is now changes: the box's fill
        // beside it and the corners stay as they were drawn.
        const QRect now = bannerRect(offset);
        if (m_bannerDrawn.isEmpty() || now.isEmpty())
            update();
        else
            update(m_bannerDrawn | now);
    });
    connect(m_slide, &QTimeLine::finished, this, [this] {
        if (m_slideOffset == 0)
            return;
        m_slideOffset = 0;
        update();
    });
    hide();
}

QSize BannerCarousel::sizeHint() const {
    return {432, kHeight};
}

void BannerCarousel::setItems(const QList<Carousel> &items) {
    const QList<Carousel> valid = validBanners(items);
    if (valid == m_items)
        return;
    m_items = valid;
    m_index = 0;
    updateShown();
    updateAccessibleName();
    if (m_items.isEmpty())
        return;
    // The first image at once, the rest 300 ms later.
    preload(m_items.first().carouselImages);
    QPointer<BannerCarousel> self(this);
    m_clock.after(std::chrono::milliseconds(300), [self] {
        if (!self)
            return;
        for (const Carousel &item : self->m_items)
            self->preload(item.carouselImages);
    });
    schedule();
    update();
}

void BannerCarousel::setRoom(bool room) {
    if (room == m_room)
        return;
    m_room = room;
    updateShown();
}

void BannerCarousel::updateShown() {
    setVisible(m_room && !m_items.isEmpty());
}

void BannerCarousel::preload(const QString &address) {
    if (m_images.contains(address) || m_loading.value(address) || m_failed.value(address))
        return;
    m_loading.insert(address, true);
    ++m_fetches;
    spawnLogged(m_loader->fetch(address), QStringLiteral("loading a banner"));
}

void BannerCarousel::loaded(const QString &address, const QImage &image) {
    m_loading.remove(address);
    m_images.insert(address, image);
    if (!m_fits.contains(address)) {
        const QSize box = bannerBox(window() ? window()->width() : width() + 32);
        m_fits.insert(address, bannerFit(image.width(), image.height(), box.width(), box.height()));
    }
    update();
}

void BannerCarousel::failed(const QString &address, const QString &reason) {
    commonPrint().log(QStringLiteral("A banner image could not be loaded (") + reason +
                      QStringLiteral(")"));
    m_loading.remove(address);
    m_failed.insert(address, true);
    update();
}

std::optional<BannerFit> BannerCarousel::fitOf(const QString &address) const {
    const auto it = m_fits.find(address);
    if (it == m_fits.end())
        return std::nullopt;
    return *it;
}

bool BannerCarousel::isPaused() const {
    // Hidden (another page, the window in the tray), nobody sees it turn: no
    // timer waits for the next turn.
    return m_hovered || m_pressed || hasFocus() || !isVisible();
}

void BannerCarousel::schedule() {
    m_clock.cancel(m_turn);
    m_turn = 0;
    if (m_items.size() < 2 || isPaused())
        return;
    QPointer<BannerCarousel> self(this);
    m_turn = m_clock.after(kTurnEvery, [self] {
        if (self && !self->m_items.isEmpty())
            self->turnTo(self->m_index + 1);
    });
}

void BannerCarousel::updatePause() {
    schedule();
}

void BannerCarousel::turnTo(int index) {
    if (m_items.isEmpty())
        return;
    const int count = int(m_items.size());
    m_index = ((index % count) + count) % count;
    preload(m_items[(m_index + 1) % count].carouselImages);
    if (!reducedMotion() && isVisible()) {
        m_slide->stop();
        m_slide->start();
        m_slideOffset = slideOffset();
    }
    updateAccessibleName();
    update();
    schedule();
}

void BannerCarousel::activate() {
    if (m_items.isEmpty())
        return;
    const auto now = m_clock.now();
    if (m_lastTap && now - *m_lastTap < kTapGap)
        return;
    m_lastTap = now;
    const QString link = m_items[m_index].carouselAddress;
    const QUrl url(link);
    if (!isWebUrl(url)) {
        commonPrint().log(QStringLiteral("A banner link that is not a web address was refused"));
        return;
    }
    if (!m_openUrl(url, QStringLiteral("a banner")))
        commonPrint().log(QStringLiteral("A banner link could not be opened"));
}

bool BannerCarousel::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    // It draws the page beneath its corners itself: a frame of a turn does
    // not repaint the page beneath the banner.
    m_beneath.follow(*this, *event);
    return handled;
}

void BannerCarousel::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        updateAccessibleName();
    QWidget::changeEvent(event);
}

void BannerCarousel::updateAccessibleName() {
    if (m_items.isEmpty()) {
        setAccessibleName(QString());
        setAccessibleDescription(QString());
        return;
    }
    // Named for what it is; which banner shows is its description.
    setAccessibleName(appLocalizations().banners());
    setAccessibleDescription(QStringLiteral("%1 / %2").arg(m_index + 1).arg(m_items.size()));
}

QRect BannerCarousel::bannerRect(int offset) {
    if (m_items.isEmpty())
        return {};
    const QString address = m_items[m_index].carouselImages;
    const auto it = m_images.find(address);
    if (it == m_images.end())
        return {};
    const QRect box = rect().adjusted(1, 1, -1, -1);
    const auto [source, target] = placement(it->size(), QRectF(box).translated(offset, 0),
                                            m_fits.value(address, BannerFit::cover));
    const QPixmap &banner = scaledBanner(address, *it, target.size());
    return QRect(target.topLeft().toPoint(), banner.deviceIndependentSize().toSize()) & box;
}

int BannerCarousel::slideOffset() const {
    if (m_slide->state() != QTimeLine::Running)
        return 0;
    // From a whole box to the right of its place to its place.
    return int(std::lround((1 - m_slide->currentValue()) * (width() - 2)));
}

void BannerCarousel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (m_items.isEmpty()) {
        painter.drawPixmap(0, 0, m_beneath.of(*this));
        return;
    }
    const ColorScheme &scheme = colorScheme(this);
    // The box's edges are whole pixels and the image moves by whole pixels:
    // each frame is a fill and two plain copies, none of them clipped to a
    // curve (the corners come last, from a picture made once).
    const QRect box = rect().adjusted(1, 1, -1, -1);
    const QString address = m_items[m_index].carouselImages;
    const QRectF shifted = QRectF(box).translated(m_slideOffset, 0);
    m_bannerDrawn = QRect();
    if (const auto it = m_images.find(address); it != m_images.end()) {
        const auto [source, target] =
            placement(it->size(), shifted, m_fits.value(address, BannerFit::cover));
        const QPixmap &banner = scaledBanner(address, *it, target.size());
        const QRect drawn(target.topLeft().toPoint(), banner.deviceIndependentSize().toSize());
        m_bannerDrawn = drawn & box;
        // An opaque banner hides the box's fill: only what it leaves of the
        // box (beside it while it slides in, or around a banner that does not
        // cover the box) is filled.
        const QRegion bare = banner.hasAlphaChannel() ? QRegion(box) : QRegion(box) - drawn;
        for (const QRect &part : bare)
            painter.fillRect(part, scheme.surfaceContainerHigh);
        painter.setClipRect(box);
        painter.drawPixmap(drawn.topLeft(), banner);
    } else if (m_failed.value(address)) {
        painter.fillRect(box, scheme.surfaceContainerHigh);
        painter.setClipRect(box);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, shifted, QStringLiteral("error"), scheme.error, 32);
    } else {
        painter.fillRect(box, scheme.surfaceContainerHigh);
        painter.setClipRect(box);
        painter.setRenderHint(QPainter::Antialiasing);
        paintIcon(painter, shifted, QStringLiteral("hourglass_empty"), scheme.onSurfaceVariant, 24);
    }
    painter.setClipping(false);
    // The corner picture is clear inside the box: along the straight edges
    // it holds only the one-pixel margin, which is the page beneath as it
    // is; only the four rounded corners are laid over.
    const QPixmap &edges = corners();
    const QPixmap &beneath = m_beneath.of(*this);
    const qreal ratio = edges.devicePixelRatio();
    const auto lay = [&](const QPixmap &from, const QRect &part) {
        painter.drawPixmap(QRectF(part), from,
                           QRectF(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio));
    };
    const int depth = 1 + kCornerRadius;
    const int right = width() - depth;
    const int bottom = height() - depth;
    for (const QPoint &corner :
         {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        lay(edges, QRect(corner, QSize(depth, depth)));
    for (const QRect &margin :
         {QRect(depth, 0, right - depth, 1), QRect(depth, height() - 1, right - depth, 1),
          QRect(0, depth, 1, bottom - depth), QRect(width() - 1, depth, 1, bottom - depth)})
        lay(beneath, margin);

    // The dots: the shown one in the primary colour.
    QColor other = scheme.onSurface;
    other.setAlphaF(0.3);
    const QPointF at(width() / 2.0 - dotsWidth(int(m_items.size())) / 2, height() - 24);
    const QPoint origin(int(std::floor(at.x())), int(std::floor(at.y())));
    painter.drawPixmap(origin, dots(at - QPointF(origin), scheme.primary, other));
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(scheme.primary, 2));
        painter.drawRoundedRect(QRectF(box), kCornerRadius, kCornerRadius);
    }
}

const QPixmap &BannerCarousel::dots(const QPointF &offset, const QColor &shown,
                                    const QColor &other) {
    const int count = int(m_items.size());
    const qreal ratio = devicePixelRatioF();
    const quint64 key =
        qHashMulti(0, count, m_index, shown.rgba(), other.rgba(), qRound(offset.x() * 64),
                   qRound(offset.y() * 64), qRound(ratio * 64));
    if (m_dotsKey == key && !m_dots.isNull())
        return m_dots;
    const QRectF pill(offset, QSizeF(dotsWidth(count), kDot + 8));
    const QSize size(int(std::ceil(pill.right())), int(std::ceil(pill.bottom())));
    m_dots = QPixmap((QSizeF(size) * ratio).toSize());
    m_dots.setDevicePixelRatio(ratio);
    m_dots.fill(Qt::transparent);
    QPainter painter(&m_dots);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 60));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    for (int i = 0; i < count; ++i) {
        painter.setBrush(i == m_index ? shown : other);
        painter.drawEllipse(
            QRectF(pill.left() + 8 + i * (kDot + kDotGap), pill.top() + 4, kDot, kDot));
    }
    painter.end();
    m_dotsKey = key;
    return m_dots;
}

const QPixmap &BannerCarousel::corners() {
    const QPixmap &beneath = m_beneath.of(*this);
    if (m_cornersKey == beneath.cacheKey() && !m_corners.isNull())
        return m_corners;
    QImage corners = beneath.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&corners);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    QPainterPath inside;
    inside.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCornerRadius, kCornerRadius);
    painter.fillPath(inside, Qt::black);
    painter.end();
    m_corners = QPixmap::fromImage(std::move(corners));
    m_cornersKey = beneath.cacheKey();
    return m_corners;
}

const QPixmap &BannerCarousel::scaledBanner(const QString &address, const QImage &image,
                                            const QSizeF &size) {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (size * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_scaledAddress == address && m_scaled.size() == pixels &&
        m_scaled.devicePixelRatio() == ratio)
        return m_scaled;
    m_scaled =
        QPixmap::fromImage(image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_scaled.setDevicePixelRatio(ratio);
    m_scaledAddress = address;
    return m_scaled;
}

void BannerCarousel::keyPressEvent(QKeyEvent *event) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Left:
        turnTo(m_index + (rtl ? 1 : -1));
        return;
    case Qt::Key_Right:
        turnTo(m_index + (rtl ? -1 : 1));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        activate();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void BannerCarousel::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        updatePause();
    }
    QWidget::mousePressEvent(event);
}

void BannerCarousel::mouseReleaseEvent(QMouseEvent *event) {
    if (m_pressed && event->button() == Qt::LeftButton) {
        m_pressed = false;
        if (rect().contains(event->position().toPoint()))
            activate();
        updatePause();
    }
    QWidget::mouseReleaseEvent(event);
}

void BannerCarousel::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    updatePause();
    QWidget::enterEvent(event);
}

void BannerCarousel::leaveEvent(QEvent *event) {
    m_hovered = false;
    updatePause();
    QWidget::leaveEvent(event);
}

void BannerCarousel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    updatePause();
}

void BannerCarousel::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A turn under way lands at once: hidden, nothing is left to wake the
    // event loop for its frames.
    if (m_slide->state() == QTimeLine::Running) {
        m_slide->stop();
        m_slideOffset = 0;
    }
    updatePause();
}

void BannerCarousel::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    updatePause();
    update();
}

void BannerCarousel::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    updatePause();
    update();
}

void BannerCarousel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    update();
}

} // namespace tw
