#include "pages/shop/payment_page.h"

#include "common/error_text.h"
#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/shop/payment_box.h"
#include "pages/shop/payment_dialogs.h"
#include "pages/shop/payment_method_card.h"
#include "pages/shop/payment_rules.h"
#include "pages/shop/payment_services.h"
#include "panel/api_service.h"
#include "shell/app_routes.h"
#include "shell/web_url.h"
#include "widgets/base_navigator.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"
#include "widgets/transient_message.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace tw {

namespace {

QString failureText(std::exception_ptr error) {
    return withoutExceptionText(describeError(error));
}

QColor statusColour(qint64 status, const ColorScheme &scheme) {
    switch (status) {
    case 0:
        return scheme.primary;
    case 2:
        return QColor(0xF4, 0x43, 0x36); // red 500
    case 3:
        return successGreen();
    default:
        return scheme.onPrimaryContainer;
    }
}

QLabel *coloured(QLabel *label, const QColor &colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A plain function, not a capturing lambda: what a coroutine keeps must live
// in its own frame.
[[nodiscard]] QCoro::Task<qint64> checkStatusOf(QPointer<PaymentPage> page, QString tradeNo) {
    if (!page)
        co_return -1;
    QCoro::Task<qint64> checking = page->checkOrderStatus(std::move(tradeNo));
    co_return co_await checking;
}

QLabel *bold(QLabel *label, bool on = true) {
    QFont font = label->font();
    font.setBold(on);
    label->setFont(font);
    return label;
}

} // namespace

QCoro::Task<std::optional<bool>> PaymentPage::open(const QWidget *from, PaymentArgs args) {
    auto *page = new PaymentPage(std::move(args));
    QPointer<PaymentPage> guarded(page);
    CommonScaffold *frame =
        CommonScaffold::open(page, appLocalizations().orderPayment(), [guarded] {
            if (guarded)
                closeRoute(guarded);
        });
    QCoro::Task<std::optional<bool>> pushing = BaseNavigator::push<bool>(from, frame);
    co_return co_await pushing;
}

PaymentPage::PaymentPage(PaymentArgs args, QWidget *parent)
    : QWidget(parent)
    , m_args(std::move(args))
    , m_clock(makeShopClock(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new LoadStateView(buildContent(), this);
    layout->addWidget(m_view);
    connect(m_view, &LoadStateView::retry, this, &PaymentPage::retry);
    render();
    loadBoth();
}

PaymentPage::~PaymentPage() = default;

QWidget *PaymentPage::buildContent() {
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget(scroll);
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 16);
    auto *columnWidget = new QWidget(holder);
    columnWidget->setMaximumWidth(600);
    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    centre->addWidget(columnWidget);

    m_orderBox = new TintBox(columnWidget);
    m_orderHeading = bold(new QLabel(m_orderBox));
    QFont heading = m_orderHeading->font();
    heading.setPixelSize(16);
    m_orderHeading->setFont(heading);
    m_orderBox->column()->addWidget(m_orderHeading);
    column->addWidget(m_orderBox);

    m_methodHeading = bold(new QLabel(columnWidget));
    m_methodHeading->setFont(heading);
    column->addWidget(m_methodHeading);
    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(8);
    column->addLayout(m_cardColumn);

    auto *notice = new TintBox(columnWidget);
    auto *noticeRow = new QHBoxLayout;
    auto *noticeIcon = new IconView(QStringLiteral("info_outline"), 20, notice);
    m_noMethodsText = new QLabel(notice);
    m_noMethodsText->setWordWrap(true);
    noticeRow->addWidget(noticeIcon);
    noticeRow->addWidget(m_noMethodsText, 1);
    notice->column()->addLayout(noticeRow);
    m_noMethods = notice;
    column->addWidget(m_noMethods);

    m_pay = new FilledButton(QString(), columnWidget);
    m_pay->setMinimumHeight(44);
    connect(m_pay, &QPushButton::clicked, this, &PaymentPage::submitPayment);
    column->addWidget(m_pay);

    m_instructions = new TintBox(columnWidget);
    auto *instructionHead = new QHBoxLayout;
    auto *infoIcon = new IconView(QStringLiteral("info_outline"), 18, m_instructions);
    auto *instructionTitle = bold(new QLabel(m_instructions));
    instructionHead->addWidget(infoIcon);
    instructionHead->addWidget(instructionTitle, 1);
    m_instructions->column()->addLayout(instructionHead);
    m_instructionLines << instructionTitle;
    for (int i = 0; i < 3; ++i) {
        auto *line = new QLabel(m_instructions);
        line->setWordWrap(true);
        QFont small = line->font();
        small.setPixelSize(12);
        line->setFont(small);
        m_instructions->column()->addWidget(line);
        m_instructionLines << line;
    }
    column->addWidget(m_instructions);
    column->addStretch(1);
    scroll->setWidget(holder);
    return scroll;
}

std::optional<qint64> PaymentPage::selectedId() const {
    if (!m_selected)
        return std::nullopt;
    return m_selected->id;
}

const PaymentMethod *PaymentPage::chosenMethod() const {
    if (!m_selected)
        return nullptr;
    // The fees as the channel list has them now (a Retry may have changed
    // them); the record tapped when the list no longer holds the channel.
    for (const PaymentMethod &method : m_methods)
        if (method.id == m_selected->id)
            return &method;
    return &*m_selected;
}

qint64 PaymentPage::amountToPay() const {
    const qint64 total = m_order ? m_order->totalAmount : m_args.finalPrice;
    return payment::payAmount(total, chosenMethod());
}

bool PaymentPage::canPay() const {
    return m_selected && !m_methods.isEmpty() && !m_processing && !m_loading &&
           (!m_order || m_order->status == 0);
}

QLabel *PaymentPage::rowValue(const QString &key) const {
    return m_rowValues.value(key, nullptr);
}

void PaymentPage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        render();
    QWidget::changeEvent(event);
}

