/*
 * Turns campus mode on and off as coroutine runs that show progress, rewrite the engine's hosts
 * and DNS settings in the store, keep or drop the record in the preferences, and then restart the
 * engine. Both runs share the restart and profile refresh step and the reporting of the outcome.
 * They work on copies of the parts, collect failures as text, and touch the controller again only
 * at the end, after checking that it still exists. The running flag spans a run, and switchTo
 * refuses a new one while it is set.
 */
#include "tabs/dashboard/campus_controller.h"

#include "common/error_text.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "models/clash_config.h"
#include "models/config.h"
#include "panel/config_service.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "system/preferences.h"
#include "tabs/dashboard/dashboard_rules.h"

#include <QPointer>

namespace tw {

using namespace dashboard;

namespace {

QString recordKey() {
    return QString::fromLatin1(CampusController::kRecordKey);
}

// Reads the cache and fetches nothing, so disabling needs no new download for its lines; without a
// cached configuration the list is empty.
QStringList campusLines(const ConfigService &config) {
    return config.cachedConfig() ? QStringList(config.cachedConfig()->campusHosts) : QStringList();
}

// The engine restarted on the new settings, then the current profile from an
// address downloaded again; answers the download's failure (a restart
// failure raises). `closeProgress` closes the progress shown now.
[[nodiscard]] QCoro::Task<std::optional<QString>>
restartAndRefresh(CampusController::Parts parts, CampusController::Dialogs dialogs,
                  std::function<void()> &closeProgress, QString restartText) {
    // The caller's closer is replaced through the reference, so whichever dialog is up when this
    // returns or raises is the one the caller closes.
    closeProgress();
    closeProgress = dialogs.showProgress(restartText);
    QCoro::Task<void> restarting = parts.controller->restartCore();
    co_await restarting;
    // A failure here leaves the mode as it is and is reported on its own.
    const std::optional<Profile> profile = parts.store->derived().currentProfile().get();
    // Only a profile with an address can be downloaded again; without one the run ends here as a
    // success.
    if (!profile || profile->url.isEmpty())
        co_return std::nullopt;
    closeProgress();
    closeProgress = dialogs.showProgress(appLocalizations().updateNodeSubscription());
    std::optional<QString> failure;
    // The failure is caught here and not passed on, so that the caller can tell it from a failed
    // restart.
    try {
        QCoro::Task<void> updating = parts.controller->updateProfile(*profile);
        co_await updating;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("Downloading the profile again for campus mode failed: ") +
                          *failure);
    }
    co_return failure;
}

// How a run ended, and the texts that say so.
struct Outcome {
    std::optional<QString> failure;
    std::optional<QString> profileFailure;
    QString failedText;
    QString doneText;
};

void showOutcome(const CampusController::Dialogs &dialogs, const Outcome &outcome) {
    // The run's own failure comes first, then the download's, and only with neither set is the run
    // reported as done.
    if (outcome.failure) {
        dialogs.showResult(outcome.failedText + QStringLiteral(": ") + *outcome.failure, true);
    } else if (outcome.profileFailure) {
        dialogs.showResult(appLocalizations().updateNodeSubscriptionError() + QStringLiteral(": ") +
                               *outcome.profileFailure,
                           true);
    } else {
        dialogs.showResult(outcome.doneText, false);
    }
}

} // namespace

CampusController::CampusController(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts) {}

bool CampusController::isOn() const {
    const Config &config = m_parts.store->config();
    // Both must hold: with useHosts true and overrideDns false the mode counts as off.
    return config.patchClashConfig.dns.useHosts && config.overrideDns;
}

void CampusController::setRunning(bool running) {
    if (m_state.running == running)
        return;
    m_state.running = running;
    emit changed();
}

QCoro::Task<void> CampusController::switchTo(bool on, Dialogs dialogs) {
    QPointer<CampusController> self(this);
    if (m_state.running)
        co_return;
    if (!on) {
        QCoro::Task<void> disabling = disable(std::move(dialogs));
        co_await disabling;
        co_return;
    }
    QCoro::Task<std::optional<bool>> asking = dialogs.confirm();
    // A dismissed question answers nothing and counts as a no.
    const bool confirmed = (co_await asking).value_or(false);
    // The controller may have gone while the question was open, and enable is a member call, so
    // this check comes first.
    if (!self || !confirmed)
        co_return;
    QCoro::Task<void> enabling = enable(std::move(dialogs));
    co_await enabling;
}

