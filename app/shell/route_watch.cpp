/*
 * Listens on Linux to the kernel's route netlink socket and turns whatever messages are queued
 * into one changed() signal. open() subscribes a non-blocking socket and hands it to a
 * QSocketNotifier, which calls drain() when there is something to read; close() undoes both and
 * the destructor calls it. A negative m_fd means closed, so open() and close() may be repeated. On
 * other systems open() answers false and nothing is signalled.
 */
#include "shell/route_watch.h"

#include "log/common_print.h"

#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace tw {

RouteWatch::RouteWatch(QObject *parent)
    : QObject(parent) {}

RouteWatch::~RouteWatch() {
    close();
}

#ifdef Q_OS_LINUX

namespace {

void logFailure(const char *step) {
    commonPrint().log(QStringLiteral("route watch: %1 failed: %2")
                          .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno))));
}

} // namespace

bool RouteWatch::open() {
    if (isOpen())
        return true;
    // Non-blocking because drain() reads until nothing is left; a blocking socket would hang the
    // thread on that last read.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        logFailure("socket");
        return false;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                        RTMGRP_IPV6_ROUTE;
    socklen_t length = sizeof address;
    // Port 0 in bind() lets the kernel pick a free one; getsockname() writes the pick back into
    // address for m_port.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // Logged before the descriptor is closed, since ::close() may overwrite errno.
        logFailure("bind");
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_port = address.nl_pid;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &RouteWatch::drain);
    return true;
}

void RouteWatch::close() {
    if (!isOpen())
        return;
    // The notifier goes first, as it must not watch a closed descriptor.
    delete m_notifier;
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    m_port = 0;
}

void RouteWatch::drain() {
    // A burst (a link going down takes its addresses and routes along) is
    // read at once and reported once.
    bool fromKernel = false;
    char buffer[8192];
    while (true) {
        sockaddr_nl sender{};
        socklen_t length = sizeof sender;
        const ssize_t got = ::recvfrom(m_fd, buffer, sizeof buffer, 0,
                                       reinterpret_cast<sockaddr *>(&sender), &length);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == ENOBUFS) {
                // The kernel dropped messages for us: something changed.
                fromKernel = true;
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                logFailure("read");
            break;
        }
        // Port 0 is the kernel itself. A message from another process is taken off the queue but
        // does not count.
        if (length == sizeof sender && sender.nl_family == AF_NETLINK && sender.nl_pid == 0)
            fromKernel = true;
    }
    if (fromKernel)
        emit changed();
}

#else

bool RouteWatch::open() {
    return false;
}
void RouteWatch::close() {}
void RouteWatch::drain() {}

#endif

} // namespace tw
