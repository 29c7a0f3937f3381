/*
 * Draws the dashboard's server card and the bottom sheet it opens. The card keeps no truth of its
 * own: store subscriptions lead to one rebuild(), which reads group, choice, delay and
 * subscription afresh and rebinds its two per-item subscriptions when the group or the server
 * changes. A tap branches on the subscription's validity, to the sheet or to an alert. The sheet
 * starts its actions on the dashboard controller, which outlives it, and draws that controller's
 * state whenever it reports a change. A message counter in that state tells the sheet which
 * messages it has already passed to its strip.
 */
#include "tabs/dashboard/server_selector.h"

#include "common/error_text.h"
#include "controller/app_controller.h"
#include "controller/proxy_selection.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/config.h"
#include "models/profile.h"
#include "profiles/profile_download.h"
#include "providers/account_states.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "providers/state_families.h"
#include "tabs/dashboard/dashboard_controller.h"
#include "tabs/dashboard/dashboard_rules.h"
#include "tabs/dashboard/dashboard_support.h"
#include "tabs/proxies/proxies_tab.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/card.h"
#include "widgets/context.h"
#include "widgets/emoji_text.h"
#include "widgets/icons.h"
#include "widgets/list_section.h"
#include "widgets/sheets.h"
#include "widgets/toolkit_texts.h"
#include "widgets/transient_message.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tw {

using namespace dashboard;

// ---- The card ----------------------------------------------------------------

ServerSelector::ServerSelector(const Parts &parts, ServerSheetMemory &memory,
                               DashboardController &controller, QWidget *parent)
    : QWidget(parent)
    , m_store(parts.store)
    , m_proxies(parts.proxies)
    , m_app(parts.controller)
    , m_sheetParts(parts.sheet)
    , m_memory(memory)
    , m_controller(controller) {
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(iconLabel(QStringLiteral("public"), primaryColour, 28, body));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_caption = textLabel(QString(), textTheme(this).bodySmall, body);
    texts->addWidget(m_caption);
    m_line = new EmojiText(QString(), textTheme(this).titleMedium, 1, TextOverflow::ellipsis, body);
    texts->addWidget(m_line);
    // The texts take the spare width, which keeps the chip and the chevron at the right edge.
    row->addLayout(texts, 1);
    m_chip = new QLabel(body);
    m_chip->setMargin(4);
    row->addWidget(m_chip);
    row->addWidget(iconLabel(QStringLiteral("chevron_right"), primaryColour, 24, body));

    CommonCard::Options options;
    options.child = body;
    options.onPressed = [this] { onTapped(); };
    options.type = CommonCardType::plain;
    m_card = new CommonCard(options, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card->view());

    // The handlers ignore the value they are given, as rebuild() reads all it needs from the
    // store. The call at the end fills the card for the first time.
    AppStore &store = *m_store;
    store.derived().groupNamesState().subscribe(this, [this](const auto &) { rebuild(); });
    store.groups().subscribe(this, [this](const auto &) { rebuild(); });
    store.account().subscriptionStatus().subscribe(this, [this](const auto &) { rebuild(); });
    rebuild();
}

ServerSelector::~ServerSelector() = default;

QString ServerSelector::lineText() const {
    return m_line->text();
}

QString ServerSelector::chipText() const {
    // isHidden() tells whether the chip itself was hidden. isVisible() would also be false while
    // the window is not shown yet, and the text would seem missing.
    return m_chip->isHidden() ? QString() : m_chip->text();
}

ServerSheet *ServerSelector::openSheet() const {
    return m_sheet;
}

