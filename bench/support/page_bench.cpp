/*
 * Sets up the application for a page bench, runs it, and offers helpers that drive the event loop
 * or time a window. The timing helpers work on the calling thread and return milliseconds.
 */
#include "page_bench.h"

#include "base/process_wide.h"
#include "clash/clash_message.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "system/pinyin.h"
#include "system/request.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <iostream>

namespace tw::bench {

int runPageBench(const char *name, int argc, char **argv, const std::function<int()> &run,
                 const PageBenchOptions &options) {
    // Has to happen before QApplication is constructed, which picks the platform then. A platform
    // already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (options.reducedMotion)
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
    QApplication app(argc, argv);
    ProcessWideInstance<l10n::MessageLookup> catalogue;
    ProcessWideInstance<CommonPrint> print;
    ProcessWideInstance<Request> requests;
    ProcessWideInstance<ClashMessage> messages;
    ProcessWideInstance<other::PinyinConverter> pinyin;
    ProcessWideInstance<Theme> appTheme;
    try {
        if (options.installTheme)
            theme().install();
        return run();
    } catch (const std::exception &e) {
        std::cerr << name << ": " << e.what() << std::endl;
        return 1;
    }
}

void settle() {
    // Events handled in one pass may post others; the further passes pick those up.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

void pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()> &done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The limit is tested between passes, so one slow handler can overrun it.
        if (clock.elapsed() > limitMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double timed(QWidget &window, const std::function<void()> &step) {
    QElapsedTimer clock;
    clock.start();
    step();
    settle();
    // repaint() draws at once, whereas update() would leave the drawing to a later event, outside
    // the time taken.
    window.repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

double paintTime(QWidget &window) {
    QElapsedTimer clock;
    clock.start();
    window.repaint();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace tw::bench
