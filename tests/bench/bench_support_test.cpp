// The pieces the harness and the bench programs share: /proc reading,
// statistics, the report lines, time marks and the generated profile.
#include "figures.h"
#include "marks.h"
#include "proc_stats.h"
#include "profile_generator.h"
#include "stats.h"

#include "standin_profile.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

using namespace tw::bench;

namespace {

TEST(BenchStats, SummarizesRuns) {
    struct Case {
        std::vector<double> values;
        double median, min, max;
    };
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{7}, 7, 7, 7},
        {{3, 1, 2}, 2, 1, 3},
        {{4, 1, 3, 2}, 2.5, 1, 4},
    };
    for (const Case &c : cases) {
        const Summary s = summarize(c.values);
        EXPECT_DOUBLE_EQ(s.median, c.median);
        EXPECT_DOUBLE_EQ(s.min, c.min);
        EXPECT_DOUBLE_EQ(s.max, c.max);
        EXPECT_EQ(s.count, static_cast<int>(c.values.size()));
    }
}

TEST(BenchStats, PercentileTakesTheNearestRank) {
    std::vector<double> values;
    // Filled from 100 down to 1, so percentile() cannot rely on sorted input.
    for (int i = 100; i >= 1; --i)
        values.push_back(i);
    // With 100 values, 0.99 gives rank 99, and the 99th smallest is 99. A share of 0 still takes
    // the lowest value, and an empty list gives 0.
    EXPECT_DOUBLE_EQ(percentile(values, 0.99), 99);
    EXPECT_DOUBLE_EQ(percentile(values, 1.0), 100);
    EXPECT_DOUBLE_EQ(percentile(values, 0), 1);
    EXPECT_DOUBLE_EQ(percentile({5}, 0.99), 5);
    EXPECT_DOUBLE_EQ(percentile({}, 0.99), 0);
}

TEST(BenchProcStats, ReadsStatLinesWhoseNameHoldsBlanksAndParentheses) {
    // pid (name) state ppid ... utime(14) stime(15)
    const char *stat = "4242 (odd ) name) S 17 4242 4242 0 -1 4194560 100 0 0 0 250 50 0 0 20 0";
    // The name itself holds a ")", so fields must be counted from the last one. Then utime 250
    // plus stime 50 is 300 ticks, which at 100 ticks a second is 3 s, or 3000 ms.
    EXPECT_DOUBLE_EQ(cpuTimeMsFromStat(stat, 100).value(), 3000);
    EXPECT_EQ(parentFromStat(stat).value(), 17);
    // No closing parenthesis here, and in the next line the fields end before utime: both give no
    // value rather than 0.
    EXPECT_FALSE(cpuTimeMsFromStat("4242 no parenthesis", 100));
    EXPECT_FALSE(cpuTimeMsFromStat("1 (x) S 1 2", 100));
}

TEST(BenchProcStats, ReadsKibFieldsByExactName) {
    // VmRSSx stands before VmRSS on purpose: a match by prefix would return 1 instead of 2048.
    const char *status = "Name:\tx\nVmRSSx:\t1 kB\nVmRSS:\t  2048 kB\nPss:\t10 kB\n";
    EXPECT_EQ(kibField(status, "VmRSS").value(), 2048);
    EXPECT_EQ(kibField(status, "Pss").value(), 10);
    EXPECT_FALSE(kibField(status, "Rss"));
}

TEST(BenchProcStats, MeasuresLiveProcessesAndFindsChildren) {
    // A failed reading becomes 0 and fails the comparison, where value() would throw.
    EXPECT_GT(residentKib(getpid()).value_or(0), 0);
    EXPECT_GT(proportionalKib(getpid()).value_or(0), 0);
    EXPECT_TRUE(cpuTimeMs(getpid()).has_value());
    QProcess child;
    child.start("sleep", {"30"});
    ASSERT_TRUE(child.waitForStarted());
    const auto children = childProcesses(getpid());
    // Searches for the child instead of comparing the whole list, so other children of the test
    // process do no harm.
    EXPECT_NE(std::find(children.begin(), children.end(), child.processId()), children.end());
    child.kill();
    child.waitForFinished();
    EXPECT_FALSE(residentKib(static_cast<pid_t>(child.processId())));
}

