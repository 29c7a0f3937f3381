#pragma once

// Lets the memory go that holds this program's own relocation records once
// the system's loader has applied them. The loader reads the records (some
// 370 kB for the app: one for each place in its tables that points into a
// library) once, before `main`, and never again; their pages would otherwise
// stay in the process's resident memory for its whole life. They are file
// pages: read again from the program's file should anything ever touch them.

#include "platform/result.h"

#include <cstddef>

namespace tw::platform {

// The bytes given back (whole pages inside the records; none on systems
// whose loader keeps no such records in the program's memory), or why
// nothing was: a program without such records, a range under a page.
// Lazily bound calls use other records, which stay.
Result<std::size_t> releaseAppliedRelocations();

} // namespace tw::platform
