#pragma once

// The purchase page of one plan: its summary, its price options, a coupon
// check, what is to be paid, and Buy, which makes exactly one order on the
// panel and hands it to the payment page. The rules (the option chosen, the
// reset-traffic offer, Check and Buy excluding each other, one order) are
// the PlanDetailController's (plan_detail_controller.h); the page draws its
// state.

#include "models/panel_shop.h"
#include "pages/screen_context.h"
#include "pages/shop/payment_page.h"
#include "pages/shop/plan_detail_controller.h"
#include "pages/shop/plan_rules.h"

#include <QFrame>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace tw {

class PlanBusyButton;
class PlanOptionCard;
class PlanOptionGrid;

class PlanDetailPage : public QWidget {
    Q_OBJECT
public:
    // The purchase's parts and the payment page's (it opens after Buy).
    struct Parts {
        PlanDetailController::Parts detail;
        PaymentPage::Parts payment;

        Parts(const ScreenContext &context)
            : detail(context)
            , payment(context) {}
    };

    PlanDetailPage(const Parts &parts, Plan plan, QWidget *parent = nullptr);
    ~PlanDetailPage() override;

    // Pushes the page in a flat frame titled "Plan detail" on the nearest
    // navigator of `from` (the store, the account tab and the dashboard's
    // card open it this way).
    static void open(const QWidget *from, const Plan &plan, const Parts &parts);

    PlanDetailController *controller() const { return m_controller; }
    const Plan &plan() const;
    const QList<PriceOption> &options() const;
    std::optional<QString> selectedType() const;
    const std::optional<Coupon> &appliedCoupon() const;
    QString couponError() const;
    bool isChecking() const;
    bool isOrdering() const;
    bool resetOffered() const;
    bool resetLoading() const;

    // The controls, for tests and keyboard walks.
    QLabel *nameLabel() const { return m_name; }
    QLabel *headerLine() const { return m_headerLine; }
    QList<PlanOptionCard *> optionCards() const;
    PlanOptionCard *optionCard(const QString &type) const;
    QLineEdit *couponField() const { return m_couponField; }
    PlanBusyButton *checkButton() const { return m_check; }
    QWidget *couponBox() const { return m_couponBox; }
    QLabel *couponBoxText() const { return m_couponDescription; }
    QWidget *summaryCard() const { return m_summary; }
    // The summary's value labels: period, original, sale, saleBack, amountToPay.
    QLabel *summaryValue(const QString &key) const;
    PlanBusyButton *buyButton() const { return m_buy; }

    // The actions, as the controls run them.
    void select(const QString &type);
    [[nodiscard]] QCoro::Task<void> checkCoupon();
    [[nodiscard]] QCoro::Task<void> buy();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    void retranslate();
    void render();
    void showOrderFailure(const QString &text);
    QString formatted(qint64 cents) const;

    PaymentPage::Parts m_payment;
    PlanDetailController *m_controller;
    bool m_subscriptionAsked = false;

    QScrollArea *m_scroll = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_headerLine = nullptr;
    QLabel *m_periodHeading = nullptr;
    PlanOptionGrid *m_grid = nullptr;
    QLabel *m_couponHeading = nullptr;
    QLineEdit *m_couponField = nullptr;
    PlanBusyButton *m_check = nullptr;
    QLabel *m_couponErrorLabel = nullptr;
    QFrame *m_couponBox = nullptr;
    QLabel *m_couponName = nullptr;
    QLabel *m_couponDescription = nullptr;
    QFrame *m_summary = nullptr;
    QLabel *m_summaryTitle = nullptr;
    struct SummaryRow {
        QString key;
        QLabel *label;
        QLabel *value;
    };
    QList<SummaryRow> m_summaryRows;
    QWidget *m_summaryDivider = nullptr;
    PlanBusyButton *m_buy = nullptr;
};

} // namespace tw
