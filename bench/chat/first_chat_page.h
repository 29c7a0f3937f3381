#pragma once

// One measured first chat page, in a process of its own (the web engine
// loads once per process): the Crisp page opened from a plain first page as
// the sign-in page's headset button opens it, against the panel stand-in's
// provider pages. Prints "figure <key> <value>" lines:
//
//   plain-cover-ms       a plain page pushed the same way, until drawn
//   cover-ms             the chat page pushed, until drawn over the first page
//   loaded-ms            ... until the chat has loaded
//   open-stall-ms        the UI thread's longest stall from the push to loaded
//   open-busy-ms         ... its most CPU time between two ticks of the probe:
//                        its own work in one go, apart from the time a busy
//                        machine kept it waiting
//   again-cover-ms, again-loaded-ms
//                        a second chat page, the engine already loaded
//   rss-before-kib, rss-open-kib, rss-closed-kib
//                        the program's resident memory before the first page,
//                        with it loaded, and after it closed
//   helpers-open-kib, helpers-open-count, helpers-closed-kib, helpers-closed-count
//                        the engine's helper processes (resident memory, count)
//   engine-mapped-before, engine-mapped-closed
//                        1 when the web engine's library is mapped

namespace tw::bench {

// The run; throws when the page does not open or load.
int measureFirstChatPage();

} // namespace tw::bench
