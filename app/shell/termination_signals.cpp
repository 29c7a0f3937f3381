/*
 * Carries SIGINT, SIGTERM and SIGHUP from a signal handler into Qt's event loop on Unix. The
 * handler writes the signal's number as one byte into a socket pair; a notifier on the other end
 * calls readSignal(), which emits terminationRequested(). The pair is global because a handler
 * gets no context, and a non-null m_notifier marks the object that set it up. Off Unix install()
 * answers false.
 */
#include "shell/termination_signals.h"

#include "log/common_print.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tw {

#ifdef Q_OS_UNIX
namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int number) {
    const unsigned char byte = static_cast<unsigned char>(number);
    // write() is among the few calls allowed in a signal handler; logging or emitting here is not.
    [[maybe_unused]] auto written = ::write(g_pipe[1], &byte, 1);
}

} // namespace
#endif

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent) {}

TerminationSignals::~TerminationSignals() {
#ifdef Q_OS_UNIX
    if (m_notifier) {
        // Default handling returns before the pair is closed, so no handler writes to a closed
        // descriptor.
        for (int number : {SIGINT, SIGTERM, SIGHUP})
            std::signal(number, SIG_DFL);
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
#endif
}

bool TerminationSignals::install() {
#ifdef Q_OS_UNIX
    if (m_notifier)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        commonPrint().log(QStringLiteral("termination signals: no socket pair"));
        return false;
    }
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    // The pair and its reader exist before the handlers are set, so the first signal already has
    // somewhere to go.
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    return true;
#else
    return false;
#endif
}

void TerminationSignals::readSignal() {
#ifdef Q_OS_UNIX
    unsigned char byte = 0;
    // One byte per call: if more are waiting, the notifier fires again, so SIGINT then SIGTERM
    // gives two signals, 2 and 15.
    if (::read(g_pipe[0], &byte, 1) == 1) {
        commonPrint().log(QStringLiteral("termination signal ") + QString::number(byte));
        emit terminationRequested(byte);
    }
#endif
}

} // namespace tw
