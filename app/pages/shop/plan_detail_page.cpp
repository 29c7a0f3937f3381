/*
 * Builds one plan's purchase page and redraws it from the controller's state. build makes the
 * widgets once, mostly without text; retranslate fills in the words and ends in render, which
 * copies the controller's whole state into the controls. Actions run the other way: a click or
 * Enter calls the controller, and its changed signal leads back to render. Cards and price options
 * are matched by index, so both lists must keep the same order and length. A finished order opens
 * the payment step, and a failed one shows a message above the buy bar.
 */
#include "pages/shop/plan_detail_page.h"

#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "pages/shop/plan_busy_button.h"
#include "pages/shop/plan_detail_controller.h"
#include "pages/shop/plan_option_card.h"
#include "pages/shop/plan_payment_step.h"
#include "widgets/base_navigator.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/line_edit_clear.h"
#include "widgets/list_section.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"
#include "widgets/scroll.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"
#include "widgets/transient_message.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

// The option cards, three to a row above 600 logical pixels (3:1) and two
// otherwise (2:1); an option that is not offered keeps its cell empty, but a
// last row of nothing but such cells takes no room.
class PlanOptionGrid : public QWidget {
public:
    // Logical pixels between neighbouring cells, across and down; there is none at the outer
    // edges, so n columns hold n - 1 gaps.
    static constexpr int kGap = 10;

    // The height depends on the width, so the policy and hasHeightForWidth both say so; otherwise
    // the page's column layout would settle for a height that does not fit the cards.
    explicit PlanOptionGrid(QWidget *parent)
        : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // The order matters: a card's index decides its cell, and render pairs card i with option i.
    // The cards are children of the grid, so this list does not own them.
    void setCards(const QList<PlanOptionCard *> &cards) { m_cards = cards; }
    const QList<PlanOptionCard *> &cards() const { return m_cards; }

    // The count comes from viewWidth, not from the grid's own width or the width a layout asks
    // about, so it can change at moments the grid alone would not notice.
    int columns() const { return priceOptionColumns(int(viewWidth(this))); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const int n = int(m_cards.size());
        if (n == 0)
            return 0;
        const int cols = columns();
        // The last card not hidden sets the number of rows. With five cards in two columns, a
        // shown fifth card (index 4) gives 4 / 2 + 1 = 3 rows; if it is hidden, index 3 gives 2.
        // isHidden tells only of an explicit hide, so the result is also right before the page is
        // on screen, when isVisible would be false for every card.
        int rows = 0;
        for (int i = 0; i < n; ++i)
            if (!m_cards[i]->isHidden())
                rows = i / cols + 1;
        if (rows == 0)
            return 0;
        // Four shown cards in two columns at width 400: cells are (400 - 10) / 2 = 195 wide and 97
        // high, so the grid needs 2 * 97 + 10 = 204.
        return rows * cellHeight(width) + (rows - 1) * kGap;
    }
    // 400 is only a nominal width; the height is derived from it so that the hint agrees with
    // heightForWidth.
    QSize sizeHint() const override { return {400, heightForWidth(400)}; }
    // Places each card, hidden ones included, by its index, so a hidden card leaves a gap instead
    // of moving the later ones up. Must run again whenever the width, the column count or a card's
    // visibility changes.
    void relayout() {
        const int cols = columns();
        const int cellW = (width() - (cols - 1) * kGap) / cols;
        const int cellH = cellHeight(width());
        for (int i = 0; i < m_cards.size(); ++i) {
            // Cells are computed left to right and mirrored by visualRect for right-to-left
            // layouts. At width 800 with three columns a cell is 260 by 86, so card 4 (second
            // column, second row) starts at 270, 96.
            const QRect cell((i % cols) * (cellW + kGap), (i / cols) * (cellH + kGap), cellW,
                             cellH);
            m_cards[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), cell));
        }
        // The row count may have changed while the width stayed the same, so the parent layout has
        // to ask for the height again.
        updateGeometry();
    }

protected:
    void resizeEvent(QResizeEvent *) override { relayout(); }

private:
    int cellHeight(int width) const {
        // heightForWidth and relayout both take the cell height from here, so the reserved height
        // and the placed cards agree. Three columns at width 620 give cells 200 wide, whose third
        // is 66, so the minimum of 72 applies.
        const int cols = columns();
        const int cellW = (width - (cols - 1) * kGap) / cols;
        // Never lower than the title, a caption and a price need.
        return std::max(cellW / (cols == 3 ? 3 : 2), 72);
    }

    QList<PlanOptionCard *> m_cards;
};

