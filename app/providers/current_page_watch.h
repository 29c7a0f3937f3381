#pragma once

// Whether a page of the home frame is the one shown, told to a page that
// cannot hold the state itself: the family of these states keeps its members
// only while someone holds them, so a watch on a member nobody holds would
// hear the first value and nothing after it.

#include "enum/enums.h"

#include <functional>

class QObject;

namespace tw {

class StateFamilies;

// Calls `onChange` at once and at each change of whether `label` is the
// current page, for as long as `owner` lives.
void watchCurrentPage(const StateFamilies &families, PageLabel label, QObject *owner,
                      std::function<void(bool current)> onChange);

} // namespace tw
