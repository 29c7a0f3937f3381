#pragma once

// Maps the pages of a range of this process's writable memory in one call,
// ahead of their first write. Every first write to a fresh page otherwise
// costs a page fault of its own; for a few hundred pages at once (a
// window's drawing surface, a newly grown heap) one call costs a fraction
// of those faults, which on a virtual machine add up to milliseconds. The
// content of the memory does not change.

#include "platform/result.h"

#include <cstddef>

namespace tw::platform {

// Maps the pages that [data, data + size) touches, the partial ones at
// either end included. Fails with the reason where the system does not
// offer it (Linux before 5.14, other systems) or when part of the range is
// not mapped; nothing is changed then.
Result<> mapPagesAhead(const void *data, std::size_t size);

} // namespace tw::platform