// Works from the group to its chosen server to that server's delay, each step needing the one
// before, and then writes the widgets. It may run at any time and any number of times, since
// subscriptions are renewed just when their subject changes.
void ServerSelector::rebuild() {
    AppStore &store = *m_store;
    const QList<QString> names = store.derived().groupNamesState().get().groupNames;
    const std::optional<QString> shown = shownGroupName(names);
    // Without a group the name is empty and `group` stays unset, so the steps below run with no
    // servers and no test address.
    m_group = shown.value_or(QString());
    std::optional<Group> group;
    if (shown)
        for (const Group &g : store.groups().get())
            if (g.name == *shown)
                group = g;
    const bool hasServers = group && !group->all.isEmpty();
    const SubscriptionStatus status = store.account().subscriptionStatus().get();

    // This handler calls rebuild() again, so subscribing on every pass would pile up
    // subscriptions. The null test covers the first pass: m_boundGroup starts empty and would
    // equal an empty m_group, leaving m_selectedMember null for the read below.
    if (m_boundGroup != m_group || !m_selectedMember) {
        m_boundGroup = m_group;
        m_selectedMember = store.families().getSelectedProxyName(m_group);
        m_selectedMember->subscribe(this, [this](const std::optional<QString> &) { rebuild(); });
    }
    m_selected = m_selectedMember->get().value_or(QString());
    // Must come before the chip is worked out, because it brings m_delay in line with the server
    // just read.
    rebindDelay(m_selected, group ? group->testUrl : std::nullopt);

    const bool valid = status.isValid;
    m_caption->setText(appLocalizations().nodeSelection());
    m_line->setText(selectorText(hasServers, valid, m_selected, status.message));
    const std::optional<QString> chip =
        hasServers && valid ? delayChipText(m_delay) : std::optional<QString>();
    m_chip->setVisible(chip.has_value());
    if (chip) {
        const QColor colour = delayColor(m_delay);
        QColor background = colour;
        background.setAlphaF(0.12);
        m_chip->setText(*chip);
        // Each arg() fills the lowest marker left: the first sets both uses of %1, text and
        // border, and the next three the red, green and blue of the background. Its alpha of 31
        // out of 255 is about 12 %.
        m_chip->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 8px; "
                                             "background: rgba(%2, %3, %4, 31);")
                                  .arg(colour.name())
                                  .arg(colour.red())
                                  .arg(colour.green())
                                  .arg(colour.blue()));
    }
    const ColorScheme &scheme = colorScheme(this);
    setLabelColor(m_caption, valid ? scheme.primary : scheme.onSurfaceVariant);
    m_card->setAccessibleName(m_caption->text() + QStringLiteral(", ") + m_line->text() +
                              (chip ? QStringLiteral(", ") + *chip : QString()));

    // The fix changes the selection, which this method is subscribed to, so it waits for the event
    // loop instead of re-entering a half-done rebuild. The flag folds several rebuilds into one
    // fix; it is cleared before the fix runs, so that a rebuild the fix sets off can schedule
    // another.
    if (isGlobalName(m_group) && !m_fixScheduled) {
        m_fixScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_fixScheduled = false;
            fixGlobalGroup();
        });
    }
}

// Called on every rebuild, also from the handler below, hence the early return while the same
// server is bound. On a new server it reads the current delay at once, as the caller goes on to
// draw the chip from m_delay.
void ServerSelector::rebindDelay(const QString &proxy, const std::optional<QString> &testUrl) {
    if (m_delayMember && proxy == m_boundProxy)
        return;
    m_boundProxy = proxy;
    m_delayMember = m_store->families().getDelay(proxy, testUrl);
    m_delay = m_delayMember->get();
    m_delayMember->subscribe(this, [this](const std::optional<int> &delay) {
        m_delay = delay;
        rebuild();
    });
}

void ServerSelector::fixGlobalGroup() {
    // The timer fires after the rebuild that set it, and the group may have changed since. For the
    // same reason the choice and the members are read anew here.
    if (!isGlobalName(m_group))
        return;
    const QString selected = m_proxies->getSelectedProxyName(m_group);
    QList<QString> proxies;
    for (const Group &g : m_store->groups().get())
        if (g.name == m_group)
            for (const Proxy &p : g.all)
                proxies.append(p.name);
    // No replacement means the present choice stands, and nothing is written.
    if (const auto replacement = globalReplacement(selected, proxies))
        m_proxies->updateCurrentSelectedMap(m_group, *replacement);
}

