#pragma once

#include "bench_rows.h"

namespace tw::bench {

struct GroupFigures {
    Runs firstAssign; // the list assigned over an empty one
    Runs reassign;    // a changed list assigned over the previous one
};

// A group list with `proxies` proxies assigned while every derived state and
// the members a proxies page holds are watched.
GroupFigures measureGroups(int proxies, int runs);

} // namespace tw::bench
