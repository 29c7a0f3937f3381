/*
 * Grabs key combinations on the root window and calls a handler with the request's id when one is
 * pressed. The first replaceAll connects and starts the event thread; from then on the calling
 * thread makes and removes grabs while the event thread reads key presses from the same
 * connection. The two share m_grabs and m_handler under m_mutex, and a pipe wakes the event thread
 * from its poll. A grab is keyed by keycode and modifier mask without the locks, and a press is
 * reduced to the same pair before it is looked up.
 */
#include "platform/hot_keys_x11.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace tw::platform {

namespace {

// A grab matches the modifier state exactly, so each combination is grabbed once for each of these
// four lock states. The order matters to replaceAll, which undoes a partial grab by index.
constexpr unsigned kIgnoredLocks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                      XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Strips the locks and the mouse-button bits from a press. Control and shift with Num Lock on
// arrive as 4 + 1 + 16 = 21; the mask leaves 5, the value x11Modifiers gave when the key was
// grabbed.
constexpr unsigned kModifierMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr std::uint8_t kBadAccess = 10;

unsigned x11Modifiers(unsigned modifiers) {
    unsigned out = 0;
    if (modifiers & kHotKeyAlt)
        out |= XCB_MOD_MASK_1;
    if (modifiers & kHotKeyControl)
        out |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kHotKeyShift)
        out |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kHotKeyMeta)
        out |= XCB_MOD_MASK_4;
    return out;
}

// The server's keyboard map, read once per registration.
class KeyboardMap {
public:
    explicit KeyboardMap(xcb_connection_t *connection) {
        const xcb_setup_t *setup = xcb_get_setup(connection);
        m_min = setup->min_keycode;
        m_max = setup->max_keycode;
        const int count = int(m_max) - int(m_min) + 1;
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
        // With no reply m_perKeycode stays 0 and the table empty: keycodeOf then answers 0 for any
        // keysym, and replaceAll refuses the requests that get that far.
        if (!reply)
            return;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply);
        m_perKeycode = reply->keysyms_per_keycode;
        // The keysyms lie inside the reply, so they are copied before it is freed. Each keycode
        // has a row of m_perKeycode entries, the first row belonging to m_min.
        m_keysyms.assign(keysyms, keysyms + std::size_t(count) * m_perKeycode);
        std::free(reply);
    }

    // The keycode that types `keysym`, preferring one where it is the first
    // level; 0 when the keyboard has none.
    unsigned keycodeOf(unsigned keysym) const {
        const std::size_t count = m_perKeycode ? m_keysyms.size() / m_perKeycode : 0;
        // The level is the outer loop, so a key with the keysym on its first level wins over a
        // lower keycode that has it only with shift. With m_min 8 and 4 keysyms per key, a match
        // at index 41 is row 10, level 1, hence keycode 18.
        for (unsigned level = 0; level < m_perKeycode; ++level)
            for (std::size_t i = 0; i < count; ++i)
                if (m_keysyms[i * m_perKeycode + level] == keysym)
                    return m_min + unsigned(i);
        return 0;
    }

    // The key to grab for a HID usage. The recorder reads the key's code,
    // which names the key whatever layout is active, so the grab takes that
    // same key where the server numbers its keys as evdev does (its Up arrow
    // is 111); a letter of a Latin layout is then also found under a Cyrillic
    // or Greek one. Elsewhere, the key that types the usage's keysym.
    unsigned keycodeFor(std::uint32_t hidUsage) const {
        constexpr unsigned kUpKeysym = 0xFF52;
        constexpr unsigned kEvdevUp = 111;
        if (keycodeOf(kUpKeysym) == kEvdevUp)
            if (const std::optional<unsigned> code = hidToX11Keycode(hidUsage))
                if (*code >= m_min && *code <= m_max)
                    return *code;
        const std::optional<unsigned> keysym = hidToX11Keysym(hidUsage);
        return keysym ? keycodeOf(*keysym) : 0;
    }

