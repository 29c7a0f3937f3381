#pragma once

// The two dialogs that follow a checkout: the payment confirmation (after the
// browser opened the channel's page) and the QR-code payment. Both offer "I
// have paid" and "Think again"; what either does is the payment controller's
// (payment_controller.h): the page passes the presses on and draws the
// controller's dialog step here. Neither closes by a tap outside or Esc. The
// button whose status check runs is busy, so it keeps the focus and a second
// Enter does nothing; the other takes no press meanwhile.
//
// Also the warning question both the second confirmation and the payment
// page's change-of-plan question use: orange header, a light orange box, two
// buttons; a tap outside closes it without an answer.

#include "widgets/dialogs.h"

#include "pages/shop/payment_box.h"
#include "pages/shop/payment_controller.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class QLabel;
class QPushButton;

namespace tw {

class BusySpinner;
class IconView;
class QrCodeView;

class PaymentDialog : public BandDialogCard {
    Q_OBJECT
public:
    // The QR dialog's title, the same in every language.
    static const QString &qrTitle();

    // The payment confirmation.
    explicit PaymentDialog(QWidget *parent = nullptr);
    // The QR-code payment of `qrData`.
    explicit PaymentDialog(const QString &qrData, QWidget *parent = nullptr);

    // Draws what the controller waits for.
    void showStep(PaymentController::DialogStep step);
    bool isChecking() const;
    QPushButton *paidButton() const { return m_paid; }
    QPushButton *thinkAgainButton() const { return m_thinkAgain; }
    QrCodeView *qrView() const { return m_qr; }

    // The two buttons' presses, as a click gives them.
    void checkPaid();
    void thinkAgain();

signals:
    void paidPressed();
    void thinkAgainPressed();

private:
    void build();

    QrCodeView *m_qr = nullptr;
    QWidget *m_checkingRow = nullptr;
    QWidget *m_idleRow = nullptr;
    QPushButton *m_thinkAgain = nullptr;
    QPushButton *m_paid = nullptr;
    PaymentController::DialogStep m_step = PaymentController::DialogStep::idle;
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
// "Think again"'s second question, over `from` (none once it has gone): true
// to cancel the order.
[[nodiscard]] QCoro::Task<std::optional<bool>> askCancelOrder(QPointer<const QWidget> from);

} // namespace tw
