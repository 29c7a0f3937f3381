// Every benchmark run once through tw_bench with tiny counts (--smoke), so
// none of them rots. Only that each completes and prints its figures is
// checked; no time is asserted.
#include "catalogue.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

QString binDir() {
    return qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR");
}

struct HarnessRun {
    int exitCode = -1;
    QString out;
    QString err;
};

HarnessRun runHarness(const QStringList &args) {
    QProcess harness;
    harness.start(QDir(binDir()).filePath("tw_bench"), args + QStringList{"--bin-dir", binDir()});
    HarnessRun run;
    if (!harness.waitForFinished(240000)) {
        harness.kill();
        harness.waitForFinished();
    }
    run.exitCode = harness.exitStatus() == QProcess::NormalExit ? harness.exitCode() : -1;
    run.out = QString::fromUtf8(harness.readAllStandardOutput());
    run.err = QString::fromUtf8(harness.readAllStandardError());
    return run;
}

// What the table shows once a benchmark has measured: a figure of the app or
// of the baseline.
const std::map<std::string, QString> kMeasuredFigure = {
    {"first-window", " ms"},        {"idle-memory", "MiB"},
    {"engine-link", " req/s"},      {"log-flood", "max stall"},
    {"apply-profile", "total "},    {"connections-list", "% of a core"},
    {"requests-list", "max stall"}, {"server-sheet", "to open"},
    {"dashboard-idle", "paint"},
};

class BenchSmoke : public ::testing::TestWithParam<std::string> {};

TEST_P(BenchSmoke, RunsOnceAndPrintsItsRows) {
    const std::string name = GetParam();
    const HarnessRun run = runHarness({"--smoke", "--only", QString::fromStdString(name)});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("SMOKE")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("Linux figures against the engine and panel stand-ins"));
    EXPECT_FALSE(run.out.contains("could not measure")) << run.out.toStdString();
    const auto figure = kMeasuredFigure.find(name);
    const bool waiting = run.out.contains("not built yet: needs");
    // Built benchmarks print figures; the others say what they wait for.
    if (figure != kMeasuredFigure.end() && !waiting) {
        EXPECT_TRUE(run.out.contains(figure->second)) << run.out.toStdString();
    }
    if (name == "engine-link" || name == "log-flood" || name == "requests-list" ||
        name == "apply-profile") {
        EXPECT_FALSE(waiting) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(" met") || run.out.contains("not met"));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBenchmark, BenchSmoke,
                         ::testing::ValuesIn(tw::bench::benchmarkNames()), [](const auto &info) {
                             std::string id = info.param;
                             std::replace(id.begin(), id.end(), '-', '_');
                             return id;
                         });

TEST(BenchHarness, RefusesAnUnknownBenchmarkListingTheNames) {
    const HarnessRun run = runHarness({"--only", "engine"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("unknown benchmark \"engine\"")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("engine-link connections-list log-flood"))
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// The load is started beside the benchmark, named in the table, and ended
// with the run.
TEST(BenchHarness, MeasuresUnderItsOwnLoadAndSaysSo) {
    const HarnessRun run = runHarness({"--smoke", "--load", "2", "--only", "connections-list"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("load: 2 busy threads of bench-load")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("% of a core")) << run.out.toStdString();
    QProcess pgrep;
    pgrep.start("pgrep", {"-f", QDir(binDir()).filePath("bench-load")});
    pgrep.waitForFinished();
    EXPECT_TRUE(pgrep.readAllStandardOutput().trimmed().isEmpty()) << "the load outlived the run";
}

} // namespace
