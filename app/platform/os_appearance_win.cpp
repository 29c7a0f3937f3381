/*
 * Reads the appearance values from the current user's registry and watches their keys from a
 * background thread. start() opens the keys, pairs each with an event, adds a stop event and waits
 * until the thread reports whether any notification was armed. The thread then turns each
 * signalled key event into a callback, until stop() sets the stop event, joins the thread and
 * closes the handles. The lists of keys and events have no lock: they change only while no watch
 * thread runs.
 */
#include "platform/os_appearance.h"

#include <windows.h>

#include <future>
#include <thread>
#include <vector>

namespace tw::platform {

namespace {

std::optional<DWORD> readDword(const std::wstring &subKey, const std::wstring &name) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The type filter makes a value that is not a DWORD fail, so it counts as missing.
    if (RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace

AppearanceReading readAppearance(const AppearanceKeys &keys) {
    AppearanceReading reading;
    if (const auto light = readDword(keys.personalizeKey, keys.lightThemeValue))
        reading.darkMode = *light == 0;
    if (const auto accent = readDword(keys.dwmKey, keys.accentValue))
        reading.accentColor = argbFromDwmColor(*accent);
    if (keys.readAnimationSetting) {
        BOOL enabled = TRUE;
        if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &enabled, 0))
            reading.animationsEnabled = enabled != FALSE;
    }
    return reading;
}

// One thread waits on a change event per key and on a stop event; each change
// re-arms its key's notification before the callback runs, so no change made
// during the callback is missed.
struct AppearanceWatcher::Impl {
    AppearanceKeys keys;
    std::function<void()> onChange;
    std::vector<HKEY> watched;
    std::vector<HANDLE> events; // one per watched key, then the stop event
    std::thread thread;

    ~Impl() { close(); }

    // Runs only when the thread has ended, because the thread waits on these handles. Clearing the
    // lists lets a second call do nothing.
    void close() {
        for (HKEY key : watched)
            RegCloseKey(key);
        for (HANDLE event : events)
            CloseHandle(event);
        watched.clear();
        events.clear();
    }

    bool arm(size_t index) {
        // The last TRUE makes the call return at once and signal the event later. Each call
        // reports a single change, hence the re-arming in run().
        return RegNotifyChangeKeyValue(watched[index], TRUE,
                                       REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_NAME,
                                       events[index], TRUE) == ERROR_SUCCESS;
    }

    // Arms every key from this thread (a notification ends with the thread
    // that asked for it), reports which ones took, then waits.
    void run(std::promise<bool> armed) {
        const size_t keyCount = watched.size();
        bool any = false;
        // arm(i) stands first so that it still runs for the second key when the first has
        // succeeded.
        for (size_t i = 0; i < keyCount; ++i)
            any = arm(i) || any;
        armed.set_value(any);
        if (!any)
            return;
        for (;;) {
            const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(events.size()),
                                                        events.data(), FALSE, INFINITE);
            if (result < WAIT_OBJECT_0 || result >= WAIT_OBJECT_0 + events.size())
                return; // the wait itself failed: nothing more can be watched
            // Events lie in the order of `watched`: with two keys, 0 and 1 are changes and 2 is
            // the stop.
            const size_t index = result - WAIT_OBJECT_0;
            if (index == keyCount)
                return; // stop
            arm(index);
            if (onChange)
                onChange();
        }
    }
};

AppearanceWatcher::AppearanceWatcher(AppearanceKeys keys, std::function<void()> onChange)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->keys = std::move(keys);
    m_impl->onChange = std::move(onChange);
}

AppearanceWatcher::~AppearanceWatcher() {
    stop();
}

Result<> AppearanceWatcher::start() {
    if (m_impl->thread.joinable())
        return {};
    m_impl->close();
    for (const std::wstring *subKey : {&m_impl->keys.personalizeKey, &m_impl->keys.dwmKey}) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subKey->c_str(), 0, KEY_NOTIFY, &key) != ERROR_SUCCESS)
            continue;
        // Auto-reset: the wait that returns for this event also clears it, so the loop never
        // resets it.
        HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!event) {
            RegCloseKey(key);
            continue;
        }
        m_impl->watched.push_back(key);
        m_impl->events.push_back(event);
    }
    if (m_impl->watched.empty())
        return Failure{"none of the appearance keys can be opened"};
    HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!stopEvent) {
        m_impl->close();
        return Failure{"no event to stop the watch with"};
    }
    m_impl->events.push_back(stopEvent);
    std::promise<bool> armed;
    std::future<bool> armedResult = armed.get_future();
    m_impl->thread = std::thread(
        [impl = m_impl.get(), armed = std::move(armed)]() mutable { impl->run(std::move(armed)); });
    // Blocks until run() has tried every key. On false the thread is already returning, so the
    // join needs no stop event.
    if (armedResult.get())
        return {};
    m_impl->thread.join();
    m_impl->close();
    return Failure{"no appearance key takes a change notification"};
}

// Waits for a running callback to finish, so it must not be called from `onChange` itself: the
// thread would be joining itself.
void AppearanceWatcher::stop() {
    if (!m_impl->thread.joinable())
        return;
    SetEvent(m_impl->events.back());
    m_impl->thread.join();
    m_impl->close();
}

} // namespace tw::platform
