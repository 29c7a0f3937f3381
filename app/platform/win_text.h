#pragma once

// UTF-8 <-> UTF-16 for the Windows implementations.

#include <string>

namespace tw::platform {

std::wstring toWide(const std::string &utf8);
std::string toUtf8(const std::wstring &wide);

} // namespace tw::platform