void ServerSelector::onTapped() {
    if (m_store->account().subscriptionStatus().get().isValid)
        showProxiesSheet();
    else
        showSubscriptionAlert();
}

void ServerSelector::showSubscriptionAlert() {
    const SubscriptionStatus status = m_store->account().subscriptionStatus().get();
    TransientMessage message;
    message.text = status.message && !status.message->isEmpty() ? *status.message
                                                                : appLocalizations().planError();
    message.duration = std::chrono::milliseconds(3000);
    message.colour = QColor::fromRgba(0xFFF44336);
    // A negative index means there is no plans page to go to, and the alert then carries no
    // button.
    const int plans = plansPageIndex(*m_store);
    if (plans >= 0) {
        // The action captures the controller's pointer and not `this`, so pressing it does not
        // depend on the selector still being there.
        AppController *controller = m_app;
        message.action = TransientMessage::Action{
            appLocalizations().buyPlan(), [controller, plans] { controller->toPage(plans); }};
    }
    showTransientMessage(this, message);
}

void ServerSelector::showProxiesSheet() {
    // A current group that is set and not empty overwrites the remembered one; otherwise the
    // remembered one is used. With "A" remembered, a current "B" opens and stores "B", while an
    // empty current name opens "A". With neither, `initial` stays unset.
    if (const std::optional<QString> current = m_proxies->getCurrentGroupName();
        current && !current->isEmpty())
        m_memory.lastGroupName = *current;
    std::optional<QString> initial;
    if (m_memory.lastGroupName && !m_memory.lastGroupName->isEmpty())
        initial = m_memory.lastGroupName;
    auto *proxies = new ProxiesTab(m_sheetParts, m_memory.scrollPositions, initial);
    auto *sheet = new ServerSheet(m_controller, proxies);
    // Held in a QPointer, so openSheet() gives null once the sheet is destroyed.
    m_sheet = sheet;
    QCoro::Task<std::optional<bool>> showing =
        // A bottom sheet at every width: the customer drags it between half,
        // most and nearly all of the height. Its own header carries the title
        // and the close button.
        showBottomSheet<bool>(this, sheet, true, SheetSnaps{});
    // The sheet just signals its wish to close, and closing the dialog is left to this opener.
    // With the sheet as context the connection ends along with it.
    connect(sheet, &ServerSheet::closeRequested, sheet, [sheet] { closeDialog(sheet); });
    spawnLogged(ignoringResult(std::move(showing)), QStringLiteral("the server sheet"));
}

void ServerSelector::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // The caption and the fallback texts are fetched during rebuild(), so a new language shows
    // after another pass.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

// ---- The sheet -------------------------------------------------------------------

namespace {

// Type 1 is green and 2 red; the rest are blue, among them 3, which the strip treats as in
// progress.
QColor stripColour(int type) {
    switch (type) {
    case 1:
        return QColor::fromRgba(0xFF4CAF50);
    case 2:
        return QColor::fromRgba(0xFFF44336);
    default:
        return QColor::fromRgba(0xFF2196F3);
    }
}

QString stripIcon(int type) {
    switch (type) {
    case 1:
        return QStringLiteral("check_circle");
    case 2:
        return QStringLiteral("error");
    default:
        return QStringLiteral("info");
    }
}

} // namespace

