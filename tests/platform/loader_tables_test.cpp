// The program's relocation records let go once the loader has applied them:
// their pages leave the process's memory and read back unchanged.
#include "platform/loader_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__linux__) && defined(__GLIBC__)
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>
#endif

using namespace tw::platform;

namespace {

#if defined(__linux__) && defined(__GLIBC__)
// Run-time address and byte size of the relocation table. Both stay 0 when no DT_RELA entry is
// found, and the test then stops at its first assertion.
struct Span {
    std::uintptr_t begin = 0;
    std::size_t size = 0;
};

int findRelocations(dl_phdr_info *info, size_t, void *out) {
    auto *span = static_cast<Span *>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
            continue;
        const auto *entry =
            reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        for (; entry->d_tag != DT_NULL; ++entry) {
            // The address may already be absolute or still relative to the load address; a value
            // below the load address is taken as relative. Loaded at 0x10000, an entry of 0x1000
            // gives 0x11000.
            if (entry->d_tag == DT_RELA)
                span->begin = entry->d_un.d_ptr >= info->dlpi_addr
                                  ? entry->d_un.d_ptr
                                  : info->dlpi_addr + entry->d_un.d_ptr;
            else if (entry->d_tag == DT_RELASZ)
                span->size = entry->d_un.d_val;
        }
    }
    // A nonzero result ends the iteration after the first object, which in glibc is the program
    // itself, so no library overwrites the span.
    return 1;
}

// How many pages of [begin, begin + size) this process has mapped.
std::size_t mappedPages(std::uintptr_t begin, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const int map = open("/proc/self/pagemap", O_RDONLY);
    // No expected page count equals SIZE_MAX, so an unreadable pagemap fails the test instead of
    // passing as "0 pages".
    if (map < 0)
        return SIZE_MAX;
    std::size_t mapped = 0;
    for (std::uintptr_t at = begin; at < begin + size; at += page) {
        std::uint64_t entry = 0;
        // The file holds one 64-bit entry per virtual page, and bit 63 says the page is present.
        // With 4096-byte pages, address 0x5000 is entry 5, at offset 40.
        if (pread(map, &entry, sizeof entry, off_t(at / page * sizeof entry)) == sizeof entry)
            mapped += (entry >> 63) & 1;
    }
    close(map);
    return mapped;
}
#endif

TEST(LoaderTables, AppliedRelocationsLeaveMemoryAndReadBackUnchanged) {
#if defined(__linux__) && defined(__GLIBC__)
    Span records;
    dl_iterate_phdr(findRelocations, &records);
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // Rounds inward to whole pages, since the edge pages also hold other data. With 4096-byte
    // pages, records at 0x1100 of size 0x3000 give 0x2000 to 0x4000.
    const std::uintptr_t begin = (records.begin + page - 1) & ~(page - 1);
    const std::uintptr_t end = (records.begin + records.size) & ~(page - 1);
    ASSERT_GT(end, begin) << "this test program has under a page of relocation records";
    const auto *bytes = reinterpret_cast<const char *>(begin);
    // Copying reads every byte, which also brings the pages in for the count that follows.
    const std::vector<char> before(bytes, bytes + (end - begin));
    ASSERT_EQ(mappedPages(begin, end - begin), (end - begin) / page);

    const Result<std::size_t> released = releaseAppliedRelocations();
    ASSERT_TRUE(released) << released.error();
    EXPECT_GE(*released, end - begin);
    // Counted before the comparison, because reading the bytes maps the pages again.
    EXPECT_EQ(mappedPages(begin, end - begin), 0u);
    EXPECT_EQ(std::memcmp(bytes, before.data(), before.size()), 0) << "read back from the file";

    // A second call finds the same records and harms nothing.
    EXPECT_TRUE(releaseAppliedRelocations());
#else
    const Result<std::size_t> released = releaseAppliedRelocations();
    ASSERT_TRUE(released);
    EXPECT_EQ(*released, 0u);
#endif
}

} // namespace