private:
    unsigned m_min = 0;
    unsigned m_max = 0;
    unsigned m_perKeycode = 0;
    std::vector<xcb_keysym_t> m_keysyms;
};

} // namespace

X11HotKeyBackend::X11HotKeyBackend(std::string display)
    : m_display(std::move(display)) {
    if (m_display.empty())
        m_unsupported = desktopProblem();
}

X11HotKeyBackend::~X11HotKeyBackend() {
    // The flag is set before the wake-up, as run() checks it only after draining the pipe. The
    // thread must have ended before the connection and the pipe it uses are closed; closing the
    // connection also makes the server drop the grabs.
    if (m_thread.joinable()) {
        m_stopping = true;
        wakeEventThread();
        m_thread.join();
    }
    if (m_connection)
        xcb_disconnect(m_connection);
    for (int fd : m_wakeFd)
        if (fd >= 0)
            ::close(fd);
}

std::string X11HotKeyBackend::desktopProblem() {
    const char *session = std::getenv("XDG_SESSION_TYPE");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    // Checked before DISPLAY, because a Wayland session often sets that too for its own X server.
    if ((session && std::strcmp(session, "wayland") == 0) || (wayland && *wayland))
        return kHotKeysUnsupported;
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return kHotKeysUnsupported;
    return {};
}

void X11HotKeyBackend::setHandler(HotKeyHandler handler) {
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

Result<> X11HotKeyBackend::connect() {
    if (m_connection)
        return {};
    int screenNumber = 0;
    xcb_connection_t *connection =
        xcb_connect(m_display.empty() ? nullptr : m_display.c_str(), &screenNumber);
    // xcb_connect returns an object even when it fails, and that object must be released with
    // xcb_disconnect as well.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return Failure{"no connection to the X display"};
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // xcb_connect gives the number of the preferred screen; the iterator is stepped that many
    // times, and rem reaches 0 if there are fewer screens.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem || ::pipe2(m_wakeFd, O_CLOEXEC | O_NONBLOCK) != 0) {
        xcb_disconnect(connection);
        return Failure{"no screen on the X display"};
    }
    // The members are set before the thread starts, since run() reads them without a lock.
    m_connection = connection;
    m_root = screens.data->root;
    m_thread = std::thread([this] { run(); });
    return {};
}

void X11HotKeyBackend::wakeEventThread() {
    const char wake = 1;
    // The pipe does not block. If it is full the byte is lost, but the unread bytes already there
    // wake the thread just the same.
    [[maybe_unused]] auto written = ::write(m_wakeFd[1], &wake, 1);
}

void X11HotKeyBackend::run() {
    pollfd fds[2] = {{xcb_get_file_descriptor(m_connection), POLLIN, 0}, {m_wakeFd[0], POLLIN, 0}};
    for (;;) {
        // The queue is emptied before each poll, which watches only the socket and would sleep on
        // events XCB has already read from it.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // The top bit marks an event that a client sent with SendEvent; it is masked off so
            // that the type compares equal either way.
            if ((event->response_type & 0x7F) == XCB_KEY_PRESS) {
                auto *press = reinterpret_cast<xcb_key_press_event_t *>(event);
                HotKeyHandler handler;
                std::string id;
                {
                    std::lock_guard lock(m_mutex);
                    auto found = m_grabs.find({press->detail, press->state & kModifierMask});
                    if (found != m_grabs.end()) {
                        id = found->second;
                        handler = m_handler;
                    }
                }
                // Runs with the mutex free, on a copy of the handler, so a slow handler doesn't
                // hold up setHandler or replaceAll.
                if (handler)
                    handler(id);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(m_connection))
            return;
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents) {
            char drained[64];
            [[maybe_unused]] auto read = ::read(m_wakeFd[0], drained, sizeof drained);
            if (m_stopping)
                return;
        }
    }
}

