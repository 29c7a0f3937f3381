// The X11 key grab on a real X server: run under tests/support/with-xvfb.sh,
// which gives the test a display of its own. Key presses come from the XTEST
// extension, so they travel the same way as a real keyboard's.
#include "platform/hot_keys_x11.h"

#include "hot_key_recorder.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <optional>
#include <vector>

using namespace tw::platform;

namespace {

constexpr std::uint32_t kKeyK = 0x0007000E;
constexpr std::uint32_t kKeyF7 = 0x00070040;

class Keyboard {
public:
    Keyboard()
        : m_connection(xcb_connect(nullptr, nullptr)) {}
    ~Keyboard() { xcb_disconnect(m_connection); }

    bool ok() const { return !xcb_connection_has_error(m_connection); }
    xcb_connection_t *connection() const { return m_connection; }

    xcb_keycode_t keycode(xcb_keysym_t keysym) const {
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count),
            nullptr);
        xcb_keycode_t found = 0;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < count && !found; ++i)
            if (keysyms[i * reply->keysyms_per_keycode] == keysym)
                found = static_cast<xcb_keycode_t>(setup->min_keycode + i);
        std::free(reply);
        return found;
    }

    // Presses the keys in order and releases them in reverse.
    void chord(std::initializer_list<xcb_keysym_t> keysyms) {
        std::vector<xcb_keycode_t> codes;
        for (xcb_keysym_t keysym : keysyms)
            codes.push_back(keycode(keysym));
        for (xcb_keycode_t code : codes)
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0,
                                0);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0,
                                0, 0);
        xcb_aux_sync();
    }

    // One key going down or up, sent at once.
    void press(xcb_keycode_t code) { fake(XCB_KEY_PRESS, code); }
    void release(xcb_keycode_t code) { fake(XCB_KEY_RELEASE, code); }

private:
    void fake(std::uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_aux_sync();
    }

    void xcb_aux_sync() {
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection;
};

constexpr xcb_keysym_t kControlL = 0xFFE3;
constexpr xcb_keysym_t kShiftL = 0xFFE1;
constexpr xcb_keysym_t kAltL = 0xFFE9;
constexpr xcb_keysym_t kCapsLock = 0xFFE5;

class X11HotKeys : public ::testing::Test {
protected:
    void SetUp() override {
        const char *display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "needs an X display (tests/support/with-xvfb.sh)";
        ASSERT_TRUE(keyboard.ok());
        backend.setHandler([this](const std::string &id) { recorder.record(id); });
    }

    Keyboard keyboard;
    X11HotKeyBackend backend{std::getenv("DISPLAY") ? std::getenv("DISPLAY") : ""};
    tw::test::HotKeyRecorder recorder;
};

} // namespace

TEST_F(X11HotKeys, AGrabbedChordReachesTheHandlerEvenWithCapsLockOn) {
    ASSERT_TRUE(backend
                    .replaceAll({{"view", kKeyK, kHotKeyControl | kHotKeyShift},
                                 {"start", kKeyF7, kHotKeyAlt}})
                    .empty());
    keyboard.chord({kControlL, kShiftL, 'k'});
    EXPECT_EQ(recorder.waitForPress(0), "view");

    keyboard.chord({kCapsLock}); // Caps Lock on
    keyboard.chord({kAltL, 0xFFC4});
    EXPECT_EQ(recorder.waitForPress(1), "start");
    keyboard.chord({kCapsLock}); // and off again
}

TEST_F(X11HotKeys, ReplacingReleasesTheOldGrabs) {
    ASSERT_TRUE(backend.replaceAll({{"view", kKeyK, kHotKeyControl}}).empty());
    ASSERT_TRUE(backend.replaceAll({{"mode", kKeyF7, kHotKeyControl}}).empty());
    keyboard.chord({kControlL, 'k'}); // no longer grabbed
    keyboard.chord({kControlL, 0xFFC4});
    EXPECT_EQ(recorder.waitForPress(0), "mode");
    EXPECT_EQ(recorder.count(), 1u);

    // Released grabs are free for another program.
    xcb_void_cookie_t cookie = xcb_grab_key_checked(
        keyboard.connection(), 1,
        xcb_setup_roots_iterator(xcb_get_setup(keyboard.connection())).data->root,
        XCB_MOD_MASK_CONTROL, keyboard.keycode('k'), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t *error = xcb_request_check(keyboard.connection(), cookie);
    EXPECT_EQ(error, nullptr);
    std::free(error);
}

TEST_F(X11HotKeys, AChordAnotherProgramHoldsAndUnusableModifiersAreReported) {
    xcb_void_cookie_t cookie = xcb_grab_key_checked(
        keyboard.connection(), 1,
        xcb_setup_roots_iterator(xcb_get_setup(keyboard.connection())).data->root,
        XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, keyboard.keycode('k'), XCB_GRAB_MODE_ASYNC,
        XCB_GRAB_MODE_ASYNC);
    std::free(xcb_request_check(keyboard.connection(), cookie));

    const auto refused = backend.replaceAll({{"view", kKeyK, kHotKeyControl | kHotKeyAlt},
                                             {"tun", kKeyF7, kHotKeyControl | kHotKeyFn},
                                             {"start", kKeyF7, kHotKeyControl}});
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0],
              (HotKeyRefusal{"view", "the key combination is taken by another program"}));
    EXPECT_EQ(refused[1], (HotKeyRefusal{"tun", "fn can't be a hot-key modifier"}));
    keyboard.chord({kControlL, 0xFFC4});
    EXPECT_EQ(recorder.waitForPress(0), "start");
}

