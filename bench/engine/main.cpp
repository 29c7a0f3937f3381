// bench-engine: one measured run of one engine benchmark, started by the
// harness (tw_bench) or by hand:
//
//   bench-engine link  --target app|echo --in-flight 64 --count 20000
//   bench-engine apply --target app|echo --proxies 5000 | --profile <file>
//
// Figures go to standard output; what failed goes to standard error with a
// non-zero exit.
#include "bench_args.h"
#include "bench_modes.h"

#include "base/process_wide.h"
#include "clash/clash_message.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <iostream>
#include <stdexcept>

namespace {

QCoro::Task<void> runMode(tw::bench::BenchArgs args, int *exitCode) {
    try {
        if (args.mode() == "link")
            co_await tw::bench::runLinkRate(args);
        else if (args.mode() == "apply")
            co_await tw::bench::runApplyProfile(args);
        else
            throw std::invalid_argument("the mode must be link or apply");
        *exitCode = 0;
    } catch (const std::exception &e) {
        std::cerr << "bench-engine: " << e.what() << std::endl;
        *exitCode = 1;
    }
    QCoreApplication::exit(*exitCode);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The process-wide objects the engine link reaches, as the app's root makes them.
    tw::ProcessWideInstance<tw::l10n::MessageLookup> catalogue;
    tw::ProcessWideInstance<tw::CommonPrint> print;
    tw::ProcessWideInstance<tw::ClashMessage> messages;
    int exitCode = 1;
    try {
        tw::bench::BenchArgs args(app.arguments());
        QTimer::singleShot(0, &app, [args, &exitCode] { runMode(args, &exitCode); });
    } catch (const std::exception &e) {
        std::cerr << "bench-engine: " << e.what() << std::endl;
        return 2;
    }
    app.exec();
    // The link's objects go on a later turn (deferred.h); let them go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode;
}