namespace {

// The text stays empty until retranslate sets it, so a language switch needs no new label. The
// font is read from the theme once, here.
QLabel *heading(QWidget *parent) {
    auto *label = new StartLabel(QString(), parent);
    QFont font = textTheme(parent).titleMedium.font;
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

// The controller must exist before build, which reads the plan and the options through it. As a
// child of the page it is destroyed with it. The closing retranslate does the first render, so the
// page is complete before it is shown.
PlanDetailPage::PlanDetailPage(const Parts &parts, Plan plan, QWidget *parent)
    : QWidget(parent)
    , m_payment(parts.payment)
    , m_controller(new PlanDetailController(parts.detail, std::move(plan), this)) {
    build();
    connect(m_controller, &PlanDetailController::changed, this, &PlanDetailPage::render);
    connect(m_controller, &PlanDetailController::orderFailed, this,
            &PlanDetailPage::showOrderFailure);
    connect(m_controller, &PlanDetailController::ordered, this, [this](const PaymentStep &step) {
        // The buy bar goes along with the step; it is the same widget that showOrderFailure keeps
        // its message above.
        openPaymentStep(this, step, m_payment, m_buy->parentWidget());
    });
    retranslate();
    // Its colours are the scheme's: drawn again once a switch has reached the
    // whole app (a palette change can come before the children have theirs).
    connect(&theme(), &Theme::changed, this, &PlanDetailPage::render);
}

PlanDetailPage::~PlanDetailPage() = default;

void PlanDetailPage::open(const QWidget *from, const Plan &plan, const Parts &parts) {
    auto *page = new PlanDetailPage(parts, plan);
    const QString title = appLocalizations().planDetail();
    // The back button closes the route that holds the page.
    CommonScaffold *frame = CommonScaffold::open(page, title, [page] { closeRoute(page); });
    // The route's bool result has no use here, so it is dropped; spawnLogged runs the push without
    // this function waiting for the page to close.
    spawnLogged(ignoringResult(BaseNavigator::push<bool>(from, frame)),
                QStringLiteral("opening ") + title);
}

const Plan &PlanDetailPage::plan() const {
    return m_controller->plan();
}

const QList<PriceOption> &PlanDetailPage::options() const {
    return m_controller->options();
}

std::optional<QString> PlanDetailPage::selectedType() const {
    return m_controller->state().selected;
}

const std::optional<Coupon> &PlanDetailPage::appliedCoupon() const {
    return m_controller->appliedCoupon();
}

bool PlanDetailPage::isChecking() const {
    return m_controller->state().checking;
}

bool PlanDetailPage::isOrdering() const {
    return m_controller->state().ordering;
}

bool PlanDetailPage::resetOffered() const {
    return m_controller->state().resetOffered;
}

bool PlanDetailPage::resetLoading() const {
    return m_controller->state().resetLoading;
}

void PlanDetailPage::build() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // The plan's header panel.
    auto *header = new QFrame(content);
    // render finds the header by this name to recolour it, so the two strings must stay equal. The
    // background is drawn from the palette's Window colour, which is why auto fill is on.
    header->setObjectName(QStringLiteral("planHeader"));
    header->setAutoFillBackground(true);
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(16, 16, 16, 16);
    m_name = new StartLabel(plan().name, header);
    QFont nameFont = textTheme(this).titleLarge.font;
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    m_name->setWordWrap(true);
    m_headerLine = new StartLabel(QString(), header);
    m_headerLine->setWordWrap(true);
    headerLayout->addWidget(m_name);
    headerLayout->addWidget(m_headerLine);
    column->addWidget(header);

    m_periodHeading = heading(content);
    column->addWidget(m_periodHeading);
    m_grid = new PlanOptionGrid(content);
    QList<PlanOptionCard *> cards;
    for (const PriceOption &option : options()) {
        auto *card = new PlanOptionCard(m_grid);
        // The lambda keeps its own copy of the type, because the loop's reference is gone by the
        // time of a click.
        const QString type = option.type;
        // One card is made per option, the reset option included even while it may not be offered;
        // render only shows or hides it, so indexes never shift.
        connect(card, &QAbstractButton::clicked, this, [this, type] { select(type); });
        cards.append(card);
    }
    m_grid->setCards(cards);
    column->addWidget(m_grid);

    m_couponHeading = heading(content);
    column->addWidget(m_couponHeading);
    auto *couponRow = new QHBoxLayout;
    couponRow->setSpacing(8);
    auto *fieldColumn = new QVBoxLayout;
    fieldColumn->setSpacing(4);
    m_couponField = new QLineEdit(content);
    m_couponField->setMinimumHeight(40);
    enableClearButton(m_couponField);
    // Enter does not pass through the Check button and so ignores its busy and allowed states;
    // what holds a check back during an order is the controller's own rule.
    connect(m_couponField, &QLineEdit::returnPressed, this,
            [this] { spawnLogged(checkCoupon(), QStringLiteral("coupon check")); });
    m_couponErrorLabel = new StartLabel(QString(), content);
    m_couponErrorLabel->setWordWrap(true);
    fieldColumn->addWidget(m_couponField);
    fieldColumn->addWidget(m_couponErrorLabel);
    m_check = new PlanBusyButton(QString(), 40, content);
    m_check->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_check, &QAbstractButton::clicked, this,
            [this] { spawnLogged(checkCoupon(), QStringLiteral("coupon check")); });
    couponRow->addLayout(fieldColumn, 1);
    couponRow->addWidget(m_check, 0, Qt::AlignTop);
    column->addLayout(couponRow);

