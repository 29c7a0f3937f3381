#pragma once

// What the shell's tests share: the log lines (log_capture.h) and the event
// loop's helpers (event_loop.h).

#include "event_loop.h"
#include "log_capture.h"
