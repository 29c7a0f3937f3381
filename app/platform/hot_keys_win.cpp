/*
 * Registers key requests with the system and calls a handler with the request's id at each press.
 * The first replaceAll starts a thread that creates the window and serves its messages; replaceAll
 * hands that thread work through m_tasks and a posted message, then sleeps on m_changed until it
 * is done. Presses arrive on the same thread as WM_HOTKEY, where m_registered leads from the
 * native id to the request. m_mutex guards the tasks, the handler and that map, and is free while
 * a task or the handler runs.
 */
#include "platform/hot_keys_win.h"

#include <windows.h>

namespace tw::platform {

namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr UINT kQuit = WM_APP + 2;
constexpr wchar_t kWindowClass[] = L"TidewellHotKeyWindow";

// MOD_NOREPEAT is set whatever the modifiers, so holding a combination down gives one press.
// Control and shift, for example, become MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT.
UINT windowsModifiers(unsigned modifiers) {
    UINT out = MOD_NOREPEAT;
    if (modifiers & kHotKeyAlt)
        out |= MOD_ALT;
    if (modifiers & kHotKeyControl)
        out |= MOD_CONTROL;
    if (modifiers & kHotKeyShift)
        out |= MOD_SHIFT;
    if (modifiers & kHotKeyMeta)
        out |= MOD_WIN;
    return out;
}

std::string systemError(DWORD code) {
    if (code == ERROR_HOTKEY_ALREADY_REGISTERED)
        return "the key combination is taken by another program";
    return "the system refused the key (error " + std::to_string(code) + ")";
}

} // namespace

WindowsHotKeyBackend::WindowsHotKeyBackend() = default;

WindowsHotKeyBackend::~WindowsHotKeyBackend() {
    // Without a registration no thread was started and there is nothing to end. The quit is posted
    // because only the thread that created a window can destroy it.
    if (m_thread.joinable()) {
        if (m_window) // else the thread ended when the window failed
            PostMessageW(static_cast<HWND>(m_window), kQuit, 0, 0);
        m_thread.join();
    }
}

void WindowsHotKeyBackend::setHandler(HotKeyHandler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

int WindowsHotKeyBackend::nativeId(const std::string &id) const {
    std::lock_guard lock(m_mutex);
    for (const auto &[nativeId, requestId] : m_registered)
        if (requestId == id)
            return nativeId;
    return 0;
}

// Starts the thread on the first call and waits until run() has published a window or an error.
// m_started stays set after a failure, so later calls return the same error and start no second
// thread.
Result<> WindowsHotKeyBackend::startThread() {
    std::unique_lock lock(m_mutex);
    if (!m_started) {
        m_started = true;
        m_thread = std::thread([this] { run(); });
    }
    m_changed.wait(lock, [this] { return m_window != nullptr || !m_startError.empty(); });
    if (m_window == nullptr)
        return Failure{m_startError};
    return {};
}

void WindowsHotKeyBackend::run() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass); // a second back end finds the class registered
    HWND window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  instance, nullptr);
    {
        std::lock_guard lock(m_mutex);
        if (window)
            m_window = window;
        else
            m_startError =
                "no message window for hot keys (error " + std::to_string(GetLastError()) + ")";
    }
    m_changed.notify_all();
    if (!window)
        return;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == window && msg.message == WM_HOTKEY) {
            HotKeyHandler handler;
            std::string id;
            {
                std::lock_guard lock(m_mutex);
                // Native ids move on with each registration: once ids 1 and 2 are replaced by 3
                // and 4, a queued press of 1 finds no entry and is ignored.
                auto found = m_registered.find(static_cast<int>(msg.wParam));
                if (found != m_registered.end()) {
                    id = found->second;
                    handler = m_handler;
                }
            }
            // Called with the mutex free, so the handler may use setHandler or nativeId. It must
            // not call replaceAll, which would wait for this very thread.
            if (handler)
                handler(id);
            continue;
        }
        if (msg.hwnd == window && msg.message == kRunTasks) {
            std::vector<std::function<void()>> tasks;
            {
                std::lock_guard lock(m_mutex);
                tasks.swap(m_tasks);
            }
            for (auto &task : tasks)
                task();
            continue;
        }
        if (msg.hwnd == window && msg.message == kQuit) {
            // Read without the lock: only tasks change the map, and they run on this thread.
            for (const auto &entry : m_registered)
                UnregisterHotKey(window, entry.first);
            DestroyWindow(window);
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void WindowsHotKeyBackend::onWindowThread(std::function<void()> task) {
    bool done = false;
    {
        std::lock_guard lock(m_mutex);
        // task and done are captured by reference, which holds because the caller sleeps below
        // until done is set. Setting it under the mutex keeps the wake-up from slipping in between
        // the caller's check and its sleep.
        m_tasks.push_back([this, &task, &done] {
            task();
            std::lock_guard inner(m_mutex);
            done = true;
            m_changed.notify_all();
        });
    }
    PostMessageW(static_cast<HWND>(m_window), kRunTasks, 0, 0);
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&done] { return done; });
}

std::vector<HotKeyRefusal>
WindowsHotKeyBackend::replaceAll(const std::vector<HotKeyRequest> &requests) {
    std::vector<HotKeyRefusal> refused;
    const Result<> started = startThread();
    if (!started) {
        for (const HotKeyRequest &request : requests)
            refused.push_back({request.id, started.error()});
        return refused;
    }
    onWindowThread([&] {
        HWND window = static_cast<HWND>(m_window);
        std::map<int, std::string> previous;
        {
            std::lock_guard lock(m_mutex);
            previous.swap(m_registered);
        }
        // The old keys go first, or a request that keeps its combination would collide with its
        // own earlier registration.
        for (const auto &entry : previous)
            UnregisterHotKey(window, entry.first);
        std::map<int, std::string> registered;
        for (const HotKeyRequest &request : requests) {
            if (auto problem = hotKeyRequestProblem(request, hidToVirtualKey)) {
                refused.push_back({request.id, *problem});
                continue;
            }
            // m_nextId is used on the window's thread alone and needs no lock. After 0xBFFF it
            // returns to 1, not 0, which nativeId keeps for "not registered".
            const int id = m_nextId++;
            if (m_nextId > 0xBFFF) // the range RegisterHotKey allows applications
                m_nextId = 1;
            if (!RegisterHotKey(window, id, windowsModifiers(request.modifiers),
                                *hidToVirtualKey(request.key))) {
                refused.push_back({request.id, systemError(GetLastError())});
                continue;
            }
            registered[id] = request.id;
        }
        std::lock_guard lock(m_mutex);
        m_registered = std::move(registered);
    });
    return refused;
}

std::unique_ptr<HotKeyBackend> makeSystemHotKeyBackend() {
    return std::make_unique<WindowsHotKeyBackend>();
}

} // namespace tw::platform