    // The applied coupon.
    m_couponBox = new QFrame(content);
    // The style sheet in render selects the box by this name, and the same goes for the summary
    // card; with another name the background and rounded corners would be lost.
    m_couponBox->setObjectName(QStringLiteral("couponBox"));
    auto *couponBoxLayout = new QHBoxLayout(m_couponBox);
    couponBoxLayout->setContentsMargins(12, 10, 12, 10);
    couponBoxLayout->setSpacing(10);
    couponBoxLayout->addWidget(new IconView(QStringLiteral("local_offer"), 20, m_couponBox));
    auto *couponTexts = new QVBoxLayout;
    couponTexts->setSpacing(2);
    m_couponName = new StartLabel(QString(), m_couponBox);
    QFont bold = font();
    bold.setBold(true);
    m_couponName->setFont(bold);
    m_couponDescription = new StartLabel(QString(), m_couponBox);
    couponTexts->addWidget(m_couponName);
    couponTexts->addWidget(m_couponDescription);
    couponBoxLayout->addLayout(couponTexts, 1);
    column->addWidget(m_couponBox);

    // The summary card.
    m_summary = new QFrame(content);
    m_summary->setObjectName(QStringLiteral("summaryCard"));
    auto *summaryLayout = new QGridLayout(m_summary);
    summaryLayout->setContentsMargins(16, 14, 16, 14);
    summaryLayout->setVerticalSpacing(8);
    m_summaryTitle = heading(m_summary);
    summaryLayout->addWidget(m_summaryTitle, 0, 0, 1, 2);
    int row = 1;
    // Each key has three uses: the translation looked up in retranslate, the branch taken in
    // render and the argument of summaryValue. The final key has no test of its own in render, so
    // a new key without a branch there would be drawn as the amount to pay.
    for (const char *key : {"packagePeriod", "originalPrice", "sale", "saleBack", "amountToPay"}) {
        if (QLatin1String(key) == QLatin1String("amountToPay")) {
            m_summaryDivider = new ListDivider(m_summary);
            // The divider takes a grid row of its own: title 0, the first four keys 1 to 4,
            // divider 5, amount to pay 6.
            summaryLayout->addWidget(m_summaryDivider, row++, 0, 1, 2);
        }
        auto *label = new StartLabel(QString(), m_summary);
        auto *value = new QLabel(m_summary);
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        summaryLayout->addWidget(label, row, 0);
        summaryLayout->addWidget(value, row, 1);
        m_summaryRows.append({QString::fromLatin1(key), label, value});
        ++row;
    }
    column->addWidget(m_summary);
    column->addStretch(1);

    m_scroll->setWidget(content);
    CommonScrollBar::attach(m_scroll);
    outer->addWidget(m_scroll, 1);

    // The buy bar stays below the scrolling content.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("buyBar"));
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 16, 12);
    m_buy = new PlanBusyButton(QString(), 48, bar);
    connect(m_buy, &QAbstractButton::clicked, this,
            [this] { spawnLogged(buy(), QStringLiteral("order creation")); });
    barLayout->addWidget(m_buy);
    outer->addWidget(bar);

    // Keyboard order follows the purchase: coupon field, Check, Buy, although Buy lies outside the
    // scroll area.
    setTabOrder(m_couponField, m_check);
    setTabOrder(m_check, m_buy);
}

QString PlanDetailPage::couponError() const {
    return m_controller->couponErrorText();
}

QList<PlanOptionCard *> PlanDetailPage::optionCards() const {
    return m_grid->cards();
}

// Searches the faces set by render, not the options, and gives null for a type the plan has no
// option for. A card that is only hidden is still found.
PlanOptionCard *PlanDetailPage::optionCard(const QString &type) const {
    for (PlanOptionCard *card : m_grid->cards())
        if (card->face().type == type)
            return card;
    return nullptr;
}

