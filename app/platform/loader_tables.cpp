#include "platform/loader_tables.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__linux__) && defined(__GLIBC__)
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tw::platform {

#if defined(__linux__) && defined(__GLIBC__)
namespace {

struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

// What the loader reads of the program before `main`: where, and whether all
// of it lies in a read-only segment of the program's file (only such pages
// can be let go and read again unchanged).
struct LoaderTables {
    std::vector<Range> ranges;
    bool readOnly = true;
};

// The first object the loader lists is the program itself.
int findLoaderTables(dl_phdr_info *info, size_t, void *out) {
    auto *tables = static_cast<LoaderTables *>(out);
    // The loader may have rewritten an address in place to where the
    // program was loaded, or left it relative to the load address.
    const auto place = [info](std::uintptr_t address) {
        return address >= info->dlpi_addr ? address : info->dlpi_addr + address;
    };
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr) &header = info->dlpi_phdr[i];
        if (header.p_type != PT_DYNAMIC)
            continue;
        std::uintptr_t rela = 0, relaSize = 0, relr = 0, relrSize = 0, plt = 0, pltSize = 0,
                       strings = 0, stringsSize = 0;
        bool boundAtLoad = false;
        const auto *entry = reinterpret_cast<const ElfW(Dyn) *>(info->dlpi_addr + header.p_vaddr);
        for (; entry->d_tag != DT_NULL; ++entry) {
            switch (entry->d_tag) {
            case DT_RELA:
                rela = entry->d_un.d_ptr;
                break;
            case DT_RELASZ:
                relaSize = entry->d_un.d_val;
                break;
#ifdef DT_RELR
            case DT_RELR:
                relr = entry->d_un.d_ptr;
                break;
            case DT_RELRSZ:
                relrSize = entry->d_un.d_val;
                break;
#endif
            case DT_JMPREL:
                plt = entry->d_un.d_ptr;
                break;
            case DT_PLTRELSZ:
                pltSize = entry->d_un.d_val;
                break;
            case DT_STRTAB:
                strings = entry->d_un.d_ptr;
                break;
            case DT_STRSZ:
                stringsSize = entry->d_un.d_val;
                break;
            case DT_BIND_NOW:
                boundAtLoad = true;
                break;
            case DT_FLAGS:
                boundAtLoad |= (entry->d_un.d_val & DF_BIND_NOW) != 0;
                break;
            case DT_FLAGS_1:
                boundAtLoad |= (entry->d_un.d_val & DF_1_NOW) != 0;
                break;
            default:
                break;
            }
        }
        const auto add = [&](std::uintptr_t address, std::uintptr_t size) {
            if (address != 0 && size != 0)
                tables->ranges.push_back({place(address), place(address) + size});
        };
        add(rela, relaSize);
        add(relr, relrSize);
        // Calls bound lazily read these at each import's first call; a
        // program bound at load is done with them too (the names are read
        // again only when a library loaded later looks a name up in the
        // program, and then from the file).
        if (boundAtLoad) {
            add(plt, pltSize);
            add(strings, stringsSize);
        }
    }
    for (const Range &range : tables->ranges) {
        bool inside = false;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
            const ElfW(Phdr) &header = info->dlpi_phdr[i];
            const std::uintptr_t start = info->dlpi_addr + header.p_vaddr;
            if (header.p_type == PT_LOAD && !(header.p_flags & PF_W) && range.begin >= start &&
                range.end <= start + header.p_filesz)
                inside = true;
        }
        tables->readOnly &= inside;
    }
    return 1; // the program alone
}

} // namespace

Result<std::size_t> releaseAppliedRelocations() {
    LoaderTables tables;
    dl_iterate_phdr(findLoaderTables, &tables);
    if (tables.ranges.empty())
        return Failure{"the program has no relocation records"};
    if (!tables.readOnly)
        return Failure{"the relocation records are not in a read-only part of the program"};
    // Whole pages only; tables side by side are let go as one range.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::sort(tables.ranges.begin(), tables.ranges.end(),
              [](const Range &a, const Range &b) { return a.begin < b.begin; });
    std::vector<Range> merged;
    for (const Range &range : tables.ranges) {
        if (!merged.empty() && range.begin <= merged.back().end)
            merged.back().end = std::max(merged.back().end, range.end);
        else
            merged.push_back(range);
    }
    std::size_t released = 0;
    for (const Range &range : merged) {
        const std::uintptr_t begin = (range.begin + page - 1) & ~(page - 1);
        const std::uintptr_t end = range.end & ~(page - 1);
        if (end <= begin)
            continue;
        void *first = reinterpret_cast<void *>(begin);
        const std::size_t length = end - begin;
        // Marked as read at random first: that makes the range a mapping of
        // its own, so the kernel's read-around for a neighbouring page stops
        // at its edge and does not bring these pages back.
        if (madvise(first, length, MADV_RANDOM) != 0 || madvise(first, length, MADV_DONTNEED) != 0)
            return Failure{std::strerror(errno)};
        released += length;
    }
    if (released == 0)
        return Failure{"the relocation records take less than a page"};
    return released;
}
#else
Result<std::size_t> releaseAppliedRelocations() {
    return std::size_t{0}; // the loader keeps no such records in the program's memory
}
#endif

} // namespace tw::platform
