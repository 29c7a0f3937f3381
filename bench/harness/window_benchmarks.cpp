// The window benchmarks: time to the first frame and resident memory while
// the window is hidden, the app (Tidewell) against bench-bare-window on the
// same display and with the same environment. Each series alternates the
// app's variants and the baseline: the first window also with the engine
// stand-in's initClash reply held 500 ms (the window must not wait for it),
// the idle memory with and without the update the panel stand-in offers.
#include "catalogue.h"
#include "figure_text.h"
#include "marks.h"
#include "panel_admin.h"
#include "proc_stats.h"
#include "process_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace tw::bench {

namespace {

// Plain median ratios against the bare window, with no allowance on top.
constexpr double kFirstWindowGoal = 1.2;
// The engine's late answer must not hold the window back.
constexpr double kLateEngineGoal = 1.3;
constexpr double kIdleMemoryGoal = 1.3;
// The update dialog stays behind the hidden window with its notes; it may
// cost this much more.
constexpr double kIdleMemoryWithOfferGoal = 1.35;
// How late the engine stand-in answers initClash in the delayed row.
constexpr int kLateInitClashMs = 500;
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

// One way of starting a program: its extra environment, and for the runs
// without the update offer the panel stand-in scripted around the run.
struct Variant {
    QString program;
    QProcessEnvironment extraEnv;
    bool withoutUpdateOffer = false;
};

WindowRun runWindowProgram(const Context &context, const Variant &variant, bool memory) {
    const QString &program = variant.program;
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
    for (const QString &key : variant.extraEnv.keys())
        env.insert(key, variant.extraEnv.value(key));
    WindowRun run;
    // The panel stand-in offers an update at every start; these runs get a
    // manifest of an older version, so no dialog opens.
    std::optional<PanelScript> script;
    if (variant.withoutUpdateOffer) {
        script.emplace(context.env);
        if (!script->withoutUpdateOffer(run.problem))
            return run;
    }
    RunningProgram process(program, {}, env,
                           work.filePath(QStringLiteral("window-%1.log").arg(serial)));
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
    // One list of runs per variant, in the order given.
    std::vector<std::vector<WindowRun>> runs;
    std::string failure;
};

// The variants in turns (one without a program is skipped: its row says
// what it waits for).
WindowSeries runSeries(const Context &context, const std::vector<Variant> &variants, int runs,
                       bool memory) {
    WindowSeries series;
    series.runs.resize(variants.size());
    const auto once = [&](const Variant &variant, std::vector<WindowRun> *into) {
        if (variant.program.isEmpty())
            return true;
        WindowRun run = runWindowProgram(context, variant, memory);
        if (!run.problem.empty()) {
            series.failure = run.problem;
            return false;
        }
        if (into)
            into->push_back(run);
        return true;
    };
    // The first run prepares the support folder; later ones are normal starts.
    if (context.plan.warmUp)
        for (const Variant &variant : variants)
            if (!once(variant, nullptr))
                return series;
    for (int i = 0; i < runs; ++i)
        for (size_t v = 0; v < variants.size(); ++v)
            if (!once(variants[v], &series.runs[v]))
                return series;
    return series;
}

Summary windowSummaryOf(const std::vector<WindowRun> &runs, double WindowRun::*field) {
    std::vector<double> values;
    for (const WindowRun &r : runs)
        values.push_back(r.*field);
    return summarize(values);
}

struct WindowPrograms {
    QString app;
    QString baseline;
};

// Finds the programs and runs the series of the variants (the baseline is
// the last one). Gives the finished outcome when there is nothing to measure
// or a run failed; none when `series` holds runs.
std::optional<Outcome> measureWindows(const Context &context, const std::vector<Row> &rows,
                                      int runs, bool memory, std::vector<Variant> variants,
                                      WindowPrograms &programs, WindowSeries &series) {
    programs = {programIn(context.binDir, "Tidewell"),
                programIn(context.binDir, "bench-bare-window")};
    std::vector<Row> failed = rows;
    if (programs.baseline.isEmpty()) {
        for (Row &r : failed)
            r.result = notBuiltYet("bench-bare-window (build the bench folder)");
        return Outcome{failed, {}, {}};
    }
    if (!hasDisplay(context.env)) {
        for (Row &r : failed)
            r.result = couldNotMeasure("no display (scripts/bench.sh starts Xvfb)");
        return Outcome{failed, {rows.front().benchmark + ": no display"}, {}};
    }
    for (Variant &variant : variants)
        variant.program = variant.program.isEmpty() ? programs.app : variant.program;
    if (programs.app.isEmpty())
        for (size_t v = 0; v + 1 < variants.size(); ++v)
            variants[v].program.clear();
    variants.back().program = programs.baseline;
    series = runSeries(context, variants, runs, memory);
    if (!series.failure.empty()) {
        for (Row &r : failed)
            r.result = couldNotMeasure(series.failure);
        return Outcome{failed, {rows.front().benchmark + ": " + series.failure}, {}};
    }
    return std::nullopt;
}

QProcessEnvironment oneVariable(const QString &name, const QString &value) {
    QProcessEnvironment env;
    env.insert(name, value);
    return env;
}

std::string ratioGoal(double goal) {
    return "ratio <= " + number(goal, true);
}

} // namespace

