#pragma once

// The X11 hot-key back end: a passive key grab on the root window of its own
// XCB connection, read by a thread of its own. Each key is grabbed with and
// without Caps Lock and Num Lock, so a lock that is on doesn't hide it. On a
// Wayland session, or without an X display, it reports that global hot keys
// are not supported on this desktop.

#include "platform/hot_keys.h"
#include "platform/result.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

struct xcb_connection_t;

namespace tw::platform {

class X11HotKeyBackend : public HotKeyBackend {
public:
    // `display` empty: the DISPLAY of the environment.
    explicit X11HotKeyBackend(std::string display = {});
    ~X11HotKeyBackend() override;

    std::string unsupportedReason() const override { return m_unsupported; }
    void setHandler(HotKeyHandler handler) override;
    std::vector<HotKeyRefusal> replaceAll(const std::vector<HotKeyRequest> &requests) override;

    // Why the desktop offers no global hot keys, or empty: a Wayland session
    // (its X server sees keys only while one of its own windows has the
    // focus) or no X display.
    static std::string desktopProblem();

private:
    Result<> connect();
    void run();
    void ungrabAll();
    // Makes the event thread look at the connection's event queue again.
    void wakeEventThread();

    std::string m_display;
    std::string m_unsupported;
    xcb_connection_t *m_connection = nullptr;
    unsigned m_root = 0;
    int m_wakeFd[2] = {-1, -1};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
    std::mutex m_mutex;
    HotKeyHandler m_handler;
    // (keycode, modifier mask) -> request id
    std::map<std::pair<unsigned, unsigned>, std::string> m_grabs;
};

} // namespace tw::platform
