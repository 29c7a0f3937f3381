#pragma once

// The modes of bench-engine. Each prints "figure <key> <value>" lines (see
// bench/support/figures.h) and fails with an exception when it cannot measure.

#include <qcoro/qcorotask.h>

namespace tw::bench {

class BenchArgs;

// link --target app|echo --in-flight <n> --count <n>
QCoro::Task<void> runLinkRate(const BenchArgs &args);
// apply --target app|echo (--profile <file> | --proxies <n>)
QCoro::Task<void> runApplyProfile(const BenchArgs &args);

} // namespace tw::bench
