/*
 * Draws the account's subscription as a card: a maskable e-mail address, the plan, its expiry, the
 * traffic used, a reset line and one action button. The card doesn't fetch anything itself:
 * refreshData starts a load in the controller, whose changed signal leads to draw, which switches
 * between spinner, error and content. For content, draw keeps copies of the user and subscription,
 * and render fills the widgets from them. Those copies let the eye button and a language or
 * palette change redraw without a new load. The button's click works out the figures afresh and
 * opens either the plans page or the plan's detail.
 */
#include "tabs/dashboard/subscription_card.h"

#include "common/bidi_text.h"
#include "common/error_text.h"
#include "common/page_clock.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "pages/shop/plan_detail_page.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "tabs/dashboard/dashboard_controller.h"
#include "tabs/dashboard/dashboard_support.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/transient_message.h"

#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace tw {

using namespace dashboard;

// Builds the widgets with empty texts, since render fills them once a load has brought content.
// Only the layout, fonts and connections are settled here; colours that depend on the state of the
// subscription are set on every render.
SubscriptionCard::SubscriptionCard(const Parts &parts, DashboardController &controller,
                                   PageClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_store(parts.store)
    , m_app(parts.controller)
    , m_planDetail(parts.planDetail)
    , m_controller(controller)
    , m_clock(clock) {
    const TextTheme &text = textTheme(this);
    m_content = new QWidget;
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *who = new QVBoxLayout;
    auto *mailRow = new QHBoxLayout;
    mailRow->addWidget(iconLabel(QStringLiteral("person"), onSurfaceColour, 20, m_content));
    m_email = textLabel(QString(), text.titleSmall, m_content);
    m_email->setTextInteractionFlags(Qt::NoTextInteraction);
    mailRow->addWidget(m_email, 1);
    m_eye = new IconButton(QStringLiteral("visibility"), QString(), m_content);
    m_eye->setBoxSize(32);
    m_eye->setIconSize(18);
    // Flips only how the address is shown: render works from the stored user, so no load starts.
    connect(m_eye, &QAbstractButton::clicked, this, [this] {
        m_showFullEmail = !m_showFullEmail;
        render();
    });
    mailRow->addWidget(m_eye);
    who->addLayout(mailRow);
    auto *planRow = new QHBoxLayout;
    planRow->addWidget(iconLabel(QStringLiteral("verified"), primaryColour, 18, m_content));
    m_plan = textLabel(QString(), text.bodyMedium, m_content);
    planRow->addWidget(m_plan, 1);
    who->addLayout(planRow);
    header->addLayout(who, 1);

    auto *when = new QVBoxLayout;
    auto *captionRow = new QHBoxLayout;
    captionRow->addWidget(iconLabel(QStringLiteral("event"), onSurfaceColour, 18, m_content));
    m_expiryCaption = textLabel(QString(), text.bodySmall, m_content);
    captionRow->addWidget(m_expiryCaption);
    when->addLayout(captionRow);
    // Centred in its outline, so a plain label rather than a start-aligned one.
    m_badge = new QLabel(m_content);
    m_badge->setFont(text.labelMedium.font);
    if (text.labelMedium.color)
        setLabelColor(m_badge, *text.labelMedium.color);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setMargin(4);
    when->addWidget(m_badge, 0, Qt::AlignRight);
    header->addLayout(when);
    column->addLayout(header);

    auto *usageRow = new QHBoxLayout;
    usageRow->addWidget(iconLabel(QStringLiteral("data_usage"), onSurfaceColour, 18, m_content));
    m_usedCaption = textLabel(QString(), text.bodySmall, m_content);
    usageRow->addWidget(m_usedCaption, 1);
    m_usage = textLabel(QString(), text.labelLarge, m_content);
    usageRow->addWidget(m_usage);
    column->addLayout(usageRow);
    m_bar = new QProgressBar(m_content);
    // Counts in thousandths, so render can show a ratio of 0.256 as 256 where a range of 100 would
    // show 25.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    column->addWidget(m_bar);

    // A widget of its own rather than a bare layout, so that the icon and the text hide together
    // and resetText can ask whether the line is hidden.
    m_resetRow = new QWidget(m_content);
    auto *resetLayout = new QHBoxLayout(m_resetRow);
    resetLayout->setContentsMargins(0, 0, 0, 0);
    resetLayout->addWidget(iconLabel(QStringLiteral("schedule"), onSurfaceColour, 16, m_resetRow));
    m_reset = textLabel(QString(), text.bodySmall, m_resetRow);
    resetLayout->addWidget(m_reset, 1);
    column->addWidget(m_resetRow);

    m_action = new FilledButton(QString(), m_content);
    m_action->setMinimumHeight(40);
    connect(m_action, &QPushButton::clicked, this, &SubscriptionCard::onAction);
    column->addWidget(m_action);

    // Wraps the content, so the card's outer layout holds this view alone and draw picks what it
    // shows.
    m_view = new LoadStateView(m_content, this);
    m_view->setMinimumHeight(160);
    // "Loading..." under the spinner; the error icon over the fixed text.
    m_view->setLoadingTextShown(true);
    m_view->setErrorIconShown(true);
    connect(m_view, &LoadStateView::retry, this, &SubscriptionCard::refreshData);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_view);

    // A count of zero or less is no payment and is ignored. A positive one loads at once and again
    // 300 ms later. The delayed call sits in the page clock, not in a connection tied to the card,
    // so it holds a QPointer and does nothing if the card has been destroyed by then.
    m_store->account().paymentSuccess().subscribe(this, [this](const int &count) {
        if (count <= 0)
            return;
        refreshData();
        QPointer<SubscriptionCard> self(this);
        m_clock.after(std::chrono::milliseconds(300), [self] {
            if (self)
                self->refreshData();
        });
    });
    // Connected before the first load below, so that no change announced by that load is missed.
    connect(&m_controller, &DashboardController::changed, this, &SubscriptionCard::draw);
    refreshData();
}

