#pragma once

#include <string>

namespace tw::service {

std::string utf8FromWide(const std::wstring &text);
std::wstring wideFromUtf8(const std::string &text);

// The system's message for a Windows error code, without trailing line breaks.
std::string systemMessage(unsigned long code);

} // namespace tw::service
