#pragma once

// Names and numbers that the helper service shares with the desktop app that
// installs it. Keep them in step with the app's copy.

namespace tw::service {

// The whole body of the ping reply; the app compares it for equality and
// reinstalls the service when it differs.
inline constexpr const char *kPingVersionTag = "1000001";

inline constexpr const char *kServiceName = "TidewellHelperService";
inline constexpr const char *kListenAddress = "127.0.0.1";
inline constexpr int kListenPort = 47890;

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
