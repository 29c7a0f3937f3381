#pragma once

// Small statistics over repeated runs.

#include <vector>

namespace tw::bench {

struct Summary {
    double median = 0;
    double min = 0;
    double max = 0;
    int count = 0;
};

// Median (mean of the middle two for an even count), minimum and maximum;
// all zero for no values.
Summary summarize(std::vector<double> values);
// The value below which `share` (0..1) of the values lie, nearest rank.
double percentile(std::vector<double> values, double share);

} // namespace tw::bench
