/*
 * Shows short messages as cards that slide in, stay a while and slide out. Every change to the
 * message list goes through publish(), where syncCards() creates and deletes cards to match the
 * list and layoutCards() stacks them from the bottom up. When a card's animation finishes it
 * removes its message, which takes the same path and so deletes the card. The offset is also the
 * switch: at (0, 0) messages are kept but have no cards.
 */
#include "shell/message_layer.h"

#include "common/other.h"
#include "widgets/motion.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

constexpr int kSide = 8;
constexpr int kBottom = 16;
constexpr int kGap = 12;
constexpr int kPaddingX = 16;
constexpr int kPaddingY = 12;
constexpr int kShadow = 6; // room around the card for its elevation
constexpr double kRadius = 8;

// A scheme may leave the container colour unset, so the plain surface colour stands in.
QColor cardColour(const ColorScheme &scheme) {
    return scheme.surfaceContainer.isValid() ? scheme.surfaceContainer : scheme.surface;
}

QColor textColour(const ColorScheme &scheme) {
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}

} // namespace

MessageLayer::MessageLayer(QWidget *parent)
    : QWidget(parent) {
    // The layer lies over the page, so mouse events must pass through to what is below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

MessageLayer::~MessageLayer() {
    // Cards and animations are children of the layer and are deleted only by its base class, after
    // m_shown is gone. Stopping them here keeps a running animation from moving cards during that
    // teardown.
    for (auto &[id, shown] : m_shown)
        shown.life->stop();
}

void MessageLayer::message(const QString &text) {
    if (text.isEmpty())
        return;
    QList<CommonMessage> next = m_messages;
    // A fresh id lets the same text stand twice, as two cards with lives of their own.
    next << CommonMessage{other::uuidV4(), text};
    publish(std::move(next));
}

void MessageLayer::remove(const CommonMessage &message) {
    QList<CommonMessage> next = m_messages;
    // A message that has already left changes nothing and emits nothing.
    const qsizetype index = next.indexOf(message);
    if (index < 0)
        return;
    next.removeAt(index);
    publish(std::move(next));
}

void MessageLayer::publish(QList<CommonMessage> messages) {
    // The list and the cards are both up to date before the signal, so a listener may read either.
    m_messages = std::move(messages);
    syncCards();
    emit messagesChanged();
}

// Leaving (0, 0) creates cards for the waiting messages. Going back to it deletes the cards but
// not their messages, which start a full new life when the offset is set again.
void MessageLayer::setOffset(const QPointF &offset) {
    if (offset == m_offset)
        return;
    m_offset = offset;
    syncCards();
}

// A layer 800 wide gives a column of 416; less the side margin, a card may then be up to 408 wide.
double MessageLayer::columnWidth() const {
    return width() / 2.0 + 16;
}

QList<MessageCard *> MessageLayer::cards() const {
    QList<MessageCard *> out;
    for (const CommonMessage &message : m_messages) {
        const auto found = m_shown.find(message.id);
        if (found != m_shown.end())
            out << found->second.card;
    }
    return out;
}

void MessageLayer::syncCards() {
    const bool visible = !m_offset.isNull();
    // Cards whose message left, or all while the layer is hidden.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        const bool kept =
            visible && std::any_of(m_messages.begin(), m_messages.end(),
                                   [&](const CommonMessage &m) { return m.id == it->first; });
        if (kept) {
            ++it;
            continue;
        }
        // This can run inside the animation's own finished signal, so neither object may be
        // deleted on the spot. The animation is stopped at once because the deletion waits for the
        // event loop.
        it->second.life->stop();
        it->second.life->deleteLater();
        it->second.card->deleteLater();
        it = m_shown.erase(it);
    }
    if (!visible)
        return;
    for (const CommonMessage &message : m_messages) {
        // A card already up keeps its running animation; only messages without one get a new card.
        if (m_shown.count(message.id))
            continue;
        auto *card = new MessageCard(message, this);
        auto *life = new QSequentialAnimationGroup(this);
        if (reducedMotion()) {
            // No slide and no fade, but the same 3 s.
            card->setProgress(1.0);
            life->addPause(kLifetimeMs);
        } else {
            auto *in = new QPropertyAnimation(card, "progress");
            in->setStartValue(0.0);
            in->setEndValue(1.0);
            in->setDuration(kAnimationMs);
            auto *out = new QPropertyAnimation(card, "progress");
            out->setStartValue(1.0);
            out->setEndValue(0.0);
            out->setDuration(kAnimationMs);
            life->addAnimation(in);
            // The pause is 3000 - 450 = 2550 ms, so the way out starts 3000 ms after the card
            // appeared and the whole group ends at 3450 ms.
            life->addPause(kLifetimeMs - kAnimationMs);
            life->addAnimation(out);
        }
        // The message is captured by value, since its entry in the list may move or go before the
        // animation ends.
        connect(life, &QAbstractAnimation::finished, this, [this, message] { remove(message); });
        m_shown[message.id] = {card, life};
        card->show();
        life->start();
        // Screen readers announce the message as it appears.
        QAccessibleEvent announce(card, QAccessible::Alert);
        QAccessible::updateAccessibility(&announce);
    }
    // Also needed when no card was added: after a removal the older cards move down into the gap.
    layoutCards();
}

void MessageLayer::layoutCards() {
    const int column = int(columnWidth());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QPoint offset(int(rightToLeft ? -m_offset.x() : m_offset.x()), int(m_offset.y()));
    int bottom = height() - kBottom;
    const QList<MessageCard *> shown = cards();
    // Works upward from the newest card. In a layer 600 high the first card ends at 584; if it is
    // 40 high its top is at 544, and the next card ends at 532.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        MessageCard *card = *it;
        const QSize size = card->sizeFor(column - kSide);
        const int x = rightToLeft ? width() - kSide - size.width() : kSide;
        QRect geometry(QPoint(x, bottom - size.height()), size);
        // Only the placed rectangle is moved by the offset. The running bottom edge stays
        // unshifted, or the offset would add up from card to card.
        card->setRestingGeometry(geometry.translated(offset));
        bottom = geometry.top() - kGap;
    }
}

