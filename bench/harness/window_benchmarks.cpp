// The window benchmarks: time to the first frame and resident memory while
// the window is hidden, the app (Tidewell) against bench-bare-window on the
// same display and with the same environment.
#include "catalogue.h"
#include "figure_text.h"
#include "marks.h"
#include "proc_stats.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tw::bench {

namespace {

constexpr double kRatioGoal = 1.5;
constexpr int kFirstFrameLimitMs = 60000;
const char *const kAppNeeds =
    "the app shell (Tidewell with its TIDEWELL_BENCH_MARKS and TIDEWELL_BENCH_HIDE_AFTER_MS hooks)";

struct WindowRun {
    std::string problem; // empty when measured
    double firstFrameMs = 0;
    double residentKib = 0;
    double proportionalKib = 0;
    double childrenResidentKib = 0;
};

bool hasDisplay(const QProcessEnvironment &env) {
    return env.contains("DISPLAY") || env.contains("WAYLAND_DISPLAY") ||
           env.contains("QT_QPA_PLATFORM");
}

std::optional<std::int64_t> readMark(const QString &file, const char *name) {
    QFile marks(file);
    if (!marks.open(QIODevice::ReadOnly))
        return std::nullopt;
    return findMark(marks.readAll().toStdString(), name);
}

WindowRun runWindowProgram(const Context &context, const QString &program, bool memory) {
    static int serial = 0;
    ++serial;
    const QDir work(context.workDir);
    const QString marks = work.filePath(QStringLiteral("marks-%1.txt").arg(serial));
    QProcessEnvironment env = context.env;
    // A home of this harness run's own: the app's support folder and its
    // single-instance lock are never another run's (benchmarks may run side
    // by side) nor the user's.
    const QString home = work.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", QDir(home).filePath(QStringLiteral(".local/share")));
    env.insert("XDG_CONFIG_HOME", QDir(home).filePath(QStringLiteral(".config")));
    env.insert("TIDEWELL_BENCH_MARKS", marks);
    if (memory)
        env.insert("TIDEWELL_BENCH_HIDE_AFTER_MS", QString::number(context.plan.hideAfterMs));
    RunningProgram process(program, {}, env,
                           work.filePath(QStringLiteral("window-%1.log").arg(serial)));
    WindowRun run;
    const std::string name = QFileInfo(program).fileName().toStdString();
    if (!process.started()) {
        run.problem = process.problem();
        return run;
    }
    std::optional<std::int64_t> frame;
    for (int waited = 0; !frame; waited += 2) {
        if (!process.running()) {
            run.problem = name + " ended before its first frame: " + process.problem();
            return run;
        }
        if (waited > kFirstFrameLimitMs) {
            run.problem = name + " wrote no first-frame mark within 60 s";
            return run;
        }
        pause(2);
        frame = readMark(marks, "first-frame");
    }
    run.firstFrameMs = static_cast<double>(*frame - process.spawnedAtNs()) / 1e6;
    if (memory) {
        pause(context.plan.hideAfterMs + context.plan.quietMs);
        const auto pid = static_cast<pid_t>(process.pid());
        const auto rss = residentKib(pid);
        if (!process.running() || !rss) {
            run.problem = name + " ended while hidden: " + process.problem();
            return run;
        }
        run.residentKib = static_cast<double>(*rss);
        run.proportionalKib = static_cast<double>(proportionalKib(pid).value_or(0));
        for (const pid_t child : childProcesses(pid))
            run.childrenResidentKib += static_cast<double>(residentKib(child).value_or(0));
    }
    process.stop();
    return run;
}

struct WindowSeries {
    std::vector<WindowRun> app;
    std::vector<WindowRun> baseline;
    std::string failure;
};

// App and baseline in turns (the app only when it is built).
WindowSeries runSeries(const Context &context, const QString &app, const QString &baseline,
                       int runs, bool memory) {
    WindowSeries series;
    const auto once = [&](const QString &program, std::vector<WindowRun> *into) {
        if (program.isEmpty())
            return true;
        WindowRun run = runWindowProgram(context, program, memory);
        if (!run.problem.empty()) {
            series.failure = run.problem;
            return false;
        }
        if (into)
            into->push_back(run);
        return true;
    };
    // The first run prepares the support folder; later ones are normal starts.
    if (context.plan.warmUp && (!once(app, nullptr) || !once(baseline, nullptr)))
        return series;
    for (int i = 0; i < runs; ++i)
        if (!once(app, &series.app) || !once(baseline, &series.baseline))
            return series;
    return series;
}

Summary summaryOf(const std::vector<WindowRun> &runs, double WindowRun::*field) {
    std::vector<double> values;
    for (const WindowRun &r : runs)
        values.push_back(r.*field);
    return summarize(values);
}

struct WindowPrograms {
    QString app;
    QString baseline;
};

// Finds the programs and runs the series. Gives the finished outcome when
// there is nothing to measure or a run failed; none when `series` holds runs.
std::optional<Outcome> measureWindows(const Context &context, const Row &row, int runs, bool memory,
                                      WindowPrograms &programs, WindowSeries &series) {
    programs = {programIn(context.binDir, "Tidewell"),
                programIn(context.binDir, "bench-bare-window")};
    Row r = row;
    if (programs.baseline.isEmpty()) {
        r.result = notBuiltYet("bench-bare-window (build the bench folder)");
        return Outcome{{r}, {}, {}};
    }
    if (!hasDisplay(context.env)) {
        r.result = couldNotMeasure("no display (scripts/bench.sh starts Xvfb)");
        return Outcome{{r}, {r.benchmark + ": no display"}, {}};
    }
    series = runSeries(context, programs.app, programs.baseline, runs, memory);
    if (!series.failure.empty()) {
        r.result = couldNotMeasure(series.failure);
        return Outcome{{r}, {r.benchmark + ": " + series.failure}, {}};
    }
    return std::nullopt;
}

} // namespace

