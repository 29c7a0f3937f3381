/*
 * Builds, places and retires the message card. showTransientMessage() finds the host, dismisses
 * the message in the shared slot and stores a new view there. The view's constructor starts a
 * sequence of fade-in, stay and fade-out that ends in deleteLater(); dismiss() replaces that
 * sequence with a single fade that ends the same way. The fades report through setOpacity(), so
 * m_opacity is the point an early dismissal starts from. An event filter on the host calls place()
 * again when the host's size, direction or layout changes.
 */
#include "widgets/transient_message.h"

#include "log/common_print.h"
#include "ui_support/readable_colour.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/motion.h"
#include "widgets/scaffold.h"

#include <QAccessible>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QPointer>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tw {

namespace {

// One slot for the whole program. The QPointer turns null by itself when the view is deleted, at
// the end of its life or together with its host, so no destructor has to clear it.
QPointer<TransientMessageView> &shownMessage() {
    static QPointer<TransientMessageView> shown;
    return shown;
}

// Where the message may stand inside `host`: the frame's body (which leaves
// out the bottom bar and the side navigation), else the whole host.
QRect messageArea(const QWidget *host) {
    if (const auto *frame = qobject_cast<const CommonScaffold *>(host)) {
        if (const QWidget *body = frame->body(); body && body->isVisible())
            return QRect(body->mapTo(host, QPoint(0, 0)), body->size());
    }
    return host->rect();
}

class IconMark : public QWidget {
public:
    IconMark(QString name, QColor color, QWidget *parent)
        : QWidget(parent)
        , m_name(std::move(name))
        , m_color(std::move(color)) {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        paintIcon(painter, rect(), m_name, m_color, 20);
    }

private:
    QString m_name;
    QColor m_color;
};

} // namespace

TransientMessageView::TransientMessageView(TransientMessage message, QWidget *host)
    : QWidget(host)
    , m_message(std::move(message))
    , m_label(new QLabel(this))
    , m_life(new QSequentialAnimationGroup(this))
    , m_fadeIn(new QVariantAnimation(this))
    , m_effect(new QGraphicsOpacityEffect(this)) {
    setGraphicsEffect(m_effect);
    // The alert raised at the end of the constructor is for this widget, so the name has to be
    // there by then.
    setAccessibleName(m_message.text);
    setAttribute(Qt::WA_TranslucentBackground);
    // White where it reads on the card; the status red and green and the dark
    // schemes' light cards take dark text.
    const QColor ink = contentOn(background());
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, m_message.action ? 8 : 16, 8);
    row->setSpacing(12);
    if (!m_message.icon.isEmpty())
        row->addWidget(new IconMark(m_message.icon, ink, this));
    m_label->setText(m_message.text);
    // Wrapping makes the layout's height depend on its width, which place() asks it about.
    m_label->setWordWrap(true);
    // Characters that look like markup are shown as written.
    m_label->setTextFormat(Qt::PlainText);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, ink);
    m_label->setPalette(palette);
    m_label->setMinimumHeight(32);
    row->addWidget(m_label, 1);
    if (m_message.action) {
        m_actionButton = new TextButton(m_message.action->label, this);
        m_actionButton->setAccessibleName(m_message.action->label);
        QPalette buttonPalette = m_actionButton->palette();
        // On the scheme's own card the action takes the inverse primary; on a
        // coloured card the inverse primary need not read, the text's ink does.
        buttonPalette.setColor(QPalette::ButtonText,
                               m_message.colour ? ink : colorScheme(host).inversePrimary);
        m_actionButton->setPalette(buttonPalette);
        connect(m_actionButton, &QPushButton::clicked, this, [this] {
            if (m_leaving)
                return; // acted on already
            if (m_message.action && m_message.action->run) {
                // Copied, because the action may delete this view and with it m_message while it
                // runs. Dismissing first empties the shared slot, so a message shown by the action
                // does not find this one there, and nothing of the view is touched after run().
                const std::function<void()> run = m_message.action->run;
                dismiss();
                run();
                return;
            }
            dismiss();
        });
        row->addWidget(m_actionButton);
    }

    const int fade = reducedMotion() ? 0 : kFadeMs;
    m_fadeIn->setStartValue(0.0);
    m_fadeIn->setEndValue(1.0);
    m_fadeIn->setDuration(fade);
    // A negative duration becomes 0, and the fade-out then follows the fade-in directly. The
    // default message lives 150 + 4000 + 150 = 4300 ms.
    auto *stay = new QPauseAnimation(int(std::max<qint64>(m_message.duration.count(), 0)), m_life);
    auto *fadeOut = new QVariantAnimation(m_life);
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(0.0);
    fadeOut->setDuration(fade);
    for (QVariantAnimation *fadeStep : {m_fadeIn, fadeOut})
        connect(fadeStep, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { setOpacity(value.toDouble()); });
    m_life->addAnimation(m_fadeIn);
    m_life->addAnimation(stay);
    m_life->addAnimation(fadeOut);
    connect(m_life, &QAbstractAnimation::finished, this, &QObject::deleteLater);

    host->installEventFilter(this);
    // Placed before it is shown, so the card does not appear first at a default position.
    place();
    show();
    raise();
    setOpacity(fade == 0 ? 1.0 : 0.0);
    m_life->start();

    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

