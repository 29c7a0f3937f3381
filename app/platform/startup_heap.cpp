#include "platform/startup_heap.h"

#include "platform/map_ahead.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#include <unistd.h>
#endif

namespace tw::platform {

namespace {

// What mapStartupHeap reported, for endStartupHeap (written on the mapping
// thread, read and cleared once after the first frame).
struct MappingOutcome {
    std::mutex mutex;
    bool failed = false;
    std::string reason;
};

MappingOutcome &mappingOutcome() {
    static MappingOutcome outcome;
    return outcome;
}

#ifdef __GLIBC__
// The allocator's own defaults (mallopt(3)); the mapping threshold stays
// fixed, as a fixed trim threshold already keeps it.
constexpr int kUsualTopPad = 128 * 1024;
constexpr int kUsualMappingThreshold = 128 * 1024;
// The largest mapping threshold the allocator accepts on 64-bit systems.
constexpr int kLargestMappingThreshold = 32 * 1024 * 1024;
#endif

} // namespace

HeapRange growStartupHeap(std::size_t bytes) {
#ifdef __GLIBC__
    if (bytes == 0 || bytes > static_cast<std::size_t>(kLargestMappingThreshold))
        return {};
    mallopt(M_TOP_PAD, static_cast<int>(bytes));
    // One allocation just larger than the free top makes the heap grow by it
    // plus the pad; freed, it joins the top again. It must come from the
    // heap, not from a mapping of its own, hence the threshold for a moment.
    const std::size_t top = mallinfo2().keepcost;
    mallopt(M_MMAP_THRESHOLD, kLargestMappingThreshold);
    void *volatile grown = std::malloc(top + 64);
    std::free(grown);
    mallopt(M_MMAP_THRESHOLD, kUsualMappingThreshold);
    const std::size_t freeTop = mallinfo2().keepcost;
    if (freeTop < bytes)
        return {}; // the heap could not grow (the allocator fell back to mappings)
    // The free top ends where the heap ends; its first page holds the
    // allocator's own header and is written already.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto heapEnd = reinterpret_cast<std::uintptr_t>(sbrk(0));
    HeapRange range;
    range.begin = (heapEnd - freeTop + page - 1) & ~(page - 1);
    range.end = heapEnd & ~(page - 1);
    return range;
#else
    (void)bytes;
    return {};
#endif
}

void mapStartupHeap(const HeapRange &range) {
    if (range.empty())
        return;
    const Result<> mapped =
        mapPagesAhead(reinterpret_cast<const void *>(range.begin), range.size());
    if (mapped)
        return;
    MappingOutcome &outcome = mappingOutcome();
    const std::lock_guard lock(outcome.mutex);
    outcome.failed = true;
    outcome.reason = mapped.error();
}

Result<> endStartupHeap() {
#ifdef __GLIBC__
    mallopt(M_TOP_PAD, kUsualTopPad);
#endif
    MappingOutcome &outcome = mappingOutcome();
    const std::lock_guard lock(outcome.mutex);
    if (!std::exchange(outcome.failed, false))
        return {};
    return Failure{std::exchange(outcome.reason, {})};
}

} // namespace tw::platform
