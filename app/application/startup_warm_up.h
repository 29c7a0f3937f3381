#pragma once

// Work the first window needs that can run beside the toolkit's start, on a
// short-lived thread of its own: first the start-up heap's pages are mapped
// (platform/startup_heap.h; the main thread allocates from them at once),
// then the system's font configuration is loaded (fontconfig: its XML
// files and the font caches), so that the window's first text measurement
// does not wait for it; the toolkit later finds it loaded. Where the
// toolkit does not use fontconfig (Windows) only the heap step runs, and
// where nothing is to be done no thread starts. The thread runs beside the
// main thread, never in its place (platform/side_thread.h).

#include "platform/side_thread.h"
#include "platform/startup_heap.h"

namespace tw {

// The warm-up thread (not joinable where there is nothing to do). Join it
// before the application object goes: the toolkit's font database may tear
// the configuration down.
[[nodiscard]] platform::SideThread startStartupWarmUp(const platform::HeapRange &heap);

} // namespace tw
