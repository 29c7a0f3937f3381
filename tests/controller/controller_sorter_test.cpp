// The display order of a group's proxies: the delay and name keys, their
// stability, the GLOBAL filter, and the same order through the controller
// (delays recorded as 30 %, long lists sorted on a worker).
#include "controller/proxy_sorter.h"

#include "../providers/store_fixture.h"
#include "controller_fixture.h"

#include "controller/proxy_selection.h"
#include "providers/delay_data_source.h"
#include "providers/state_families.h"

#include "run_task.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::test;

namespace {

QList<Proxy> proxiesNamed(const QStringList &names) {
    QList<Proxy> out;
    for (const QString &name : names)
        out.append(proxy(name));
    return out;
}

QStringList namesOf(const QList<Proxy> &proxies) {
    QStringList out;
    for (const Proxy &p : proxies)
        out << p.name;
    return out;
}

// Expected ranks: measured delays ascending with 0 in front, then proxies with no delay, then -1.
// For {none, 120, -1, 0, 45} that gives p3 (0), p4 (45), p1 (120), p0 (none), p2 (-1). Ties keep
// the given order, so {30, 10, 30, 10} gives p1, p3, p0, p2.
TEST(ProxySorter, ByDelayUsableFirstThenUntestedThenNoAnswer) {
    struct Case {
        const char *what;
        // Matched by position: entry i is the delay of the proxy named p followed by i.
        QList<std::optional<int>> delays;
        QStringList expected; // proxies are named p0, p1, ... in the given order
    };
    const QList<Case> cases = {
        {"the edge case of the list",
         {std::nullopt, 120, -1, 0, 45},
         {"p3", "p4", "p1", "p0", "p2"}},
        {"equal delays keep their order", {30, 10, 30, 10}, {"p1", "p3", "p0", "p2"}},
        {"untested and no answer keep their order",
         {-1, std::nullopt, -1, std::nullopt},
         {"p1", "p3", "p0", "p2"}},
        {"a test under way before every result", {5, 0, 1}, {"p1", "p2", "p0"}},
        {"missing delays count as untested", {7}, {"p0", "p1"}},
    };
    for (const Case &c : cases) {
        QStringList names;
        // The longer of the two lists sets how many proxies are made. The last case has one delay
        // but two expected names, so p1 exists without an entry of its own and must still come
        // out, behind p0.
        for (qsizetype i = 0; i < std::max<qsizetype>(c.delays.size(), c.expected.size()); ++i)
            names << QStringLiteral("p%1").arg(i);
        EXPECT_EQ(namesOf(ProxySorter::sortByDelay(proxiesNamed(names), c.delays)), c.expected)
            << c.what;
    }
}

TEST(ProxySorter, ByNameLooksAtTheFirstCharacterOnly) {
    struct Case {
        const char *what;
        QStringList names;
        QStringList expected;
    };
    // Mixed scripts share one alphabet: 香 is read as "xiang", so 香港 falls between "jp" and "Zeta".
    // Likewise 美 (mei), 日 (ri) and 香 (xiang) give m, r, x.
    const QList<Case> cases = {
        {"the same first character compares equal", {"HK-02", "HK-01"}, {"HK-02", "HK-01"}},
        {"case does not matter, order stays", {"b", "A", "a", "B"}, {"A", "a", "b", "B"}},
        {"names reduce to their first character", {"an", "A", "a"}, {"an", "A", "a"}},
        {"Chinese names by their pinyin",
         {"香港 01", "日本 01", "美国 01"},
         {"美国 01", "日本 01", "香港 01"}},
        {"mixed scripts", {"香港", "jp", "Zeta", "HK"}, {"HK", "jp", "香港", "Zeta"}},
        {"an empty name first", {"x", ""}, {"", "x"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(namesOf(ProxySorter::sortByName(proxiesNamed(c.names))), c.expected) << c.what;
}

TEST(ProxySorter, TheNameKeyIsAStrictWeakOrdering) {
    // Keys that sortByChar would order inconsistently ("A" = "a" = "an", yet
    // "a" < "an") must give one order whatever the starting order.
    const QStringList names = {"an", "A", "a", "B", "b", "香港", "HK", "", "Ω", "1"};
    QStringList keys;
    for (const QString &n : names)
        keys << ProxySorter::nameKey(n);
    // Goes through all 1000 triples of the ten keys and fails where a < b and b < c hold without a
    // < c. A sort given such keys could return a different order for each starting order.
    for (const QString &a : keys)
        for (const QString &b : keys)
            for (const QString &c : keys)
                EXPECT_FALSE(a < b && b < c && !(a < c));
    // Keys are compared here, not names: "A" and "a" tie, and a stable sort leaves ties in input
    // order, so the two name lists may differ while the key lists must not.
    QStringList reversed = names;
    std::reverse(reversed.begin(), reversed.end());
    QStringList sortedKeys, sortedReversedKeys;
    for (const Proxy &p : ProxySorter::sortByName(proxiesNamed(names)))
        sortedKeys << ProxySorter::nameKey(p.name);
    for (const Proxy &p : ProxySorter::sortByName(proxiesNamed(reversed)))
        sortedReversedKeys << ProxySorter::nameKey(p.name);
    EXPECT_EQ(sortedKeys, sortedReversedKeys);
}

// The group's name decides, by containing "global" in any letter case. "GLOBA L" lacks the
// unbroken word, and without a group nothing is hidden. The proxies that remain keep their order.
TEST(ProxySorter, GlobalGroupsHideDirectAndReject) {
    const QList<Proxy> all = proxiesNamed({"DIRECT", "a", "REJECT", "b"});
    struct Case {
        std::optional<QString> group;
        QStringList expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("GLOBAL"), {"a", "b"}},
        {QStringLiteral("Global Proxy"), {"a", "b"}},
        {QStringLiteral("Proxies"), {"DIRECT", "a", "REJECT", "b"}},
        {std::nullopt, {"DIRECT", "a", "REJECT", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(namesOf(ProxySorter::visibleProxies(all, c.group)), c.expected)
            << c.group.value_or("none").toStdString();
    EXPECT_TRUE(ProxySorter::isGlobalGroup("my global group"));
    EXPECT_FALSE(ProxySorter::isGlobalGroup("GLOBA L"));
}

// Runs the same ordering through the controller without an engine: the sort type and the delays
// come from the harness's store, and sorted() runs the controller's task to its end before reading
// the names.
class SortThroughController : public ::testing::Test {
protected:
    SortThroughController()
        : harness(HarnessOptions::withoutEngine()) {}

    void useSort(ProxiesSortType type) {
        // The current style is copied and one field changed, so the other style settings keep
        // their values.
        ProxiesStyle style = store().config().proxiesStyle;
        style.sortType = type;
        store().proxiesStyleSetting().set(style);
    }
    AppStore &store() { return harness.store(); }
    QStringList sorted(const QList<Proxy> &proxies, std::optional<QString> testUrl = {}) {
        return namesOf(runTask(harness.proxies().getSortProxies(proxies, testUrl)));
    }
    ControllerHarness harness;
};

TEST_F(SortThroughController, DelaysAreStoredAsThirtyPercentAndSortedSo) {
    useSort(ProxiesSortType::delay);
    // Delays are recorded under a test URL. Using the application's own one lets sorted(), called
    // without a URL, find them again.
    const QString url = store().config().appSetting.testUrl;
    // Measured: 400 -> 120, 150 -> 45, 1 -> never 0 (0 means a test under way).
    const QList<std::pair<QString, int>> measured = {{"slow", 400}, {"fast", 150}, {"tiny", 1}};
    for (const auto &[name, ms] : measured)
        harness.proxies().setDelay(Delay{name, url, ms});
    // The no-answer mark must come through unscaled, because it is what puts "lost" behind
    // "untested", which has no entry.
    harness.proxies().setDelay(Delay{"lost", url, -1});
    // 30 % of 1 would fall to 0 as a whole number and rank as a running test, hence the expected
    // 1.
    EXPECT_EQ(store().delayDataSource().value(url, "tiny"), 1);
    EXPECT_EQ(store().families().getDelay("slow")->get(), 120);
    // The stored values are tiny 1, fast 45, slow 120, untested none and lost -1, which is the
    // expected order read from left to right.
    EXPECT_EQ(sorted(proxiesNamed({"lost", "untested", "slow", "tiny", "fast"})),
              (QStringList{"tiny", "fast", "slow", "untested", "lost"}));
}

TEST_F(SortThroughController, AGroupMemberSortsByWhatItFinallyUses) {
    useSort(ProxiesSortType::delay);
    const QString url = store().config().appSetting.testUrl;
    // "Inner" has no delay of its own. Its `now` names y, so it sorts with y's 30 and comes before
    // z with 60, although z is given first.
    store().groups().set({group({.name = "Inner", .members = {"x", "y"}, .now = "y"}),
                          group({.name = "Outer", .members = {"Inner", "z"}})});
    harness.proxies().setDelay(Delay{"y", url, 100}); // 30
    harness.proxies().setDelay(Delay{"z", url, 200}); // 60
    EXPECT_EQ(sorted(proxiesNamed({"z", "Inner"})), (QStringList{"Inner", "z"}));
    // A group's own test URL wins over the application's.
    harness.proxies().setDelay(Delay{"z", "http://own.test", 10});
    // Under this URL z has a delay and y has none, so "Inner" counts as untested and moves behind
    // z, the reverse of the order above.
    EXPECT_EQ(sorted(proxiesNamed({"Inner", "z"}), QStringLiteral("http://own.test")),
              (QStringList{"z", "Inner"}));
}

TEST_F(SortThroughController, TheCurrentGroupDecidesTheGlobalFilter) {
    // With no sorting, a difference in the results can come only from the filter.
    useSort(ProxiesSortType::none);
    Profile profile = harness.addCurrentProfile(smallProfile());
    profile.currentGroupName = QStringLiteral("GLOBAL");
    // `profile` is a local copy, so the changed group name takes effect once it is written back to
    // the store.
    store().profiles().setProfile(profile);
    EXPECT_EQ(sorted(proxiesNamed({"DIRECT", "b", "REJECT"})), (QStringList{"b"}));
    harness.proxies().updateCurrentGroupName(QStringLiteral("Proxies"));
    EXPECT_EQ(harness.proxies().getCurrentGroupName(), QStringLiteral("Proxies"));
    EXPECT_EQ(sorted(proxiesNamed({"DIRECT", "b", "REJECT"})),
              (QStringList{"DIRECT", "b", "REJECT"}));
}

TEST_F(SortThroughController, LongListsSortOnAWorkerToTheSameOrder) {
    QList<Proxy> many;
    const QString url = store().config().appSetting.testUrl;
    for (int i = 0; i < 1000; ++i) {
        // 7 and 26 share no factor, so the first letters run through the whole alphabet out of
        // order: a, h, o, v, c and so on. About 38 names share each letter, which also tests that
        // ties stay stable.
        many.append(proxy(QStringLiteral("%1-node-%2").arg(QChar(u'a' + (i * 7) % 26)).arg(i)));
        // Every third proxy stays untested. The others get values that repeat after 500 steps, so
        // 2 and 502 both measure 74 and tie.
        if (i % 3)
            harness.proxies().setDelay(Delay{many.last().name, url, (i * 37) % 500});
    }
    // Guards the test's purpose: if the limit were raised to 1000 or more, the list would no
    // longer take the worker's path and the comparison below would prove little.
    ASSERT_GT(many.size(), ProxySelection::kInlineSortLimit);
    for (ProxiesSortType type : {ProxiesSortType::delay, ProxiesSortType::name}) {
        useSort(type);
        // The expected order comes from a direct call to the sorter with the delays the controller
        // itself looks up, so a difference points to the worker's path and not to the data.
        const QList<std::optional<int>> delays = harness.proxies().delaysOf(many, std::nullopt);
        EXPECT_EQ(sorted(many), namesOf(ProxySorter::sorted(type, many, delays)));
    }
}

TEST_F(SortThroughController, AddSortNumGivesTheValueBeforeTheIncrement) {
    EXPECT_EQ(harness.proxies().addSortNum(), 0);
    EXPECT_EQ(harness.proxies().addSortNum(), 1);
    EXPECT_EQ(store().sortNum().get(), 2);
}

} // namespace
