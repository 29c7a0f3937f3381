#pragma once

// What the support pages' controllers reach outside themselves: the panel
// client, the remote configuration, the clock of their throttles and waits,
// the shared account states and the sign-out's helpers. The application fills
// it from the process-wide objects; tests hand in the stand-in's client and a
// fake clock.

#include <QString>

#include <functional>

namespace tw {

class AccountStates;
class ApiService;
class ConfigService;
class PageClock;
class Preferences;

struct SupportServices {
    ApiService *api = nullptr;
    ConfigService *config = nullptr;
    // Outlives the pages, so every wait completes and the step after it finds
    // out for itself that its page is gone.
    PageClock *clock = nullptr;
    // Null in tests that do not look at the shared account states.
    AccountStates *account = nullptr;
    Preferences *preferences = nullptr;
    // Rebuilds the tray menu for the signed-in state.
    std::function<void()> updateTray;
    // Replaces every route of the window's root navigator with `route`.
    std::function<void(const QString &route)> resetTo;
};

namespace support {

// How a page shows the outcome of an action.
enum class Tone { plain, success, failure };

} // namespace support

} // namespace tw
