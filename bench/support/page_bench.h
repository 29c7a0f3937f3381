#pragma once

// What the bench programs that drive the app's pages share: their start-up
// (offscreen unless a platform is named, the process-wide objects the pages
// reach, a failure printed as "<program>: <reason>") and the ways they take
// a page's time on the UI thread.

#include "bench_rows.h"

#include <functional>

class QWidget;

namespace tw::bench {

struct PageBenchOptions {
    // Transitions jump, so a measured step is the frame, not an animation.
    bool reducedMotion = true;
    // The app's style and palette, as the window has them.
    bool installTheme = false;
};

// main() of a page bench: makes the application and the process-wide
// objects, runs `run` and returns its code; an exception becomes exit code 1
// with "<name>: <reason>" on standard error.
int runPageBench(const char *name, int argc, char **argv, const std::function<int()> &run,
                 const PageBenchOptions &options = {});

// Lets the events already posted run (a few passes, without waiting).
void settle();
// Runs the event loop for `ms`.
void pump(int ms);
// Runs the event loop until `done` holds; false after `limitMs`.
bool waitFor(const std::function<bool()> &done, int limitMs = 60000);
// Milliseconds of `step`, the events it caused and the window drawn.
double timed(QWidget &window, const std::function<void()> &step);
// Milliseconds of drawing the window once.
double paintTime(QWidget &window);

} // namespace tw::bench
