// Pages mapped ahead of their first write, and the start-up heap grown in
// one step.
#include "platform/map_ahead.h"
#include "platform/startup_heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace tw::platform;

namespace {

#ifdef __linux__
std::size_t pageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// How many of the pages of [begin, begin + size) are in memory.
std::size_t residentPages(const void *begin, std::size_t size) {
    const std::size_t pages = (size + pageSize() - 1) / pageSize();
    std::vector<unsigned char> states(pages);
    if (mincore(const_cast<void *>(begin), size, states.data()) != 0)
        return 0;
    std::size_t resident = 0;
    for (unsigned char state : states)
        resident += state & 1;
    return resident;
}
#endif

} // namespace

#ifdef __linux__

TEST(MapPagesAhead, MapsEveryPageTheRangeTouchesAndKeepsTheContent) {
    const std::size_t page = pageSize();
    const std::size_t size = 64 * page;
    void *area = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    auto *bytes = static_cast<unsigned char *>(area);
    std::memcpy(bytes + 10 * page, "kept", 4);

    // From the middle of one page to the middle of another: both partial
    // pages are mapped too.
    const Result<> mapped = mapPagesAhead(bytes + page / 2, 40 * page);
    ASSERT_TRUE(mapped) << mapped.error();
    EXPECT_EQ(residentPages(bytes, 41 * page), 41u);
    EXPECT_EQ(std::memcmp(bytes + 10 * page, "kept", 4), 0);
    EXPECT_EQ(bytes[20 * page], 0);

    munmap(area, size);
}

TEST(MapPagesAhead, AnUnmappedRangeFailsWithAReason) {
    const std::size_t size = 4 * pageSize();
    void *area = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    munmap(area, size);

    const Result<> mapped = mapPagesAhead(area, size);
    EXPECT_FALSE(mapped);
    EXPECT_FALSE(mapped.error().empty());
    EXPECT_TRUE(mapPagesAhead(area, 0)) << "an empty range has nothing to map";
}

#endif

// The address sanitizer brings an allocator of its own, which the C
// library's settings do not reach.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define TW_GLIBC_ALLOCATOR 1
#endif

#ifdef TW_GLIBC_ALLOCATOR

TEST(StartupHeap, TheStartUpAllocatesFromTheGrownTopAndItsPagesAreMappedAtOnce) {
    constexpr std::size_t kGrow = 1024 * 1024;
    const HeapRange heap = growStartupHeap(kGrow);
    ASSERT_FALSE(heap.empty());
    EXPECT_GE(heap.size(), kGrow - pageSize());
    EXPECT_EQ(heap.begin % pageSize(), 0u);
    EXPECT_EQ(heap.end, reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(pageSize() - 1))
        << "the range is the heap's top";

    mapStartupHeap(heap);
    EXPECT_EQ(residentPages(reinterpret_cast<void *>(heap.begin), heap.size()),
              heap.size() / pageSize());

    // The next allocations need no new memory: the heap does not grow.
    const void *endBefore = sbrk(0);
    std::vector<void *> blocks;
    for (int i = 0; i < 256; ++i)
        blocks.push_back(std::malloc(2048));
    EXPECT_EQ(sbrk(0), endBefore);
    for (void *block : blocks)
        std::free(block);

    EXPECT_TRUE(endStartupHeap());
}

#else

TEST(StartupHeap, WithoutTheAllocatorsControlNothingIsGrown) {
    const HeapRange heap = growStartupHeap(1024 * 1024);
    EXPECT_TRUE(heap.empty());
    mapStartupHeap(heap);
    EXPECT_TRUE(endStartupHeap());
}

#endif

#ifdef __linux__

TEST(StartupHeap, AMappingThatFailedIsReportedAtTheEndOnce) {
    HeapRange gone;
    const std::size_t size = 4 * pageSize();
    void *area = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    munmap(area, size);
    gone.begin = reinterpret_cast<std::uintptr_t>(area);
    gone.end = gone.begin + size;

    mapStartupHeap(gone);
    const Result<> ended = endStartupHeap();
    EXPECT_FALSE(ended);
    EXPECT_FALSE(ended.error().empty());
    EXPECT_TRUE(endStartupHeap()) << "said once";
}

#endif
