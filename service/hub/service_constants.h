#pragma once

// Names and numbers of the helper service. What it shares with the desktop
// app (its name, port and version tag) comes from the one shared header.

#include "platform/helper_service_info.h"

namespace tw::service {

inline constexpr const char *kPingVersionTag = helper::kVersionTag;
inline constexpr const char *kServiceName = helper::kServiceName;
inline constexpr const char *kListenAddress = helper::kListenAddress;
inline constexpr int kListenPort = helper::kPort;

// File names looked for in the folder of the service's own executable.
#ifdef _WIN32
inline constexpr const char *kEngineFileName = "TidewellCore.exe";
inline constexpr const char *kAppFileName = "Tidewell.exe";
#else
inline constexpr const char *kEngineFileName = "TidewellCore";
inline constexpr const char *kAppFileName = "Tidewell";
#endif

// Requests larger than this are refused with 413; a start request is a few
// hundred bytes.
inline constexpr unsigned long kMaxBodyBytes = 64 * 1024;

} // namespace tw::service
