#pragma once

// The two dialogs that follow a checkout: the payment confirmation (after the
// browser opened the channel's page) and the QR-code payment. Both ask the
// panel for the order's status on "I have paid" and on "Think again"; only a
// status of 1 or 3 counts as paid, and only a confirmed second question
// cancels. The dialogs decide nothing themselves: the payment page hands them
// its status check and its paid and cancel steps. Neither closes by a tap
// outside or Esc. One check runs at a time (the flag is in code, the buttons
// only show it).
//
// Also the warning question both the second confirmation and the payment
// page's change-of-plan question use: orange header, a light orange box, two
// buttons; a tap outside closes it without an answer.

#include "widgets/dialogs.h"

#include "pages/shop/payment_box.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace tw {

class BusySpinner;
class IconView;
class QrCodeView;

struct PaymentDialogHooks {
    QString tradeNo;
    std::function<void()> onPaymentSuccess;
    std::function<void()> onCancelOrder;
    // The order's status, or -1 when the check failed (the page has shown why).
    std::function<QCoro::Task<qint64>(QString tradeNo)> onCheckStatus;
};

class PaymentDialog : public BandDialogCard {
    Q_OBJECT
public:
    // The QR dialog's title, the same in every language.
    static const QString &qrTitle();

    // The payment confirmation.
    PaymentDialog(PaymentDialogHooks hooks, QWidget *parent = nullptr);
    // The QR-code payment of `qrData`.
    PaymentDialog(const QString &qrData, PaymentDialogHooks hooks, QWidget *parent = nullptr);

    bool isChecking() const { return m_checking; }
    QPushButton *paidButton() const { return m_paid; }
    QPushButton *thinkAgainButton() const { return m_thinkAgain; }
    QrCodeView *qrView() const { return m_qr; }

    // The two buttons' actions.
    void checkPaid();
    void thinkAgain();

private:
    void build(PaymentDialogHooks hooks);
    void setChecking(bool checking);
    // Closes this dialog, then runs the paid step.
    void closeAsPaid();
    [[nodiscard]] QCoro::Task<void> runCheckPaid();
    [[nodiscard]] QCoro::Task<void> runThinkAgain();

    PaymentDialogHooks m_hooks;
    QrCodeView *m_qr = nullptr;
    QWidget *m_checkingRow = nullptr;
    QWidget *m_idleRow = nullptr;
    QPushButton *m_thinkAgain = nullptr;
    QPushButton *m_paid = nullptr;
    bool m_checking = false;
};

struct WarningQuestion {
    QString title;
    QString message;
    QString confirmText;
    QString cancelText;
    // The buttons one above the other, confirm first (else side by side,
    // cancel at the start).
    bool stacked = false;
    QSize maxSize{360, 400};
};

// The dialog itself (tests and screenshots).
BandDialogCard *makeWarningDialog(const WarningQuestion &question);
// True on confirm, false on cancel, none after a tap outside or Esc.
[[nodiscard]] QCoro::Task<std::optional<bool>> askWarning(const QWidget *from,
                                                          WarningQuestion question);

} // namespace tw
