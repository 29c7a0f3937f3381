/*
 * Asks hooks for the platform's work, so the same code serves Windows and the other platforms.
 * checkIsAdmin decides whether the helper service is usable, and authorizeCore builds on it,
 * registering the service only when that check gives false. The window hooks are empty by default
 * and come later through setWindowHooks.
 */
#include "system/system.h"

#include "base/process_wide.h"

#include "system/request.h"
#include "system/windows.h"

#include <QCoreApplication>
#include <QOperatingSystemVersion>
#include <QSysInfo>

namespace tw {

// windows() is read once, here, so the Windows instance must be made first; request() is looked up
// at each ping.
System::System(QObject *parent)
    : System(Hooks{windows(), [] { return request().pingHelper(); }, {}, {}}, parent) {}

System::System(Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_hooks(std::move(hooks)) {}

int System::version() const {
    const int major = QOperatingSystemVersion::current().majorVersion();
    if (major > 0)
        return major;
    // Linux reports no product version: the kernel's major number.
    return QSysInfo::kernelVersion().section(QLatin1Char('.'), 0, 0).toInt();
}

QCoro::Task<bool> System::checkIsAdmin() {
    if (m_hooks.windows) {
        auto checkingService = m_hooks.windows->checkService();
        const WindowsHelperServiceStatus status = co_await checkingService;
        co_return status == WindowsHelperServiceStatus::running;
    }
    if (m_hooks.pingHelper) {
        auto pingingHelper = m_hooks.pingHelper();
        const bool answers = co_await pingingHelper;
        co_return answers;
    }
    co_return false;
}

// none means nothing had to be done, success that the registration was launched just now, error
// that it failed or that there are no Windows operations to do it with.
QCoro::Task<AuthorizeCode> System::authorizeCore() {
    auto checkingIsAdmin = checkIsAdmin();
    const bool admin = co_await checkingIsAdmin;
    if (admin)
        co_return AuthorizeCode::none;
    if (!m_hooks.windows)
        co_return AuthorizeCode::error;
    auto registeringService = m_hooks.windows->registerService();
    const bool registered = co_await registeringService;
    co_return registered ? AuthorizeCode::success : AuthorizeCode::error;
}

void System::back() {
    if (m_hooks.hideWindow)
        m_hooks.hideWindow();
}

void System::exit() {
    if (m_hooks.closeWindow)
        m_hooks.closeWindow();
    else
        QCoreApplication::exit(0);
}

void System::setWindowHooks(std::function<void()> hide, std::function<void()> close) {
    m_hooks.hideWindow = std::move(hide);
    m_hooks.closeWindow = std::move(close);
}

System &system() {
    return ProcessWide<System>::get();
}

} // namespace tw