// Registering waits for the server's replies on the caller's thread; a key
// press that arrives meanwhile is read into the connection's queue there,
// and must still reach the handler without waiting for another X event.
TEST_F(X11HotKeys, APressReadWhileRegisteringIsDeliveredAtOnce) {
    const std::vector<HotKeyRequest> keys = {{"view", kKeyK, kHotKeyControl},
                                             {"start", kKeyF7, kHotKeyControl},
                                             {"mode", kKeyK, kHotKeyControl | kHotKeyShift}};
    ASSERT_TRUE(backend.replaceAll(keys).empty());
    for (std::size_t round = 0; round < 40; ++round) {
        // Only the press goes out, so no later event (a release) could
        // carry it along.
        const xcb_keycode_t control = keyboard.keycode(kControlL);
        const xcb_keycode_t k = keyboard.keycode('k');
        keyboard.press(control);
        keyboard.press(k);
        ASSERT_TRUE(backend.replaceAll(keys).empty());
        ASSERT_EQ(recorder.waitForPress(round), "view") << "round " << round;
        keyboard.release(k);
        keyboard.release(control);
    }
}

// Under a layout without Latin letters (here the K key types Cyrillic el on
// every level) a hot key recorded as K still grabs that key: the recorder
// reads the key's code, and so does the grab.
TEST_F(X11HotKeys, ALetterKeyIsGrabbedUnderANonLatinLayout) {
    const xcb_keycode_t k = keyboard.keycode('k');
    const std::optional<unsigned> evdevK = hidToX11Keycode(kKeyK);
    if (keyboard.keycode(0xFF52) != 111 || !evdevK || *evdevK != k)
        GTEST_SKIP() << "the display does not number its keys as evdev does";
    xcb_connection_t *connection = keyboard.connection();
    auto *reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, k, 1), nullptr);
    ASSERT_NE(reply, nullptr);
    const std::uint8_t perKeycode = reply->keysyms_per_keycode;
    const xcb_keysym_t *old = xcb_get_keyboard_mapping_keysyms(reply);
    const std::vector<xcb_keysym_t> latin(old, old + perKeycode);
    std::free(reply);
    const auto remap = [&](const std::vector<xcb_keysym_t> &keysyms) {
        std::free(xcb_request_check(connection, xcb_change_keyboard_mapping_checked(
                                                    connection, 1, k, perKeycode, keysyms.data())));
    };
    constexpr xcb_keysym_t kCyrillicEl = 0x6CC;
    remap(std::vector<xcb_keysym_t>(perKeycode, kCyrillicEl));
    ASSERT_EQ(keyboard.keycode('k'), 0);

    const auto refused = backend.replaceAll({{"view", kKeyK, kHotKeyControl | kHotKeyShift}});
    const xcb_keycode_t control = keyboard.keycode(kControlL);
    const xcb_keycode_t shift = keyboard.keycode(kShiftL);
    keyboard.press(control);
    keyboard.press(shift);
    keyboard.press(k);
    keyboard.release(k);
    keyboard.release(shift);
    keyboard.release(control);
    remap(latin);
    ASSERT_TRUE(refused.empty()) << refused.front().reason;
    EXPECT_EQ(recorder.waitForPress(0), "view");
}

TEST(X11HotKeyDesktop, AWaylandSessionHasNoGlobalHotKeys) {
    const char *old = std::getenv("XDG_SESSION_TYPE");
    const std::string saved = old ? old : "";
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    EXPECT_EQ(X11HotKeyBackend::desktopProblem(), kHotKeysUnsupported);
    auto backend = makeSystemHotKeyBackend();
    EXPECT_EQ(backend->unsupportedReason(), kHotKeysUnsupported);
    if (old)
        setenv("XDG_SESSION_TYPE", saved.c_str(), 1);
    else
        unsetenv("XDG_SESSION_TYPE");
}
