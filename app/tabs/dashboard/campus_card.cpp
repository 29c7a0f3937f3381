#include "tabs/dashboard/campus_card.h"

#include "common/error_text.h"
#include "common/page_clock.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/clash_config.h"
#include "models/config.h"
#include "panel/config_service.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "system/preferences.h"
#include "tabs/dashboard/dashboard_rules.h"
#include "tabs/dashboard/dashboard_support.h"
#include "tabs/dashboard/quick_controls.h"
#include "widgets/dialogs.h"
#include "widgets/switch.h"

#include <QPointer>
#include <QVBoxLayout>

namespace tw {

using namespace dashboard;

CampusCard::CampusCard(const ScreenContext &context, PageClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_clock(clock) {
    m_card = new SwitchCard(
        appLocalizations().campusnetworkmode(), QStringLiteral("school"),
        [this](bool on) { spawnLogged(onSwitch(on), QStringLiteral("campus-network mode")); }, {},
        this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
    m_context.store->patchClashConfig().subscribe(
        this, [this](const auto &) { m_card->setValue(isOn()); });
    m_context.store->overrideDns().subscribe(this,
                                             [this](const auto &) { m_card->setValue(isOn()); });
    m_card->setValue(isOn());
}

bool CampusCard::isOn() const {
    const Config &config = m_context.store->config();
    return config.patchClashConfig.dns.useHosts && config.overrideDns;
}

QCoro::Task<void> CampusCard::onSwitch(bool on) {
    QPointer<CampusCard> self(this);
    m_card->setValue(isOn()); // the switch shows the settings, not the wish
    if (m_running)
        co_return;
    if (!on) {
        QCoro::Task<void> disabling = disable();
        co_await disabling;
        co_return;
    }
    QCoro::Task<std::optional<bool>> asking =
        showMessage(this, appLocalizations().pleasenote(), appLocalizations().campusnetworkmode());
    const bool confirmed = (co_await asking).value_or(false);
    if (!self || !confirmed)
        co_return;
    QCoro::Task<void> enabling = enable();
    co_await enabling;
}

QCoro::Task<std::optional<QString>> CampusCard::restartAndRefresh(ScreenContext context,
                                                                  QPointer<QWidget> from,
                                                                  QPointer<QWidget> &progress,
                                                                  QString restartText) {
    closeDialog(progress);
    progress = showProgressDialog(from, restartText);
    QCoro::Task<void> restarting = context.controller->restartCore();
    co_await restarting;
    // The current profile from an address is downloaded again; a failure
    // here leaves the mode as it is and is reported on its own.
    const std::optional<Profile> profile = context.store->derived().currentProfile().get();
    if (!profile || profile->url.isEmpty())
        co_return std::nullopt;
    closeDialog(progress);
    progress = showProgressDialog(from, appLocalizations().updateNodeSubscription());
    try {
        QCoro::Task<void> updating = context.controller->updateProfile(*profile);
        co_await updating;
    } catch (...) {
        co_return withoutExceptionText(describeError(std::current_exception()));
    }
    co_return std::nullopt;
}

void CampusCard::finish(QPointer<QWidget> progress, const Outcome &outcome, PageClock &clock) {
    closeDialog(progress);
    m_running = false;
    if (outcome.failure) {
        commonPrint().log(outcome.logText + *outcome.failure);
        showResultDialog(this, outcome.failedText + QStringLiteral(": ") + *outcome.failure, true,
                         clock);
    } else if (outcome.profileFailure) {
        showResultDialog(this,
                         appLocalizations().updateNodeSubscriptionError() + QStringLiteral(": ") +
                             *outcome.profileFailure,
                         true, clock);
    } else {
        showResultDialog(this, outcome.doneText, false, clock);
    }
}

QCoro::Task<void> CampusCard::enable() {
    QPointer<CampusCard> self(this);
    // The drawer may close while this runs: nothing below needs the card.
    const ScreenContext context = m_context;
    PageClock &clock = m_clock;
    m_running = true;
    const AppLocalizations &l = appLocalizations();
    AppStore &store = *context.store;
    QPointer<QWidget> progress = showProgressDialog(this, l.enablecampusnetwork());
    const ClashConfig before = store.config().patchClashConfig;
    const bool overrideBefore = store.config().overrideDns;
    bool changed = false;
    bool restarted = false;
    std::optional<QString> failure;
    std::optional<QString> profileFailure;
    try {
        QCoro::Task<RemoteConfig> fetching = context.config->fetchConfig();
        co_await fetching;
        const QStringList lines = context.config->cachedConfig()
                                      ? QStringList(context.config->cachedConfig()->campusHosts)
                                      : QStringList();
        if (lines.isEmpty()) {
            closeDialog(progress);
            if (self)
                m_running = false;
            if (self)
                showResultDialog(this, l.noFoundSubscription(), true, clock);
            co_return;
        }
        std::optional<CampusRecord> previous;
        if (context.preferences) {
            QCoro::Task<std::optional<QString>> reading =
                context.preferences->getString(QString::fromLatin1(kRecordKey));
            if (const std::optional<QString> text = co_await reading)
                previous = CampusRecord::fromJson(*text);
        }
        const CampusMerge merge = enableCampus(before.hosts, lines, previous);
        for (const QString &line : merge.skipped)
            commonPrint().log(QStringLiteral("Campus line skipped (not \"<address> <domain>\"): ") +
                              line);
        changed = true;
        store.patchClashConfig().updateState([&merge](const ClashConfig &config) {
            ClashConfig next = config;
            next.dns.useHosts = true;
            next.hosts = merge.hosts;
            return std::optional<ClashConfig>(next);
        });
        store.overrideDns().set(true);
        if (context.preferences) {
            QCoro::Task<bool> writing = context.preferences->setString(
                QString::fromLatin1(kRecordKey), merge.record.toJson());
            if (!co_await writing)
                commonPrint().log(QStringLiteral("Could not keep what campus mode changed"));
        }
        context.controller->updateClashConfigDebounce();
        restarted = true;
        QCoro::Task<std::optional<QString>> restarting = restartAndRefresh(
            context, QPointer<QWidget>(self.data()), progress, l.campusnetworklaunched());
        profileFailure = co_await restarting;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure && changed && !restarted) {
        // Nothing half-done stays behind a failure before the restart.
        store.patchClashConfig().updateState([&before](const ClashConfig &config) {
            ClashConfig next = config;
            next.dns.useHosts = before.dns.useHosts;
            next.hosts = before.hosts;
            return std::optional<ClashConfig>(next);
        });
        store.overrideDns().set(overrideBefore);
    }
    if (!self) {
        closeDialog(progress);
        co_return;
    }
    finish(progress,
           {failure, profileFailure, QStringLiteral("Enabling campus mode failed: "),
            l.enablefailed(), l.enableandtakeeffect()},
           clock);
}

QCoro::Task<void> CampusCard::disable() {
    QPointer<CampusCard> self(this);
    // The drawer may close while this runs: nothing below needs the card.
    const ScreenContext context = m_context;
    PageClock &clock = m_clock;
    m_running = true;
    const AppLocalizations &l = appLocalizations();
    AppStore &store = *context.store;
    QPointer<QWidget> progress = showProgressDialog(this, l.turnoffcampusmode());
    std::optional<QString> failure;
    std::optional<QString> profileFailure;
    try {
        std::optional<CampusRecord> record;
        if (context.preferences) {
            QCoro::Task<std::optional<QString>> reading =
                context.preferences->getString(QString::fromLatin1(kRecordKey));
            if (const std::optional<QString> text = co_await reading)
                record = CampusRecord::fromJson(*text);
        }
        const QStringList lines = context.config->cachedConfig()
                                      ? QStringList(context.config->cachedConfig()->campusHosts)
                                      : QStringList();
        const OrderedMap<QString, QString> hosts =
            disableCampus(store.config().patchClashConfig.hosts, record, lines);
        store.patchClashConfig().updateState([&hosts](const ClashConfig &config) {
            ClashConfig next = config;
            next.dns.useHosts = false;
            next.hosts = hosts;
            return std::optional<ClashConfig>(next);
        });
        store.overrideDns().set(false);
        if (context.preferences) {
            QCoro::Task<bool> removing =
                context.preferences->remove(QString::fromLatin1(kRecordKey));
            co_await removing;
        }
        context.controller->updateClashConfigDebounce();
        QCoro::Task<std::optional<QString>> restarting =
            restartAndRefresh(context, QPointer<QWidget>(self.data()), progress, l.campusmodeoff());
        profileFailure = co_await restarting;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (!self) {
        closeDialog(progress);
        co_return;
    }
    finish(progress,
           {failure, profileFailure, QStringLiteral("Disabling campus mode failed: "),
            l.campusmodeofffailed(), l.campusmodeoffsuccess()},
           clock);
}

} // namespace tw