void X11HotKeyBackend::ungrabAll() {
    std::map<std::pair<unsigned, unsigned>, std::string> grabs;
    {
        std::lock_guard lock(m_mutex);
        // Emptied before the server is told, so a press of an old key that is read in the meantime
        // finds no entry and calls nothing.
        grabs.swap(m_grabs);
    }
    for (const auto &entry : grabs)
        for (unsigned locks : kIgnoredLocks)
            xcb_ungrab_key(m_connection, static_cast<xcb_keycode_t>(entry.first.first), m_root,
                           static_cast<std::uint16_t>(entry.first.second | locks));
    xcb_flush(m_connection);
}

std::vector<HotKeyRefusal>
X11HotKeyBackend::replaceAll(const std::vector<HotKeyRequest> &requests) {
    std::vector<HotKeyRefusal> refused;
    if (m_unsupported.empty()) {
        const Result<> connected = connect();
        // A failed connection is remembered: unsupportedReason reports it from now on, and later
        // calls refuse their requests without trying again.
        if (!connected)
            m_unsupported = connected.error();
    }
    if (!m_unsupported.empty()) {
        for (const HotKeyRequest &request : requests)
            refused.push_back({request.id, m_unsupported});
        return refused;
    }
    ungrabAll();
    std::map<std::pair<unsigned, unsigned>, std::string> grabs;
    const KeyboardMap keyboard(m_connection);
    for (const HotKeyRequest &request : requests) {
        if (auto problem = hotKeyRequestProblem(request, hidToX11Keysym)) {
            refused.push_back({request.id, *problem});
            continue;
        }
        const unsigned keycode = keyboard.keycodeFor(request.key);
        if (keycode == 0) {
            refused.push_back({request.id, "the keyboard has no such key"});
            continue;
        }
        const unsigned mask = x11Modifiers(request.modifiers);
        // The server lets one client grab the same combination again without an error, so a
        // duplicate has to be found here. The first request keeps the key and the later one is
        // refused.
        if (grabs.count({keycode, mask})) {
            refused.push_back({request.id, "the key combination is used twice"});
            continue;
        }
        std::string problem;
        int grabbed = 0;
        for (unsigned locks : kIgnoredLocks) {
            xcb_void_cookie_t cookie = xcb_grab_key_checked(
                m_connection, 1, m_root, static_cast<std::uint16_t>(mask | locks),
                static_cast<xcb_keycode_t>(keycode), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Waits for the server's answer to this one grab, so that a refusal can be tied to its
            // request.
            if (xcb_generic_error_t *grabError = xcb_request_check(m_connection, cookie)) {
                problem = grabError->error_code == kBadAccess
                              ? "the key combination is taken by another program"
                              : "the X server refused the key (error " +
                                    std::to_string(grabError->error_code) + ")";
                std::free(grabError);
                break;
            }
            ++grabbed;
        }
        if (!problem.empty()) {
            // A key counts only with all its lock states grabbed. If the third grab fails, grabbed
            // is 2, and the grabs without locks and with Caps Lock are taken back.
            for (int i = 0; i < grabbed; ++i)
                xcb_ungrab_key(m_connection, static_cast<xcb_keycode_t>(keycode), m_root,
                               static_cast<std::uint16_t>(mask | kIgnoredLocks[i]));
            refused.push_back({request.id, problem});
            continue;
        }
        grabs[{keycode, mask}] = request.id;
    }
    xcb_flush(m_connection);
    {
        // The new map is put in place in one step, so the event thread sees either no keys or the
        // complete set.
        std::lock_guard lock(m_mutex);
        m_grabs = std::move(grabs);
    }
    // Waiting for the replies above read whatever the server had sent, key
    // presses included, into the connection's queue, where the event thread's
    // poll() does not see them: it looks at the queue again now.
    wakeEventThread();
    return refused;
}

std::unique_ptr<HotKeyBackend> makeSystemHotKeyBackend() {
    const std::string problem = X11HotKeyBackend::desktopProblem();
    if (!problem.empty())
        return std::make_unique<UnsupportedHotKeyBackend>(problem);
    return std::make_unique<X11HotKeyBackend>();
}

} // namespace tw::platform