QCoro::Task<void> CampusController::enable(Dialogs dialogs) {
    QPointer<CampusController> self(this);
    // The card may go while this runs: nothing below needs the controller.
    const Parts parts = m_parts;
    setRunning(true);
    const AppLocalizations &l = appLocalizations();
    AppStore &store = *parts.store;
    std::function<void()> closeProgress = dialogs.showProgress(l.enablecampusnetwork());
    // Taken before any change, for the way back further down; before.hosts is also the base the
    // campus lines are merged into.
    const ClashConfig before = store.config().patchClashConfig;
    const bool overrideBefore = store.config().overrideDns;
    bool changed = false;
    bool restarted = false;
    std::optional<QString> failure;
    std::optional<QString> profileFailure;
    try {
        QCoro::Task<RemoteConfig> fetching = parts.config->fetchConfig();
        // The fetch's answer is dropped; the lines are read from the service's cache right after.
        co_await fetching;
        const QStringList lines = campusLines(*parts.config);
        if (lines.isEmpty()) {
            // Without lines nothing has been changed yet, so the run ends with no restart and
            // nothing to put back.
            closeProgress();
            if (self) {
                setRunning(false);
                dialogs.showResult(l.noFoundSubscription(), true);
            }
            co_return;
        }
        std::optional<CampusRecord> previous;
        if (parts.preferences) {
            QCoro::Task<std::optional<QString>> reading = parts.preferences->getString(recordKey());
            if (const std::optional<QString> text = co_await reading)
                previous = CampusRecord::fromJson(*text);
        }
        const CampusMerge merge = enableCampus(before.hosts, lines, previous);
        for (const QString &line : merge.skipped)
            commonPrint().log(QStringLiteral("Campus line skipped (not \"<address> <domain>\"): ") +
                              line);
        // Set before the first write, so that a failure anywhere between the writes is undone.
        changed = true;
        store.patchClashConfig().updateState([&merge](const ClashConfig &config) {
            // Starts from the store's present value and alters two fields, so other settings
            // changed during the awaits are kept.
            ClashConfig next = config;
            next.dns.useHosts = true;
            next.hosts = merge.hosts;
            return std::optional<ClashConfig>(next);
        });
        store.overrideDns().set(true);
        if (parts.preferences) {
            QCoro::Task<bool> writing =
                parts.preferences->setString(recordKey(), merge.record.toJson());
            if (!co_await writing)
                commonPrint().log(QStringLiteral("Could not keep what campus mode changed"));
        }
        parts.controller->updateClashConfigDebounce();
        // Set before the restart is tried: from here on a failure, the restart's included, leaves
        // the new settings in place.
        restarted = true;
        QCoro::Task<std::optional<QString>> restarting =
            restartAndRefresh(parts, dialogs, closeProgress, l.campusnetworklaunched());
        profileFailure = co_await restarting;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (failure && changed && !restarted) {
        // Nothing half-done stays behind a failure before the restart.
        store.patchClashConfig().updateState([&before](const ClashConfig &config) {
            // Only the two fields this run wrote go back; the rest of the configuration stays as
            // it is now.
            ClashConfig next = config;
            next.dns.useHosts = before.dns.useHosts;
            next.hosts = before.hosts;
            return std::optional<ClashConfig>(next);
        });
        store.overrideDns().set(overrideBefore);
    }
    closeProgress();
    if (failure)
        commonPrint().log(QStringLiteral("Enabling campus mode failed: ") + *failure);
    if (!self)
        co_return;
    // The flag drops before the result shows, so the switch is free again while that dialog is up.
    setRunning(false);
    showOutcome(dialogs, {failure, profileFailure, l.enablefailed(), l.enableandtakeeffect()});
}

QCoro::Task<void> CampusController::disable(Dialogs dialogs) {
    QPointer<CampusController> self(this);
    // The card may go while this runs: nothing below needs the controller.
    const Parts parts = m_parts;
    setRunning(true);
    const AppLocalizations &l = appLocalizations();
    AppStore &store = *parts.store;
    std::function<void()> closeProgress = dialogs.showProgress(l.turnoffcampusmode());
    std::optional<QString> failure;
    std::optional<QString> profileFailure;
    try {
        std::optional<CampusRecord> record;
        if (parts.preferences) {
            QCoro::Task<std::optional<QString>> reading = parts.preferences->getString(recordKey());
            if (const std::optional<QString> text = co_await reading)
                record = CampusRecord::fromJson(*text);
        }
        // The record is read before anything is written, so a failure in reading it leaves the
        // settings untouched. The hosts are taken from the store as they are now, not as they were
        // at enabling.
        const OrderedMap<QString, QString> hosts = disableCampus(
            store.config().patchClashConfig.hosts, record, campusLines(*parts.config));
        store.patchClashConfig().updateState([&hosts](const ClashConfig &config) {
            ClashConfig next = config;
            next.dns.useHosts = false;
            next.hosts = hosts;
            return std::optional<ClashConfig>(next);
        });
        store.overrideDns().set(false);
        if (parts.preferences) {
            QCoro::Task<bool> removing = parts.preferences->remove(recordKey());
            co_await removing;
        }
        parts.controller->updateClashConfigDebounce();
        QCoro::Task<std::optional<QString>> restarting =
            restartAndRefresh(parts, dialogs, closeProgress, l.campusmodeoff());
        profileFailure = co_await restarting;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    closeProgress();
    if (failure)
        commonPrint().log(QStringLiteral("Disabling campus mode failed: ") + *failure);
    // Failures are logged above even when the controller has gone; only the flag and the result
    // dialog are skipped.
    if (!self)
        co_return;
    setRunning(false);
    showOutcome(dialogs,
                {failure, profileFailure, l.campusmodeofffailed(), l.campusmodeoffsuccess()});
}

} // namespace tw
