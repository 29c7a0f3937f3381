/*
 * Translates keys between USB HID usages, the form hot-key requests carry, and the codes of
 * Windows and X11. A full usage has the page in its upper 16 bits and the key in the lower 16,
 * while the tables store only the lower part; lookups from HID check the page first, and lookups
 * to HID add it back. The tables are constant and searched from the front, so the first match wins
 * where two keys share a code. The request check and the backend that refuses every hot key build
 * on the same request type.
 */
#include "platform/hot_keys.h"

#include <cstdio>
#include <utility>

namespace tw::platform {

namespace {

// One key in three numberings; hid is the usage without its page, so it must be compared with the
// lower 16 bits only.
struct KeyCodes {
    std::uint32_t hid;
    unsigned virtualKey; // 0: none
    unsigned keysym;     // 0: none
};

// Keyboard page (7) usages with their Windows virtual keys and X11 keysyms.
constexpr KeyCodes kKeys[] = {
    {0x04, 'A', 'a'},     {0x05, 'B', 'b'},     {0x06, 'C', 'c'},     {0x07, 'D', 'd'},
    {0x08, 'E', 'e'},     {0x09, 'F', 'f'},     {0x0A, 'G', 'g'},     {0x0B, 'H', 'h'},
    {0x0C, 'I', 'i'},     {0x0D, 'J', 'j'},     {0x0E, 'K', 'k'},     {0x0F, 'L', 'l'},
    {0x10, 'M', 'm'},     {0x11, 'N', 'n'},     {0x12, 'O', 'o'},     {0x13, 'P', 'p'},
    {0x14, 'Q', 'q'},     {0x15, 'R', 'r'},     {0x16, 'S', 's'},     {0x17, 'T', 't'},
    {0x18, 'U', 'u'},     {0x19, 'V', 'v'},     {0x1A, 'W', 'w'},     {0x1B, 'X', 'x'},
    {0x1C, 'Y', 'y'},     {0x1D, 'Z', 'z'},     {0x1E, '1', '1'},     {0x1F, '2', '2'},
    {0x20, '3', '3'},     {0x21, '4', '4'},     {0x22, '5', '5'},     {0x23, '6', '6'},
    {0x24, '7', '7'},     {0x25, '8', '8'},     {0x26, '9', '9'},     {0x27, '0', '0'},
    {0x28, 0x0D, 0xFF0D}, {0x29, 0x1B, 0xFF1B}, {0x2A, 0x08, 0xFF08}, {0x2B, 0x09, 0xFF09},
    {0x2C, 0x20, 0x20},   {0x2D, 0xBD, '-'},    {0x2E, 0xBB, '='},    {0x2F, 0xDB, '['},
    {0x30, 0xDD, ']'},    {0x31, 0xDC, '\\'},   {0x33, 0xBA, ';'},    {0x34, 0xDE, '\''},
    {0x35, 0xC0, '`'},    {0x36, 0xBC, ','},    {0x37, 0xBE, '.'},    {0x38, 0xBF, '/'},
    {0x39, 0x14, 0xFFE5}, {0x3A, 0x70, 0xFFBE}, {0x3B, 0x71, 0xFFBF}, {0x3C, 0x72, 0xFFC0},
    {0x3D, 0x73, 0xFFC1}, {0x3E, 0x74, 0xFFC2}, {0x3F, 0x75, 0xFFC3}, {0x40, 0x76, 0xFFC4},
    {0x41, 0x77, 0xFFC5}, {0x42, 0x78, 0xFFC6}, {0x43, 0x79, 0xFFC7}, {0x44, 0x7A, 0xFFC8},
    {0x45, 0x7B, 0xFFC9}, {0x46, 0x2C, 0xFF61}, {0x47, 0x91, 0xFF14}, {0x48, 0x13, 0xFF13},
    {0x49, 0x2D, 0xFF63}, {0x4A, 0x24, 0xFF50}, {0x4B, 0x21, 0xFF55}, {0x4C, 0x2E, 0xFFFF},
    {0x4D, 0x23, 0xFF57}, {0x4E, 0x22, 0xFF56}, {0x4F, 0x27, 0xFF53}, {0x50, 0x25, 0xFF51},
    {0x51, 0x28, 0xFF54}, {0x52, 0x26, 0xFF52}, {0x53, 0x90, 0xFF7F}, {0x54, 0x6F, 0xFFAF},
    {0x55, 0x6A, 0xFFAA}, {0x56, 0x6D, 0xFFAD}, {0x57, 0x6B, 0xFFAB}, {0x58, 0x0D, 0xFF8D},
    {0x59, 0x61, 0xFFB1}, {0x5A, 0x62, 0xFFB2}, {0x5B, 0x63, 0xFFB3}, {0x5C, 0x64, 0xFFB4},
    {0x5D, 0x65, 0xFFB5}, {0x5E, 0x66, 0xFFB6}, {0x5F, 0x67, 0xFFB7}, {0x60, 0x68, 0xFFB8},
    {0x61, 0x69, 0xFFB9}, {0x62, 0x60, 0xFFB0}, {0x63, 0x6E, 0xFFAE}, {0x64, 0xE2, '<'},
    {0x68, 0x7C, 0xFFCA}, {0x69, 0x7D, 0xFFCB}, {0x6A, 0x7E, 0xFFCC}, {0x6B, 0x7F, 0xFFCD},
    {0x6C, 0x80, 0xFFCE}, {0x6D, 0x81, 0xFFCF}, {0x6E, 0x82, 0xFFD0}, {0x6F, 0x83, 0xFFD1},
    {0x70, 0x84, 0xFFD2}, {0x71, 0x85, 0xFFD3}, {0x72, 0x86, 0xFFD4}, {0x73, 0x87, 0xFFD5},
    {0xE0, 0xA2, 0xFFE3}, {0xE1, 0xA0, 0xFFE1}, {0xE2, 0xA4, 0xFFE9}, {0xE3, 0x5B, 0xFFEB},
    {0xE4, 0xA3, 0xFFE4}, {0xE5, 0xA1, 0xFFE2}, {0xE6, 0xA5, 0xFFEA}, {0xE7, 0x5C, 0xFFEC},
};

constexpr std::uint32_t kKeyboardPage = 0x07;

// Returns the table row for a full usage, or null for another page or an unlisted key. For
// 0x00070004 the page is 7 and the usage 0x04, which gives the row of the letter A.
const KeyCodes *find(std::uint32_t hidUsage) {
    if ((hidUsage >> 16) != kKeyboardPage)
        return nullptr;
    const std::uint32_t usage = hidUsage & 0xFFFF;
    for (const KeyCodes &key : kKeys)
        if (key.hid == usage)
            return &key;
    return nullptr;
}

// Codes a key also reports that the table above does not name: the
// generic Windows control, shift and alt keys (read as the left ones), and
// the X11 keysyms of letters and symbols typed with shift on a US layout.
constexpr std::pair<unsigned, std::uint32_t> kMoreVirtualKeys[] = {
    {0x11, 0xE0}, {0x10, 0xE1}, {0x12, 0xE2}};
// Several characters lead to one key: '!' gives 0x1E, the usage the main table lists under '1'.
constexpr std::pair<unsigned, std::uint32_t> kMoreKeysyms[] = {
    {'!', 0x1E}, {'@', 0x1F}, {'#', 0x20}, {'$', 0x21},    {'%', 0x22}, {'^', 0x23},
    {'&', 0x24}, {'*', 0x25}, {'(', 0x26}, {')', 0x27},    {'_', 0x2D}, {'+', 0x2E},
    {'{', 0x2F}, {'}', 0x30}, {'|', 0x31}, {':', 0x33},    {'"', 0x34}, {'~', 0x35},
    {'<', 0x36}, {'>', 0x37}, {'?', 0x38}, {0xFE20, 0x2B}, // ISO_Left_Tab: shift+tab
};

// The keys' positions as an X server with evdev key codes numbers them (the
// Linux input code + 8). A position does not change with the layout, so a
// key reads the same under a Cyrillic or Persian layout as under a Latin one.
constexpr std::pair<unsigned, std::uint32_t> kX11Keycodes[] = {
    {38, 0x04},  {56, 0x05},  {54, 0x06},  {40, 0x07},  {26, 0x08},  {41, 0x09},  {42, 0x0A},
    {43, 0x0B},  {31, 0x0C},  {44, 0x0D},  {45, 0x0E},  {46, 0x0F},  {58, 0x10},  {57, 0x11},
    {32, 0x12},  {33, 0x13},  {24, 0x14},  {27, 0x15},  {39, 0x16},  {28, 0x17},  {30, 0x18},
    {55, 0x19},  {25, 0x1A},  {53, 0x1B},  {29, 0x1C},  {52, 0x1D},  {10, 0x1E},  {11, 0x1F},
    {12, 0x20},  {13, 0x21},  {14, 0x22},  {15, 0x23},  {16, 0x24},  {17, 0x25},  {18, 0x26},
    {19, 0x27},  {36, 0x28},  {9, 0x29},   {22, 0x2A},  {23, 0x2B},  {65, 0x2C},  {20, 0x2D},
    {21, 0x2E},  {34, 0x2F},  {35, 0x30},  {51, 0x31},  {47, 0x33},  {48, 0x34},  {49, 0x35},
    {59, 0x36},  {60, 0x37},  {61, 0x38},  {66, 0x39},  {67, 0x3A},  {68, 0x3B},  {69, 0x3C},
    {70, 0x3D},  {71, 0x3E},  {72, 0x3F},  {73, 0x40},  {74, 0x41},  {75, 0x42},  {76, 0x43},
    {95, 0x44},  {96, 0x45},  {107, 0x46}, {78, 0x47},  {127, 0x48}, {118, 0x49}, {110, 0x4A},
    {112, 0x4B}, {119, 0x4C}, {115, 0x4D}, {117, 0x4E}, {114, 0x4F}, {113, 0x50}, {116, 0x51},
    {111, 0x52}, {77, 0x53},  {106, 0x54}, {63, 0x55},  {82, 0x56},  {86, 0x57},  {104, 0x58},
    {87, 0x59},  {88, 0x5A},  {89, 0x5B},  {83, 0x5C},  {84, 0x5D},  {85, 0x5E},  {79, 0x5F},
    {80, 0x60},  {81, 0x61},  {90, 0x62},  {91, 0x63},  {94, 0x64},  {191, 0x68}, {192, 0x69},
    {193, 0x6A}, {194, 0x6B}, {195, 0x6C}, {196, 0x6D}, {197, 0x6E}, {198, 0x6F}, {199, 0x70},
    {200, 0x71}, {201, 0x72}, {202, 0x73}, {37, 0xE0},  {50, 0xE1},  {64, 0xE2},  {133, 0xE3},
    {105, 0xE4}, {62, 0xE5},  {108, 0xE6}, {134, 0xE7},
};

// Puts the page back in front of a table usage: 0x28 becomes 0x00070028.
std::uint32_t fullUsage(std::uint32_t usage) {
    return (kKeyboardPage << 16) | usage;
}

// The text needs 11 bytes at most: "0x", eight digits and the terminator.
std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

std::optional<unsigned> hidToVirtualKey(std::uint32_t hidUsage) {
    const KeyCodes *key = find(hidUsage);
    if (!key || key->virtualKey == 0)
        return std::nullopt;
    return key->virtualKey;
}

std::optional<unsigned> hidToX11Keysym(std::uint32_t hidUsage) {
    const KeyCodes *key = find(hidUsage);
    if (!key || key->keysym == 0)
        return std::nullopt;
    return key->keysym;
}

// The way back is not exact for every key. Enter (0x28) and keypad Enter (0x58) share virtual key
// 0x0D, and the earlier row wins, so 0x0D reads as 0x00070028.
std::optional<std::uint32_t> virtualKeyToHid(unsigned virtualKey) {
    for (const auto &[code, usage] : kMoreVirtualKeys)
        if (code == virtualKey)
            return fullUsage(usage);
    // In the table 0 means "no code", so it must not be matched against a row.
    if (virtualKey == 0)
        return std::nullopt;
    for (const KeyCodes &key : kKeys)
        if (key.virtualKey == virtualKey)
            return fullUsage(key.hid);
    return std::nullopt;
}

std::optional<std::uint32_t> x11KeysymToHid(unsigned keysym) {
    // The table holds letters in lower case only, so 'A' (0x41) becomes 'a' (0x61) before the
    // search; both give usage 0x04.
    if (keysym >= 'A' && keysym <= 'Z')
        keysym += 'a' - 'A';
    // The order of the two searches matters for '<', which is in both tables: searched here first,
    // it reads as the comma key 0x36 and not as 0x64. Swapping the loops would change that.
    for (const auto &[code, usage] : kMoreKeysyms)
        if (code == keysym)
            return fullUsage(usage);
    if (keysym == 0)
        return std::nullopt;
    for (const KeyCodes &key : kKeys)
        if (key.keysym == keysym)
            return fullUsage(key.hid);
    return std::nullopt;
}

// Looks up the physical position and ignores what the layout types there: keycode 38 gives
// 0x00070004 whichever letter the key produces.
std::optional<std::uint32_t> x11KeycodeToHid(unsigned keycode) {
    for (const auto &[code, usage] : kX11Keycodes)
        if (code == keycode)
            return fullUsage(usage);
    return std::nullopt;
}

std::optional<unsigned> hidToX11Keycode(std::uint32_t hidUsage) {
    // Without the page check, a usage of another page with the same lower half, such as
    // 0x000C0004, would pass for the letter A and return keycode 38.
    if ((hidUsage >> 16) != kKeyboardPage)
        return std::nullopt;
    for (const auto &[code, usage] : kX11Keycodes)
        if (usage == (hidUsage & 0xFFFF))
            return code;
    return std::nullopt;
}

// Gives the first reason a request can't be registered, or nullopt when it passes. The caller
// supplies the lookup for its system, such as hidToVirtualKey or hidToX11Keycode, so the rules
// stay the same on each; the pointer is called without a null check.
std::optional<std::string> hotKeyRequestProblem(const HotKeyRequest &request,
                                                std::optional<unsigned> (*keyCode)(std::uint32_t)) {
    if (request.modifiers & kHotKeyCapsLock)
        return "caps lock can't be a hot-key modifier";
    if (request.modifiers & kHotKeyFn)
        return "fn can't be a hot-key modifier";
    // Caps lock and fn have already been turned down above, so a request carrying only one of
    // those gets the more exact message and not this one.
    if ((request.modifiers & (kHotKeyAlt | kHotKeyControl | kHotKeyShift | kHotKeyMeta)) == 0)
        return "a hot key needs a modifier";
    if (!keyCode(request.key))
        return "key " + hex(request.key) + " has no key code on this system";
    return std::nullopt;
}

UnsupportedHotKeyBackend::UnsupportedHotKeyBackend(std::string reason)
    : m_reason(std::move(reason)) {}

// Registers nothing and answers each request with a refusal under its own id, in the order given,
// all with the reason set at construction. An empty list gives an empty result.
std::vector<HotKeyRefusal>
UnsupportedHotKeyBackend::replaceAll(const std::vector<HotKeyRequest> &requests) {
    std::vector<HotKeyRefusal> refused;
    for (const HotKeyRequest &request : requests)
        refused.push_back({request.id, m_reason});
    return refused;
}

} // namespace tw::platform
