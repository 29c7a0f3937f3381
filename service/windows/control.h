#pragma once

#include <cstdint>

namespace tw::service {

// What the service's control handler does with one control code.
enum class ControlAction {
    Stop,        // end the engine, then the process (exit code 0)
    Acknowledge, // NO_ERROR, nothing changes (interrogate)
    Refuse,      // ERROR_CALL_NOT_IMPLEMENTED, nothing changes
};

ControlAction controlActionFor(uint32_t control);

inline constexpr uint32_t kControlStop = 1;
inline constexpr uint32_t kControlInterrogate = 4;
inline constexpr uint32_t kNoError = 0;
inline constexpr uint32_t kErrorCallNotImplemented = 120;

} // namespace tw::service
