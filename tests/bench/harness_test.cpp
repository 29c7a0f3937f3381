// The harness's command line, its catalogue and how it prints figures.
#include "catalogue.h"
#include "figure_text.h"
#include "load_options.h"
#include "options.h"
#include "panel_admin.h"
#include "table.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace tw::bench;

namespace {

// parseOptions checks --only against the names it is handed, so these tests run on this short list
// and don't change when the catalogue grows.
const std::vector<std::string> kNames = {"engine-link", "log-flood"};

TEST(BenchOptions, ReadsPaceOnlyAndBinFolder) {
    std::string error;
    auto options =
        parseOptions({"--quick", "--only", "log-flood", "--bin-dir", "/x"}, kNames, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->pace, Pace::quick);
    EXPECT_EQ(options->only, "log-flood");
    EXPECT_EQ(options->binDir, "/x");

    // An empty command line is valid and gives full pace. The only field stays unset instead of
    // holding an empty name, so a caller can tell "run everything" from a chosen benchmark.
    options = parseOptions({}, kNames, error);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->pace, Pace::full);
    EXPECT_FALSE(options->only);
    EXPECT_EQ(parseOptions({"--smoke"}, kNames, error)->pace, Pace::smoke);
    EXPECT_TRUE(parseOptions({"--list"}, kNames, error)->list);
}

// "engine" is the beginning of "engine-link" and is still refused, so a name must match whole. The
// message lists the names passed in, in their order.
TEST(BenchOptions, RefusesUnknownNamesListingTheKnownOnes) {
    std::string error;
    EXPECT_FALSE(parseOptions({"--only", "engine"}, kNames, error));
    EXPECT_EQ(error, "unknown benchmark \"engine\"; the benchmarks are: engine-link log-flood");
    // In turn: an option missing its value, an unknown option, a bare name without --only, and a
    // folder option missing its folder. All of them must answer with the usage text.
    for (const auto &args : std::vector<std::vector<std::string>>{
             {"--only"}, {"--fast"}, {"engine-link"}, {"--bin-dir"}}) {
        // Without this, the usage text left by the previous round could satisfy the search below
        // even if this refusal wrote nothing.
        error.clear();
        EXPECT_FALSE(parseOptions(args, kNames, error)) << args[0];
        EXPECT_NE(error.find("usage: tw_bench"), std::string::npos) << args[0];
    }
}

TEST(BenchOptions, LoadTakesAnOptionalThreadCount) {
    std::string error;
    // The parser takes "3" as the count and must then go on to read --only as an option of its
    // own.
    auto options = parseOptions({"--load", "3", "--only", "log-flood"}, kNames, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->loadThreads, 3);
    EXPECT_EQ(options->only, "log-flood");
    // Alone, at the end or before another option: one thread per core.
    for (const auto &args :
         std::vector<std::vector<std::string>>{{"--load"}, {"--load", "--quick"}}) {
        options = parseOptions(args, kNames, error);
        ASSERT_TRUE(options) << error;
        // value_or(0) turns a missing count into a failure here, since 0 is below the 1 that is
        // required. The exact number depends on the machine, so only the lower bound is checked.
        EXPECT_GE(options->loadThreads.value_or(0), 1);
    }
    // Without --load the count is unset, which is how a load run is told from an ordinary one.
    EXPECT_FALSE(parseOptions({}, kNames, error)->loadThreads);
    // 0 and 1025 are out of range. "many" and a lone "-" must be refused as bad counts, although
    // "--quick" in the same place is read as the next option.
    for (const auto &bad : {"0", "1025", "many", "-"}) {
        EXPECT_FALSE(parseOptions({"--load", bad}, kNames, error)) << bad;
    }
}