TEST(BenchFigures, ReadsFiguresAndRowsAmongOtherLines) {
    // Of the two "rate" lines the later wins, giving 1500. "12x" is refused for its trailing
    // letter, "figures" is not the keyword "figure", and the row with too few fields is dropped.
    // The full row ends in a carriage return, which must not become part of "met".
    const std::string output = "[standin] connected\n"
                               "figure rate 1234.5\n"
                               "figure rate 1500\n"
                               "figure broken 12x\n"
                               "figures rate 1\n"
                               "row\tname\t1 ms\t2 ms\t0.5\t<= 1\tmet\r\n"
                               "row\ttoo\tfew\n";
    const Figures figures = parseFigures(output);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_DOUBLE_EQ(figures.at("rate"), 1500);
    const auto rows = parseRows(output);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].benchmark, "name");
    EXPECT_EQ(rows[0].goal, "<= 1");
    EXPECT_EQ(rows[0].result, "met");

    std::ostringstream written;
    printFigure(written, "stall-max-ms", 12.25);
    // Writer and parser must agree; 12.25 is exact in binary, so the round trip can return the
    // very same number.
    EXPECT_DOUBLE_EQ(parseFigures(written.str()).at("stall-max-ms"), 12.25);
}

TEST(BenchMarks, AppendsAndFindsMarks) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("marks").toStdString();
    const auto before = monotonicNs();
    ASSERT_TRUE(appendMark(file, "first-frame"));
    ASSERT_TRUE(appendMark(file, "first-frame"));
    // The mark's directory does not exist and is not created, so the append reports failure.
    EXPECT_FALSE(appendMark(dir.filePath("missing/marks").toStdString(), "x"));
    // An absent mark compares as less than the start time, so this check fails as well when the
    // line is not found.
    EXPECT_GE(findMark("other 1\nfirst-frame " + std::to_string(before) + "\n", "first-frame"),
              before);
    EXPECT_FALSE(findMark("other 1\n", "first-frame"));
}

TEST(BenchProfileGenerator, MakesProfilesTheEngineTakes) {
    // No proxies at all, a handful, and a large profile.
    for (const int proxies : {0, 7, 500}) {
        const std::string text = generateProfile(proxies);
        // The validator answers with an empty text when it has no complaint.
        EXPECT_EQ(standin::validateProfile(text), "") << proxies;
        const auto profile = standin::parseProfile(text);
        EXPECT_EQ(profile.proxies.size(), static_cast<size_t>(proxies));
        const auto *top = profile.group("Proxy");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->type, "Selector");
        const auto *all = profile.group("Auto");
        ASSERT_NE(all, nullptr);
        EXPECT_EQ(all->type, "URLTest");
        // The member count of "Auto" is compared only when there are proxies to put in it.
        if (proxies > 0) {
            EXPECT_EQ(all->members.size(), static_cast<size_t>(proxies));
        }
    }
    // Several kinds, spread over the regions' selector and url-test groups.
    const auto profile = standin::parseProfile(generateProfile(10));
    std::set<std::string> kinds;
    for (const auto &p : profile.proxies)
        kinds.insert(p.type);
    EXPECT_GE(kinds.size(), 4u);
    ASSERT_NE(profile.group("HK auto"), nullptr);
    EXPECT_EQ(profile.group("HK auto")->type, "URLTest");
    EXPECT_EQ(profile.group("HK")->members.size(), 3u); // "HK auto" and two proxies
    // A group of this name appears only when the second argument asks for it, as below.
    EXPECT_EQ(profile.group("Servers"), nullptr);

    // A selector over every proxy, first, when asked for; the rest unchanged.
    for (const int proxies : {0, 10}) {
        const std::string text = generateProfile(proxies, "Servers");
        EXPECT_EQ(standin::validateProfile(text), "") << proxies;
        const auto withAll = standin::parseProfile(text);
        ASSERT_FALSE(withAll.groups.empty());
        EXPECT_EQ(withAll.groups.front().name, "Servers");
        EXPECT_EQ(withAll.groups.front().type, "Selector");
        // With 10 proxies the selector lists all 10; with none it still holds one member, not
        // zero.
        EXPECT_EQ(withAll.groups.front().members.size(), proxies ? size_t(proxies) : 1u);
        // Compared with the same profile generated without the name: exactly one group more.
        EXPECT_EQ(withAll.groups.size(),
                  standin::parseProfile(generateProfile(proxies)).groups.size() + 1);
    }
}

} // namespace