// --- loading ----------------------------------------------------------------

void PaymentPage::loadBoth() {
    spawnFetchOrder();
    QCoro::Task<void> methods = fetchPaymentMethods();
    Q_UNUSED(methods);
}

void PaymentPage::spawnFetchOrder() {
    QCoro::Task<void> order = fetchOrderDetail();
    Q_UNUSED(order);
}

void PaymentPage::retry() {
    m_loading = true;
    m_error.reset();
    render();
    loadBoth();
}

QCoro::Task<void> PaymentPage::fetchPaymentMethods() {
    QPointer<PaymentPage> self(this);
    try {
        QCoro::Task<QList<PaymentMethod>> fetching = shopApi().fetchPaymentMethods();
        QList<PaymentMethod> methods = co_await fetching;
        if (!self)
            co_return;
        m_loading = false;
        if (methods.isEmpty()) {
            render();
            showTransientMessage(this, {appLocalizations().noPaymentMethod(), kNoMethodDuration});
            co_return;
        }
        m_methods = std::move(methods);
        rebuildCards();
        render();
        co_return;
    } catch (...) {
        if (!self)
            co_return;
        const QString text = failureText(std::current_exception());
        commonPrint().log(QStringLiteral("payment: the channels could not be loaded: ") + text);
        m_error = appLocalizations().failedGetPaymentMethod() + QStringLiteral(": ") + text;
        m_loading = false;
    }
    render();
}

QCoro::Task<void> PaymentPage::fetchOrderDetail() {
    QPointer<PaymentPage> self(this);
    try {
        QCoro::Task<OrderDetail> fetching = shopApi().fetchOrderDetail(m_args.tradeNo);
        OrderDetail order = co_await fetching;
        if (!self)
            co_return;
        m_order = std::move(order);
    } catch (...) {
        if (!self)
            co_return;
        const QString text = failureText(std::current_exception());
        commonPrint().log(QStringLiteral("payment: the order could not be loaded: ") + text);
        m_error = appLocalizations().failedGetOrderInfo() + QStringLiteral(": ") + text;
    }
    render();
}

void PaymentPage::select(qint64 id) {
    for (const PaymentMethod &method : m_methods)
        if (method.id == id)
            m_selected = method;
    if (!m_order)
        spawnFetchOrder();
    render();
}

// --- paying -----------------------------------------------------------------

void PaymentPage::submitPayment() {
    if (!canPay())
        return;
    spawnLogged(runSubmit(), QStringLiteral("a payment"));
}

QCoro::Task<std::optional<bool>> PaymentPage::askChangePlan() {
    const bool surplus = m_order && m_order->surplusAmount.value_or(0) >= 1;
    WarningQuestion question{appLocalizations().changePlanConfirmTitle(),
                             surplus ? appLocalizations().changePlanConfirm()
                                     : appLocalizations().changePlanConfirmDesc(),
                             appLocalizations().confirmChangePlan(),
                             appLocalizations().cancel(),
                             true,
                             QSize(380, 480)};
    QCoro::Task<std::optional<bool>> asking = askWarning(this, question);
    co_return co_await asking;
}

