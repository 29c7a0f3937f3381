#include "shell/window_system_events.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tw {

namespace {

// The Windows message numbers, spelled out so the decision builds and is
// tested everywhere.
constexpr unsigned kQueryEndSession = 0x0011;
constexpr unsigned kEndSession = 0x0016;

} // namespace

WindowSystemEvents::WindowSystemEvents(QObject *parent)
    : QObject(parent) {}

WindowSystemEvents::~WindowSystemEvents() {
    if (m_installed && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void WindowSystemEvents::install() {
    if (m_installed)
        return;
#ifdef Q_OS_WIN
    m_taskbarCreatedId = RegisterWindowMessageW(L"TaskbarCreated");
#endif
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_installed = true;
}

WindowSystemEvents::Message WindowSystemEvents::classify(unsigned message, quintptr wParam,
                                                         unsigned taskbarCreatedId) {
    if (taskbarCreatedId != 0 && message == taskbarCreatedId)
        return Message::taskbarCreated;
    if (message == kEndSession && wParam != 0)
        return Message::endSession;
    return Message::none;
}

bool WindowSystemEvents::handleWindowMessage(unsigned message, quintptr wParam) {
    switch (classify(message, wParam, m_taskbarCreatedId)) {
    case Message::taskbarCreated:
        emit taskbarCreated();
        return false; // other windows of the process may want it too
    case Message::endSession:
        // Several windows get it: the app leaves once.
        if (!m_terminating) {
            m_terminating = true;
            emit shouldTerminate();
            if (m_hold)
                m_hold();
        }
        return true;
    case Message::none:
        return false;
    }
    return false;
}

bool WindowSystemEvents::nativeEventFilter(const QByteArray &eventType, void *message,
                                           qintptr *result) {
#ifdef Q_OS_WIN
    if (eventType == "windows_generic_MSG" || eventType == "windows_dispatcher_MSG") {
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message == kQueryEndSession) {
            // Yes, the session may end; the app leaves on WM_ENDSESSION.
            if (result)
                *result = TRUE;
            return true;
        }
        const bool endsSession =
            classify(msg->message, msg->wParam, m_taskbarCreatedId) == Message::endSession &&
            !m_terminating;
        // The reason shows while the exit steps run, should they take a while.
        if (endsSession)
            ShutdownBlockReasonCreate(msg->hwnd, L"Tidewell is restoring your proxy settings");
        const bool handled = handleWindowMessage(msg->message, msg->wParam);
        if (endsSession)
            ShutdownBlockReasonDestroy(msg->hwnd);
        if (handled) {
            if (result)
                *result = 0;
            return true;
        }
    }
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    Q_UNUSED(result)
#endif
    return false;
}

} // namespace tw
