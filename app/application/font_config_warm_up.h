#pragma once

// Loads the system's font configuration (fontconfig: its XML files and the
// font caches) on a short-lived thread of its own while the toolkit connects
// to the display, so that the window's first text measurement does not wait
// for it. The toolkit later finds it loaded. Where the toolkit does not use
// fontconfig (Windows) it does nothing.

#include <thread>

namespace tw {

// The loading thread (not joinable where there is nothing to load). Join it
// before the application object goes: the toolkit's font database may tear
// the configuration down.
[[nodiscard]] std::thread startFontConfigWarmUp();

} // namespace tw