QCoro::Task<void> PaymentPage::runSubmit() {
    QPointer<PaymentPage> self(this);
    // Held from the first press on, the question included: one checkout.
    m_processing = true;
    render();
    if (m_order && m_order->type == 3) {
        QCoro::Task<std::optional<bool>> asking = askChangePlan();
        const std::optional<bool> answer = co_await asking;
        if (!self)
            co_return;
        if (answer != true) {
            m_processing = false;
            render();
            co_return;
        }
    }
    const qint64 methodId = m_selected->id;
    m_loading = true;
    render();
    std::optional<QString> failure;
    try {
        QCoro::Task<Json> checkingOut = shopApi().submitPayment(m_args.tradeNo, methodId);
        const Json answer = co_await checkingOut;
        if (!self)
            co_return;
        m_loading = false;
        m_processing = false;
        render();
        const payment::CheckoutOutcome outcome = payment::checkoutOutcome(answer);
        switch (outcome.kind) {
        case payment::CheckoutOutcome::Kind::settled:
            handleDirectPaymentSuccess();
            break;
        case payment::CheckoutOutcome::Kind::browser: {
            QCoro::Task<void> handing = handleExternalPayment(outcome.data);
            co_await handing;
            break;
        }
        case payment::CheckoutOutcome::Kind::qrCode:
            handleQrCodePayment(outcome.data);
            break;
        }
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self || !failure)
        co_return;
    commonPrint().log(QStringLiteral("payment: the checkout failed: ") + *failure);
    m_loading = false;
    m_processing = false;
    render();
    showTransientMessage(this,
                         {appLocalizations().paymentFailed() + QStringLiteral(": ") + *failure});
    // What the panel did with the order shows in its status (and holds Pay
    // back when it no longer waits for payment).
    spawnFetchOrder();
}

QCoro::Task<void> PaymentPage::handleExternalPayment(QString url) {
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid())
        throw ApiError(QStringLiteral("Invalid payment address"));
    if (!isWebUrl(address)) {
        commonPrint().log(QStringLiteral("payment: refused to open a payment address (") +
                          address.scheme() + QStringLiteral(")"));
        showTransientMessage(
            this, {appLocalizations().openPaymentPageFailed() + QStringLiteral(" ") + url});
        co_return;
    }
    // No browser took the address (none installed, or it refused): asking
    // whether the customer has paid would only mislead.
    if (!openWebUrl(address, QStringLiteral("payment page"))) {
        showTransientMessage(
            this, {appLocalizations().openPaymentPageFailed() + QStringLiteral(" ") + url});
        co_return;
    }
    showDialog(new PaymentDialog(dialogHooks()));
    notify({appLocalizations().redirectingToPayment()});
}

void PaymentPage::handleQrCodePayment(const QString &data) {
    showDialog(new PaymentDialog(data, dialogHooks()));
    notify({appLocalizations().loading()});
}

void PaymentPage::showDialog(PaymentDialog *dialog) {
    // Focus comes back to Pay when the dialog closes.
    m_pay->setFocus();
    m_dialog = dialog;
    // Nobody waits for it: it ends through its own buttons.
    spawnLogged(ignoringResult(showCommonDialog<bool>(this, dialog, DialogOptions{false})),
                QStringLiteral("a payment dialog"));
}

void PaymentPage::notify(TransientMessage message) {
    // While a payment dialog covers the page, the page's messages show with
    // the dialog (a page under a dialog shows nothing).
    QWidget *from = m_dialog ? static_cast<QWidget *>(m_dialog.data()) : this;
    showTransientMessage(from, std::move(message));
}

PaymentDialogHooks PaymentPage::dialogHooks() {
    QPointer<PaymentPage> self(this);
    PaymentDialogHooks hooks;
    hooks.tradeNo = m_args.tradeNo;
    hooks.onPaymentSuccess = [self] {
        if (self)
            self->paidFromDialog();
    };
    hooks.onCancelOrder = [self] {
        if (self)
            self->cancelFromDialog();
    };
    hooks.onCheckStatus = [self](QString tradeNo) {
        return checkStatusOf(self, std::move(tradeNo));
    };
    return hooks;
}

