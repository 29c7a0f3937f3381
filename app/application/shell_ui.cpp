/*
 * Carries out the controller's window requests by passing them to the shell objects held in Parts,
 * which are references and must outlive the ShellUi. Most methods only forward; the update check
 * holds the real logic. autoCheckUpdate and checkUpdate both fetch an outcome and end in
 * checkUpdateResultHandle, which keeps track of the versions already offered. Because the ShellUi
 * can be destroyed while such a coroutine waits, those methods test a QPointer to themselves
 * before they use members again.
 */
#include "application/shell_ui.h"

#include "application/exit_sequence.h"
#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "models/route_names.h"
#include "pages/home/home_page.h"
#include "providers/app_store.h"
#include "providers/derived_states.h"
#include "shell/app_links.h"
#include "shell/app_routes.h"
#include "shell/log_export.h"
#include "shell/tray.h"
#include "shell/update_dialog.h"
#include "shell/web_url.h"
#include "shell/window.h"
#include "ui_support/picker.h"
#include "ui_support/render.h"
#include "widgets/dialogs.h"
#include "widgets/navigator.h"
#include "widgets/page_controller.h"
#include "widgets/page_route.h"

#include <QUrl>

namespace tw {

namespace {

// A field of the update record as text; none when missing or null.
std::optional<QString> textField(const Json &data, const char *key) {
    // operator[] on a const object requires the key to exist, so contains is tested before it.
    if (!data.is_object() || !data.contains(key) || data[key].is_null())
        return std::nullopt;
    const Json &value = data[key];
    // A string is taken without its JSON quotes and other values are dumped: the number 12 becomes
    // "12" and true becomes "true". An empty string counts as present.
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

} // namespace

ShellUi::ShellUi(Parts parts, QObject *parent)
    : QObject(parent)
    , m_parts(std::move(parts)) {}

bool ShellUi::isHomeShown() const {
    return AppRoutes::holdsScreen(m_parts.navigator, routes::kHome);
}

void ShellUi::setHomeLoading(bool loading) {
    // A home page built later takes the flag when it is made.
    m_homeLoading = loading;
    // Goes through all routes, not just the top one, so a home page covered by another page gets
    // the flag too. The casts skip routes that are no PageRoute and pages that are no HomePage.
    for (tw::Route *route : m_parts.navigator.routes())
        if (const auto *pageRoute = qobject_cast<const PageRoute *>(route))
            if (auto *home = qobject_cast<HomePage *>(pageRoute->page()))
                home->setOutsideLoading(loading);
}

void ShellUi::movePageView(int index, bool animate) {
    if (!m_parts.pages)
        return;
    if (animate)
        m_parts.pages->animateTo(index);
    else
        m_parts.pages->jumpTo(index);
}

// The free function takes the message before the title, the reverse of this method. The tw:: is
// needed: an unqualified name would find this member instead.
QCoro::Task<std::optional<bool>> ShellUi::showMessage(QString title, QString message,
                                                      std::optional<QString> confirmText,
                                                      QString link) {
    QCoro::Task<std::optional<bool>> asking =
        tw::showMessage(&m_parts.navigator, message, title, confirmText, ConfirmLook::text, link);
    co_return co_await asking;
}

QCoro::Task<void> ShellUi::showNotice(QString title, QString message) {
    QCoro::Task<void> telling = tw::showNotice(&m_parts.navigator, message, title);
    co_await telling;
}

void ShellUi::showNotifier(const QString &text) {
    if (!text.isEmpty())
        m_parts.window.message(text);
}

void ShellUi::popToFirstRoute() {
    // Each pop closes the top route; the first page can't be closed.
    const int closable = int(m_parts.navigator.routes().size()) - 1;
    for (int i = 0; i < closable && m_parts.navigator.canPop(); ++i)
        m_parts.navigator.pop();
}

// Does nothing until setProfilesOpener has been called.
void ShellUi::toProfiles() {
    // The profiles page has no navigation entry: it opens over the home frame.
    if (m_openProfiles)
        m_openProfiles();
}

QCoro::Task<std::optional<PickedFile>> ShellUi::pickFile() {
    QCoro::Task<std::optional<PickedFile>> picking = m_parts.picker.pickerFile();
    co_return co_await picking;
}

bool ShellUi::isWindowVisible() const {
    return m_parts.window.isVisible();
}

// Undoes the pause made by hideWindow, and does so first, so that rendering is no longer paused
// when the window appears.
void ShellUi::showWindow() {
    m_parts.render.resume();
    m_parts.window.showAndActivate();
}

void ShellUi::hideWindow() {
    m_parts.render.pause();
    // Without a tray the window could not be brought back: it is minimised.
    if (m_parts.tray.available())
        m_parts.window.hide();
    else
        m_parts.window.showMinimized();
}

void ShellUi::updateTray(const TrayState &state) {
    // The switch rows wait for the controller's start-up as they wait for
    // signing in (the tray manager rebuilds the menu when it completes).
    const bool started = m_parts.store.init().get();
    // `started` is tested first, so signedIn is not asked before start-up is over. An empty
    // signedIn function counts as signed out.
    m_parts.tray.update(state, started && m_parts.signedIn && m_parts.signedIn());
}

// Unlike checkUpdate, it obeys the user's setting and stays quiet: check.error is not reported,
// and without an offer the handler called with false simply returns.
QCoro::Task<void> ShellUi::autoCheckUpdate() {
    if (!m_parts.store.config().appSetting.autoCheckUpdate || !m_parts.checkForUpdate)
        co_return;
    QPointer<ShellUi> self(this);
    QCoro::Task<UpdateCheck> checking = m_parts.checkForUpdate();
    const UpdateCheck check = co_await checking;
    // The wait may outlast this object, and m_parts would then be gone with it.
    if (!self)
        co_return;
    QCoro::Task<void> handling = checkUpdateResultHandle(check.offer, false);
    co_await handling;
}

QCoro::Task<void> ShellUi::handleExit() {
    QCoro::Task<void> leaving = m_parts.exit.run();
    co_await leaving;
}

// Ignores the automatic-check setting, since the customer asked, and tells each outcome: an error
// or the lack of an offer gives a notice, an offer gives its dialog even if it was closed earlier
// in this run.
QCoro::Task<void> ShellUi::checkUpdate() {
    if (!m_parts.checkForUpdate)
        co_return;
    QPointer<ShellUi> self(this);
    QCoro::Task<UpdateCheck> checking = m_parts.checkForUpdate();
    const UpdateCheck check = co_await checking;
    if (!self)
        co_return;
    const AppLocalizations &l = appLocalizations();
    if (check.error) {
        // A check that failed says so; it never claims the app is current.
        QCoro::Task<void> telling =
            tw::showNotice(&m_parts.navigator, QStringLiteral("处理更新信息失败: ") + *check.error,
                           l.checkUpdate());
        co_await telling;
        co_return;
    }
    QCoro::Task<void> handling = checkUpdateResultHandle(check.offer, true);
    co_await handling;
}

QCoro::Task<void> ShellUi::checkUpdateResultHandle(std::optional<Json> data, bool handleError) {
    QPointer<ShellUi> self(this);
    const AppLocalizations &l = appLocalizations();
    if (!data) {
        if (handleError) {
            QCoro::Task<void> telling =
                tw::showNotice(&m_parts.navigator, l.checkUpdateError(), l.checkUpdate());
            co_await telling;
        }
        co_return;
    }
    // The failure is carried out of the catch block as text because co_await is not allowed inside
    // a handler; the notice is shown after it.
    std::optional<QString> failure;
    try {
        // The version is also the key of both offer sets, so offers that lack one share the
        // fallback text and count as the same offer.
        const QString version = textField(*data, "version").value_or(QStringLiteral("新版本"));
        const QString body = textField(*data, "body").value_or(QStringLiteral("有新版本可用"));
        // It has no fallback: a missing address does not stop the dialog and is reported only once
        // the customer accepts.
        const std::optional<QString> downloadUrl = textField(*data, "download_url");
        // One dialog per offer: the start-up check and the sign-in page's
        // both find it, and a customer closes it once. An offer closed in
        // this run comes back only when the customer checks again themself.
        if (m_openOffers.contains(version) || (!handleError && m_closedOffers.contains(version))) {
            commonPrint().log(QStringLiteral("update offer of ") + version +
                              QStringLiteral(" already shown in this run"));
            co_return;
        }
        // Moves the version from open to closed when the dialog's scope ends, be it by an answer,
        // an exception or the destruction of the suspended coroutine. The QPointer keeps the
        // destructor away from the sets when the ShellUi is already gone.
        struct OpenOffer {
            QPointer<ShellUi> ui;
            QString version;
            ~OpenOffer() {
                if (ui) {
                    ui->m_openOffers.remove(version);
                    ui->m_closedOffers.insert(version);
                }
            }
        };
        std::optional<bool> answer;
        {
            // The inner block ends the guard's life as soon as the answer is there, so the version
            // already counts as closed while the download link is handled. `answer` is declared
            // outside to survive it.
            m_openOffers.insert(version);
            const OpenOffer open{self, version};
            QCoro::Task<std::optional<bool>> asking =
                showUpdateDialog(&m_parts.navigator, body, version);
            answer = co_await asking;
        }
        // Comparing with true turns away both a refusal and a dialog that gave no answer. Testing
        // the optional alone would let a refusal through, because an optional holding false still
        // counts as set.
        if (!self || answer != true)
            co_return;
        if (!downloadUrl || downloadUrl->isEmpty()) {
            showNotifier(QStringLiteral("更新接口未提供Windows平台的下载链接"));
            co_return;
        }
        if (!openWebUrl(QUrl(*downloadUrl), QStringLiteral("the update's download address")))
            showNotifier(appLocalizations().unableToOpenLink());
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!failure || !self)
        co_return;
    commonPrint().log(QStringLiteral("处理更新信息失败: ") + *failure);
    if (handleError) {
        QCoro::Task<void> telling = tw::showNotice(
            &m_parts.navigator, QStringLiteral("处理更新信息失败: ") + *failure, l.checkUpdate());
        co_await telling;
    }
}

QCoro::Task<bool> ShellUi::exportLogLines(QStringList lines) {
    QCoro::Task<bool> saving = tw::exportLogLines(std::move(lines), m_parts.picker);
    co_return co_await saving;
}

void ShellUi::listenForAppLinks(std::function<void(const QString &url)> onInstallConfig) {
    m_parts.links.initAppLinksListen(std::move(onInstallConfig));
}

} // namespace tw
