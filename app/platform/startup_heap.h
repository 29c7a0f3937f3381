#pragma once

// The heap the start-up allocates from, grown in one step and mapped in one
// call. The first window's start allocates about 2 MiB on the main thread;
// left to itself the heap grows in small steps and every new 4 KiB page
// costs a page fault when it is first written, which on a virtual machine
// adds milliseconds to the first frame. Growing the heap once and mapping
// the new pages in one call (on another thread, while the toolkit starts)
// takes a fraction of that. After the first frame the heap grows in its
// usual small steps again, and the unused part goes back at its next trim.
//
//     const auto heap = platform::growStartupHeap(2 << 20);  // first in main
//     std::thread([heap] { platform::mapStartupHeap(heap); }) ...
//     ...after the first frame:
//     if (Result<> mapped = platform::endStartupHeap(); !mapped) log(mapped.error());
//
// Where the C library offers no such control (not glibc) nothing is grown
// and nothing is mapped.

#include "platform/result.h"

#include <cstddef>
#include <cstdint>

namespace tw::platform {

// Untouched pages at the top of the main heap.
struct HeapRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool empty() const { return end <= begin; }
    std::size_t size() const { return empty() ? 0 : end - begin; }
};

// Grows the main heap so that at least `bytes` lie free at its top, and
// keeps later growth in steps of that size until endStartupHeap. Gives the
// whole pages of that free top. Call it while the process has one thread:
// it changes the allocator's settings for a moment.
HeapRange growStartupHeap(std::size_t bytes);

// Maps the range's pages writable in one call; safe on any thread, and on a
// range the heap has given back meanwhile (that part is reported, not
// mapped). The outcome is kept for endStartupHeap.
void mapStartupHeap(const HeapRange &range);

// Heap growth back to its usual steps. Fails with the reason when the
// mapping failed (a kernel older than 5.14 does not offer it), once; the
// start-up then simply took its page faults as before.
Result<> endStartupHeap();

} // namespace tw::platform