void PaymentPage::handleDirectPaymentSuccess() {
    showTransientMessage(this, {appLocalizations().paymentSuccess()});
    if (const auto &raiseCounter = paymentServices().notifyPaymentSuccess)
        raiseCounter();
    QPointer<PaymentPage> self(this);
    m_clock->after(kHomeDelay, [self] {
        if (!self)
            return;
        QPointer<Navigator> root(Navigator::rootOf(self));
        spawnLogged(
            ignoringResult(appRoutes().resetTo(self, QString::fromLatin1(AppRoutes::kHomeRoute))),
            QStringLiteral("returning home"));
        if (!root)
            return;
        // The page is gone by then: the message belongs to the window.
        PageClock *later = makeShopClock(root);
        later->after(kBuySuccessDelay, [root, later] {
            later->deleteLater();
            if (!root)
                return;
            showTransientMessage(
                root, {appLocalizations().buySuccess(), kBuySuccessDuration, successGreen()});
        });
    });
}

void PaymentPage::paidFromDialog() {
    if (const auto &raiseCounter = paymentServices().notifyPaymentSuccess)
        raiseCounter();
    spawnLogged(
        ignoringResult(appRoutes().resetTo(this, QString::fromLatin1(AppRoutes::kHomeRoute))),
        QStringLiteral("returning home"));
}

void PaymentPage::cancelFromDialog() {
    if (m_cancelling)
        return;
    spawnLogged(runCancel(), QStringLiteral("a payment"));
}

