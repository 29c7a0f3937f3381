#include "pages/shop/payment_dialogs.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/shop/qr_code_view.h"
#include "widgets/busy_spinner.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace tw {

namespace {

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
    static const QString title = QStringLiteral("扫码支付");
    return title;
}

PaymentDialog::PaymentDialog(PaymentDialogHooks hooks, QWidget *parent)
    : BandDialogCard(QStringLiteral("payment"), appLocalizations().paymentConfirmTitle(),
                     theme().colorScheme().primary, theme().colorScheme().onPrimary, {400, 500},
                     parent) {
    TintBox *notice = makeNoticeBox(QStringLiteral("info_outline"),
                                    appLocalizations().paymentConfirmDescription(), {}, {}, this);
    body()->addWidget(notice);
    followTheme(this, [notice] {
        const ColorScheme &scheme = theme().colorScheme();
        setNoticeColours(notice, scheme.primaryContainer, scheme.onPrimaryContainer);
    });
    build(std::move(hooks));
}

PaymentDialog::PaymentDialog(const QString &qrData, PaymentDialogHooks hooks, QWidget *parent)
    : BandDialogCard(QStringLiteral("qr_code"), qrTitle(), theme().colorScheme().primary,
                     theme().colorScheme().onPrimary, {360, 600}, parent) {
    auto *white = new TintBox(this);
    white->setFill(Qt::white);
    white->column()->setContentsMargins(12, 12, 12, 12);
    m_qr = new QrCodeView(qrData, white);
    white->column()->addWidget(m_qr, 0, Qt::AlignHCenter);
    body()->addWidget(white, 0, Qt::AlignHCenter);
    build(std::move(hooks));
}

void PaymentDialog::build(PaymentDialogHooks hooks) {
    m_hooks = std::move(hooks);
    followTheme(this, [this] {
        const ColorScheme &scheme = theme().colorScheme();
        setBand(scheme.primary, scheme.onPrimary);
    });
    auto *spinner = new BusySpinner(this, 16);
    m_checkingRow = iconTextRow(spinner, appLocalizations().checkpaymentstatus(),
                                &ColorScheme::onSurfaceVariant, this);
    body()->addWidget(m_checkingRow);
    m_checkingRow->hide();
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

void PaymentDialog::setChecking(bool checking) {
    m_checking = checking;
    m_checkingRow->setVisible(checking);
    if (m_idleRow)
        m_idleRow->setVisible(!checking);
    m_paid->setEnabled(!checking);
    m_thinkAgain->setEnabled(!checking);
}

void PaymentDialog::closeAsPaid() {
    // The paid step outlives this dialog: take it before the route goes.
    const std::function<void()> paid = m_hooks.onPaymentSuccess;
    closeRoute(this);
    if (paid)
        paid();
}

void PaymentDialog::checkPaid() {
    if (m_checking)
        return;
    spawnLogged(runCheckPaid(), QStringLiteral("a payment dialog"));
}

void PaymentDialog::thinkAgain() {
    if (m_checking)
        return;
    spawnLogged(runThinkAgain(), QStringLiteral("a payment dialog"));
}

QCoro::Task<void> PaymentDialog::runCheckPaid() {
    QPointer<PaymentDialog> self(this);
    setChecking(true);
    qint64 status = -1;
    std::optional<QString> failure;
    try {
        QCoro::Task<qint64> checking = m_hooks.onCheckStatus(m_hooks.tradeNo);
        status = co_await checking;
    } catch (...) {
        failure = describeError(std::current_exception());
        commonPrint().log(QStringLiteral("payment dialog: the status check failed: ") + *failure);
    }
    if (!self)
        co_return;
    setChecking(false);
    if (failure) {
        showTransientMessage(
            this, {appLocalizations().checkOrderStatusFailed() + QStringLiteral(": ") + *failure});
        co_return;
    }
    switch (status) {
    case 0:
        showTransientMessage(this, {appLocalizations().orderPaidWaiting()});
        co_return;
    case 1:
    case 3:
        closeAsPaid();
        co_return;
    case 2:
        showTransientMessage(this, {appLocalizations().orderCanceled()});
        closeRoute(this);
        co_return;
    case 4:
        showTransientMessage(this, {appLocalizations().orderDeduction()});
        co_return;
    case -1:
        // The page has told why the check failed; nothing was learnt.
        co_return;
    default:
        showTransientMessage(this, {appLocalizations().orderStatusUpdated()});
        co_return;
    }
}

QCoro::Task<void> PaymentDialog::runThinkAgain() {
    QPointer<PaymentDialog> self(this);
    setChecking(true);
    qint64 status = -1;
    try {
        QCoro::Task<qint64> checking = m_hooks.onCheckStatus(m_hooks.tradeNo);
        status = co_await checking;
    } catch (...) {
        // Not known to be paid: the customer is still asked before anything
        // is cancelled.
        commonPrint().log(
            QStringLiteral("payment dialog: the status check before a cancellation failed: ") +
            describeError(std::current_exception()));
        status = -1;
    }
    if (!self)
        co_return;
    setChecking(false);
    if (status == 1 || status == 3) {
        closeAsPaid();
        co_return;
    }
    WarningQuestion question{
        appLocalizations().cancelOrderConfirm(), appLocalizations().cancelOrderDesc(),
        appLocalizations().continueCancel(), appLocalizations().confirmReturn()};
    QCoro::Task<std::optional<bool>> asking = askWarning(this, question);
    const std::optional<bool> answer = co_await asking;
    if (!self || answer != true)
        co_return;
    // The dialog closes before the cancellation is sent, so it can't be
    // confirmed twice.
    const std::function<void()> cancel = m_hooks.onCancelOrder;
    closeRoute(this);
    if (cancel)
        cancel();
}

BandDialogCard *makeWarningDialog(const WarningQuestion &question) {
    auto *card = new BandDialogCard(QStringLiteral("warning"), question.title, warningOrange(),
                                    Qt::white, question.maxSize);
    TintBox *notice = makeNoticeBox(QStringLiteral("info_outline"), question.message, {}, {}, card);
    card->body()->addWidget(notice);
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
    card->setFocusProxy(confirm);
    return card;
}

[[nodiscard]] QCoro::Task<std::optional<bool>> askWarning(const QWidget *from,
                                                          WarningQuestion question) {
    BandDialogCard *dialog = makeWarningDialog(question);
    QCoro::Task<std::optional<bool>> showing = showCommonDialog<bool>(from, dialog);
    co_return co_await showing;
}

} // namespace tw
