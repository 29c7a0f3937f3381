/*
 * Puts together the one list of benchmarks the harness can run. Functions of the harness itself
 * come first, followed by the programs other areas build, each wrapped so that it is called the
 * same way. catalogue() makes the list at its first call and hands out that same list from then
 * on, and benchmarkNames() reads it, so names and benchmarks share one order.
 */
#include "catalogue.h"

namespace tw::bench {

namespace {

// Benchmarks other areas ask for. To add one: build a program named here (or
// add a line) into the bin folder; it prints "row" lines and runs under this
// harness like the rest.
const std::vector<OtherBenchmark> &otherBenchmarks() {
    // The values fill name, title, programs and needs by position, so a new entry has to keep that
    // order. Two names in the third place, as for state-core, are alternatives for one program.
    static const std::vector<OtherBenchmark> list = {
        {"ui-bench",
         "UI kit: route opening and transition frames",
         {"ui-bench"},
         "the UI kit's ui-bench (bench/ui_bench)"},
        {"state-core",
         "state core: delay flood and group list",
         {"bench-state-core", "state-bench"},
         "the state core's bench program (bench/state, bench-state-core)"},
        {"controller-sorting",
         "controller: proxy sorting",
         {"bench-controller-sorting"},
         "the application controller and its bench program (bench-controller-sorting)"},
        {"home-switch",
         "home page: page switches and crossing 600 px",
         {"bench-home"},
         "the home page's bench program (bench/home, bench-home)"},
        {"proxies-view",
         "proxies view: 5,000 proxies in 50 groups",
         {"bench-proxies-view"},
         "the proxies view's bench program (bench/proxies, bench-proxies-view)"},
        {"editor-typing",
         "editor: typing into a 5,000-proxy profile",
         {"bench-editor-typing"},
         "the editor's bench program (bench/proxies, bench-editor-typing)"},
        {"support-pages",
         "support pages: a 2,000-message ticket and 200 open notices",
         {"bench-support-pages"},
         "the support pages' bench program (bench/support_pages, bench-support-pages)"},
        {"orders",
         "order history and traffic: 2,000 records, open and scroll",
         {"bench-orders"},
         "the order history's bench program (bench/orders, bench-orders)"},
        {"plan-store",
         "plan store: 60 plans, first paint and crossing 600 px",
         {"bench-shop"},
         "the plan store's bench program (bench/shop, bench-shop)"},
        {"server-sheet",
         "dashboard: server sheet on 5,000 proxies, open and latency test",
         {"bench-server-sheet"},
         "the dashboard's bench program (bench/dashboard, bench-server-sheet)"},
        {"dashboard-idle",
         "dashboard: connected and idle, shown and hidden",
         {"bench-dashboard-idle"},
         "the dashboard's bench program (bench/dashboard, bench-dashboard-idle)"},
        {"subscription-import",
         "large subscription import: a 10 MB subscription, longest UI stall",
         {"bench-subscription-import"},
         "the subscription import's bench program (bench/subscription, "
         "bench-subscription-import)"},
        {"chat-first-page",
         "chat: the first chat page, the web engine loaded as it opens",
         {"bench-chat"},
         "the chat pages' bench program (bench/chat, bench-chat)"},
    };
    return list;
}

std::vector<Benchmark> makeCatalogue() {
    // The order here is the order of the list, so moving an entry moves its place among the names
    // as well.
    std::vector<Benchmark> list = {
        {"first-window", runFirstWindow},   {"idle-memory", runIdleMemory},
        {"engine-link", runEngineLink},     {"connections-list", runConnectionsList},
        {"log-flood", runLogFlood},         {"requests-list", runRequestsList},
        {"apply-profile", runApplyProfile},
    };
    // Benchmark::run takes only a Context, so the closure supplies the second argument. It holds
    // its own copy of the entry and does not depend on the loop's reference.
    for (const OtherBenchmark &other : otherBenchmarks())
        list.push_back(
            {other.name, [other](const Context &c) { return runOtherBenchmark(c, other); }});
    return list;
}

} // namespace

const std::vector<Benchmark> &catalogue() {
    // Built once, on first use, and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<Benchmark> list = makeCatalogue();
    return list;
}

std::vector<std::string> benchmarkNames() {
    // The caller gets its own copies of the names and can sort or filter them without touching the
    // catalogue.
    std::vector<std::string> names;
    for (const Benchmark &b : catalogue())
        names.push_back(b.name);
    return names;
}

} // namespace tw::bench
