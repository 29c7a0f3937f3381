/*
 * Shows a collapsible gift card panel and passes its input to a GiftCardController it owns. Typing
 * copies the field's text into the controller, and Return or the button starts a redemption there.
 * The controller's changed signal brings its state back through render, while its redeemed and
 * message signals are passed on to the tab and to the message display. The widget itself keeps
 * only whether it is expanded.
 */
#include "tabs/account/gift_card_box.h"

#include "pages/support/support_widgets.h"
#include "tabs/account/gift_card_controller.h"

#include "common/color_scheme.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/line_edit_clear.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {

GiftCardBox::GiftCardBox(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(new GiftCardController(parts.redemption, this)) {
    const AppLocalizations &l = appLocalizations();
    setObjectName(QStringLiteral("gift_card_manager"));
    auto *column = new QVBoxLayout(this);
    // One pixel on each side keeps the children off the outline that paintEvent draws.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    m_header = new PushButton(QString(), this);
    m_header->setFlat(true);
    m_header->setAccessibleName(l.redeemGiftCard());
    m_header->setMinimumHeight(48);
    m_header->setStyleSheet(QStringLiteral("QPushButton { border: none; }"));
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 0, 12, 0);
    auto *gift = new IconView(QStringLiteral("card_giftcard"), 20, m_header);
    gift->setColor(&ColorScheme::primary);
    auto *title = new StartLabel(l.redeemGiftCard(), m_header);
    m_arrow = new IconView(QStringLiteral("keyboard_arrow_down"), 20, m_header);
    row->addWidget(gift);
    row->addWidget(title, 1);
    row->addWidget(m_arrow);
    // The icons and the title lie on top of the button and would take the mouse presses meant for
    // it; with this attribute a click on them reaches the button.
    for (QWidget *w : m_header->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_header);

    m_body = new QWidget(this);
    auto *bodyColumn = new QVBoxLayout(m_body);
    bodyColumn->setContentsMargins(12, 4, 12, 12);
    m_code = new QLineEdit(m_body);
    m_code->setPlaceholderText(l.pleaseInputGiftCardCode());
    m_code->setAccessibleName(l.pleaseInputGiftCardCode());
    enableClearButton(m_code);
    m_redeem = new FilledButton(l.redeem(), m_body);
    followButtonIcon(m_redeem, QStringLiteral("redeem"), &ColorScheme::onPrimary);
    bodyColumn->addWidget(m_code);
    bodyColumn->addWidget(m_redeem);
    m_body->hide();
    column->addWidget(m_body);

    connect(m_header, &QAbstractButton::clicked, this, [this] { setExpanded(!m_expanded); });
    // setCode emits no signal, so this connection and render can't set each other off in a loop.
    connect(m_code, &QLineEdit::textChanged, m_controller, &GiftCardController::setCode);
    connect(m_code, &QLineEdit::returnPressed, this, &GiftCardBox::redeem);
    connect(m_redeem, &QAbstractButton::clicked, this, &GiftCardBox::redeem);
    connect(m_controller, &GiftCardController::changed, this, &GiftCardBox::render);
    connect(m_controller, &GiftCardController::redeemed, this, &GiftCardBox::redeemed);
    connect(
        m_controller, &GiftCardController::message, this,
        [this](const QString &text, support::Tone tone) { showSupportMessage(this, text, tone); });
}

void GiftCardBox::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_arrow->setIconName(expanded ? QStringLiteral("keyboard_arrow_up")
                                  : QStringLiteral("keyboard_arrow_down"));
}

void GiftCardBox::redeem() {
    if (m_controller->isLoading())
        return;
    spawnLogged(m_controller->redeem(), QStringLiteral("gift card"));
}

void GiftCardBox::render() {
    // Refusing presses, not the focus: a disabled Redeem would hand it to
    // the next control.
    ButtonBusy::of(m_redeem)->setBusy(m_controller->isLoading());
    // This empties the field after a success, when the controller has cleared its code. The
    // comparison matters because setText moves the cursor to the end and drops the undo history,
    // even when the text is the same.
    if (m_code->text() != m_controller->code())
        m_code->setText(m_controller->code());
}

void GiftCardBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = colorScheme(this).outline;
    outline.setAlphaF(0.1);
    painter.setPen(QPen(outline, 1));
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the whole line inside
    // the widget: for a width of 300 the path runs from 0.5 to 299.5, and the line covers 0 to 1
    // and 299 to 300.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace tw
