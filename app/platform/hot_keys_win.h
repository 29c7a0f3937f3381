#pragma once

// The Windows hot-key back end: RegisterHotKey on a message-only window that
// a thread of its own creates and serves (hot keys belong to the thread of
// their window). Its window and the native ids are open for tests, which post
// WM_HOTKEY themselves.

#include "platform/hot_keys.h"
#include "platform/result.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace tw::platform {

class WindowsHotKeyBackend : public HotKeyBackend {
public:
    WindowsHotKeyBackend();
    ~WindowsHotKeyBackend() override;

    std::string unsupportedReason() const override { return {}; }
    void setHandler(HotKeyHandler handler) override;
    std::vector<HotKeyRefusal> replaceAll(const std::vector<HotKeyRequest> &requests) override;

    // The message-only window (an HWND), null before the first registration.
    void *messageWindow() const { return m_window; }
    // The id RegisterHotKey got for a request, 0 when not registered.
    int nativeId(const std::string &id) const;

private:
    void run();
    Result<> startThread();
    // Runs `task` on the window's thread and waits for it.
    void onWindowThread(std::function<void()> task);

    std::thread m_thread;
    void *m_window = nullptr;
    std::string m_startError;
    bool m_started = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::function<void()>> m_tasks;
    std::map<int, std::string> m_registered; // native id -> request id
    HotKeyHandler m_handler;
    int m_nextId = 1;
};

} // namespace tw::platform
