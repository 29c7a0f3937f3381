/*
 * Maps a control code to the action the handler takes; any code but stop and interrogate is
 * refused.
 */
#include "windows/control.h"

namespace tw::service {

ControlAction controlActionFor(uint32_t control) {
    switch (control) {
    case kControlStop:
        return ControlAction::Stop;
    case kControlInterrogate:
        return ControlAction::Acknowledge;
    default:
        return ControlAction::Refuse;
    }
}

} // namespace tw::service