QCoro::Task<void> PaymentPage::runCancel() {
    QPointer<PaymentPage> self(this);
    m_cancelling = true;
    m_loading = true;
    render();
    std::optional<bool> cancelled;
    std::optional<QString> failure;
    try {
        QCoro::Task<bool> cancelling = shopApi().cancelOrder(m_args.tradeNo);
        cancelled = co_await cancelling;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_loading = false;
    render();
    if (failure) {
        m_cancelling = false;
        commonPrint().log(QStringLiteral("payment: the cancellation failed: ") + *failure);
        showTransientMessage(
            this, {appLocalizations().cancelOrderFailed() + QStringLiteral(": ") + *failure});
        co_return;
    }
    if (!*cancelled) {
        m_cancelling = false;
        showTransientMessage(this, {appLocalizations().orderCancelFailed()});
        co_return;
    }
    showTransientMessage(this, {appLocalizations().orderCanceled()});
    spawnFetchOrder();
    m_clock->after(kCancelledPopDelay, [self] {
        if (self)
            closeRoute(self, false);
    });
}

QCoro::Task<qint64> PaymentPage::checkOrderStatus(QString tradeNo) {
    QPointer<PaymentPage> self(this);
    m_loading = true;
    render();
    std::optional<QString> failure;
    qint64 status = -1;
    try {
        QCoro::Task<qint64> checking = shopApi().checkOrderStatus(tradeNo);
        status = co_await checking;
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!self)
        co_return -1;
    m_loading = false;
    render();
    if (failure) {
        commonPrint().log(QStringLiteral("payment: the status check failed: ") + *failure);
        notify({appLocalizations().checkOrderStatusFailed() + QStringLiteral(": ") + *failure});
        co_return -1;
    }
    co_return status;
}

// --- drawing ----------------------------------------------------------------

void PaymentPage::rebuildCards() {
    for (PaymentMethodCard *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    for (const PaymentMethod &method : std::as_const(m_methods)) {
        auto *card = new PaymentMethodCard(method, m_noMethods->parentWidget());
        const qint64 id = method.id;
        connect(card, &QAbstractButton::clicked, this, [this, id] { select(id); });
        m_cardColumn->addWidget(card);
        m_cards << card;
    }
    // Tab goes through the channels in list order, then to Pay.
    QWidget *previous = nullptr;
    for (PaymentMethodCard *card : std::as_const(m_cards)) {
        if (previous)
            setTabOrder(previous, card);
        previous = card;
    }
    if (previous)
        setTabOrder(previous, m_pay);
}

void PaymentPage::rebuildOrderBox() {
    const ColorScheme &scheme = colorScheme(this);
    const QColor text = scheme.onPrimaryContainer;
    m_orderBox->setFill(scheme.primaryContainer);
    m_rowValues.clear();
    delete m_rows;
    m_rows = new QWidget(m_orderBox);
    auto *grid = new QGridLayout(m_rows);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    const auto addRow = [&](const QString &key, const QString &label, QLabel *value) {
        const int row = grid->rowCount();
        auto *name = coloured(new QLabel(label, m_rows), text);
        name->setWordWrap(true);
        value->setParent(m_rows);
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row, 1);
        m_rowValues.insert(key, value);
    };
    const AppLocalizations &l = appLocalizations();
    addRow(QStringLiteral("tradeNo"), l.tradeNo(), coloured(new QLabel(m_args.tradeNo), text));
    if (m_args.couponCode)
        addRow(QStringLiteral("couponCode"), l.couponCode(),
               coloured(new QLabel(*m_args.couponCode), text));
    auto *original = new QLabel(payment::priceText(m_args.originalPrice));
    if (m_args.originalPrice == m_args.finalPrice) {
        bold(coloured(original, text));
    } else {
        QFont font = original->font();
        font.setStrikeOut(true);
        original->setFont(font);
        QColor dim = text;
        dim.setAlphaF(0.6);
        coloured(original, dim);
    }
    addRow(QStringLiteral("originalPrice"), l.originalPrice(), original);
    const auto deduction = [&](const QString &key, const QString &label,
                               const std::optional<qint64> &amount, const QString &sign,
                               const QColor &colour) {
        if (amount && *amount > 0)
            addRow(key, label, coloured(new QLabel(sign + payment::priceText(*amount)), colour));
    };
    if (m_order) {
        deduction(QStringLiteral("oldPlanDeduction"), l.oldPlanDeduction() + QStringLiteral(":"),
                  m_order->surplusAmount, QStringLiteral("-"), successGreen());
        deduction(QStringLiteral("couponDeduction"), l.couponDeduction(), m_order->discountAmount,
                  QStringLiteral("-"), successGreen());
        deduction(QStringLiteral("balanceDeduction"), l.balanceDeduction(), m_order->balanceAmount,
                  QStringLiteral("-"), successGreen());
        deduction(QStringLiteral("handlingAmount"), l.handlingAmount(), m_order->handlingAmount,
                  QStringLiteral("+"), scheme.error);
    }
    const bool anyAmount = m_order && (m_order->surplusAmount || m_order->discountAmount ||
                                       m_order->balanceAmount || m_order->handlingAmount);
    if (m_args.originalPrice != m_args.finalPrice || anyAmount) {
        auto *amount =
            bold(coloured(new QLabel(payment::priceText(amountToPay())), scheme.primary));
        addRow(QStringLiteral("amountToPay"), l.amountToPay() + QStringLiteral(":"), amount);
    }
    if (m_order)
        addRow(
            QStringLiteral("status"), l.status(),
            coloured(new QLabel(m_order->getStatusText()), statusColour(m_order->status, scheme)));
    m_orderBox->column()->addWidget(m_rows);
}

void PaymentPage::render() {
    const ColorScheme &scheme = colorScheme(this);
    const AppLocalizations &l = appLocalizations();
    coloured(m_orderHeading, scheme.onPrimaryContainer)->setText(l.orderInfo());
    m_methodHeading->setText(l.selectPaymentMethod());
    rebuildOrderBox();

    const std::optional<qint64> selected = selectedId();
    for (PaymentMethodCard *card : std::as_const(m_cards))
        card->setSelected(selected && card->method().id == *selected);
    auto *notice = static_cast<TintBox *>(m_noMethods);
    notice->setFill(scheme.errorContainer);
    coloured(m_noMethodsText, scheme.onErrorContainer)->setText(l.noPaymentMethod());
    m_noMethods->setVisible(m_methods.isEmpty());

    const QString amount = payment::priceText(amountToPay());
    m_pay->setText(m_methods.isEmpty() ? l.noPaymentMethod()
                                       : l.immediatelyPay() + QStringLiteral(" ") + amount);
    m_pay->setAccessibleName(m_pay->text());
    m_pay->setEnabled(canPay());

    m_instructions->setFill(scheme.surfaceContainerHigh);
    m_instructionLines[0]->setText(l.paymentInstructions());
    const QStringList lines{l.paymentInstructions1(), l.paymentInstructions2(),
                            l.paymentInstructions3()};
    QColor dim = scheme.onSurfaceVariant;
    for (int i = 0; i < 3; ++i)
        coloured(m_instructionLines[i + 1], dim)->setText(lines[i]);

    if (m_loading)
        m_view->showLoading();
    else if (m_error)
        m_view->showError(*m_error);
    else
        m_view->showContent();
    emit changed();
}

} // namespace tw
