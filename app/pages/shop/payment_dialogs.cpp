/*
 * Builds the cards shown after a checkout and the orange warning question. Both payment dialogs
 * share one ending: each constructor fills the top of the card, with a notice or a QR code, and
 * then calls build() for the status rows and the two buttons. Presses leave as signals and change
 * nothing here; the look changes only when showStep() is handed the controller's step. A warning
 * card instead closes its own route with true or false, and that value becomes the answer the
 * asking coroutine returns.
 */
#include "pages/shop/payment_dialogs.h"

#include "l10n/app_localizations.h"
#include "pages/shop/qr_code_view.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tw {

namespace {

// The row's layout takes the icon over as a child of the row, whatever parent it was made with, so
// hiding the row hides icon and text together.
QWidget *iconTextRow(QWidget *icon, const QString &text, SchemeRole role, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *label = new QLabel(text, row);
    label->setWordWrap(true);
    followTextColour(label, role);
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

const QString &PaymentDialog::qrTitle() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const QString title = QStringLiteral("扫码支付");
    return title;
}

PaymentDialog::PaymentDialog(QWidget *parent)
    : BandDialogCard(QStringLiteral("payment"), appLocalizations().paymentConfirmTitle(),
                     theme().colorScheme().primary, theme().colorScheme().onPrimary, {400, 500},
                     parent) {
    TintBox *notice = makeNoticeBox(QStringLiteral("info_outline"),
                                    appLocalizations().paymentConfirmDescription(), {}, {}, this);
    body()->addWidget(notice);
    // The scheme is read inside the callback, not captured, so each run colours the notice from
    // the theme as it is then.
    followTheme(this, [notice] {
        const ColorScheme &scheme = theme().colorScheme();
        setNoticeColours(notice, scheme.primaryContainer, scheme.onPrimaryContainer);
    });
    build();
}

// The box behind the code is white in dark themes too, because scanners need dark modules on a
// light ground, and its 12 pixel margin keeps the band and card colours off the code. m_qr has to
// be set before build(), which tests it to decide whether the scan hint is made.
PaymentDialog::PaymentDialog(const QString &qrData, QWidget *parent)
    : BandDialogCard(QStringLiteral("qr_code"), qrTitle(), theme().colorScheme().primary,
                     theme().colorScheme().onPrimary, {360, 600}, parent) {
    auto *white = new TintBox(this);
    white->setFill(Qt::white);
    white->column()->setContentsMargins(12, 12, 12, 12);
    m_qr = new QrCodeView(qrData, white);
    white->column()->addWidget(m_qr, 0, Qt::AlignHCenter);
    body()->addWidget(white, 0, Qt::AlignHCenter);
    build();
}

void PaymentDialog::build() {
    followTheme(this, [this] {
        const ColorScheme &scheme = theme().colorScheme();
        setBand(scheme.primary, scheme.onPrimary);
    });
    auto *spinner = new BusySpinner(this, 16);
    m_checkingRow = iconTextRow(spinner, appLocalizations().checkpaymentstatus(),
                                &ColorScheme::onSurfaceVariant, this);
    body()->addWidget(m_checkingRow);
    // Matches the idle step m_step starts with; showStep() brings the row up.
    m_checkingRow->hide();
    // Only the QR dialog gets this hint. In the confirmation m_idleRow stays null, which is why
    // showStep() tests it.
    if (m_qr) {
        auto *tap = new IconView(QStringLiteral("touch_app"), 18, this);
        tap->setColor(&ColorScheme::primary);
        m_idleRow = iconTextRow(tap, appLocalizations().scancodetopay(),
                                &ColorScheme::onSurfaceVariant, this);
        body()->addWidget(m_idleRow);
    }
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_thinkAgain = new OutlinedButton(appLocalizations().thinkAgain(), this);
    m_paid = new FilledButton(appLocalizations().iHavePaid(), this);
    m_paid->setMinimumHeight(36);
    buttons->addWidget(m_thinkAgain, 1);
    buttons->addWidget(m_paid, 1);
    body()->addLayout(buttons);
    setAccessibleName(titleLabel()->text());
    connect(m_paid, &QPushButton::clicked, this, &PaymentDialog::checkPaid);
    connect(m_thinkAgain, &QPushButton::clicked, this, &PaymentDialog::thinkAgain);
    setFocusProxy(m_paid);
}

void PaymentDialog::showStep(PaymentController::DialogStep step) {
    using Step = PaymentController::DialogStep;
    m_step = step;
    const bool paid = step == Step::checkingPaid;
    const bool beforeCancel = step == Step::checkingBeforeCancel;
    const bool checking = paid || beforeCancel;
    m_checkingRow->setVisible(checking);
    if (m_idleRow)
        m_idleRow->setVisible(!checking);
    // Busy, not disabled: a disabled button hands the focus to the other,
    // where the next Enter would ask to cancel the order.
    ButtonBusy::of(m_paid)->setBusy(paid);
    ButtonBusy::of(m_paid)->setInert(beforeCancel);
    ButtonBusy::of(m_thinkAgain)->setBusy(beforeCancel);
    ButtonBusy::of(m_thinkAgain)->setInert(paid);
}

// False while the cancel question is open: askingCancel waits for the customer, not for the panel.
bool PaymentDialog::isChecking() const {
    return m_step == PaymentController::DialogStep::checkingPaid ||
           m_step == PaymentController::DialogStep::checkingBeforeCancel;
}

// Sets no busy state itself; that comes back through showStep() once the controller has taken the
// press.
void PaymentDialog::checkPaid() {
    emit paidPressed();
}

void PaymentDialog::thinkAgain() {
    emit thinkAgainPressed();
}

// Makes the card without showing it. Its buttons end it through closeRoute(), so it has to be
// shown as a route, as askWarning() does, for the answer to arrive.
BandDialogCard *makeWarningDialog(const WarningQuestion &question) {
    auto *card = new BandDialogCard(QStringLiteral("warning"), question.title, warningOrange(),
                                    Qt::white, question.maxSize);
    TintBox *notice = makeNoticeBox(QStringLiteral("info_outline"), question.message, {}, {}, card);
    card->body()->addWidget(notice);
    // Starts from theme()'s scheme on each run and lays the changed copy over this card only, so
    // the rest of the window keeps its primary colour.
    followTheme(card, [card, notice] {
        const ColorScheme &base = theme().colorScheme();
        // Orange in place of the primary colour, so the filled button is orange.
        ColorScheme warning = base;
        warning.primary = warningOrange();
        warning.onPrimary = Qt::white;
        ThemeScope::apply(card, warning);
        setNoticeColours(notice, warningTint(base.brightness == Brightness::dark), base.onSurface);
    });
    auto *confirm = new FilledButton(question.confirmText, card);
    confirm->setMinimumHeight(36);
    QPushButton *cancel = new OutlinedButton(question.cancelText, card);
    QObject::connect(confirm, &QPushButton::clicked, card, [card] { closeRoute(card, true); });
    QObject::connect(cancel, &QPushButton::clicked, card, [card] { closeRoute(card, false); });
    // The order flips with the layout: confirm is on top when stacked, but comes second in a row,
    // after cancel.
    if (question.stacked) {
        card->body()->addWidget(confirm);
        card->body()->addWidget(cancel);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(cancel, 1);
        row->addWidget(confirm, 1);
        card->body()->addLayout(row);
    }
    // Enter on a freshly focused card therefore confirms.
    card->setFocusProxy(confirm);
    return card;
}

// Not a coroutine: the card is built from `question` during the call, and the dialog's own task is
// passed on, so nothing here has to outlive the return.
[[nodiscard]] QCoro::Task<std::optional<bool>> askWarning(const QWidget *from,
                                                          WarningQuestion question) {
    return showCommonDialog<bool>(from, makeWarningDialog(question));
}

[[nodiscard]] QCoro::Task<std::optional<bool>> askCancelOrder(QPointer<const QWidget> from) {
    // The status check runs before this question, and the dialog may have been deleted meanwhile.
    // No answer counts as not cancelling.
    if (!from)
        co_return std::nullopt;
    // The confirm text here is the one that goes on with cancelling, so true means the order is
    // given up. `stacked` and `maxSize` keep their defaults: buttons side by side, at most 360 by
    // 400.
    WarningQuestion question{
        appLocalizations().cancelOrderConfirm(), appLocalizations().cancelOrderDesc(),
        appLocalizations().continueCancel(), appLocalizations().confirmReturn()};
    QCoro::Task<std::optional<bool>> asking = askWarning(from, std::move(question));
    co_return co_await asking;
}

} // namespace tw
