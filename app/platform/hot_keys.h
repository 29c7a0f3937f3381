#pragma once

// System-wide hot keys without Qt. A key is named by its USB HID usage
// (page << 16 | usage, the form the hot-key settings store) and a set of
// modifiers. Back ends: RegisterHotKey on a message-only window of its own
// thread (Windows), a key grab on the X11 root window (Linux with X11); any
// other desktop answers that global hot keys are not supported there.
// Nothing is dropped silently: every key that is not registered comes back
// as a refusal with its reason.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tw::platform {

enum HotKeyModifier : unsigned {
    kHotKeyAlt = 1u << 0,
    kHotKeyControl = 1u << 1,
    kHotKeyShift = 1u << 2,
    kHotKeyMeta = 1u << 3,
    kHotKeyCapsLock = 1u << 4,
    kHotKeyFn = 1u << 5,
};

struct HotKeyRequest {
    std::string id;
    std::uint32_t key = 0; // USB HID usage
    unsigned modifiers = 0;
    bool operator==(const HotKeyRequest &) const = default;
};

struct HotKeyRefusal {
    std::string id;
    std::string reason;
    bool operator==(const HotKeyRefusal &) const = default;
};

// Called with the id of the key pressed, on a thread of the back end.
using HotKeyHandler = std::function<void(const std::string &id)>;

// The text shown when the desktop offers no global hot keys.
inline constexpr const char *kHotKeysUnsupported =
    "global hot keys are not supported on this desktop";

class HotKeyBackend {
public:
    virtual ~HotKeyBackend() = default;
    // Empty when global hot keys work here; otherwise why they don't.
    virtual std::string unsupportedReason() const = 0;
    // Set before the first registration.
    virtual void setHandler(HotKeyHandler handler) = 0;
    // Removes every key registered before, then registers these; answers the
    // refused ones in request order. May block briefly on the system: call it
    // off the UI thread. Calls must not overlap.
    virtual std::vector<HotKeyRefusal> replaceAll(const std::vector<HotKeyRequest> &requests) = 0;
};

// The Windows virtual-key code and the X11 keysym of a HID usage; none for a
// key the system has no code for (fn, for one).
std::optional<unsigned> hidToVirtualKey(std::uint32_t hidUsage);
std::optional<unsigned> hidToX11Keysym(std::uint32_t hidUsage);

// The other way round: the HID usage of a key a key event names by its
// Windows virtual-key code or its X11 keysym; none for a code outside the
// table. Where two keys share a code (the two enter keys) the main block's
// key is meant; a generic control, shift or alt code means the left key;
// an X11 letter or symbol typed with shift means its key.
std::optional<std::uint32_t> virtualKeyToHid(unsigned virtualKey);
std::optional<std::uint32_t> x11KeysymToHid(unsigned keysym);

// An X11 key code (evdev numbering: the Linux input code + 8) as a HID
// usage and back; none for a code outside the table. Unlike a keysym, the
// code names the key whatever layout is active.
std::optional<std::uint32_t> x11KeycodeToHid(unsigned keycode);
std::optional<unsigned> hidToX11Keycode(std::uint32_t hidUsage);

// Why a request can't be registered on any system, or none: capsLock and fn
// are no hot-key modifiers, a key needs a modifier, and the key must have a
// code for `keyCode` (hidToVirtualKey or hidToX11Keysym).
std::optional<std::string> hotKeyRequestProblem(const HotKeyRequest &request,
                                                std::optional<unsigned> (*keyCode)(std::uint32_t));

// The back end of this system and desktop (unsupported ones included). Making
// it starts nothing: its thread starts with the first registration.
std::unique_ptr<HotKeyBackend> makeSystemHotKeyBackend();

// Answers every call with "not supported" and the given reason.
class UnsupportedHotKeyBackend : public HotKeyBackend {
public:
    explicit UnsupportedHotKeyBackend(std::string reason = kHotKeysUnsupported);
    std::string unsupportedReason() const override { return m_reason; }
    void setHandler(HotKeyHandler) override {}
    std::vector<HotKeyRefusal> replaceAll(const std::vector<HotKeyRequest> &requests) override;

private:
    std::string m_reason;
};

} // namespace tw::platform
