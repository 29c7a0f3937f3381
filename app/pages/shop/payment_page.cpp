/*
 * Draws the payment controller's state and turns its signals into dialogs, messages and moves.
 * Control runs in a circle: a press goes to the controller, its `changed` signal runs render(),
 * and render() sets texts, colours and button states again from the state alone. The widgets that
 * last are made once in buildContent(), which has to run before the first render(), while the
 * channel cards and the order rows are replaced as the data changes. Leaving the page goes through
 * delayed callbacks, which check that the page still exists before touching it.
 */
#include "pages/shop/payment_page.h"

#include "common/page_clock.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/route_names.h"
#include "pages/shop/payment_box.h"
#include "pages/shop/payment_dialogs.h"
#include "pages/shop/payment_method_card.h"
#include "pages/shop/payment_rules.h"
#include "widgets/base_navigator.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/loading_page.h"
#include "widgets/navigator.h"
#include "widgets/transient_message.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tw {

namespace {

// Any status without a case of its own, 1 included, gets the box's ordinary text colour.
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

// Returns the label so that calls can be nested. Only the label's own palette changes, so a
// render() started by the page's PaletteChange does not set off another one.
QLabel *coloured(QLabel *label, const QColor &colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A plain function, not a capturing lambda: what a coroutine keeps must live
// in its own frame.
[[nodiscard]] QCoro::Task<std::optional<bool>> askChangePlanOf(QPointer<QWidget> page,
                                                               bool surplus) {
    // The question can come after the page has been closed; none then means the checkout does not
    // go on.
    if (!page)
        co_return std::nullopt;
    // Only the message depends on `surplus`. Unlike the cancel question, this one stacks its
    // buttons and gets a larger card.
    WarningQuestion question{appLocalizations().changePlanConfirmTitle(),
                             surplus ? appLocalizations().changePlanConfirm()
                                     : appLocalizations().changePlanConfirmDesc(),
                             appLocalizations().confirmChangePlan(),
                             appLocalizations().cancel(),
                             true,
                             QSize(380, 480)};
    QCoro::Task<std::optional<bool>> asking = askWarning(page, question);
    co_return co_await asking;
}

QLabel *bold(QLabel *label, bool on = true) {
    QFont font = label->font();
    font.setBold(on);
    label->setFont(font);
    return label;
}

} // namespace

// The new page has no parent here and is handed to the navigator. The task ends with the page's
// route, and a page that closes itself after a cancellation gives false.
QCoro::Task<std::optional<bool>> PaymentPage::open(const QWidget *from, PaymentArgs args,
                                                   const Parts &parts, QWidget *openerBar) {
    auto *page = new PaymentPage(parts, std::move(args));
    page->m_openerBar = openerBar;
    return BaseNavigator::push<bool>(from, page);
}

// Members are initialised in the order the class declares them, not in the order written here, so
// m_makeClock must stay declared before m_clock, which calls it. The controller is a child of the
// page and goes with it.
PaymentPage::PaymentPage(const Parts &parts, PaymentArgs args, QWidget *parent)
    : QWidget(parent)
    , m_controller(new PaymentController(parts.checkout, std::move(args), this))
    , m_routes(parts.routes)
    , m_makeClock(parts.makeClock)
    , m_channelIcons(parts.channelIcons)
    , m_clock(m_makeClock(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame =
        new LoadingPage(appLocalizations().orderPayment(), LoadingPage::Frame::withBack, this);
    layout->addWidget(m_frame);
    m_frame->setContent(buildContent());
    // Captures the controller alone; it is a child of this page, as the frame is.
    m_frame->setLoader([controller = m_controller] { return controller->load(); });

    PaymentController *c = m_controller;
    connect(c, &PaymentController::changed, this, &PaymentPage::render);
    connect(c, &PaymentController::message, this, &PaymentPage::showMessage);
    // An empty list is also shown lastingly by the notice and Pay's text in render(); this is only
    // the short message on top.
    connect(c, &PaymentController::noPaymentMethod, this, [this] {
        showTransientMessage(this, {appLocalizations().noPaymentMethod(), kNoMethodDuration});
    });
    connect(c, &PaymentController::settled, this, &PaymentPage::goHomeAfterSettling);
    connect(c, &PaymentController::openedInBrowser, this,
            [this] { showDialog(new PaymentDialog); });
    connect(c, &PaymentController::qrCodeReady, this,
            [this](const QString &data) { showDialog(new PaymentDialog(data)); });
    // The dialog may already be gone, so m_dialog is tested. No result is passed, as showDialog()
    // ignores the dialog's answer.
    connect(c, &PaymentController::closeDialog, this, [this] {
        if (m_dialog)
            closeRoute(m_dialog);
    });
    connect(c, &PaymentController::paidFromDialog, this, &PaymentPage::goHome);
    connect(c, &PaymentController::cancelled, this, &PaymentPage::closeAfterCancelling);
    // The state starts with `loading` set, so this first run puts up the loading view and fills in
    // texts before any signal arrives.
    render();
}

PaymentPage::~PaymentPage() = default;

LoadStateView *PaymentPage::view() const {
    return m_frame->body();
}

// Makes the lasting widgets and leaves nearly all their texts to render(), so a language change
// needs no rebuilding. The column is at most 600 wide: in a wider window the margins grow, not the
// cards.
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
    // Copied after bold() has run, so the font is bold as well as 16 pixels high, and the channel
    // heading below can take it whole.
    QFont heading = m_orderHeading->font();
    heading.setPixelSize(16);
    m_orderHeading->setFont(heading);
    m_orderBox->column()->addWidget(m_orderHeading);
    column->addWidget(m_orderBox);

    m_methodHeading = bold(new QLabel(columnWidget));
    m_methodHeading->setFont(heading);
    column->addWidget(m_methodHeading);
    // An empty place for the cards: rebuildCards() fills it later, and they still stand between
    // the heading and Pay.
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
    // Index 0 is the title and 1 to 3 are the lines. render() addresses them by these positions.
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

// Null when the row is not drawn, such as "status" before the order is loaded. The label lives
// only until the next render(), which replaces the rows, so it should not be kept.
QLabel *PaymentPage::rowValue(const QString &key) const {
    return m_rowValues.value(key, nullptr);
}

// Texts and colours are set by hand in render(), so neither a new language nor a new palette would
// reach them without this call.
void PaymentPage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        render();
    QWidget::changeEvent(event);
}

// --- paying -----------------------------------------------------------------

void PaymentPage::submitPayment() {
    if (!m_controller->canPay())
        return;
    // The guarded pointer is copied into askChangePlanOf()'s own frame when the question is asked,
    // so a page deleted during the checkout yields no answer instead of being used.
    QPointer<QWidget> self(this);
    PaymentController::AskChangePlan ask = [self](bool surplus) {
        return askChangePlanOf(self, surplus);
    };
    spawnLogged(m_controller->submit(std::move(ask)), QStringLiteral("a payment"));
}

void PaymentPage::showMessage(const QString &text, PaymentController::Place place) {
    // While a payment dialog covers the page, the page's messages show with
    // the dialog (a page under a dialog shows nothing).
    QWidget *from = this;
    if (place == PaymentController::Place::overDialog && m_dialog)
        from = m_dialog.data();
    // A message the page's closing follows belongs to the window, so it stays
    // over the page the customer comes back to.
    TransientMessage message{text};
    if (place == PaymentController::Place::window) {
        // Without a root navigator the message falls back to the page itself.
        if (Navigator *root = Navigator::rootOf(this))
            from = root;
        // The opener comes back under it: it stands above the opener's bar.
        message.above = m_openerBar;
    }
    showTransientMessage(from, message);
}

// Two waits in a row: kHomeDelay on the page's clock before going home, then kBuySuccessDelay on a
// new clock before the success message. The second cannot use the page's clock, since going home
// takes the page away.
void PaymentPage::goHomeAfterSettling() {
    QPointer<PaymentPage> self(this);
    m_clock->after(kHomeDelay, [self] {
        if (!self)
            return;
        // The root and the clock maker are copied out before goHome(), because `self` may be
        // deleted by that call and must not be read after it.
        QPointer<Navigator> root(Navigator::rootOf(self));
        const auto makeClock = self->m_makeClock;
        self->goHome();
        if (!root)
            return;
        // The page is gone by then: the message belongs to the window.
        PageClock *later = makeClock(root);
        later->after(kBuySuccessDelay, [root, later] {
            // Comes before the test of the root, so the one-use clock is released whether or not a
            // message can still be shown.
            later->deleteLater();
            if (!root)
                return;
            showTransientMessage(
                root, {appLocalizations().buySuccess(), kBuySuccessDuration, successGreen()});
        });
    });
}

void PaymentPage::showDialog(PaymentDialog *dialog) {
    // Focus comes back to Pay when the dialog closes.
    m_pay->setFocus();
    // Set before the dialog is shown, so a render() or a message arriving from now on finds it.
    m_dialog = dialog;
    QPointer<PaymentController> controller(m_controller);
    connect(dialog, &PaymentDialog::paidPressed, this, [controller] {
        if (controller)
            spawnLogged(controller->confirmPaid(), QStringLiteral("a payment dialog"));
    });
    // `dialog` may be a plain pointer here because the slot runs on the dialog's own signal. The
    // question is asked only after the status check, when the dialog may be gone, so it gets a
    // guarded pointer.
    connect(dialog, &PaymentDialog::thinkAgainPressed, this, [controller, dialog] {
        if (!controller)
            return;
        QPointer<const QWidget> from(dialog);
        PaymentController::AskCancel ask = [from] { return askCancelOrder(from); };
        spawnLogged(controller->thinkAgain(std::move(ask)), QStringLiteral("a payment dialog"));
    });
    // The step may have changed before m_dialog was set, so the dialog is brought up to date by
    // hand; later changes reach it through render().
    dialog->showStep(m_controller->state().dialogStep);
    // Nobody waits for it: it ends through its own buttons.
    spawnLogged(ignoringResult(showCommonDialog<bool>(this, dialog, DialogOptions{false})),
                QStringLiteral("a payment dialog"));
}

// Does nothing when the page was given no `resetTo` route function.
void PaymentPage::goHome() {
    if (m_routes.resetTo)
        m_routes.resetTo(this, routes::kHome);
}

// The delay leaves the customer time to go back by hand. The page may then be gone when the clock
// fires, and nothing is closed a second time.
void PaymentPage::closeAfterCancelling() {
    QPointer<PaymentPage> self(this);
    m_clock->after(kCancelledPopDelay, [self] {
        if (!self)
            return;
        commonPrint().log(QStringLiteral("payment: the page closes after the cancellation"));
        closeRoute(self, false);
    });
}

// --- drawing ----------------------------------------------------------------

void PaymentPage::rebuildCards() {
    // The cards are deleted on the spot. A card's click can lead to render() while that click is
    // still being handled, so render() must go on comparing the lists first and come here only
    // when the channels have changed.
    for (PaymentMethodCard *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
    // Remembers which list the cards were made from; render() compares the state with it.
    m_cardMethods = m_controller->state().methods;
    for (const PaymentMethod &method : std::as_const(m_cardMethods)) {
        auto *card = new PaymentMethodCard(method, m_channelIcons, m_noMethods->parentWidget());
        // Copied because the slot outlives the loop's reference; the controller looks the channel
        // up by this id.
        const qint64 id = method.id;
        connect(card, &QAbstractButton::clicked, this, [this, id] { m_controller->select(id); });
        m_cardColumn->addWidget(card);
        m_cards << card;
    }
    // Tab goes through the channels in list order, then to Pay.
    QWidget *previous = nullptr;
    // Needed because the cards are made after Pay, and Qt's default order follows creation, which
    // would put them behind it. Two cards A and B give A, B, Pay.
    for (PaymentMethodCard *card : std::as_const(m_cards)) {
        if (previous)
            setTabOrder(previous, card);
        previous = card;
    }
    if (previous)
        setTabOrder(previous, m_pay);
}

// Replaces all rows instead of updating them, since which rows exist depends on the coupon, on
// whether the order is loaded and on its amounts.
void PaymentPage::rebuildOrderBox() {
    const ColorScheme &scheme = colorScheme(this);
    const QColor text = scheme.onPrimaryContainer;
    m_orderBox->setFill(scheme.primaryContainer);
    // Emptied together with the rows: the labels it points to are deleted with m_rows on the next
    // line.
    m_rowValues.clear();
    delete m_rows;
    m_rows = new QWidget(m_orderBox);
    auto *grid = new QGridLayout(m_rows);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    const auto addRow = [&](const QString &key, const QString &label, QLabel *value) {
        // A new grid already counts one row, so the first entry goes to row 1 and each later one
        // to the next. Row 0 stays empty.
        const int row = grid->rowCount();
        auto *name = coloured(new QLabel(label, m_rows), text);
        name->setWordWrap(true);
        value->setParent(m_rows);
        // The end edge of the layout, absolute: a label aligns plain text by
        // the text's own direction, so a figure and a Persian status would
        // stand at opposite edges of the column.
        const Qt::Alignment end =
            layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight;
        value->setAlignment(end | Qt::AlignAbsolute | Qt::AlignVCenter);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row, 1);
        // The key is a fixed word, not the translated label, so a row can be found in any
        // language.
        m_rowValues.insert(key, value);
    };
    const AppLocalizations &l = appLocalizations();
    const PaymentArgs &args = m_controller->args();
    const std::optional<OrderDetail> &order = m_controller->state().order;
    addRow(QStringLiteral("tradeNo"), l.tradeNo(), coloured(new QLabel(args.tradeNo), text));
    if (args.couponCode)
        addRow(QStringLiteral("couponCode"), l.couponCode(),
               coloured(new QLabel(*args.couponCode), text));
    auto *original = new QLabel(payment::priceText(args.originalPrice));
    // Equal prices mean the coupon took nothing off, so the original price is the one that counts
    // and is bold. With 1000 and 800 cents it is struck through and dimmed to 60%.
    if (args.originalPrice == args.finalPrice) {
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
    // A missing, zero or negative amount gets no row. The sign is only text put before the price:
    // minus for what is taken off, plus for the handling fee.
    const auto deduction = [&](const QString &key, const QString &label,
                               const std::optional<qint64> &amount, const QString &sign,
                               const QColor &colour) {
        if (amount && *amount > 0)
            addRow(key, label, coloured(new QLabel(sign + payment::priceText(*amount)), colour));
    };
    if (order) {
        deduction(QStringLiteral("oldPlanDeduction"), l.oldPlanDeduction() + QStringLiteral(":"),
                  order->surplusAmount, QStringLiteral("-"), successGreen());
        deduction(QStringLiteral("couponDeduction"), l.couponDeduction(), order->discountAmount,
                  QStringLiteral("-"), successGreen());
        deduction(QStringLiteral("balanceDeduction"), l.balanceDeduction(), order->balanceAmount,
                  QStringLiteral("-"), successGreen());
        deduction(QStringLiteral("handlingAmount"), l.handlingAmount(), order->handlingAmount,
                  QStringLiteral("+"), scheme.error);
    }
    const bool anyAmount = order && (order->surplusAmount || order->discountAmount ||
                                     order->balanceAmount || order->handlingAmount);
    // A coupon alone is enough, even before the order has loaded: 1000 against 800 cents shows the
    // row. With equal prices and no amounts it would only repeat the original price.
    if (args.originalPrice != args.finalPrice || anyAmount) {
        auto *amount =
            bold(coloured(new QLabel(payment::priceText(amountToPay())), scheme.primary));
        addRow(QStringLiteral("amountToPay"), l.amountToPay() + QStringLiteral(":"), amount);
    }
    if (order)
        addRow(QStringLiteral("status"), l.status(),
               coloured(new QLabel(order->getStatusText()), statusColour(order->status, scheme)));
    m_orderBox->column()->addWidget(m_rows);
}

// May run at any time and any number of times, as it takes everything from the controller's state
// and keeps no step of its own.
void PaymentPage::render() {
    const ColorScheme &scheme = colorScheme(this);
    const AppLocalizations &l = appLocalizations();
    const PaymentController::State &state = m_controller->state();
    // Most changes leave the channels as they were; the comparison then keeps the existing cards,
    // and with them the keyboard focus and the icons already fetched.
    if (!state.methods.isEmpty() && state.methods != m_cardMethods)
        rebuildCards();
    coloured(m_orderHeading, scheme.onPrimaryContainer)->setText(l.orderInfo());
    m_methodHeading->setText(l.selectPaymentMethod());
    rebuildOrderBox();

    // No choice leaves every card unmarked. The mark goes by id, so it survives a rebuild of the
    // cards.
    const std::optional<qint64> selected = selectedId();
    for (PaymentMethodCard *card : std::as_const(m_cards))
        card->setSelected(selected && card->method().id == *selected);
    // m_noMethods is held as a plain widget but made as a TintBox in buildContent(); the cast
    // relies on that staying so.
    auto *notice = static_cast<TintBox *>(m_noMethods);
    notice->setFill(scheme.errorContainer);
    coloured(m_noMethodsText, scheme.onErrorContainer)->setText(l.noPaymentMethod());
    m_noMethods->setVisible(state.methods.isEmpty());

    const QString amount = payment::priceText(amountToPay());
    m_pay->setText(state.methods.isEmpty() ? l.noPaymentMethod()
                                           : l.immediatelyPay() + QStringLiteral(" ") + amount);
    m_pay->setAccessibleName(m_pay->text());
    // Held, not disabled: the focus stays on Pay.
    const PaymentController::PayHold hold = m_controller->payHold();
    ButtonBusy::of(m_pay)->setBusy(hold == PaymentController::PayHold::busy);
    ButtonBusy::of(m_pay)->setInert(hold == PaymentController::PayHold::inert);
    // Pay is disabled only when it can neither start a checkout nor is held. During a checkout
    // canPay() is false, yet the hold keeps the button enabled, and the busy or inert mark refuses
    // the press.
    m_pay->setEnabled(m_controller->canPay() || hold != PaymentController::PayHold::none);
    if (m_dialog)
        m_dialog->showStep(state.dialogStep);

    m_instructions->setFill(scheme.surfaceContainerHigh);
    m_instructionLines[0]->setText(l.paymentInstructions());
    const QStringList lines{l.paymentInstructions1(), l.paymentInstructions2(),
                            l.paymentInstructions3()};
    QColor dim = scheme.onSurfaceVariant;
    // Offset by one because index 0 holds the title.
    for (int i = 0; i < 3; ++i)
        coloured(m_instructionLines[i + 1], dim)->setText(lines[i]);

    LoadStateView *body = m_frame->body();
    // Loading hides an earlier error, and an error hides the content, so a retry shows the loading
    // view and not the old message.
    if (state.loading)
        body->showLoading();
    else if (state.error)
        body->showError(*state.error);
    else
        body->showContent();
    // Sent last, so whoever listens finds the widgets already matching the state.
    emit changed();
}

} // namespace tw