ServerSheet::ServerSheet(DashboardController &controller, QWidget *proxiesView, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller) {
    const AppLocalizations &l = appLocalizations();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 8, 8);
    header->addWidget(iconLabel(QStringLiteral("travel_explore"), primaryColour, 24, this));
    header->addWidget(textLabel(l.nodeSelection(), textTheme(this).titleMedium, this), 1);
    // Named for what they do (the progress texts are the status strip's).
    m_renew = new IconButton(QStringLiteral("download"), l.renewSubscription(), this);
    m_latency = new IconButton(QStringLiteral("network_ping"), l.latencyTest(), this);
    m_close = new IconButton(QStringLiteral("close"), toolkitText(ToolkitText::close), this);
    header->addWidget(m_renew);
    header->addWidget(m_latency);
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(new ListDivider(this));
    // Reparenting makes the sheet the owner of the view. Without a view the stretch takes its
    // place and keeps the strip at the bottom.
    if (proxiesView) {
        proxiesView->setParent(this);
        column->addWidget(proxiesView, 1);
    } else {
        column->addStretch(1);
    }
    m_strip = new SheetStatusStrip(this);
    m_strip->hide();
    column->addWidget(m_strip);

    connect(m_close, &QAbstractButton::clicked, this, &ServerSheet::closeRequested);
    connect(m_renew, &QAbstractButton::clicked, this, [this] {
        spawnLogged(m_controller.renew(), QStringLiteral("renewing the subscription"));
    });
    connect(m_latency, &QAbstractButton::clicked, this, [this] {
        spawnLogged(m_controller.testLatency(), QStringLiteral("testing the group's latency"));
    });
    // A sheet opened while an action runs shows how it goes; otherwise it
    // starts without a message.
    const DashboardController::State &state = m_controller.state();
    // Has to precede draw(). With a count of 5 and nothing running, m_messagesDrawn becomes 5 and
    // draw() finds nothing new; during a renewal it stays 0, differs from 5, and the latest
    // message appears.
    if (!state.renewing && !state.testingLatency)
        m_messagesDrawn = state.sheetMessagesShown;
    connect(&m_controller, &DashboardController::changed, this, &ServerSheet::draw);
    draw();
}

void ServerSheet::draw() {
    const DashboardController::State &state = m_controller.state();
    // Inert keeps the focus on the button, unlike disabling.
    ButtonBusy::of(m_renew)->setInert(state.renewing);
    ButtonBusy::of(m_latency)->setInert(state.testingLatency);
    // Counts are compared, not texts: a change that touches just the busy flags leaves the strip
    // alone, while the same text under a new count is shown again.
    if (state.sheetMessage && state.sheetMessagesShown != m_messagesDrawn) {
        m_messagesDrawn = state.sheetMessagesShown;
        showMessage(*state.sheetMessage);
    }
}

SheetStatusStrip::SheetStatusStrip(QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    m_icon = new QLabel(this);
    // "In progress" turns in the icon's place; hidden, it stands still.
    m_spinner = new BusySpinner(this, 20);
    m_spinner->hide();
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    row->addWidget(m_icon);
    row->addWidget(m_spinner);
    row->addWidget(m_text, 1);
}

void SheetStatusStrip::showMessage(const SheetMessage &message) {
    m_colour = stripColour(message.type);
    const bool inProgress = message.type == 3;
    // In progress the old pixmap stays in the label, which does no harm as the label is hidden
    // until a later type replaces it.
    if (!inProgress)
        m_icon->setPixmap(materialIcon(stripIcon(message.type), m_colour).pixmap(20, 20));
    m_icon->setVisible(!inProgress);
    m_spinner->setColor(m_colour);
    m_spinner->setVisible(inProgress);
    m_text->setText(message.message);
    setLabelColor(m_text, m_colour);
    setAccessibleName(message.message);
    // The band is painted from m_colour, so a new colour needs a repaint of the whole strip.
    update();
}

// Tints copies, leaving m_colour opaque for the text. The band has alpha 31 of 255, about 12 %;
// the one-pixel line at the top has 77, about 30 %, and goes on after the band so that it lies
// over it.
void SheetStatusStrip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    QColor band = m_colour;
    band.setAlpha(31);
    painter.fillRect(rect(), band);
    QColor line = m_colour;
    line.setAlpha(77);
    painter.fillRect(QRect(0, 0, width(), 1), line);
}

void ServerSheet::showMessage(const SheetMessage &message) {
    m_message = message;
    // The strip is filled before it is shown, so it does not come up with the previous message.
    m_strip->showMessage(message);
    m_strip->show();
}

} // namespace tw