// Gives null for an unknown key. A row that is not shown still returns its label, so a caller has
// to look at the visibility too.
QLabel *PlanDetailPage::summaryValue(const QString &key) const {
    for (const SummaryRow &row : m_summaryRows)
        if (row.key == key)
            return row.value;
    return nullptr;
}

QString PlanDetailPage::formatted(qint64 cents) const {
    return formatPrice(cents);
}

// Sets the texts that depend on the language alone; those that also depend on state (card labels,
// the period, the coupon line, Buy's accessible name) are rewritten by the render at the end.
void PlanDetailPage::retranslate() {
    const AppLocalizations &l = appLocalizations();
    m_headerLine->setText(planDetailHeaderLine(plan()));
    m_periodHeading->setText(l.selectPricePeriod());
    m_couponHeading->setText(l.useCoupon());
    m_couponField->setPlaceholderText(l.couponCodeInput());
    m_couponField->setAccessibleName(l.useCoupon());
    m_check->setLabel(l.check());
    m_summaryTitle->setText(l.paymentTotal());
    for (const SummaryRow &row : m_summaryRows)
        row.label->setText(l.text(row.key) + u':');
    m_buy->setLabel(l.buyNow());
    render();
}

// Nothing is drawn here; the cards and the summary change when the controller emits changed.
void PlanDetailPage::select(const QString &type) {
    m_controller->select(type);
}

