#pragma once

// Starting a program with administrator rights through the shell's "runas"
// verb. Gives the shell's code (success above 32, see shellExecuteSucceeded);
// where there is no such verb (Linux) the code is 0.

#include <cstdint>
#include <string>

namespace tw::platform {

std::intptr_t shellExecuteRunas(const std::string &executable, const std::string &arguments);

} // namespace tw::platform
