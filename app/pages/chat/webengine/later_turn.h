#pragma once

// The engine's first steps hold the UI thread for tens of milliseconds each;
// each is run in a turn of its own so that the window draws in between.

#include <functional>

class QObject;

namespace tw {

// Runs `step` once the event loop has handled what waits (input, drawing,
// due timers): a timer, not a posted call, since posted calls run before
// the timers that are already due. Nothing runs once `context` is gone.
void inLaterTurn(QObject *context, std::function<void()> step);

} // namespace tw