// Redraws everything from the current state instead of tracking what changed, so it may run at any
// time and any number of times. Each property that depends on state must be set in both
// directions, or a value from an earlier pass would remain.
void PlanDetailPage::render() {
    // A change event may arrive while build is still running. The Buy button is the last widget
    // made, so once it exists all the others used below do too.
    if (!m_buy)
        return;
    const AppLocalizations &l = appLocalizations();
    const ColorScheme &scheme = colorScheme(this);
    const PlanDetailController::State &state = m_controller->state();
    const std::optional<Coupon> &applied = m_controller->appliedCoupon();
    const bool coupon = applied.has_value();
    const QList<PriceOption> &options = m_controller->options();

    // The boxes' style sheets first: setting one polishes the labels inside
    // again, which puts back the palettes they had when first polished, so
    // the labels' own colours below must come after it.
    QPalette headerPalette = palette();
    headerPalette.setColor(QPalette::Window, scheme.primaryContainer);
    headerPalette.setColor(QPalette::WindowText, scheme.onPrimaryContainer);
    if (auto *header = findChild<QFrame *>(QStringLiteral("planHeader")))
        header->setPalette(headerPalette);
    m_couponBox->setStyleSheet(QStringLiteral("#couponBox { background: %1; border-radius: 12px; }")
                                   .arg(scheme.secondaryContainer.name()));
    m_summary->setStyleSheet(
        QStringLiteral(
            "#summaryCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));

    for (int i = 0; i < options.size(); ++i) {
        const PriceOption &option = options[i];
        PlanOptionCard *card = m_grid->cards()[i];
        PlanOptionCard::Face face;
        face.type = option.type;
        face.label = l.text(option.labelKey);
        face.price = formatted(option.price);
        // Only a price the coupon really changes gets a second figure: 1000 becoming 800 shows
        // both, while an option the coupon leaves at 1000 keeps its plain face.
        const qint64 discounted = m_controller->discounted(option.price);
        if (coupon && discounted != option.price)
            face.discounted = formatted(discounted);
        face.perMonth = perMonthText(option);
        // With nothing selected the optional is empty and equals no type, so no card is marked.
        face.selected = state.selected == option.type;
        face.reset = option.kind == PriceOption::Kind::reset;
        face.loading = face.reset && state.resetLoading;
        card->setFace(face);
        // The reset card shows while its offer is still being checked and afterwards only if it is
        // offered; the other cards are always shown.
        card->setVisible(!face.reset || state.resetLoading || state.resetOffered);
    }
    // Comes after the loop because the visibility just set decides the number of rows.
    m_grid->relayout();

    // Check and Buy exclude each other: each is busy during its own request and not allowed during
    // the other's.
    m_check->setBusy(state.checking);
    m_check->setAllowed(!state.ordering);
    const QString error = couponError();
    m_couponErrorLabel->setText(error);
    m_couponErrorLabel->setVisible(!error.isEmpty());
    QPalette errorPalette = m_couponErrorLabel->palette();
    errorPalette.setColor(QPalette::WindowText, scheme.error);
    m_couponErrorLabel->setPalette(errorPalette);

    m_couponBox->setVisible(coupon);
    if (coupon) {
        m_couponName->setText(applied->name);
        m_couponDescription->setText(l.sale() + QStringLiteral(": ") +
                                     applied->getDiscountDescription());
    }

    const PriceOption *selected = m_controller->selectedOption();
    // Without a selection the card is hidden and its rows keep their former text, which is
    // rewritten before the card shows again.
    m_summary->setVisible(selected != nullptr);
    if (selected) {
        const qint64 price = selected->price;
        // Equals the price when no coupon is applied. With a price of 1000 and a result of 800,
        // the original row shows 1000 struck out, and both the saleBack row and the amount to pay
        // show 800.
        const qint64 toPay = m_controller->discounted(price);
        QFont bold = font();
        bold.setBold(true);
        for (const SummaryRow &row : m_summaryRows) {
            // Every row starts again from plain bold and the normal text colour, so the strike-out
            // and the dimming vanish when the coupon is no longer applied.
            QFont f = bold;
            QPalette palette = row.value->palette();
            palette.setColor(QPalette::WindowText, scheme.onSurface);
            bool shown = true;
            if (row.key == QLatin1String("packagePeriod")) {
                row.value->setText(l.text(selected->labelKey));
            } else if (row.key == QLatin1String("originalPrice")) {
                row.value->setText(formatted(price));
                if (coupon) {
                    f.setBold(false);
                    f.setStrikeOut(true);
                    QColor dim = scheme.onSurface;
                    dim.setAlphaF(0.55);
                    palette.setColor(QPalette::WindowText, dim);
                }
            } else if (row.key == QLatin1String("sale")) {
                shown = coupon;
                row.value->setText(coupon ? applied->getDiscountDescription() : QString());
                palette.setColor(QPalette::WindowText, scheme.error);
            } else if (row.key == QLatin1String("saleBack")) {
                shown = coupon;
                row.value->setText(formatted(toPay));
            } else {
                row.value->setText(formatted(toPay));
                // The amount to pay stands out in larger type.
                f = textTheme(this).titleMedium.font;
                f.setBold(true);
                row.label->setFont(f);
                palette.setColor(QPalette::WindowText, scheme.primary);
            }
            row.value->setFont(f);
            row.value->setPalette(palette);
            // At the end edge whatever the text's own direction (a price is
            // left-to-right text in a right-to-left page too).
            row.value->setAlignment(
                Qt::AlignAbsolute | Qt::AlignVCenter |
                (layoutDirection() == Qt::RightToLeft ? Qt::AlignLeft : Qt::AlignRight));
            // Label and value are hidden as a pair, so a row without meaning leaves neither a lone
            // caption nor its height in the grid.
            row.label->setVisible(shown);
            row.value->setVisible(shown);
        }
    }

    m_buy->setBusy(state.ordering);
    m_buy->setAllowed(selected != nullptr && !state.checking);
    // Adds the amount to the spoken name, since the button's label alone does not tell what will
    // be paid.
    m_buy->setAccessibleName(
        l.buyNow() +
        (selected ? QStringLiteral(" ") + formatted(m_controller->discounted(selected->price))
                  : QString()));
}

// The field's text is copied at the call, so typing on while the check runs does not alter the
// code being checked.
QCoro::Task<void> PlanDetailPage::checkCoupon() {
    return m_controller->checkCoupon(m_couponField->text());
}

QCoro::Task<void> PlanDetailPage::buy() {
    return m_controller->buy();
}

void PlanDetailPage::showOrderFailure(const QString &text) {
    TransientMessage message;
    message.text = text;
    message.colour = colorScheme(this).error;
    // Over the buy bar the button's label would show through the message.
    message.above = m_buy->parentWidget();
    showTransientMessage(this, message);
}

// A language change needs the words and the drawing, and retranslate does both. A new style or
// direction needs only render, which sets the value alignment from the direction by hand.
void PlanDetailPage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutDirectionChange)
        render();
    QWidget::changeEvent(event);
}

void PlanDetailPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A page can be shown many times, for instance after another route covered it; only the first
    // time asks for the subscription.
    if (!m_subscriptionAsked) {
        m_subscriptionAsked = true;
        // After the first paint, not before: the page shows at once.
        QPointer<PlanDetailPage> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->m_controller->fetchSubscriptionOnce();
        });
    }
}

// The column count follows the view's width, so a resize that crosses the limit must place the
// cards anew even if the grid gets no resize event of its own.
void PlanDetailPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    m_grid->updateGeometry();
    m_grid->relayout();
}

} // namespace tw
