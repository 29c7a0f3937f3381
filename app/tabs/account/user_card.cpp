/*
 * Draws the user card and its usage bars. The constructor builds the collapsed and the expanded
 * parts once, with their values empty; display then fills both and shows the one asked for. The
 * card does not hold the expanded choice itself: a click on the row only emits a signal, and the
 * owner calls display again with the new value. What it keeps between calls is the expiry state,
 * which decides whether a click on the expiry counts. A bar keeps the share and level from
 * setUsage and paints from them.
 */
#include "tabs/account/user_card.h"

#include "common/bidi_text.h"
#include "common/color_scheme.h"
#include "common/num_ext.h"
#include "l10n/app_localizations.h"
#include "ui_support/text_style.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/list_section.h"
#include "widgets/start_label.h"
#include "widgets/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tw {

namespace {

// Answers the box and writes the label for its amount through value, which must not be null. The
// label belongs to the box and stays empty until display fills it.
QWidget *makeBox(QWidget *parent, SchemeRole fill, const QString &label, QLabel **value) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("moneyBox"));
    // fill points to a member of the colour scheme, not to a colour, so each run picks it from the
    // scheme in force. Both boxes share the object name, but each has its own sheet, so their
    // fills do not mix.
    followTheme(box, [box, fill] {
        box->setStyleSheet(QStringLiteral("#moneyBox { background: %1; border-radius: 12px; }")
                               .arg((colorScheme(box).*fill).name(QColor::HexArgb)));
    });
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(12, 12, 12, 12);
    auto *name = new StartLabel(label, box);
    name->setFont(textTheme(parent).bodySmall.font);
    *value = new QLabel(box);
    QFont big = textTheme(parent).titleLarge.font;
    big.setBold(true);
    (*value)->setFont(big);
    column->addWidget(name);
    column->addWidget(*value);
    box->setAccessibleName(label);
    return box;
}

} // namespace

// The height is fixed to the thickness, and the width takes what the layout gives.
UsageBar::UsageBar(int thickness, QWidget *parent)
    : QWidget(parent)
    , m_thickness(thickness) {
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Share and level come from the same two figures, so the length and the colour of the fill agree.
// update only schedules the repaint.
void UsageBar::setUsage(std::int64_t used, std::int64_t allowed) {
    m_share = support::usageShare(used, allowed);
    m_level = support::usageLevel(used, allowed);
    update();
}

QColor UsageBar::fillColour() const {
    const ColorScheme &scheme = colorScheme(this);
    switch (m_level) {
    case support::UsageLevel::critical:
        return scheme.error;
    case support::UsageLevel::warning:
        // A fixed colour, the same in each theme; the other two levels follow the scheme.
        return QColor(0xFFFB8C00);
    case support::UsageLevel::normal:
        break;
    }
    return scheme.primary;
}

// The track is drawn over the full width first and the fill on top, so a share of zero leaves the
// bare track. At 200 px wide a share of 0.25 fills 50 px.
void UsageBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorScheme(this).surfaceContainer);
    painter.drawRoundedRect(rect(), 4, 4);
    if (m_share <= 0)
        return;
    QRectF filled(rect());
    filled.setWidth(filled.width() * m_share);
    if (layoutDirection() == Qt::RightToLeft)
        filled.moveRight(rect().right() + 1);
    painter.setBrush(fillColour());
    painter.drawRoundedRect(filled, 4, 4);
}