Outcome runFirstWindow(const Context &context) {
    Row row;
    row.benchmark = "first window";
    row.goal = "ratio <= 1.5";
    WindowPrograms programs;
    WindowSeries series;
    if (auto done = measureWindows(context, row, context.plan.windowRuns, false, programs, series))
        return *done;
    const Summary bare = summaryOf(series.baseline, &WindowRun::firstFrameMs);
    row.baseline = spread(bare, " ms");
    if (programs.app.isEmpty()) {
        row.result = notBuiltYet(kAppNeeds);
        return {{row}, {}, {}};
    }
    const Summary app = summaryOf(series.app, &WindowRun::firstFrameMs);
    row.app = spread(app, " ms");
    row.ratio = ratioText(app.median, bare.median);
    row.result = verdict(bare.median > 0 && app.median <= kRatioGoal * bare.median);
    return {{row}, {}, {}};
}

Outcome runIdleMemory(const Context &context) {
    Row row;
    row.benchmark = "idle memory, window hidden";
    row.goal = "ratio <= 1.5";
    WindowPrograms programs;
    WindowSeries series;
    if (auto done = measureWindows(context, row, context.plan.memoryRuns, true, programs, series))
        return *done;
    const auto memoryText = [](const std::vector<WindowRun> &runs) {
        const Summary rss = summaryOf(runs, &WindowRun::residentKib);
        Summary inMib = rss;
        inMib.median /= 1024;
        inMib.min /= 1024;
        inMib.max /= 1024;
        return "RSS " + spread(inMib, " MiB") + ", PSS " +
               mib(summaryOf(runs, &WindowRun::proportionalKib).median);
    };
    const Summary bare = summaryOf(series.baseline, &WindowRun::residentKib);
    row.baseline = memoryText(series.baseline);
    if (programs.app.isEmpty()) {
        row.result = notBuiltYet(kAppNeeds);
        return {{row}, {}, {}};
    }
    const Summary app = summaryOf(series.app, &WindowRun::residentKib);
    row.app = memoryText(series.app);
    row.ratio = ratioText(app.median, bare.median);
    row.result = verdict(bare.median > 0 && app.median <= kRatioGoal * bare.median);
    Row engine;
    engine.detail = true;
    engine.benchmark = "engine child (not counted)";
    engine.app = "RSS " + mib(summaryOf(series.app, &WindowRun::childrenResidentKib).median);
    return {{row, engine}, {}, {}};
}

} // namespace tw::bench