void MessageLayer::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutCards();
}

void MessageLayer::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
        layoutCards();
}

MessageCard::MessageCard(const CommonMessage &message, QWidget *parent)
    : QWidget(parent)
    , m_message(message) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFont(textTheme(this).bodyMedium.font);
    setAccessibleName(message.text);
    setAccessibleDescription(message.text);
    // setProgress() casts the card's graphics effect to this type without a check, so the effect
    // must stay installed and must not be replaced by another kind.
    auto *fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(0);
    setGraphicsEffect(fade);
}

double MessageCard::opacity() const {
    // Fades in over the first fifth of the slide, easing in.
    const double t = std::clamp(m_progress / 0.2, 0.0, 1.0);
    // At progress 0.1, t is 0.5 and the opacity 0.125; from 0.2 on the card is opaque. On the way
    // out progress runs back, so the card fades in the last fifth of that slide.
    return QEasingCurve(QEasingCurve::InCubic).valueForProgress(t);
}

void MessageCard::setProgress(double progress) {
    m_progress = progress;
    static_cast<QGraphicsOpacityEffect *>(graphicsEffect())->setOpacity(opacity());
    place();
    update();
}

void MessageCard::setRestingGeometry(const QRect &geometry) {
    // Kept apart from the slide, so a new layout can move the card halfway through without
    // disturbing its progress.
    m_resting = geometry;
    place();
}

void MessageCard::place() {
    // Slides in from one card width beyond the start edge.
    const double eased = QEasingCurve(QEasingCurve::OutCubic).valueForProgress(m_progress);
    // A card 300 wide at progress 0.5 is eased to 0.875, which leaves a shift of 37 pixels.
    const int shift = int((1.0 - eased) * m_resting.width());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    // The widget is larger than the card by the shadow margin on each side; paintEvent() takes the
    // same margin off again.
    setGeometry(m_resting.translated(rightToLeft ? shift : -shift, 0)
                    .adjusted(-kShadow, -kShadow, kShadow, kShadow));
}

// Wraps the text to the given width and reports the widest line through the pointer, if there is
// one. Both sizeFor() and paintEvent() use it, so measuring and drawing break lines by the same
// rules.
QStringList MessageCard::lines(int textWidth, double *widest) const {
    QStringList out;
    QTextLayout layout(m_message.text, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    double natural = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(textWidth);
        // True on the fifth line when text remains after it. That line is then rebuilt from its
        // start to the end of the message, with line breaks folded into spaces so that it stays
        // one line.
        if (out.size() == kMaxLines - 1 &&
            line.textStart() + line.textLength() < m_message.text.size()) {
            // The last line takes the rest, cut with an ellipsis.
            const QString rest = m_message.text.mid(line.textStart()).simplified();
            out << fontMetrics().elidedText(rest, Qt::ElideRight, textWidth);
            // An elided line counts as full width, so the card takes all the room it may.
            natural = textWidth;
            break;
        }
        natural = std::max(natural, line.naturalTextWidth());
        out << m_message.text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (widest)
        *widest = natural;
    return out;
}

QSize MessageCard::sizeFor(int maxWidth) const {
    // In a very narrow layer the padding can exceed the width: a maximum of 8 would give 8 - 32 =
    // -24, so at least 1 is used.
    const int textWidth = std::max(1, maxWidth - 2 * kPaddingX);
    double widest = 0;
    const QStringList shown = lines(textWidth, &widest);
    const int height = int(shown.size()) * fontMetrics().lineSpacing() + 2 * kPaddingY;
    // A little room, so the text laid out again at the card's width keeps its lines.
    const int width = int(std::ceil(widest)) + 2 + 2 * kPaddingX;
    return QSize(std::min(maxWidth, width), height);
}

void MessageCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = colorScheme(this);
    const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // Elevation from 0 to 12 with the slide: a soft shadow under the card.
    const double elevation = 12 * m_progress;
    QColor shadow = scheme.shadow.isValid() ? scheme.shadow : QColor(Qt::black);
    // Rounded rectangles are painted from the widest to the narrowest, so their faint layers add
    // up and the shadow darkens towards the card. Fully in, each has an alpha of 0.02; at progress
    // 0.5 it is 0.01.
    for (int i = kShadow; i > 0; --i) {
        shadow.setAlphaF(0.02 * elevation / 12.0);
        QPainterPath path;
        path.addRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), kRadius + i, kRadius + i);
        painter.fillPath(path, shadow);
    }
    QPainterPath path;
    path.addRoundedRect(card, kRadius, kRadius);
    painter.fillPath(path, cardColour(scheme));

    painter.setPen(textColour(scheme));
    painter.setFont(font());
    const int textWidth = int(card.width()) - 2 * kPaddingX;
    const QStringList shown = lines(textWidth);
    const Qt::Alignment alignment = Qt::AlignVCenter | Qt::AlignLeading;
    QRectF line(card.left() + kPaddingX, card.top() + kPaddingY, textWidth,
                fontMetrics().lineSpacing());
    for (const QString &text : shown) {
        painter.drawText(line, int(alignment), text);
        line.translate(0, fontMetrics().lineSpacing());
    }
}

void MessageCard::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Only the side of the slide changes here; the layer moves the resting place to the other
    // corner itself.
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
}

} // namespace tw
