// ui-bench: the UI-thread cost of opening routes and of every transition
// frame, measured with the kit's manual animation clock (16 ms per frame); a
// frame is the whole window rendered into an image.
//
//   ui-bench [--rounds N]     (QT_QPA_PLATFORM=offscreen by default)
//
// Prints one line per measurement: the route or control, then milliseconds;
// and for the harness one row per route's opening and per route's frames,
// each against the goal of 16 ms for every sample.

#include "base/process_wide.h"
#include "bench_frames.h"
#include "common/debouncer.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "pace.h"
#include "widgets/base_navigator.h"
#include "widgets/dialogs.h"
#include "widgets/fade_box.h"
#include "widgets/icons.h"
#include "widgets/motion.h"
#include "widgets/open_container.h"
#include "widgets/page_route.h"
#include "widgets/scaffold.h"
#include "widgets/sheets.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <numeric>

using namespace tw;
using namespace tw::bench;

namespace {

// The opening of a route is timed to the return of the call that opens it:
// host, layout, snapshots and (for modal routes) the picture for the blur.

// A settings-like page: a frame with 40 rows of labels, fields and switches.
QWidget *buildPage(const QString &title) {
    auto *body = new QScrollArea;
    body->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *column = new QVBoxLayout(inner);
    for (int i = 0; i < 40; ++i) {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->addWidget(new IconView(QStringLiteral("settings"), 24));
        layout->addWidget(new QLabel(QStringLiteral("Setting %1 · 设置 · تنظیمات").arg(i)), 1);
        if (i % 3 == 0)
            layout->addWidget(new QLineEdit(QStringLiteral("value %1").arg(i)));
        else
            layout->addWidget(new QCheckBox(QStringLiteral("On")));
        column->addWidget(row);
    }
    body->setWidget(inner);
    CommonScaffold::Options options;
    options.body = body;
    options.title = title;
    return new CommonScaffold(options);
}

struct Bench {
    QWidget window;
    Navigator *navigator = nullptr;
    ManualAnimationClock &clock;
    QImage frame;

    explicit Bench(ManualAnimationClock &manualClock)
        : clock(manualClock) {
        window.resize(1280, 800);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        navigator->setInitialPage(buildPage(QStringLiteral("Home")));
        window.show();
        settle();
        frame = frameFor(window);
    }
    // As the app's event loop would between frames, including the deletions
    // a closed route leaves behind (processEvents() outside a running loop
    // keeps those for a loop that never comes).
    void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Runs frames of the transition in progress, timing each synchronous
    // repaint of the window.
    void frames(int durationMs, Stats &stats) {
        for (int t = 0; t < durationMs + kFrameMs; t += kFrameMs) {
            clock.advance(kFrameMs);
            stats.add(renderFrame(window, frame));
        }
        settle();
    }
};

// Opening a page: the page's own build (construction, layout, first paint)
// against the whole open (route, host, snapshot, first transition frame).
void benchOpening(Bench &bench, bool mobile, int rounds) {
    Stats build;
    Stats open;
    Stats added;
    Stats slide;
    Stats back;
    std::optional<ProcessWideInstance<ViewModeSource>> source;
    source.emplace([mobile] { return mobile ? ViewMode::mobile : ViewMode::desktop; });
    for (int round = 0; round < rounds; ++round) {
        // The page alone, built and painted once at the navigator's size.
        QElapsedTimer timer;
        timer.start();
        QWidget *probe = buildPage(QStringLiteral("Probe"));
        probe->resize(bench.navigator->size());
        probe->grab();
        const double buildMs = msSince(timer);
        delete probe;
        build.add(buildMs);

        timer.restart();
        QWidget *page = buildPage(QStringLiteral("Page"));
        QCoro::Task<std::optional<int>> pending = BaseNavigator::push<int>(bench.navigator, page);
        const double openMs = msSince(timer);
        open.add(openMs);
        added.add(openMs - buildMs);
        bench.frames(mobile ? 500 : 200, slide);
        bench.navigator->pop();
        bench.frames(mobile ? 250 : 200, back);
    }
    source.reset();
    const QString form = mobile ? QStringLiteral("slide (mobile)") : QStringLiteral("fade (wide)");
    report(QStringLiteral("page build + first paint"), build);
    report(QStringLiteral("open route, ") + form, open);
    report(QStringLiteral("open route beyond building, ") + form, added);
    report(QStringLiteral("frame, ") + form + QStringLiteral(" in"), slide);
    report(QStringLiteral("frame, ") + form + QStringLiteral(" out"), back);
    reportRow(QStringLiteral("open a page route beyond building it, ") + form, added);
    reportRow(QStringLiteral("frames of a page route, ") + form + QStringLiteral(", in and out"),
              joined(slide, back));
}

// What the route shows is built before its opening is timed, as a page
// route's page is: the opening is the route's own part (its host, layout,
// pictures and, for a dialog, the dialog it makes around the message).
void benchModal(Bench &bench, const QString &name, int rounds, int inMs, int outMs,
                const std::function<QWidget *()> &makeBody,
                const std::function<void(QWidget *)> &open) {
    Stats build;
    Stats opening;
    Stats in;
    Stats leave;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QWidget *body = makeBody();
        build.add(msSince(timer));
        timer.restart();
        open(body);
        opening.add(msSince(timer));
        bench.frames(inMs, in);
        bench.navigator->pop();
        bench.frames(outMs, leave);
    }
    report(QStringLiteral("build the body of ") + name, build);
    report(QStringLiteral("open ") + name, opening);
    report(QStringLiteral("frame, ") + name + QStringLiteral(" in"), in);
    report(QStringLiteral("frame, ") + name + QStringLiteral(" out"), leave);
    reportRow(QStringLiteral("open ") + name, opening);
    reportRow(QStringLiteral("frames of ") + name + QStringLiteral(", in and out"),
              joined(in, leave));
}