// Nothing here reads account data, so display has to run before the card shows anything of the
// user.
UserCard::UserCard(QWidget *parent)
    : OutlinedBox(parent) {
    const AppLocalizations &l = appLocalizations();
    const TextTheme &text = textTheme(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    m_avatar = new PushButton(QString(), this);
    // The radius of 26 in the sheet below is half of this side, which makes the square a circle;
    // the two must change together.
    m_avatar->setFixedSize(52, 52);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    followTheme(m_avatar, [this] {
        m_avatar->setStyleSheet(
            QStringLiteral("#avatar { background: %1; border-radius: 26px; border: none; }")
                .arg(colorScheme(this).primary.name()));
    });
    m_avatar->setAccessibleName(l.changePassword());
    m_avatar->setToolTip(l.changePassword());
    m_avatar->setCursor(Qt::PointingHandCursor);
    auto *avatarLayout = new QVBoxLayout(m_avatar);
    avatarLayout->setContentsMargins(0, 0, 0, 0);
    m_initial = new QLabel(m_avatar);
    QFont initialFont = text.titleLarge.font;
    initialFont.setBold(true);
    m_initial->setFont(initialFont);
    m_initial->setAlignment(Qt::AlignCenter);
    followTextColour(m_initial, &ColorScheme::onPrimary);
    m_person = new IconView(QStringLiteral("person"), 28, m_avatar);
    m_person->setColor(&ColorScheme::onPrimary);
    // The initial and the icon share one layout, and display shows exactly one of them.
    avatarLayout->addWidget(m_initial, 0, Qt::AlignCenter);
    avatarLayout->addWidget(m_person, 0, Qt::AlignCenter);
    // Clicks on the letter or the icon must reach the avatar button beneath them.
    m_initial->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_person->setAttribute(Qt::WA_TransparentForMouseEvents);
    top->addWidget(m_avatar, 0, Qt::AlignTop);

    m_row = new PushButton(QString(), this);
    m_row->setFlat(true);
    m_row->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; }"));
    auto *rowLayout = new QHBoxLayout(m_row);
    // A push button sizes itself by its text: its layout decides here.
    rowLayout->setSizeConstraint(QLayout::SetMinimumSize);
    m_row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    rowLayout->setContentsMargins(8, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_email = new StartLabel(QString(), m_row);
    // The address and the plan name are data, not markup: as plain text, characters such as <
    // appear as they are.
    m_email->setTextFormat(Qt::PlainText);
    QFont bold = text.titleMedium.font;
    bold.setBold(true);
    m_email->setFont(bold);
    m_plan = new StartLabel(QString(), m_row);
    m_plan->setTextFormat(Qt::PlainText);
    m_plan->setFont(text.bodySmall.font);
    followTextColour(m_plan, &ColorScheme::primary);
    m_balanceLine = new StartLabel(QString(), m_row);
    m_usageLine = new StartLabel(QString(), m_row);
    for (StartLabel *label : {m_balanceLine, m_usageLine}) {
        label->setFont(text.bodySmall.font);
        followTextColour(label, &ColorScheme::onSurfaceVariant);
    }
    texts->addWidget(m_email);
    texts->addWidget(m_plan);
    texts->addWidget(m_balanceLine);
    texts->addWidget(m_usageLine);
    m_arrow = new IconView(QStringLiteral("keyboard_arrow_down"), 24, m_row);
    rowLayout->addLayout(texts, 1);
    rowLayout->addWidget(m_arrow);
    // Must come after the labels and the arrow are made, since it finds only existing children;
    // without it a click on the text would miss the row button.
    for (QWidget *w : m_row->findChildren<QWidget *>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_row->setMinimumHeight(64);
    top->addWidget(m_row, 1);
    column->addLayout(top);

    // A child of the card and not of the expanded section, so display switches it separately; the
    // second bar appears and vanishes with its section.
    m_collapsedBar = new UsageBar(5, this);
    column->addWidget(m_collapsedBar);

    // The expanded section.
    m_expanded = new QWidget(this);
    // Whatever follows is laid out inside this one widget, so a single setVisible in display opens
    // or closes the whole section.
    auto *more = new QVBoxLayout(m_expanded);
    more->setContentsMargins(0, 0, 0, 0);
    more->setSpacing(10);
    // A soft line in the outline-variant colour, as between list rows.
    more->addWidget(new ListDivider(m_expanded));
    auto *expiryRow = new QHBoxLayout;
    auto *clock = new IconView(QStringLiteral("schedule"), 18, m_expanded);
    auto *subscription = new StartLabel(l.subscriptionInfo(), m_expanded);
    subscription->setFont(bold);
    m_expiry = new PushButton(QString(), m_expanded);
    m_expiry->setFlat(true);
    expiryRow->addWidget(clock);
    expiryRow->addWidget(subscription, 1);
    expiryRow->addWidget(m_expiry);
    more->addLayout(expiryRow);
    auto *usageRow = new QHBoxLayout;
    usageRow->addWidget(new StartLabel(l.alreadyTraffic(), m_expanded), 1);
    m_usageValue = new QLabel(m_expanded);
    usageRow->addWidget(m_usageValue);
    more->addLayout(usageRow);
    m_expandedBar = new UsageBar(6, m_expanded);
    more->addWidget(m_expandedBar);
    auto *accountRow = new QHBoxLayout;
    auto *wallet = new IconView(QStringLiteral("account_balance_wallet"), 18, m_expanded);
    auto *account = new StartLabel(l.accountInfo(), m_expanded);
    account->setFont(bold);
    accountRow->addWidget(wallet);
    accountRow->addWidget(account, 1);
    more->addSpacing(12);
    more->addLayout(accountRow);
    auto *boxes = new QHBoxLayout;
    // makeBox sets m_balance here, and m_commission in the next call; display writes through both.
    boxes->addWidget(makeBox(m_expanded, &ColorScheme::primaryContainer, l.balance(), &m_balance),
                     1);
    boxes->addWidget(
        makeBox(m_expanded, &ColorScheme::secondaryContainer, l.commissionBalance(), &m_commission),
        1);
    more->addLayout(boxes);
    auto *buttons = new QHBoxLayout;
    // The second choice beside Withdraw: outlined, not filled.
    m_transfer = new OutlinedButton(l.transfer(), m_expanded);
    m_transfer->setBorderRole(&ColorScheme::primary);
    followButtonIcon(m_transfer, QStringLiteral("swap_horiz"), &ColorScheme::primary);
    m_withdraw = new FilledButton(l.withdraw(), m_expanded);
    followButtonIcon(m_withdraw, QStringLiteral("account_balance"), &ColorScheme::onPrimary);
    buttons->addWidget(m_transfer, 1);
    buttons->addWidget(m_withdraw, 1);
    more->addLayout(buttons);
    column->addWidget(m_expanded);

    connect(m_avatar, &QAbstractButton::clicked, this, &UserCard::avatarPressed);
    connect(m_row, &QAbstractButton::clicked, this, &UserCard::toggleRequested);
    // The button stays enabled when there is nothing to open, so a click can still arrive and is
    // checked against the state from the last display.
    connect(m_expiry, &QAbstractButton::clicked, this, [this] {
        if (m_expiryState.tappable())
            emit expiryPressed();
    });
    connect(m_transfer, &QAbstractButton::clicked, this, &UserCard::transferRequested);
    connect(m_withdraw, &QAbstractButton::clicked, this, &UserCard::withdrawRequested);
}

// Fills the hidden part as well as the shown one, so both agree whichever is open. It can be
// called again at any time, as each call sets every value anew.
void UserCard::display(const UserInfo &user, const SubscribeInfo &subscribe, bool expanded,
                       std::int64_t nowSeconds) {
    const AppLocalizations &l = appLocalizations();
    const ColorScheme &scheme = colorScheme(this);
    // An empty e-mail shows the person icon instead of a letter. left(1) of an empty string is
    // empty, so the text below needs no check of its own; "anna" gives "A".
    m_initial->setVisible(!user.email.isEmpty());
    m_person->setVisible(user.email.isEmpty());
    m_initial->setText(user.email.left(1).toUpper());
    m_email->setText(user.email);
    m_row->setAccessibleName(user.email);
    m_plan->setText(isolated(subscribe.plan.name));
    // Tests the raw name, because the isolated text may carry direction marks even around an empty
    // one.
    m_plan->setVisible(!subscribe.plan.name.isEmpty());
    // The usage text and both bars take this one sum, so they cannot disagree: 1 GiB and 3 GiB
    // count as 4 GiB used against transferEnable.
    const std::int64_t used = subscribe.u + subscribe.d;
    // "used / total" reads left to right as one figure also in Persian.
    const QString usage = isolatedLeftToRight(formatTraffic(used) + QStringLiteral(" / ") +
                                              formatTraffic(subscribe.transferEnable));
    m_balanceLine->setText(l.balance() + QStringLiteral(": ") + formatPrice(user.balance));
    m_usageLine->setText(l.alreadyTraffic() + QStringLiteral(": ") + usage);
    // These three give way to the expanded section, which repeats their figures; the e-mail and
    // the plan stay in both forms.
    m_balanceLine->setVisible(!expanded);
    m_usageLine->setVisible(!expanded);
    m_collapsedBar->setVisible(!expanded);
    m_collapsedBar->setUsage(used, subscribe.transferEnable);
    m_arrow->setIconName(expanded ? QStringLiteral("keyboard_arrow_up")
                                  : QStringLiteral("keyboard_arrow_down"));
    m_expanded->setVisible(expanded);
    m_row->setAccessibleDescription(expanded ? l.subscriptionInfo() : usage);

    // Worked out for the moment passed in and kept until the next display; it does not change by
    // itself when the expiry time passes.
    m_expiryState = support::expiryOf(subscribe, nowSeconds);
    m_expiry->setText(m_expiryState.text);
    m_expiry->setAccessibleName(m_expiryState.text);
    QFont font = m_expiry->font();
    // The underline, the keyboard focus and the cursor follow the same test, so text that opens
    // nothing neither looks like a link nor stops the Tab key.
    font.setUnderline(m_expiryState.tappable());
    m_expiry->setFont(font);
    m_expiry->setFocusPolicy(m_expiryState.tappable() ? Qt::StrongFocus : Qt::NoFocus);
    m_expiry->setCursor(m_expiryState.tappable() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    using K = support::Expiry::Kind;
    // Every kind other than unlimited and expired, having no plan among them, takes the muted
    // colour.
    const QColor expiryInk = m_expiryState.kind == K::unlimited ? scheme.primary
                             : m_expiryState.kind == K::expired ? scheme.error
                                                                : scheme.onSurfaceVariant;
    m_expiry->setStyleSheet(
        QStringLiteral("QPushButton { border: none; color: %1; }").arg(expiryInk.name()));
    m_usageValue->setText(usage);
    m_expandedBar->setUsage(used, subscribe.transferEnable);
    m_balance->setText(formatPrice(user.balance));
    m_commission->setText(formatPrice(user.commissionBalance));
    // Both actions depend on the commission, not on the account balance: with a balance of 50 and
    // a commission of 0 both are disabled.
    m_transfer->setEnabled(user.commissionBalance != 0);
    m_withdraw->setEnabled(user.commissionBalance != 0);
}

} // namespace tw