Outcome runFirstWindow(const Context &context) {
    Row row;
    row.benchmark = "first window";
    row.goal = ratioGoal(kFirstWindowGoal);
    Row late;
    late.benchmark = "first window, initClash answered " + std::to_string(kLateInitClashMs) +
                     " ms late (against the app on time)";
    late.goal = ratioGoal(kLateEngineGoal);
    WindowPrograms programs;
    WindowSeries series;
    const std::vector<Variant> variants = {
        {{}, {}, false},
        {{},
         oneVariable(QStringLiteral("TIDEWELL_STANDIN_LATE"),
                     QStringLiteral("initClash:%1").arg(kLateInitClashMs)),
         false},
        {{}, {}, false},
    };
    if (auto done = measureWindows(context, {row, late}, context.plan.windowRuns, false, variants,
                                   programs, series))
        return *done;
    const Summary bare = windowSummaryOf(series.runs[2], &WindowRun::firstFrameMs);
    row.baseline = spread(bare, " ms");
    if (programs.app.isEmpty()) {
        row.result = notBuiltYet(kAppNeeds);
        late.result = notBuiltYet(kAppNeeds);
        return {{row, late}, {}, {}};
    }
    const Summary app = windowSummaryOf(series.runs[0], &WindowRun::firstFrameMs);
    row.app = spread(app, " ms");
    row.ratio = ratioText(app.median, bare.median);
    row.result = verdict(bare.median > 0 && app.median <= kFirstWindowGoal * bare.median);
    const Summary delayed = windowSummaryOf(series.runs[1], &WindowRun::firstFrameMs);
    late.app = spread(delayed, " ms");
    late.baseline = spread(app, " ms");
    late.ratio = ratioText(delayed.median, app.median);
    late.result = verdict(app.median > 0 && delayed.median <= kLateEngineGoal * app.median);
    return {{row, late}, {}, {}};
}

Outcome runIdleMemory(const Context &context) {
    Row offered;
    offered.benchmark = "idle memory, window hidden, update offered";
    offered.goal = ratioGoal(kIdleMemoryWithOfferGoal);
    Row quiet;
    quiet.benchmark = "idle memory, window hidden, no update offer";
    quiet.goal = ratioGoal(kIdleMemoryGoal);
    WindowPrograms programs;
    WindowSeries series;
    const std::vector<Variant> variants = {{{}, {}, false}, {{}, {}, true}, {{}, {}, false}};
    if (auto done = measureWindows(context, {offered, quiet}, context.plan.memoryRuns, true,
                                   variants, programs, series))
        return *done;
    const auto memoryText = [](const std::vector<WindowRun> &runs) {
        const Summary rss = windowSummaryOf(runs, &WindowRun::residentKib);
        Summary inMib = rss;
        inMib.median /= 1024;
        inMib.min /= 1024;
        inMib.max /= 1024;
        return "RSS " + spread(inMib, " MiB") + ", PSS " +
               mib(windowSummaryOf(runs, &WindowRun::proportionalKib).median);
    };
    const Summary bare = windowSummaryOf(series.runs[2], &WindowRun::residentKib);
    offered.baseline = memoryText(series.runs[2]);
    quiet.baseline = offered.baseline;
    if (programs.app.isEmpty()) {
        offered.result = notBuiltYet(kAppNeeds);
        quiet.result = notBuiltYet(kAppNeeds);
        return {{offered, quiet}, {}, {}};
    }
    std::vector<Row> rows;
    for (size_t v = 0; v < 2; ++v) {
        Row r = v == 0 ? offered : quiet;
        const Summary app = windowSummaryOf(series.runs[v], &WindowRun::residentKib);
        r.app = memoryText(series.runs[v]);
        r.ratio = ratioText(app.median, bare.median);
        const double goal = v == 0 ? kIdleMemoryWithOfferGoal : kIdleMemoryGoal;
        r.result = verdict(bare.median > 0 && app.median <= goal * bare.median);
        rows.push_back(r);
    }
    Row engine;
    engine.detail = true;
    engine.benchmark = "engine child (not counted)";
    engine.app =
        "RSS " + mib(windowSummaryOf(series.runs[0], &WindowRun::childrenResidentKib).median);
    rows.push_back(engine);
    return {rows, {}, {}};
}

} // namespace tw::bench