// Unlike --load above, the thread count has no default here: an empty line and --seconds alone are
// both refused. A zero duration is refused too, even when the threads are valid.
TEST(BenchLoadOptions, ThreadsAreRequiredAndBounded) {
    std::string error;
    auto options = parseLoadOptions({"--threads", "8", "--seconds", "30"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->threads, 8);
    EXPECT_EQ(options->seconds, 30);
    // Leaving out --seconds gives 3600, an hour's run.
    EXPECT_EQ(parseLoadOptions({"--threads", "1"}, error)->seconds, 3600);
    for (const auto &args :
         std::vector<std::vector<std::string>>{{},
                                               {"--threads"},
                                               {"--threads", "0"},
                                               {"--threads", "x"},
                                               {"--seconds", "5"},
                                               {"--threads", "2", "--seconds", "0"},
                                               {"--threads", "2", "--fast"}}) {
        EXPECT_FALSE(parseLoadOptions(args, error));
    }
}

// The full plan's figures are pinned by value, so changing that plan means changing this test as
// well. The lighter paces are held only to an upper limit.
TEST(BenchOptions, QuickAndSmokeDoLessThanFull) {
    const Plan full = Plan::forPace(Pace::full);
    EXPECT_EQ(full.windowRuns, 20);
    EXPECT_EQ(full.memoryRuns, 5);
    EXPECT_EQ(full.quietMs, 10000);
    EXPECT_EQ(full.linkCount, 20000);
    EXPECT_EQ(full.floodRate, 10000);
    EXPECT_EQ(full.floodSeconds, 10);
    EXPECT_EQ(full.applyProxies, 5000);
    EXPECT_EQ(full.connections, 5000);
    EXPECT_EQ(full.connectionsSeconds, 60);
    for (const Pace pace : {Pace::quick, Pace::smoke}) {
        const Plan less = Plan::forPace(pace);
        // Work is compared as runs times size, so a lighter pace may raise one factor if the other
        // falls enough. Equal work passes too.
        EXPECT_LE(less.linkRuns * less.linkCount, full.linkRuns * full.linkCount);
        EXPECT_LE(less.floodRuns * less.floodSeconds, full.floodRuns * full.floodSeconds);
        EXPECT_LE(less.memoryRuns * less.quietMs, full.memoryRuns * full.quietMs);
    }
}

// Comparing whole vectors catches a missing name, a repeated one and a changed order at once. A
// new benchmark has to be entered here at its place in the table.
TEST(BenchCatalogue, HasEveryBenchmarkOnceInTableOrder) {
    const std::vector<std::string> expected = {
        "first-window",        "idle-memory",    "engine-link",
        "connections-list",    "log-flood",      "requests-list",
        "apply-profile",       "ui-bench",       "state-core",
        "controller-sorting",  "home-switch",    "proxies-view",
        "editor-typing",       "support-pages",  "orders",
        "plan-store",          "server-sheet",   "dashboard-idle",
        "subscription-import", "chat-first-page"};
    EXPECT_EQ(benchmarkNames(), expected);
}

// The program folder does not exist, so each benchmark has to report what it lacks in its rows.
// Reporting it as a failure would break this test.
TEST(BenchCatalogue, ProgramsNotBuiltGiveRowsNamingWhatTheyNeed) {
    Context context;
    context.binDir = "/nonexistent";
    context.plan = Plan::forPace(Pace::smoke);
    for (const Benchmark &benchmark : catalogue()) {
        const Outcome outcome = benchmark.run(context);
        EXPECT_TRUE(outcome.failures.empty()) << benchmark.name;
        // An outcome without rows would pass the loop below unchecked, so it has to stop the test
        // here.
        ASSERT_FALSE(outcome.rows.empty()) << benchmark.name;
        for (const Row &row : outcome.rows)
            EXPECT_EQ(row.result.rfind("not built yet: needs ", 0), 0u)
                << benchmark.name << ": " << row.result;
    }
}

// Only the loopback stand-in is ever scripted.
TEST(BenchPanelScript, TakesTheStandInsBaseFromItsConfigurationAddress) {
    // A base comes back only for plain http on a loopback host with an explicit port, and the path
    // is dropped. The https, outside-host, portless and empty addresses all give an empty base.
    const struct {
        const char *configUrl;
        const char *base;
    } cases[] = {
        {"http://127.0.0.1:41234/config.json", "http://127.0.0.1:41234"},
        {"http://localhost:8080/config.b64", "http://localhost:8080"},
        {"https://127.0.0.1:41234/config.json", ""},
        {"http://panel.example.com:41234/config.json", ""},
        {"http://127.0.0.1/config.json", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(panelBaseFrom(QString::fromUtf8(c.configUrl)).toStdString(), c.base)
            << c.configUrl;
}

TEST(BenchFigureText, FormatsNumbersForTheTable) {
    struct Case {
        double value;
        const char *text;
    };
    // Decimals shrink as values grow: 3.14159 keeps two, 42.26 rounds to 42.3 and 100 has none.
    // Larger values are rounded and grouped, so 12345.6 becomes 12,346, and the sign stays in
    // front.
    const Case cases[] = {{0, "0.00"},      {3.14159, "3.14"},   {42.26, "42.3"},
                          {100, "100"},     {12345.6, "12,346"}, {1234567, "1,234,567"},
                          {-2500, "-2,500"}};
    for (const Case &c : cases)
        EXPECT_EQ(number(c.value), c.text) << c.value;
    EXPECT_EQ(count(1), "1");
    EXPECT_EQ(count(64), "64");
    EXPECT_EQ(count(20000), "20,000");
    // With the second argument set, a whole value loses its decimals, while 0.3 still shows two.
    EXPECT_EQ(number(10, true), "10");
    EXPECT_EQ(number(0.3, true), "0.30");
    // The summary holds the main value, the lowest, the highest and the number of runs. With a
    // single run, as in the next check, the range is left out.
    EXPECT_EQ(spread(Summary{8210, 7900, 8400, 5}, " req/s"), "8,210 req/s (7,900..8,400)");
    EXPECT_EQ(spread(Summary{12, 12, 12, 1}, " ms"), "12.0 ms");
    EXPECT_EQ(ratioText(1, 4), "0.25");
    // A zero divisor gives a dash instead of infinity.
    EXPECT_EQ(ratioText(1, 0), "-");
    // The argument is in KiB: 2048 / 1024 = 2.00.
    EXPECT_EQ(mib(2048), "2.00 MiB");
}

TEST(BenchTable, AlignsColumnsAndIndentsDetails) {
    Row main{"engine link", "8,210 req/s", "31,000 req/s", "0.26", "app >= 50 %", "not met"};
    Row detail;
    detail.benchmark = "CPU";
    detail.app = "app 1 ms";
    detail.detail = true;
    Row waiting;
    waiting.benchmark = "first window";
    waiting.result = notBuiltYet("the app shell");
    std::ostringstream out;
    printTable(out, {main, detail, waiting});
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The header, one line under it and three rows make five lines. The indexed checks below rely
    // on this count.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("benchmark", 0), 0u);
    // The two-space indent is taken from the first column's own width, so the columns after it
    // must not shift.
    EXPECT_EQ(lines[3].rfind("  CPU", 0), 0u);
    // Every column starts at the same place on every line.
    const auto appColumn = lines[0].find("app");
    EXPECT_EQ(lines[2].find("8,210"), appColumn);
    EXPECT_EQ(lines[3].find("app 1 ms"), appColumn);
    // This row has no figures, yet its empty cells still take up their width, which keeps the text
    // under the result heading.
    EXPECT_EQ(lines[4].find("not built yet: needs the app shell"), lines[0].find("result"));
    EXPECT_EQ(couldNotMeasure("x"), "could not measure: x");
    EXPECT_EQ(verdict(true), "met");
    EXPECT_EQ(verdict(false), "not met");
}

} // namespace
