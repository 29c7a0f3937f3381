#pragma once

#include <string>

namespace tw::bench {

// "8 cores, <CPU model>, load 1.20 0.90 0.50, Qt 6.4.2, build Release".
std::string machineLine();

} // namespace tw::bench
