/*
 * Shows the order history as a list of painted cards, with real Cancel and Pay buttons laid over
 * the cards of orders whose status is 0. The controller's ordersChanged fills the model and
 * rebuilds the buttons; its changed lets render choose between loading, error, empty and content.
 * Size hint, painting, the trade row's hit area and the buttons' place are worked out separately
 * from the same constants, so a change to the card's layout has to be made in each of them.
 * Cancelling goes to the controller, paying opens the payment page.
 */
#include "tabs/orders/orders_tab.h"

#include "common/bidi_text.h"
#include "common/date_ext.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "models/panel_texts.h"
#include "pages/shop/payment_box.h"
#include "pages/shop/payment_page.h"
#include "pages/shop/payment_rules.h"
#include "tabs/orders/orders_controller.h"
#include "ui_support/readable_colour.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/card_shape.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/index_widget_list.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"
#include "widgets/scaffold.h"
#include "widgets/sheets.h"
#include "widgets/transient_message.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <limits>

namespace tw {

namespace {

constexpr int kSide = 12;  // the list's margin at each side
constexpr int kGap = 8;    // between cards
constexpr int kPad = 16;   // inside a card
constexpr int kLine = 22;  // the two main rows
constexpr int kSmall = 20; // the small rows

QColor toneColour(orders::StatusTone tone, const ColorScheme &scheme) {
    switch (tone) {
    case orders::StatusTone::waiting:
        return waitingAmber();
    case orders::StatusTone::primary:
        return scheme.primary;
    case orders::StatusTone::muted:
        // A scheme without a valid variant colour falls back to the plain text colour.
        return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
    case orders::StatusTone::done:
        return successGreen();
    case orders::StatusTone::error:
        return scheme.error;
    }
    // The switch has no default, so a compiler can warn about a tone left out; this return serves
    // a value outside the enumerators.
    return scheme.onSurface;
}

// The result may be null; callers test it before they read the order.
const Order *orderAt(const QModelIndex &index) {
    return OrderListModel::recordOf(index);
}

// The number is isolated so that its characters keep their order inside right-to-left text.
QString tradeRowText(const Order &order) {
    return appLocalizations().tradeNo() + QStringLiteral(":") + isolatedLeftToRight(order.tradeNo);
}

} // namespace

// --- texts --------------------------------------------------------------------

namespace orders {

QString statusText(qint64 status) {
    return panelOrderStatusText(status);
}

// A number not listed here, such as 5 or -1, gets the error tone.
StatusTone statusTone(qint64 status) {
    switch (status) {
    case 0:
        return StatusTone::waiting;
    case 1:
        return StatusTone::primary;
    case 2:
    case 4:
        return StatusTone::muted;
    case 3:
        return StatusTone::done;
    default:
        return StatusTone::error;
    }
}

// The keys are compared exactly, case included; an empty or unlisted one gives the text for an
// unknown period.
QString periodText(const QString &period) {
    const AppLocalizations &l = appLocalizations();
    if (period == u"month_price")
        return l.monthPrice();
    if (period == u"quarter_price")
        return l.quarterPrice();
    if (period == u"half_year_price")
        return l.halfYearPrice();
    if (period == u"year_price")
        return l.yearPrice();
    if (period == u"two_year_price")
        return l.twoYearPrice();
    if (period == u"three_year_price")
        return l.threeYearPrice();
    if (period == u"onetime_price")
        return l.oneTimePrice();
    if (period == u"reset_price")
        return l.resetPrice();
    return l.unknownPeriod();
}

// Gives an empty text when the time can't be formatted. No direction marks are added here, so the
// spoken text can use it directly.
QString dateText(qint64 seconds) {
    return formatLocalTime(seconds, QStringLiteral("yyyy-MM-dd HH:mm:ss")).value_or(QString());
}

// Shown with its order kept in right-to-left text.
QString shownDate(qint64 seconds) {
    return isolatedLeftToRight(dateText(seconds));
}

// The original price is the total with the discount added back: 900 with a discount of 100 gives
// 1000, and without a discount both amounts are equal.
PaymentArgs paymentArgsOf(const Order &order) {
    qint64 original = 0;
    // Signed overflow would be undefined in a plain addition. The builtin reports it instead, and
    // the wrapped sum it leaves is replaced by the largest value.
    if (__builtin_add_overflow(order.totalAmount, order.discountAmount.value_or(0), &original))
        original = std::numeric_limits<qint64>::max();
    return PaymentArgs{order.tradeNo, std::nullopt, original, order.totalAmount};
}

} // namespace orders

// --- model --------------------------------------------------------------------

QString OrderListModel::spokenText(const Order &order) const {
    QStringList parts{order.plan.name, orders::statusText(order.status),
                      orders::periodText(order.period),
                      withoutDirectionMarks(formatPrice(order.totalAmount)),
                      // Plain text for assistive technology: no direction marks.
                      appLocalizations().tradeNo() + QStringLiteral(":") + order.tradeNo,
                      appLocalizations().createTime() + orders::dateText(order.createdAt)};
    if (order.paidAt)
        parts << appLocalizations().paidTime() + orders::dateText(*order.paidAt);
    return parts.join(QStringLiteral(", "));
}

// --- delegate -------------------------------------------------------------------

QSize OrderCardDelegate::sizeHint(const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const {
    const Order *order = orderAt(index);
    // A card with no payment time and a status other than 0 takes 2 * 16 + 2 * 22 + 6 + 3 * 20 =
    // 142, which makes the item 150 with the gap. A payment time makes that 170.
    int height = 2 * kPad + 2 * kLine + 6 + 3 * kSmall;
    if (order && order->paidAt)
        height += kSmall;
    // The same test as in rebuildButtons: the room and the buttons have to go together, or the
    // buttons would cover the text or leave a hole.
    if (order && order->status == 0)
        height += kButtonRowHeight;
    // The gap belongs to the item's height, which is why the other methods cut kGap off the bottom
    // to get the card.
    return {option.rect.width(), height + kGap};
}

// Has to match where paint puts the trade number. For an item 400 wide at the origin the card
// starts at 12 and is 376 wide, so the row is at x 28, y 16 + 44 + 6 = 66, 344 wide and 20 high.
// It spans the full inner width, so the copy icon is inside it in both layout directions.
QRect OrderCardDelegate::tradeRowRect(const QRect &item) {
    const QRect card = item.adjusted(kSide, 0, -kSide, -kGap);
    return QRect(card.left() + kPad, card.top() + kPad + 2 * kLine + 6, card.width() - 2 * kPad,
                 kSmall);
}

// Item views place index widgets through this call as they do editors, so it decides where the row
// with Cancel and Pay sits.
void OrderCardDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const {
    const QRect card = option.rect.adjusted(kSide, 0, -kSide, -kGap);
    // The added 8 lets the row reach 8 pixels into the card's bottom padding.
    editor->setGeometry(card.left() + kPad, card.bottom() - kPad - kButtonRowHeight + 8,
                        card.width() - 2 * kPad, kButtonRowHeight);
}

void OrderCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
    const Order *order = orderAt(index);
    if (!order)
        return;
    const ColorScheme &scheme = colorScheme(option.widget);
    const AppLocalizations &l = appLocalizations();
    const bool rtl = option.direction == Qt::RightToLeft;
    // The painter mirrors left and right itself in right-to-left layouts;
    // only the rectangles are placed by hand.
    const Qt::Alignment start = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment end = Qt::AlignRight | Qt::AlignVCenter;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(option.rect).adjusted(kSide, 0, -kSide, -kGap);
    paintCardLook(*painter, card, listCardLook(scheme, option.state & QStyle::State_HasFocus));
    const QRectF inner = card.adjusted(kPad, kPad, -kPad, -kPad);
    QFont base = option.font;
    QFont strong = base;
    strong.setBold(true);
    const QString status = orders::statusText(order->status);
    // The status is measured first and the name gets what is left, with 8 pixels between them: of
    // 344 inner pixels, a status 60 wide leaves 276. In right-to-left layouts the status is at the
    // left, so the name's rectangle starts after it.
    const double statusWidth = QFontMetricsF(base).horizontalAdvance(status) + 8;
    double y = inner.top();
    painter->setFont(strong);
    painter->setPen(scheme.onSurface);
    const QRectF nameRect(rtl ? inner.left() + statusWidth : inner.left(), y,
                          inner.width() - statusWidth, kLine);
    // Elided first and isolated afterwards, so that the cut can't remove the closing direction
    // mark.
    painter->drawText(nameRect, start,
                      isolated(QFontMetricsF(strong).elidedText(order->plan.name, Qt::ElideRight,
                                                                nameRect.width())));
    painter->setFont(base);
    painter->setPen(legibleOn(toneColour(orders::statusTone(order->status), scheme),
                              scheme.surfaceContainerLow));
    painter->drawText(QRectF(inner.left(), y, inner.width(), kLine), end, status);
    y += kLine + 6;
    painter->setPen(scheme.onSurfaceVariant);
    // Period and price share this rectangle and are kept apart only by their opposite alignment.
    painter->drawText(QRectF(inner.left(), y, inner.width(), kLine), start,
                      orders::periodText(order->period));
    painter->setFont(strong);
    painter->setPen(scheme.primary);
    painter->drawText(QRectF(inner.left(), y, inner.width(), kLine), end,
                      formatPrice(order->totalAmount));
    y += kLine;
    QFont small = base;
    small.setPixelSize(12);
    painter->setFont(small);
    QColor muted = scheme.onSurfaceVariant;
    painter->setPen(muted);
    const QString trade = tradeRowText(*order);
    // The 20 pixels held back are for the copy icon, which needs a gap of 4 and its own 14. With
    // 344 inner pixels a long number stops at 324 and the icon takes 328 to 342.
    const double tradeWidth =
        qMin(QFontMetricsF(small).horizontalAdvance(trade), inner.width() - 20);
    const QRectF tradeRect(rtl ? inner.right() - tradeWidth : inner.left(), y, tradeWidth, kSmall);
    // Cut in the middle, so the label and the end of the number stay readable.
    painter->drawText(tradeRect, start,
                      QFontMetricsF(small).elidedText(trade, Qt::ElideMiddle, tradeWidth));
    // The icon follows the text in reading direction, so it goes to the left of it in
    // right-to-left layouts.
    const QRectF copyIcon(rtl ? tradeRect.left() - 18 : tradeRect.right() + 4, y + 2, 14, 14);
    paintIcon(*painter, copyIcon, u"content_copy", muted, 14);
    y += kSmall;
    painter->drawText(QRectF(inner.left(), y, inner.width(), kSmall), start,
                      l.createTime() + orders::shownDate(order->createdAt));
    y += kSmall;
    if (order->paidAt) {
        painter->drawText(QRectF(inner.left(), y, inner.width(), kSmall), start,
                          l.paidTime() + orders::shownDate(*order->paidAt));
    }
    painter->restore();
}

// --- page -------------------------------------------------------------------------

void OrdersTab::openSheet(const QWidget *from, const Parts &parts) {
    auto *tab = new OrdersTab(parts);
    // The title is handed over as a function, so each call reads it in the language set at that
    // moment.
    showExtendPage(
        from, tab, [] { return appLocalizations().orders(); }, kSheetWidth, true, true);
}

OrdersTab::OrdersTab(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_payment(parts.payment)
    , m_controller(new OrdersController(parts.history, this))
    , m_model(new OrderListModel(this)) {
    // Its rows' Cancel and Pay are in the accessible tree too.
    m_list = new IndexWidgetList;
    m_list->setModel(m_model);
    m_list->setItemDelegate(new OrderCardDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Without selection the list still has a current index, and that is the card the Copy shortcut
    // acts on.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAccessibleName(appLocalizations().orders());
    m_list->viewport()->setAutoFillBackground(false);
    // Both need the filter: an item view gets its mouse events on the viewport, but its key events
    // on the view itself.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    m_list->setMouseTracking(true);
    // The sheet around it has the title: no frame of its own.
    m_frame = new LoadingPage(appLocalizations().orders(), LoadingPage::Frame::none, this);
    m_frame->setContent(m_list);
    m_frame->setLoader([controller = m_controller] { return controller->fetchOrders(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(m_frame);

    // Named for what it does, renamed on a language switch (changeEvent).
    auto *refreshAction =
        new IconButton(QStringLiteral("refresh"), appLocalizations().refresh(), this);
    refreshAction->hide();
    connect(refreshAction, &IconButton::clicked, this, &OrdersTab::refresh);
    m_actions << refreshAction;

    connect(m_controller, &OrdersController::changed, this, &OrdersTab::render);
    connect(m_controller, &OrdersController::ordersChanged, this, [this] {
        // The model comes first, because rebuildButtons walks its rows and attaches widgets to
        // their indexes.
        m_model->setRecords(m_controller->state().orders);
        rebuildButtons();
    });
    connect(m_controller, &OrdersController::cancellingChanged, this,
            &OrdersTab::updateCancelButton);
    connect(m_controller, &OrdersController::message, this,
            [this](const QString &text) { showTransientMessage(this, {text}); });
    // The controller's state starts with loading set, so the page opens on the loading view even
    // before a fetch has begun.
    render();
}

void OrdersTab::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) {
        // Every entry gets the refresh text, which fits as long as the constructor adds only that
        // button; another action would need its own text here.
        for (QWidget *action : std::as_const(m_actions)) {
            action->setAccessibleName(appLocalizations().refresh());
            action->setToolTip(appLocalizations().refresh());
        }
        // The Cancel and Pay buttons carry their texts.
        rebuildButtons();
    }
    QWidget::changeEvent(event);
}

void OrdersTab::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The actions are handed over once. The search for the scaffold waits until the page is shown,
    // since the constructor runs before the page has its place among its parents; if none is
    // found, the flag stays unset and the next show tries again.
    if (m_actionsHandedOver)
        return;
    if (CommonScaffold *frame = commonScaffoldState(this)) {
        m_actionsHandedOver = true;
        frame->setActions(m_actions);
    }
}

LoadStateView *OrdersTab::view() const {
    return m_frame->body();
}

bool OrdersTab::isLoading() const {
    return m_controller->state().loading;
}

bool OrdersTab::isCancelling(const QString &tradeNo) const {
    return m_controller->isCancelling(tradeNo);
}

// Null for an order that has no button, either because its status is not 0 or because it is not in
// the list.
QPushButton *OrdersTab::cancelButton(const QString &tradeNo) const {
    return m_cancelButtons.value(tradeNo, nullptr);
}

QPushButton *OrdersTab::payButton(const QString &tradeNo) const {
    return m_payButtons.value(tradeNo, nullptr);
}

void OrdersTab::refresh() {
    m_frame->refresh();
}

// The order of the tests matters. Loading hides an earlier error, and an error hides rows left
// from an earlier fetch, since a failed fetch doesn't clear the model. Only after both does an
// empty model mean that there are no orders.
void OrdersTab::render() {
    const OrdersController::State &state = m_controller->state();
    LoadStateView *view = m_frame->body();
    if (state.loading)
        view->showLoading();
    else if (state.error)
        view->showError(*state.error);
    else if (m_model->rowCount() == 0)
        view->showEmpty(appLocalizations().noOrderRecord());
    else
        view->showContent();
    emit changed();
}

void OrdersTab::rebuildButtons() {
    // The lookups are emptied first, so they can't return a button of an order that no longer
    // waits.
    m_cancelButtons.clear();
    m_payButtons.clear();
    const AppLocalizations &l = appLocalizations();
    // Builds the Tab path: from the list to the first Cancel, its Pay, then the next waiting
    // card's Cancel.
    QWidget *previous = m_list;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        // A copy, which the click handlers below capture in turn, so they don't depend on the
        // model's records still being there when the button is pressed.
        const Order order = m_model->records()[row];
        if (order.status != 0)
            continue;
        auto *holder = new QWidget;
        auto *buttons = new QHBoxLayout(holder);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(8);
        buttons->addStretch(1);
        auto *cancel = new TextButton(l.cancel(), holder);
        // The trade number tells the buttons apart for a screen reader; by their visible text,
        // those of all cards would sound the same.
        cancel->setAccessibleName(l.cancel() + QStringLiteral(" ") + order.tradeNo);
        auto *pay = new FilledButton(l.pay(), holder);
        pay->setAccessibleName(l.pay() + QStringLiteral(" ") + order.tradeNo);
        pay->setMinimumHeight(36);
        cancel->setMinimumHeight(36);
        buttons->addWidget(cancel);
        buttons->addWidget(pay);
        connect(cancel, &QPushButton::clicked, this, [this, order] { cancelOrder(order); });
        connect(pay, &QPushButton::clicked, this, [this, order] { payOrder(order); });
        // The list takes ownership of the holder. Where the row already has one, as after a
        // language switch, the old one is replaced and deleted.
        m_list->setIndexWidget(m_model->index(row), holder);
        m_cancelButtons.insert(order.tradeNo, cancel);
        m_payButtons.insert(order.tradeNo, pay);
        setTabOrder(previous, cancel);
        setTabOrder(cancel, pay);
        previous = pay;
        // A cancellation may still be running while the buttons are rebuilt, and the new button
        // has to show that.
        updateCancelButton(order.tradeNo);
    }
}

// Called when a cancellation starts and when it ends. By then the order may have lost its button,
// which is no error.
void OrdersTab::updateCancelButton(const QString &tradeNo) {
    QPushButton *cancel = cancelButton(tradeNo);
    if (!cancel)
        return;
    // Busy, not disabled: a disabled button would hand the focus on.
    ButtonBusy::of(cancel)->setBusy(isCancelling(tradeNo));
}

void OrdersTab::copyTradeNo(const QString &tradeNo) {
    // Callers pass the order's own number, not the painted text, so no label or direction marks
    // reach the clipboard.
    QGuiApplication::clipboard()->setText(tradeNo);
    showTransientMessage(this, {appLocalizations().copyTradeNo(), kCopiedDuration});
}

void OrdersTab::cancelOrder(const Order &order) {
    // The button is not disabled while busy, so this test stops a second request before a
    // coroutine is started; the controller makes the same test itself.
    if (isCancelling(order.tradeNo))
        return;
    // The coroutine takes the number by value, so it doesn't need this order to outlive the call.
    spawnLogged(m_controller->cancelOrder(order.tradeNo), QStringLiteral("cancelling an order"));
}

void OrdersTab::payOrder(const Order &order) {
    // What the payment page ends with changes nothing here.
    spawnLogged(ignoringResult(PaymentPage::open(this, orders::paymentArgsOf(order), m_payment)),
                QStringLiteral("paying an order"));
}

bool OrdersTab::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The mouse position is in viewport coordinates, as indexAt and visualRect expect; a click
        // below the last card gives an index without an order.
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (const Order *order = orderAt(index)) {
            const QRect item = m_list->visualRect(index);
            // The release is not consumed after copying, so the list still handles it in its usual
            // way.
            if (OrderCardDelegate::tradeRowRect(item).contains(mouse->position().toPoint()))
                copyTradeNo(order->tradeNo);
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy))
            if (const Order *order = orderAt(m_list->currentIndex())) {
                copyTradeNo(order->tradeNo);
                // Consumed here, because the item view's own Copy handling would otherwise put the
                // item's display text on the clipboard. Without a current order the key goes on to
                // the list.
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tw