// Starts the load and returns without waiting for it; the outcome reaches the card through draw.
// The constructor, the view's retry and a payment all come through here.
void SubscriptionCard::refreshData() {
    spawnLogged(m_controller.loadSubscription(), QStringLiteral("loading the subscription card"));
}

// Runs on every change the controller announces, and does nothing while the card's load state and
// the number of loads started are both as last drawn. The number matters when the state alone
// looks the same: content from load 1 followed by content from load 2 gives a different pair, so
// the new figures are drawn.
void SubscriptionCard::draw() {
    const DashboardController::State &state = m_controller.state();
    if (m_drawnLoad == std::pair(state.card, state.cardLoadsStarted))
        return;
    m_drawnLoad = std::pair(state.card, state.cardLoadsStarted);
    switch (state.card) {
    case DashboardController::CardLoad::loading:
        m_view->showLoading();
        return;
    case DashboardController::CardLoad::error:
        m_view->showError(appLocalizations().loadUserInfoFailed(),
                          LoadStateView::ExceptionText::strip);
        return;
    case DashboardController::CardLoad::content:
        // Stored and rendered before the view switches to content, so the old texts are not shown
        // first.
        m_userInfo = state.user;
        m_subscribeInfo = state.subscription;
        render();
        m_view->showContent();
        return;
    }
}

int SubscriptionCard::loadsStarted() const {
    return m_controller.state().cardLoadsStarted;
}

// Reckoned against the current time at each call, so the result can change between two calls with
// no new load.
CardFigures SubscriptionCard::figures() const {
    return cardFigures(m_subscribeInfo, QDateTime::currentDateTime());
}

// The address as drawn, so masked unless the eye has been switched on.
QString SubscriptionCard::emailText() const {
    return m_email->text();
}
QString SubscriptionCard::planText() const {
    return m_plan->text();
}
QString SubscriptionCard::badgeText() const {
    return m_badge->text();
}
QString SubscriptionCard::usageText() const {
    return m_usage->text();
}
QString SubscriptionCard::resetText() const {
    // Asks isHidden, not isVisible: it tells whether the row itself was hidden, and so gives the
    // right answer even while the whole card is off screen.
    return m_resetRow->isHidden() ? QString() : m_reset->text();
}