TransientMessageView::~TransientMessageView() = default;

TransientMessageView *TransientMessageView::current() {
    return shownMessage();
}

void TransientMessageView::dismiss() {
    if (m_leaving)
        return;
    m_leaving = true;
    // An animation stopped short of its end does not emit finished, so from here on the deletion
    // hangs on the new fade alone.
    m_life->stop();
    // Out from where it stands now, as fast as it came in.
    auto *out = new QVariantAnimation(this);
    // A card dismissed at 0.4 during its fade-in goes from 0.4 to 0, without a jump to full
    // strength.
    out->setStartValue(m_opacity);
    out->setEndValue(0.0);
    out->setDuration(reducedMotion() ? 0 : kFadeMs);
    connect(out, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOpacity(value.toDouble()); });
    connect(out, &QAbstractAnimation::finished, this, &QObject::deleteLater);
    // The card is still visible while it fades, but clicks already reach the page beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_actionButton)
        m_actionButton->setEnabled(false);
    // A newer message may hold the slot by now and must keep it. Once it is cleared, current() no
    // longer reports this view, although it is still fading.
    if (shownMessage() == this)
        shownMessage() = nullptr;
    out->start(QAbstractAnimation::DeleteWhenStopped);
}

bool TransientMessageView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parent() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange ||
         event->type() == QEvent::LayoutRequest))
        place();
    return QWidget::eventFilter(watched, event);
}

void TransientMessageView::place() {
    const QWidget *host = parentWidget();
    if (!host)
        return;
    QRect area = messageArea(host);
    // The bar counts only while it is visible and inside the host; mapTo() needs the host to be an
    // ancestor.
    if (const QWidget *above = m_message.above;
        above && above->isVisible() && host->isAncestorOf(above)) {
        const int top = above->mapTo(host, QPoint(0, 0)).y();
        // Half a margin is added back because the full kMargin is taken off below. With the bar's
        // top at 600 the area ends at 607 and the card's lower edge comes to 607 + 1 - 16 = 592, 8
        // above the bar.
        area.setBottom(std::min(area.bottom(), top - 1 + kMargin / 2));
    }
    // An area 400 wide gives 368, one 1000 wide gives the limit of 560, and one narrower than both
    // margins gives 0 instead of a negative width.
    const int width = std::clamp(area.width() - 2 * kMargin, 0, kMaxWidth);
    const int height = layout()->hasHeightForWidth() ? layout()->heightForWidth(width)
                                                     : layout()->sizeHint().height();
    setGeometry(area.left() + (area.width() - width) / 2, area.bottom() + 1 - kMargin - height,
                width, height);
    // Widgets added to the host since the last call would otherwise lie over the card.
    raise();
}

QColor TransientMessageView::background() const {
    return m_message.colour.value_or(colorScheme(parentWidget()).inverseSurface);
}

void TransientMessageView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(card, background());
}

void TransientMessageView::setOpacity(double opacity) {
    m_opacity = opacity;
    // The effect fades the card and its children together.
    m_effect->setOpacity(opacity);
}

void showTransientMessage(const QWidget *from, TransientMessage message) {
    if (message.text.isEmpty())
        return;
    if (!from) {
        commonPrint().log(QStringLiteral("transient message without a place to show it: ") +
                          message.text);
        return;
    }
    QWidget *host = commonScaffoldState(from);
    if (!host)
        host = from->window();
    // The old view empties the slot before the new one is stored, and goes on fading for up to
    // kFadeMs while the new one fades in.
    if (TransientMessageView *shown = shownMessage())
        shown->dismiss();
    shownMessage() = new TransientMessageView(std::move(message), host);
}

} // namespace tw
