/*
 * Carries out the requests around the engine: page moves, view and colour state, the local
 * address, hot keys, logs, leaving the app and app links. State goes into the AppStore, while
 * dialogs, window and page view are reached through the ui dependency. Callbacks and coroutines
 * that use members after a wait hold a QPointer and test it first, because this object can be
 * destroyed meanwhile. An app link travels from initLink() through confirmInstall() to the profile
 * import.
 */
#include "controller/app_ops.h"

#include "common/bidi_text.h"
#include "controller/app_ui.h"
#include "controller/controller_runtime.h"
#include "controller/profile_ops.h"
#include "controller/settings_saver.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "models/log.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "system/network_ext.h"

#include <algorithm>

namespace tw {

AppOps::AppOps(ControllerRuntime &runtime, SettingsSaver &saver, ProfileOps &profileOps,
               QObject *parent)
    : QObject(parent)
    , m_runtime(runtime)
    , m_saver(saver)
    , m_profileOps(profileOps) {}

void AppOps::toPage(int index, bool hasAnimate) {
    AppStore &store = m_runtime.deps().store;
    const QList<NavigationItem> items = store.derived().currentNavigationsState().get().value;
    if (index < 0 || index >= items.size())
        return;
    store.currentPageLabel().set(items.at(index).label);
    // An explicit request animates in any layout; the setting counts only in the mobile view mode.
    const bool animate = hasAnimate || (store.config().appSetting.isAnimateToPage &&
                                        store.viewWidth().viewMode() == ViewMode::mobile);
    m_runtime.deps().ui.movePageView(index, animate);
}

void AppOps::updateViewWidth(double width) {
    QPointer<AppOps> self(this);
    m_runtime.afterFrame(QStringLiteral("setting the view width"), [self, width] {
        if (self)
            self->m_runtime.deps().store.viewWidth().set(width);
    });
}

void AppOps::updateBrightness(std::optional<Brightness> brightness) {
    m_runtime.deps().store.appBrightness().set(brightness);
}

void AppOps::updateSystemColorSchemes(const ColorSchemes &schemes) {
    m_runtime.deps().store.appSchemes().set(schemes);
}

QCoro::Task<void> AppOps::updateLocalIp() {
    QPointer<AppOps> self(this);
    // Cleared before the pause, so the old address is not shown while the new one is awaited.
    m_runtime.deps().store.localIp().set(std::nullopt);
    QCoro::Task<void> pause = m_runtime.wait(kLocalIpPause);
    co_await pause;
    if (!self)
        co_return;
    m_runtime.deps().store.localIp().set(other::getLocalIpAddress());
}

void AppOps::updateOrAddHotKeyAction(const HotKeyAction &action) {
    HotKeyActions &state = m_runtime.deps().store.hotKeyActions();
    // Works on a copy and sets the whole list at the end. A matching entry is replaced where it
    // stands and a new action goes last, so this adds no second entry for the same action.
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
    m_runtime.deps().store.logs().addLog(log);
}

QCoro::Task<bool> AppOps::exportLogs() {
    // One export at a time, whoever asks: a second would open another save
    // dialog while the first export is still under way.
    if (m_exporting)
        co_return false;
    m_exporting = true;
    QPointer<AppOps> self(this);
    // The lines are collected before the first suspension, so entries logged while the save is
    // under way are not in the file.
    QStringList lines;
    for (const Log &log : m_runtime.deps().store.logs().get().list())
        lines << log.toString();
    QCoro::Task<bool> saving = m_runtime.deps().ui.exportLogLines(std::move(lines));
    // The flag has to be cleared on failure too, or each later export would return false at once.
    // When `self` is null the member no longer exists and must not be written.
    try {
        const bool written = co_await saving;
        if (self)
            m_exporting = false;
        co_return written;
    } catch (...) {
        if (self)
            m_exporting = false;
        throw;
    }
}

QCoro::Task<void> AppOps::handleBackOrExit() {
    const ControllerDeps &deps = m_runtime.deps();
    // Hiding the window leaves the app running, so this path asks for the preferences to be saved
    // and never reaches handleExit().
    if (deps.store.config().appSetting.minimizeOnExit) {
        m_saver.savePreferencesDebounce();
        deps.ui.hideWindow();
        co_return;
    }
    QCoro::Task<void> exit = handleExit();
    co_await exit;
}

QCoro::Task<void> AppOps::handleExit() {
    return m_runtime.deps().ui.handleExit();
}

QCoro::Task<void> AppOps::checkUpdate() {
    return m_runtime.deps().ui.checkUpdate();
}

void AppOps::initLink() {
    QPointer<AppOps> self(this);
    // The listener can be called after this object is gone; a link arriving then is ignored.
    m_runtime.deps().ui.listenForAppLinks([self](const QString &url) {
        if (self)
            self->m_runtime.spawn(self->confirmInstall(url),
                                  QStringLiteral("offering a subscription from an app link"));
    });
}

QString AppOps::installTitle() {
    return appLocalizations().addProfile();
}

QString AppOps::installMessage(const QString &url) {
    // The address stays one left-to-right run inside a right-to-left question.
    return appLocalizations().addProfileFromLink(isolatedLeftToRight(url));
}

QCoro::Task<void> AppOps::confirmInstall(QString url) {
    QPointer<AppOps> self(this);
    const std::optional<QString> confirmText;
    QCoro::Task<std::optional<bool>> asking =
        m_runtime.deps().ui.showMessage(installTitle(), installMessage(url), confirmText, url);
    const std::optional<bool> answer = co_await asking;
    // The answer may be true, false or none. An empty optional also differs from true, so a
    // question closed without an answer counts as a refusal.
    if (!self || answer != true)
        co_return;
    // The import is spawned, not awaited, so this task ends once the question is answered; the
    // optional text that addProfileFormURL() returns is dropped.
    m_runtime.spawn(ignoringResult(m_profileOps.addProfileFormURL(url)),
                    QStringLiteral("importing a profile from an app link"));
}

} // namespace tw