// Refills every text and colour from the stored copies. It can run any number of times, and copes
// with a missing user (empty address) or subscription (the "no subscription" text).
void SubscriptionCard::render() {
    const AppLocalizations &l = appLocalizations();
    const ColorScheme &scheme = colorScheme(this);
    // Taken once, so that the badge, usage, reset line and button of one drawing all rest on the
    // same moment.
    const CardFigures f = figures();
    const QString email = m_userInfo ? m_userInfo->email : QString();
    m_email->setText(m_showFullEmail ? email : maskEmail(email));
    m_eye->setIconName(m_showFullEmail ? QStringLiteral("visibility")
                                       : QStringLiteral("visibility_off"));
    // A toggle: checked while the address shows whole.
    m_eye->setCheckable(true);
    m_eye->setChecked(m_showFullEmail);
    m_eye->setAccessibleName(l.show());
    m_eye->setToolTip(l.show());
    m_plan->setText(m_subscribeInfo ? isolated(m_subscribeInfo->plan.name) : l.noSubscription());
    setLabelColor(m_plan, scheme.primary);
    m_expiryCaption->setText(l.expirationTime());
    m_badge->setText(expiryText(f));
    const QColor badge = expiryBadgeIsError(f) ? scheme.error : scheme.primary;
    setLabelColor(m_badge, badge);
    m_badge->setStyleSheet(
        QStringLiteral("border: 1px solid %1; border-radius: 8px;").arg(badge.name()));
    m_usedCaption->setText(l.alreadyTraffic());
    m_usage->setText(dashboard::usageText(f.used, f.total));
    QColor tone = scheme.primary;
    switch (usageTone(f.used, f.total)) {
    case UsageTone::error:
        tone = scheme.error;
        break;
    case UsageTone::orange:
        // A fixed opaque orange, the one tone here that does not follow the colour scheme.
        tone = QColor::fromRgba(0xFFFB8C00);
        break;
    case UsageTone::primary:
        break;
    }
    setLabelColor(m_usage, tone);
    // The cast cuts off the fraction: 0.9996 gives 999, and only a full 1 reaches 1000.
    // QProgressBar ignores values outside its range, so this relies on the ratio lying between 0
    // and 1.
    m_bar->setValue(int(f.ratio * 1000));
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; "
                                        "background: %1; } QProgressBar::chunk { background: %2; "
                                        "border-radius: 3px; }")
                             .arg(scheme.surfaceContainerHighest.name(), tone.name()));
    // The bar draws no text, so its accessible name carries the caption and the figures. It reads
    // the usage label, which must therefore be set first.
    m_bar->setAccessibleName(l.alreadyTraffic() + QStringLiteral(" ") + m_usage->text());
    m_resetRow->setVisible(showsResetLine(f));
    if (f.resetDay)
        m_reset->setText(l.trafficResetDate(*f.resetDay));
    const CardAction action = cardAction(f);
    m_action->setVisible(action != CardAction::none);
    m_action->setText(cardActionLabel(action, f));
    const bool error = cardActionIsError(f);
    // The colours are written into the style sheet as fixed values, so a palette change reaches
    // them only through another render.
    m_action->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 12px; "
                       "font-weight: 600; font-size: 14px; padding: 8px; }")
            .arg((error ? scheme.errorContainer : scheme.primaryContainer).name(),
                 (error ? scheme.onErrorContainer : scheme.onPrimaryContainer).name()));
}

// Chooses the action from fresh figures, not from what the button last showed, so a plan that
// expires after the last drawing is handled as expired.
void SubscriptionCard::onAction() {
    const CardFigures f = figures();
    switch (cardAction(f)) {
    case CardAction::none:
        return;
    case CardAction::buyPlan: {
        // A negative index means there is no plans page to go to, and the click does nothing.
        const int index = plansPageIndex(*m_store);
        if (index >= 0)
            m_app->toPage(index);
        return;
    }
    // These cases share one destination, the detail page of the current plan; 0 is passed when the
    // figures carry no plan id.
    case CardAction::renewDays:
    case CardAction::todayExpired:
    case CardAction::alreadyExpired:
    case CardAction::buyReset:
        navigateToPlanDetail(f.planId.value_or(0));
        return;
    }
}

// Shows a progress dialog and hands the controller three callbacks to run as the request proceeds.
// They can run after this function has returned, when the card or the dialog may be gone, so they
// hold QPointers instead of a plain this.
void SubscriptionCard::navigateToPlanDetail(qint64 planId) {
    QPointer<SubscriptionCard> self(this);
    QPointer<QWidget> dialog = showProgressDialog(this, appLocalizations().gettingPlanInfo());
    DashboardController::PlanDetailSteps steps;
    steps.finished = [dialog] { closeDialog(dialog); };
    steps.open = [self](const Plan &plan) {
        if (self)
            PlanDetailPage::open(self, plan, self->m_planDetail);
    };
    steps.failed = [self](const QString &reason) {
        if (!self)
            return;
        TransientMessage message;
        message.text = appLocalizations().gettingPlanInfoFailed() + QStringLiteral(": ") + reason;
        message.colour = colorScheme(self).error;
        showTransientMessage(self, message);
    };
    // The callbacks are moved into the call, so steps must not be used after this line.
    spawnLogged(m_controller.openPlanDetail(planId, std::move(steps)),
                QStringLiteral("opening the plan detail"));
}

// Texts and style-sheet colours are set by hand, so they don't follow a new language or palette by
// themselves. Content is rendered again for both; the error is shown again only for a language
// change, as its text is all that is set here. While loading nothing is redrawn, because the
// coming content or error will be drawn with the new settings.
void SubscriptionCard::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) {
        if (m_view->state() == LoadStateView::State::content)
            render();
        else if (m_view->state() == LoadStateView::State::error &&
                 event->type() == QEvent::LanguageChange)
            m_view->showError(appLocalizations().loadUserInfoFailed(),
                              LoadStateView::ExceptionText::strip);
    }
}

} // namespace tw
