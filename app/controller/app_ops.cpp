#include "controller/app_ops.h"

#include "common/debouncer.h"
#include "controller/app_controller.h"
#include "controller/app_ui.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "models/log.h"
#include "providers/app_store.h"
#include "system/network_ext.h"

#include <algorithm>

namespace tw {

AppOps::AppOps(AppController &owner)
    : QObject(&owner)
    , m_owner(owner) {}

void AppOps::updateViewWidth(double width) {
    QPointer<AppOps> self(this);
    m_owner.afterFrame(QStringLiteral("setting the view width"), [self, width] {
        if (self)
            self->m_owner.deps().store.viewWidth().set(width);
    });
}

void AppOps::updateBrightness(std::optional<Brightness> brightness) {
    m_owner.deps().store.appBrightness().set(brightness);
}

void AppOps::updateSystemColorSchemes(const ColorSchemes &schemes) {
    m_owner.deps().store.appSchemes().set(schemes);
}

QCoro::Task<void> AppOps::updateLocalIp() {
    QPointer<AppOps> self(this);
    m_owner.deps().store.localIp().set(std::nullopt);
    QCoro::Task<void> pause = m_owner.wait(kLocalIpPause);
    co_await pause;
    if (!self)
        co_return;
    m_owner.deps().store.localIp().set(other::getLocalIpAddress());
}

void AppOps::updateOrAddHotKeyAction(const HotKeyAction &action) {
    HotKeyActions &state = m_owner.deps().store.hotKeyActions();
    QList<HotKeyAction> actions = state.get();
    const auto same = std::find_if(actions.begin(), actions.end(), [&](const HotKeyAction &a) {
        return a.action == action.action;
    });
    if (same != actions.end())
        *same = action;
    else
        actions.append(action);
    state.set(actions);
}

void AppOps::addLog(const Log &log) {
    m_owner.deps().store.logs().addLog(log);
}

QCoro::Task<bool> AppOps::exportLogs() {
    QStringList lines;
    for (const Log &log : m_owner.deps().store.logs().get().list())
        lines << log.toString();
    QCoro::Task<bool> saving = m_owner.deps().ui.exportLogLines(std::move(lines));
    co_return co_await saving;
}

void AppOps::savePreferencesDebounce() {
    QPointer<AppOps> self(this);
    m_owner.deps().debouncer.call(
        DebounceTag::savePreferences,
        [self] {
            if (self)
                self->m_owner.spawn(ignoringResult(self->m_owner.savePreferences()),
                                    QStringLiteral("saving the settings"));
        },
        m_owner.deps().timing.debounce);
}

QCoro::Task<void> AppOps::handleBackOrExit() {
    const ControllerDeps &deps = m_owner.deps();
    if (deps.store.config().appSetting.minimizeOnExit) {
        savePreferencesDebounce();
        deps.ui.hideWindow();
        co_return;
    }
    QCoro::Task<void> exit = handleExit();
    co_await exit;
}

QCoro::Task<void> AppOps::handleExit() {
    return m_owner.deps().ui.handleExit();
}

QCoro::Task<void> AppOps::checkUpdate() {
    return m_owner.deps().ui.checkUpdate();
}

void AppOps::initLink() {
    QPointer<AppOps> self(this);
    m_owner.deps().ui.listenForAppLinks([self](const QString &url) {
        if (self)
            self->m_owner.spawn(self->confirmInstall(url),
                                QStringLiteral("offering a subscription from an app link"));
    });
}

QString AppOps::installTitle() {
    const AppLocalizations &l = appLocalizations();
    return l.add() + l.profile();
}

QString AppOps::installMessage(const QString &url) {
    const AppLocalizations &l = appLocalizations();
    return l.doYouWantToPass() + QLatin1Char(' ') + url + QLatin1Char(' ') + l.create() +
           l.profile();
}

QCoro::Task<void> AppOps::confirmInstall(QString url) {
    QPointer<AppOps> self(this);
    const std::optional<QString> confirmText;
    QCoro::Task<std::optional<bool>> asking =
        m_owner.deps().ui.showMessage(installTitle(), installMessage(url), confirmText);
    const std::optional<bool> answer = co_await asking;
    if (!self || answer != true)
        co_return;
    m_owner.spawn(ignoringResult(m_owner.addProfileFormURL(url)),
                  QStringLiteral("importing a profile from an app link"));
}

} // namespace tw
