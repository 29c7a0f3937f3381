#pragma once

// The order history, which the account tab opens in a side sheet (a full
// page in the narrow layout): the panel's orders fetched afresh each time it
// opens, one card each (plan, status, period, total, trade number, creation
// and payment times). A waiting order offers Cancel (one press, no question;
// one cancellation per order at a time, the flag kept by trade number across
// refetches) and Pay (the payment page with the order's total plus its
// discount, and its total). A click on the trade-number row, or Ctrl+C on
// the current card, copies the trade number. F5 and the refresh action fetch
// again; the list is never refreshed behind the customer's back, nor on
// return from the payment page. The loading and the cancellation are the
// OrdersController's (orders_controller.h).

#include "models/panel_records.h"
#include "pages/screen_context.h"
#include "pages/shop/payment_page.h"
#include "tabs/orders/orders_controller.h"
#include "widgets/record_list_model.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QWidget>

#include <chrono>

class QListView;
class QPushButton;

namespace tw {

class LoadingPage;
class LoadStateView;
struct PaymentArgs;

class OrderListModel : public RecordListModel<Order> {
    Q_OBJECT
public:
    using RecordListModel::RecordListModel;

protected:
    QString spokenText(const Order &order) const override;
};

// The texts and colours of an order card.
namespace orders {
QString statusText(qint64 status);
// Which colour the status takes: amber, primary, muted, green or error.
enum class StatusTone { waiting, primary, muted, done, error };
StatusTone statusTone(qint64 status);
QString periodText(const QString &period);
// "yyyy-MM-dd HH:mm:ss" in local time.
QString dateText(qint64 seconds);
// The same, kept left to right inside right-to-left text.
QString shownDate(qint64 seconds);
// What Pay hands the payment page.
PaymentArgs paymentArgsOf(const Order &order);
} // namespace orders

class OrderCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonRowHeight = 44;
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // The Cancel/Pay row sits at the card's bottom end.
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // Where the trade-number row lies within an item's rectangle.
    static QRect tradeRowRect(const QRect &item);
};

class OrdersTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSheetWidth = 360;
    static constexpr std::chrono::milliseconds kCopiedDuration{1000};

    // The history's parts and the payment page's (Pay on a waiting order
    // opens it).
    struct Parts {
        OrdersController::Parts history;
        PaymentPage::Parts payment;

        Parts(const ScreenContext &context)
            : history(context)
            , payment(context) {}
    };

    // Opens the history for the account tab.
    static void openSheet(const QWidget *from, const Parts &parts);

    explicit OrdersTab(const Parts &parts, QWidget *parent = nullptr);

    OrdersController *controller() const { return m_controller; }
    LoadingPage *loadingPage() const { return m_frame; }
    LoadStateView *view() const;
    QListView *list() const { return m_list; }
    OrderListModel *model() const { return m_model; }
    bool isLoading() const;
    bool isCancelling(const QString &tradeNo) const;
    // The Cancel and Pay buttons of a shown waiting order, null otherwise.
    QPushButton *cancelButton(const QString &tradeNo) const;
    QPushButton *payButton(const QString &tradeNo) const;
    QList<QWidget *> actions() const { return m_actions; }

    void refresh();
    void copyTradeNo(const QString &tradeNo);
    void cancelOrder(const Order &order);
    void payOrder(const Order &order);

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void render();
    void rebuildButtons();
    void updateCancelButton(const QString &tradeNo);

    PaymentPage::Parts m_payment;
    OrdersController *m_controller;
    LoadingPage *m_frame;
    QListView *m_list;
    OrderListModel *m_model;
    QList<QWidget *> m_actions;
    bool m_actionsHandedOver = false;
    QHash<QString, QPushButton *> m_cancelButtons;
    QHash<QString, QPushButton *> m_payButtons;
};

} // namespace tw
