/*
 * Rounds the start of the range down to a page boundary and has the kernel fault its pages in for
 * writing with one madvise call.
 */
#include "platform/map_ahead.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tw::platform {

Result<> mapPagesAhead(const void *data, std::size_t size) {
    if (size == 0)
        return {};
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<std::uintptr_t>(data);
    // madvise accepts only a page-aligned start: with 4096-byte pages 0x12345 becomes 0x12000, and
    // the length grows by 0x345.
    const std::uintptr_t begin = first & ~(page - 1);
    const std::uintptr_t end = first + size;
    if (madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE) != 0)
        return Failure{std::strerror(errno)};
    return {};
#else
    (void)data;
    return Failure{"this system cannot map pages ahead"};
#endif
}

} // namespace tw::platform
