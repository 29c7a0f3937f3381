#include "tabs/dashboard/start_button.h"

#include "common/error_text.h"
#include "common/other.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/config.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "ui_support/readable_colour.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/motion.h"
#include "widgets/transient_message.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRadialGradient>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace tw {

namespace {

constexpr int kGlowMargin = 28;
// Room around the disc in its picture for the focus ring.
constexpr int kFaceMargin = 6;
// The largest scale the breathing and the pulse give the disc together.
constexpr double kLargestBreath = 1.03 * 1.02;

// The breathing's three waves, each a forth and back in these times; they
// meet again after the common cycle, where the breathing's clock wraps.
constexpr int kBreathPeriodMs = 6000;
constexpr int kPulsePeriodMs = 4000;
constexpr int kGlowPeriodMs = 5000;
constexpr int kBreathingCycleMs = 60000;

// 0 at rest, 1 halfway through `period`, back to 0 at its end, easing in and
// out as a sine does.
double wave(int ms, int period) {
    return (1 - std::cos(2 * M_PI * double(ms % period) / period)) / 2;
}

} // namespace

StartButton::StartButton(AppStore &store, UpdateStatus updateStatus, QWidget *parent)
    : PaintedButton(QString(), parent)
    , m_store(store)
    , m_request(new ConnectRequest(std::move(updateStatus), this))
    , m_state(new QVariantAnimation(this))
    , m_ring(new QVariantAnimation(this))
    , m_breathingTimer(new QTimer(this)) {
    connect(m_request, &ConnectRequest::finished, this,
            [this](bool, const std::optional<QString> &failure) { finish(failure); });
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    m_state->setDuration(400);
    m_state->setStartValue(0.0);
    m_state->setEndValue(1.0);
    connect(m_state, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_ring->setStartValue(0.0);
    m_ring->setEndValue(360.0);
    m_ring->setDuration(1000);
    m_ring->setLoopCount(-1);
    connect(m_ring, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_breathingTimer->setInterval(kBreathingFrameMs);
    m_breathingTimer->setTimerType(Qt::CoarseTimer);
    connect(m_breathingTimer, &QTimer::timeout, this, &StartButton::breathingTick);
    m_breathingStep = breathingStep();

    m_runTime = m_store.runTime().get();
    m_phase = m_runTime ? Phase::connected : Phase::stopped;
    m_state->setCurrentTime(m_phase == Phase::connected ? m_state->duration() : 0);
    m_store.runTime().subscribe(this, [this](const std::optional<std::int64_t> &runTime) {
        const Phase before = m_phase;
        const bool timeShown = !timeText().isEmpty();
        m_runTime = runTime;
        followRunTime();
        updateAccessibleName();
        // Once a second while connected only the run time's pill changes:
        // the rest of the button is not drawn again for it.
        if (m_phase == before && timeShown && !timeText().isEmpty() && !m_pillDrawn.isEmpty()) {
            Face face;
            face.font = font();
            face.diameter = diameter();
            face.time = timeText();
            update(m_pillDrawn | pillArea(pillRect(face), discSide(scaleAt(m_shownMs))));
        } else {
            update();
        }
        if (m_phase == Phase::connected)
            breatheWithRunTime();
    });
    m_store.derived().startButtonSelectorState().subscribe(
        this, [this](const StartButtonSelectorState &) { updateWanted(); });
    m_store.account().subscriptionStatus().subscribe(
        this, [this](const SubscriptionStatus &) { updateWanted(); });
    m_store.viewWidth().subscribe(this, [this](double) { updateGeometry(); });
    connect(this, &QAbstractButton::clicked, this, &StartButton::onClicked);
    updateWanted();
    updateAccessibleName();
}

StartButton::~StartButton() = default;

QString StartButton::label() const {
    const bool running = m_phase == Phase::connected || m_phase == Phase::disconnecting;
    return running ? appLocalizations().disconnect() : appLocalizations().openConnect();
}

QString StartButton::timeText() const {
    if (m_phase != Phase::connected || !m_runTime)
        return {};
    // Asked at every breathing frame; the text changes once a second.
    return m_timeText.get(*m_runTime, [&] { return other::getTimeText(*m_runTime); });
}

QColor StartButton::inkOn(const QColor &top, const QColor &fallback, bool green) const {
    // A contrast reckoning (powers of each channel).
    return m_ink.get({top.rgba(), fallback.rgba(), green},
                     [&] { return green ? contentOn(top) : whiteOr(top, fallback); });
}

int StartButton::diameter() const {
    return m_store.viewWidth().get() < 400 ? 140 : 160;
}

bool StartButton::animating() const {
    return m_breathingTimer->isActive();
}

QSize StartButton::sizeHint() const {
    const int side = diameter() + 2 * kGlowMargin;
    return {side, side};
}

QSize StartButton::minimumSizeHint() const {
    return sizeHint();
}

void StartButton::updateWanted() {
    const StartButtonSelectorState state = m_store.derived().startButtonSelectorState().get();
    const bool valid = m_store.account().subscriptionStatus().get().isValid;
    m_wanted = state.isInit && state.hasProfile && valid;
    setVisible(m_wanted);
}

void StartButton::onClicked() {
    // Only a settled state takes a tap: a second tap while the engine
    // answers must not send a second command.
    if (m_phase == Phase::connecting || m_phase == Phase::disconnecting)
        return;
    const bool isStart = m_phase == Phase::stopped;
    setPhase(isStart ? Phase::connecting : Phase::disconnecting);
    m_store.networkSetting().updateState([isStart](const NetworkProps &props) {
        NetworkProps next = props;
        next.systemProxy = isStart;
        return next;
    });
    TransientMessage message;
    message.duration = std::chrono::milliseconds(1000);
    if (isStart) {
        message.text = appLocalizations().connecting();
        message.icon = QStringLiteral("play_arrow");
        message.colour = colorScheme(this).primary;
    } else {
        message.text = appLocalizations().disconnecting();
        message.icon = QStringLiteral("stop");
        message.colour = QColor::fromRgba(0xFFFF9800);
    }
    showTransientMessage(this, message);
    spawnLogged(m_request->run(isStart), isStart
                                             ? QStringLiteral("connecting from the dashboard")
                                             : QStringLiteral("disconnecting from the dashboard"));
}

void StartButton::finish(const std::optional<QString> &failure) {
    if (failure) {
        TransientMessage message;
        message.text = *failure;
        message.duration = std::chrono::milliseconds(3000);
        message.colour = QColor::fromRgba(0xFFF44336);
        message.icon = QStringLiteral("error");
        showTransientMessage(this, message);
    }
    // The engine's state decides, whatever the request said.
    setPhase(m_store.runTime().get() ? Phase::connected : Phase::stopped);
}

void StartButton::followRunTime() {
    // While a request is under way its end decides; a change of the engine's
    // state from elsewhere (tray, hot key, a restart) moves a settled button.
    if (m_phase == Phase::connecting || m_phase == Phase::disconnecting)
        return;
    setPhase(m_runTime ? Phase::connected : Phase::stopped);
}

void StartButton::setPhase(Phase phase) {
    if (m_phase == phase)
        return;
    const bool wasGreen = m_phase == Phase::connected || m_phase == Phase::disconnecting;
    m_phase = phase;
    const bool green = phase == Phase::connected || phase == Phase::disconnecting;
    if (green != wasGreen) {
        m_state->stop();
        m_state->setDirection(green ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
        m_state->setEasingCurve(green ? QEasingCurve::OutElastic : QEasingCurve::OutCubic);
        if (reducedMotion() || !isVisible())
            m_state->setCurrentTime(green ? m_state->duration() : 0);
        else
            m_state->start();
    }
    const bool busy = phase == Phase::connecting || phase == Phase::disconnecting;
    if (busy && isVisible() && !reducedMotion())
        m_ring->start();
    else
        m_ring->stop();
    updateAccessibleName();
    update();
    emit phaseChanged(phase);
}

void StartButton::updateAccessibleName() {
    QStringList parts{label()};
    if (m_phase == Phase::connecting)
        parts << appLocalizations().connecting();
    else if (m_phase == Phase::disconnecting)
        parts << appLocalizations().disconnecting();
    const QString time = timeText();
    if (!time.isEmpty())
        parts << time;
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

void StartButton::setAnimationsRunning(bool running) {
    if (!running) {
        // Hidden, the pictures made for the breathing's sizes are let go.
        m_glowSizes = {};
        m_discSizes = {};
    }
    const bool run = running && !reducedMotion();
    // Stopped, the breathing keeps its place and goes on from there.
    if (run)
        m_breathingTimer->start();
    else
        m_breathingTimer->stop();
    const bool busy = m_phase == Phase::connecting || m_phase == Phase::disconnecting;
    if (run && busy)
        m_ring->start();
    else
        m_ring->stop();
}

double StartButton::scaleAt(int ms) {
    return (1 + 0.03 * wave(ms, kBreathPeriodMs)) * (1 + 0.02 * wave(ms, kPulsePeriodMs));
}

double StartButton::glowAt(int ms) {
    return wave(ms, kGlowPeriodMs);
}

int StartButton::glowSide(double scale) const {
    return int(std::lround((diameter() + 2 * kGlowMargin) * scale));
}

int StartButton::discSide(double scale) const {
    return int(std::lround((diameter() + 2 * kFaceMargin) * scale));
}

quint32 StartButton::breathingStep() const {
    const double outer = diameter() + 2 * kGlowMargin;
    const auto pixels = quint32(std::lround((scaleAt(m_breathingMs) - 1) * outer));
    const auto strength = quint32(std::lround(glowAt(m_breathingMs) * 32));
    return pixels << 8 | strength;
}

QRegion StartButton::ringAround(int discSide) const {
    // The disc's picture is placed at whole pixels; the square inside it,
    // clear of its soft edge, is left out (four rectangles remain, each
    // drawn under a clip of its own).
    const double left = std::lround(width() / 2.0 - discSide / 2.0);
    const double top = std::lround(height() / 2.0 - discSide / 2.0);
    const QPointF centre(left + discSide / 2.0, top + discSide / 2.0);
    const double radius = diameter() / 2.0 * discSide / (diameter() + 2 * kFaceMargin) - 2;
    const double half = radius / std::sqrt(2.0);
    const QRect inside(
        QPoint(int(std::ceil(centre.x() - half)), int(std::ceil(centre.y() - half))),
        QPoint(int(std::floor(centre.x() + half)) - 1, int(std::floor(centre.y() + half)) - 1));
    return QRegion(rect()) - inside;
}

QRect StartButton::pillArea(const QRectF &pill, int discSide) const {
    const double scale = discSide / (diameter() + 2.0 * kFaceMargin);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QRectF placed(centre + pill.topLeft() * scale, pill.size() * scale);
    // A pixel more on each side for the antialiased edge.
    return placed.toAlignedRect().adjusted(-1, -1, 1, 1);
}

void StartButton::breathe(int ms) {
    // Four frames a second are enough for waves of four to six seconds: the
    // glow's edge moves by under a pixel between two of them, and each frame
    // wakes the app and sends a picture to the window system. A frame is
    // drawn only when the glow grows or shrinks by a pixel or changes its
    // strength by a 32nd of its range (under 2 % of opacity).
    m_breathingMs = (m_breathingMs + ms) % kBreathingCycleMs;
    const quint32 step = breathingStep();
    if (step == m_breathingStep)
        return;
    m_breathingStep = step;
    const int discBefore = discSide(scaleAt(m_shownMs));
    m_shownMs = m_breathingMs;
    // While the disc keeps its size, its inside (the icon, the label and
    // the run time) is as it was: only the glow around it is drawn again.
    const bool settled = m_phase == Phase::connected || m_phase == Phase::stopped;
    if (settled && discSide(scaleAt(m_shownMs)) == discBefore)
        update(ringAround(discBefore));
    else
        update();
}

void StartButton::breathingTick() {
    breathe(kBreathingFrameMs);
    if (m_ticksSinceRunTime < 4)
        ++m_ticksSinceRunTime;
    // While connected the fourth step is the run time's (see
    // breatheWithRunTime()): its tick waits a little longer, so that the run
    // time, due about then, comes first; without one it draws the step.
    const bool runTimeDue = m_phase == Phase::connected && m_ticksSinceRunTime == 3;
    const int interval = kBreathingFrameMs + (runTimeDue ? kRunTimeWaitMs : 0);
    // (A new interval starts the timer over from now.)
    if (m_breathingTimer->interval() != interval)
        m_breathingTimer->setInterval(interval);
}

void StartButton::breatheWithRunTime() {
    // The run time changes once a second, and each change draws its pill:
    // the breathing's step due about then is drawn in the same frame, and
    // its timer starts over from here, so the window is drawn four times a
    // second instead of five. (Not while the breathing stands still: hidden,
    // under reduced motion, or in a test that is its clock.) Only a step that
    // is due is taken: a run time that came sooner (a loop set to a shorter
    // interval) must not speed the breathing up.
    if (!m_breathingTimer->isActive())
        return;
    if (m_ticksSinceRunTime < 3 && m_breathingTimer->remainingTime() > kBreathingFrameMs / 2)
        return;
    m_ticksSinceRunTime = 0;
    m_breathingTimer->start(kBreathingFrameMs);
    breathe(kBreathingFrameMs);
}

void StartButton::showEvent(QShowEvent *event) {
    PaintedButton::showEvent(event);
    setAnimationsRunning(true);
}

void StartButton::hideEvent(QHideEvent *event) {
    PaintedButton::hideEvent(event);
    setAnimationsRunning(false);
}

bool StartButton::event(QEvent *event) {
    const bool handled = PaintedButton::event(event);
    // It draws what lies beneath it itself: the page beneath is not
    // repainted at each frame of the breathing.
    m_beneath.follow(*this, *event);
    return handled;
}

void StartButton::changeEvent(QEvent *event) {
    PaintedButton::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateAccessibleName();
}

QPixmap StartButton::glowPixmap(const QColor &color, int size) const {
    const qreal ratio = devicePixelRatioF();
    const quint64 key = (quint64(color.rgba()) << 24) ^ (quint64(size) << 8) ^ quint64(ratio * 8);
    if (m_glowKey == key && !m_glowCache.isNull())
        return m_glowCache;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(QPointF(size / 2.0, size / 2.0), size / 2.0);
    QColor inner = color;
    inner.setAlphaF(0.45);
    QColor outer = color;
    outer.setAlphaF(0.0);
    gradient.setColorAt(0.55, inner);
    gradient.setColorAt(1.0, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, size, size));
    painter.end();
    m_glowCache = pixmap;
    m_glowKey = key;
    return pixmap;
}

void StartButton::paintEvent(QPaintEvent *event) {
    // A frame drawn in part (the glow around a disc of the same size) is
    // drawn rectangle by rectangle: Qt's raster engine copies a picture under
    // a rectangular clip itself, but hands a copy under a clip of several
    // rectangles to its thread pool. What the frame shows is worked out once.
    const FramePlan plan = planFrame();
    QPainter painter(this);
    const QRegion &region = event->region();
    for (const QRect &part : region) {
        painter.save();
        if (region.rectCount() > 1)
            painter.setClipRect(part);
        drawFrame(painter, plan);
        painter.restore();
    }
}

StartButton::FramePlan StartButton::planFrame() {
    const ColorScheme &scheme = colorScheme(this);
    const bool dark = scheme.brightness == Brightness::dark;
    const bool green = m_phase == Phase::connected || m_phase == Phase::disconnecting;
    const double d = diameter();
    const double scale = scaleAt(m_shownMs);
    const double glow = glowAt(m_shownMs);

    FramePlan plan;
    plan.beneath = m_beneath.of(*this);
    plan.centre = QPointF(width() / 2.0, height() / 2.0);
    plan.scale = scale;
    plan.diameter = d;

    Face face;
    face.top = green ? QColor::fromRgba(dark ? 0xFF43A047 : 0xFF4CAF50) : scheme.primary;
    face.bottom =
        green ? QColor::fromRgba(dark ? 0xFF388E3C : 0xFF43A047) : scheme.primary.darker(125);
    // White on the face where it reads; the dark schemes' light primary and
    // the status green take dark content instead.
    face.ink = inkOn(face.top, scheme.onPrimary, green);
    face.focusRing = showsFocus() ? scheme.onSurface : QColor();
    face.down = isDown();
    face.green = green;
    face.change = std::clamp(m_state->currentValue().toDouble(), 0.0, 1.0);
    face.label = label();
    face.font = font();
    face.diameter = d;
    face.ratio = devicePixelRatioF();

    // Each picture is copied unscaled at the whole-pixel size this frame
    // gives it, made once per size while the button is shown: a scaled copy
    // of a picture this large costs a bilinear pass, which Qt's raster
    // engine hands to its thread pool, at every frame. (Without the smooth
    // hint: with it, even an unscaled copy takes that path.)
    const auto place = [&](const QPixmap &picture, qreal opacity) {
        const QSizeF size = picture.deviceIndependentSize();
        plan.layers.push_back({picture,
                               QPoint(int(std::lround(plan.centre.x() - size.width() / 2)),
                                      int(std::lround(plan.centre.y() - size.height() / 2))),
                               opacity});
    };

    // Glow: a cached soft disc drawn with the glow animation's strength;
    // connected adds a wider one.
    const int glowSize = int(d + 2 * kGlowMargin);
    const QPixmap glowPicture = glowPixmap(face.top, glowSize);
    place(atSide(m_glowSizes, glowPicture, glowSide(scale)), 0.5 + 0.5 * glow);
    if (m_phase == Phase::connected)
        place(atSide(m_glowSizes, glowPicture, int(std::lround((glowSize + 12) * scale))),
              0.35 + 0.25 * glow);

    // The disc with its icon and label changes a few times at most while
    // it is shown, the run time once a second: the disc is one picture, the
    // run time's small pill another, scaled as it is drawn to the disc's
    // whole-pixel size, so it keeps its place while the disc keeps its size.
    const int disc = discSide(scale);
    place(atSide(m_discSizes, facePixmap(face), disc), 1);
    m_pillDrawn = QRect();
    if (const QString time = timeText(); !time.isEmpty()) {
        face.time = time;
        plan.pill = pillPixmap(face);
        plan.pillRect = pillRect(face);
        plan.pillScale = disc / (d + 2 * kFaceMargin);
        m_pillDrawn = pillArea(plan.pillRect, disc);
    }
    if (m_phase == Phase::connecting || m_phase == Phase::disconnecting) {
        plan.ringInk = face.ink;
        plan.ringStart = m_ring->currentValue().toDouble();
    }
    return plan;
}

void StartButton::drawFrame(QPainter &painter, const FramePlan &plan) const {
    painter.drawPixmap(0, 0, plan.beneath);
    for (const FramePlan::Layer &layer : plan.layers) {
        painter.setOpacity(layer.opacity);
        painter.drawPixmap(layer.at, layer.picture);
    }
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!plan.pill.isNull()) {
        painter.translate(plan.centre);
        painter.scale(plan.pillScale, plan.pillScale);
        painter.drawPixmap(plan.pillRect, plan.pill, QRectF());
        painter.resetTransform();
    }
    if (plan.ringStart) {
        // The ring says "under way" without claiming either state.
        painter.translate(plan.centre);
        painter.scale(plan.scale, plan.scale);
        QPen ring(plan.ringInk, 4);
        ring.setCapStyle(Qt::RoundCap);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        const double d = plan.diameter;
        const QRectF circle(-d / 2, -d / 2, d, d);
        painter.drawArc(circle.adjusted(8, 8, -8, -8), int(-*plan.ringStart * 16), 100 * 16);
    }
}

QRectF StartButton::pillRect(const Face &face) const {
    // Asked twice a second (for the part to repaint and to draw), each time
    // for a font of its own size: measured once per run time.
    return m_pillPlace.get({face.time, face.font, face.diameter}, [&] {
        const double d = face.diameter;
        QFont small = face.font;
        small.setPixelSize(int(d * 0.08));
        const QFontMetricsF metrics(small);
        const double pillWidth = metrics.horizontalAdvance(face.time) + d * 0.08 + 22;
        return QRectF(-pillWidth / 2, d * 0.16, pillWidth, d * 0.14);
    });
}

const QPixmap &StartButton::pillPixmap(const Face &face) const {
    if (!m_pillCache.isNull() && m_pill == face)
        return m_pillCache;
    const double d = face.diameter;
    const QRectF pill = pillRect(face);
    // Drawn at the largest breathing scale, as the disc is.
    const qreal ratio = face.ratio * kLargestBreath;
    // The pill's shape and icon stay while the run time keeps its width:
    // they are drawn once (an antialiased shape wakes the raster engine's
    // thread pool), and each second only the text is drawn on a copy.
    const quint64 bodyKey = qHashMulti(0, qRound(pill.width() * 64), qRound(pill.height() * 64),
                                       qRound(ratio * 64), face.ink.rgba(), qRound(d));
    if (m_pillBody.isNull() || m_pillBodyKey != bodyKey) {
        m_pillBody = QPixmap(
            QSize(int(std::ceil(pill.width() * ratio)), int(std::ceil(pill.height() * ratio))));
        m_pillBody.setDevicePixelRatio(ratio);
        m_pillBody.fill(Qt::transparent);
        QPainter body(&m_pillBody);
        body.setRenderHint(QPainter::Antialiasing);
        body.translate(-pill.topLeft());
        body.setPen(Qt::NoPen);
        body.setBrush(QColor(255, 255, 255, 50));
        body.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        paintIcon(body, QRectF(pill.left() + 6, pill.top(), d * 0.08, pill.height()),
                  QStringLiteral("timer"), face.ink, int(d * 0.08));
        body.end();
        m_pillBodyKey = bodyKey;
    }
    QPixmap pixmap = m_pillBody.copy();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-pill.topLeft());
    QFont small = face.font;
    small.setPixelSize(int(d * 0.08));
    painter.setFont(small);
    painter.setPen(face.ink);
    painter.drawText(pill.adjusted(d * 0.08 + 10, 0, -6, 0), Qt::AlignCenter, face.time);
    painter.end();
    m_pillCache = pixmap;
    m_pill = face;
    return m_pillCache;
}

const QPixmap &StartButton::atSide(ScaledSizes &sizes, const QPixmap &source, int side) const {
    if (sizes.source != source.cacheKey()) {
        sizes.bySide.clear();
        sizes.source = source.cacheKey();
    }
    auto it = sizes.bySide.find(side);
    if (it == sizes.bySide.end()) {
        const qreal ratio = devicePixelRatioF();
        const int pixels = std::max(1, int(std::lround(side * ratio)));
        QPixmap scaled =
            source.scaled(QSize(pixels, pixels), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        it = sizes.bySide.insert(side, scaled);
    }
    return *it;
}

bool StartButton::Face::operator==(const Face &other) const {
    return top == other.top && bottom == other.bottom && focusRing == other.focusRing &&
           ink == other.ink && down == other.down && green == other.green &&
           change == other.change && label == other.label && time == other.time &&
           font == other.font && diameter == other.diameter && ratio == other.ratio;
}

const QPixmap &StartButton::facePixmap(const Face &face) const {
    if (!m_faceCache.isNull() && m_face == face)
        return m_faceCache;
    const double d = face.diameter;
    const double side = d + 2 * kFaceMargin;
    // Drawn at the largest breathing scale, so the picture is only ever
    // made smaller on screen.
    const qreal ratio = face.ratio * kLargestBreath;
    QPixmap pixmap(QSize(int(std::ceil(side * ratio)), int(std::ceil(side * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side / 2, side / 2);

    const QRectF circle(-d / 2, -d / 2, d, d);
    QLinearGradient fill(circle.topLeft(), circle.bottomRight());
    fill.setColorAt(0, face.top);
    fill.setColorAt(1, face.bottom);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);

    if (face.focusRing.isValid()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(face.focusRing, 2));
        painter.drawEllipse(circle.adjusted(-4, -4, 4, 4));
    }
    if (face.down) {
        painter.setBrush(QColor(0, 0, 0, 30));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(circle);
    }

    // Icon and label fade and rise in with the state animation.
    const QColor &ink = face.ink;
    const double change = face.green ? face.change : 1 - face.change; // 1 when settled
    const double iconSize = d * 0.28;
    painter.setOpacity(std::clamp(change, 0.3, 1.0));
    const QString icon =
        face.green ? QStringLiteral("vpn_key") : QStringLiteral("power_settings_new");
    paintIcon(painter, QRectF(-iconSize / 2, -d * 0.30, iconSize, iconSize), icon, ink,
              int(iconSize));
    QFont font = face.font;
    font.setPixelSize(int(d * 0.10));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(ink);
    const double rise = (1 - std::clamp(change, 0.0, 1.0)) * d * 0.3 * 0.3;
    painter.drawText(QRectF(-d / 2 + 8, -d * 0.02 + rise, d - 16, d * 0.16),
                     Qt::AlignCenter | Qt::TextSingleLine, face.label);
    painter.setOpacity(1);

    painter.end();
    m_faceCache = pixmap;
    m_face = face;
    return m_faceCache;
}

} // namespace tw