void benchSwitcher(ManualAnimationClock &clock, int rounds) {
    QWidget window;
    window.resize(400, 100);
    auto *box = new FadeBox(&window);
    box->setGeometry(window.rect());
    window.show();
    QImage frame = frameFor(window);
    QLabel a(QStringLiteral("Normal bar"));
    QLabel b(QStringLiteral("Search bar"));
    Stats frames;
    box->setChild(&a);
    for (int round = 0; round < rounds; ++round) {
        box->setChild(round % 2 ? &a : &b);
        for (int t = 0; t < 320; t += kFrameMs) {
            clock.advance(kFrameMs);
            frames.add(renderFrame(window, frame));
        }
    }
    report(QStringLiteral("frame, FadeBox swap"), frames);
    a.setParent(nullptr);
    b.setParent(nullptr);
}

} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("TIDEWELL_REDUCED_MOTION");
    QApplication app(argc, argv);
    // What the app's composition root makes and the kit reaches.
    tw::ProcessWideInstance<tw::l10n::MessageLookup> catalogue;
    tw::ProcessWideInstance<tw::CommonPrint> print;
    tw::ProcessWideInstance<tw::Debouncer> debouncer;
    tw::ProcessWideInstance<tw::Theme> appTheme;
    // The harness's pace: the test suite's smoke run only checks that every
    // row comes out, and a Debug build on a busy machine is slow.
    const Pace pace = paceNamed(qgetenv("TIDEWELL_BENCH_PACE").toStdString());
    int rounds = pace == Pace::smoke ? 1 : pace == Pace::quick ? 5 : 20;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--rounds")); i >= 0 && i + 1 < args.size())
        rounds = std::max(1, args[i + 1].toInt());
    theme().install();
    out() << "ui-bench: " << rounds << " rounds, window 1280x800, frames of " << kFrameMs
          << " ms, platform " << QGuiApplication::platformName() << Qt::endl;

    ManualAnimationClock clock;
    Bench bench(clock);
    benchOpening(bench, true, rounds);
    benchOpening(bench, false, rounds);
    benchModal(
        bench, QStringLiteral("side sheet"), rounds, 300, 200,
        [] { return buildPage(QStringLiteral("Sheet")); },
        [&](QWidget *body) {
            const ProcessWideInstance<ViewModeSource> desktop([] { return ViewMode::desktop; });
            QCoro::Task<std::optional<int>> ignored =
                showSheet<int>(bench.navigator, body, QStringLiteral("Sheet"));
        });
    benchModal(
        bench, QStringLiteral("bottom sheet"), rounds, 250, 200,
        [] { return new QLabel(QStringLiteral("Choices")); },
        [&](QWidget *body) {
            const ProcessWideInstance<ViewModeSource> mobile([] { return ViewMode::mobile; });
            QCoro::Task<std::optional<int>> ignored =
                showSheet<int>(bench.navigator, body, QString());
        });
    Stats dialogBuild;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QWidget *dialog =
            makeMessageDialog(QStringLiteral("The panel did not answer."), QStringLiteral("Tip"));
        dialog->adjustSize();
        dialog->grab();
        dialogBuild.add(msSince(timer));
        delete dialog;
    }
    report(QStringLiteral("message dialog build + first paint"), dialogBuild);
    benchModal(
        bench, QStringLiteral("message dialog (blurred backdrop)"), rounds, 150, 75,
        []() -> QWidget * { return nullptr; },
        [&](QWidget *) {
            QCoro::Task<std::optional<bool>> ignored =
                showMessage(bench.navigator, QStringLiteral("The panel did not answer."),
                            QStringLiteral("Tip"));
        });
    benchModal(
        bench, QStringLiteral("extend page (blurred backdrop)"), rounds, 300, 200,
        [] { return new QLabel(QStringLiteral("Settings")); },
        [&](QWidget *body) {
            const ProcessWideInstance<ViewModeSource> desktop([] { return ViewMode::desktop; });
            showExtendPage(bench.navigator, body, QStringLiteral("Settings"));
        });
    benchSwitcher(clock, rounds);
    benchListScrolling(clock, rounds);

    Stats blur;
    const double scale = backdropScale(bench.navigator);
    const QImage picture = bench.navigator->grab().toImage().scaledToWidth(
        int(bench.navigator->width() * scale), Qt::SmoothTransformation);
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        blurredBackdrop(picture, scale, bench.navigator->size());
        blur.add(msSince(timer));
    }
    report(QStringLiteral("backdrop blur (worker thread)"), blur);
    return 0;
}
