// bench-chat: the first chat page, the web engine loaded as a plugin when it
// opens. Each run is a process of its own (`bench-chat --one`, see
// first_chat_page.h), since the engine loads once per process; this one
// starts them in turn and prints the table rows: the time until the page is
// drawn over the previous one and until its chat has loaded (against a plain
// page and against a second chat page), the UI thread's longest stall while
// it opens, and resident memory before, while open and after closing, with
// what stays of the engine. Reads TIDEWELL_BENCH_PACE.
#include "first_chat_page.h"

#include "bench_rows.h"
#include "figures.h"
#include "page_bench.h"
#include "stats.h"

#include <QCoreApplication>
#include <QProcess>

#include <unistd.h>

#include <stdexcept>
#include <string_view>
#include <vector>

namespace tw::bench {

namespace {

constexpr double kStallGoalMs = 100;
// After the last chat page closed, against before the first opened.
constexpr double kClosedGoalMib = 20;

std::vector<Figures> runEach(int runs) {
    std::vector<Figures> out;
    for (int i = 0; i < runs; ++i) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        one.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one")});
        if (!one.waitForFinished(300000)) {
            one.kill();
            one.waitForFinished();
            throw std::runtime_error("a run did not end within 5 minutes");
        }
        if (one.exitStatus() != QProcess::NormalExit || one.exitCode() != 0)
            throw std::runtime_error("a run failed (its reason is above)");
        out.push_back(parseFigures(one.readAllStandardOutput().toStdString()));
    }
    return out;
}

Runs runsOf(const std::vector<Figures> &all, const std::string &key, double scale = 1) {
    Runs runs;
    for (const Figures &figures : all)
        if (const auto it = figures.find(key); it != figures.end())
            runs.values << it->second * scale;
    return runs;
}

QString ratioText(const Runs &app, const Runs &baseline) {
    return baseline.median() > 0
               ? QStringLiteral("%1x").arg(app.median() / baseline.median(), 0, 'f', 2)
               : QString();
}

QString mibText(const Runs &runs) {
    return QStringLiteral("%1 MiB").arg(runs.median(), 0, 'f', 1);
}

int run() {
    const int runs = paceFromEnvironment() == Pace::full ? 3 : 1;
    const std::vector<Figures> all = runEach(runs);
    const double toMib = 1.0 / 1024;

    const Runs cover = runsOf(all, "cover-ms");
    const Runs loaded = runsOf(all, "loaded-ms");
    const Runs stall = runsOf(all, "open-stall-ms");
    const Runs plainCover = runsOf(all, "plain-cover-ms");
    const Runs againLoaded = runsOf(all, "again-loaded-ms");
    printTableRow(QStringLiteral("chat: first page drawn over the previous"), msText(cover),
                  QStringLiteral("plain page: ") + msText(plainCover), ratioText(cover, plainCover),
                  QStringLiteral("no goal yet"), {});
    printTableRow(QStringLiteral("chat: first page loaded"), msText(loaded),
                  QStringLiteral("second page: ") + msText(againLoaded),
                  ratioText(loaded, againLoaded), QStringLiteral("no goal yet"), {});
    printRow(QStringLiteral("chat: first page, longest UI stall until loaded"), msText(stall),
             QStringLiteral("no stall over 100 ms"), stall.max() <= kStallGoalMs);
    printDetail(QStringLiteral("the UI thread's own work in one go"),
                msText(runsOf(all, "open-busy-ms")));

    const Runs before = runsOf(all, "rss-before-kib", toMib);
    const Runs open = runsOf(all, "rss-open-kib", toMib);
    const Runs closed = runsOf(all, "rss-closed-kib", toMib);
    // Met when every run met it.
    bool released = true;
    for (const Figures &figures : all)
        released =
            released &&
            figures.at("rss-closed-kib") - figures.at("rss-before-kib") <= kClosedGoalMib * 1024 &&
            figures.at("helpers-closed-count") == 0;
    printTableRow(QStringLiteral("chat: resident memory, open / closed"),
                  mibText(open) + QStringLiteral(" / ") + mibText(closed),
                  QStringLiteral("before: ") + mibText(before),
                  ratioText(open, before) + QStringLiteral(" / ") + ratioText(closed, before),
                  QStringLiteral("closed: engine processes ended, within 20 MiB of before"),
                  released ? QStringLiteral("met") : QStringLiteral("not met"));
    const auto parts = [&](const char *when) {
        const std::string key(when);
        return mibText(runsOf(all, "rss-anon-" + key + "-kib", toMib)) + QStringLiteral(" + ") +
               mibText(runsOf(all, "rss-file-" + key + "-kib", toMib));
    };
    printDetail(QStringLiteral("anonymous + file-backed, before / open / closed"),
                parts("before") + QStringLiteral(" / ") + parts("open") + QStringLiteral(" / ") +
                    parts("closed"));
    printDetail(QStringLiteral("engine processes, open / closed"),
                QStringLiteral("%1 (%2) / %3 (%4)")
                    .arg(runsOf(all, "helpers-open-count").median())
                    .arg(mibText(runsOf(all, "helpers-open-kib", toMib)))
                    .arg(runsOf(all, "helpers-closed-count").median())
                    .arg(mibText(runsOf(all, "helpers-closed-kib", toMib))));
    const auto mapped = [&](const char *key) {
        return runsOf(all, key).max() > 0 ? QStringLiteral("mapped") : QStringLiteral("not mapped");
    };
    printDetail(QStringLiteral("web engine library before / after closing"),
                mapped("engine-mapped-before") + QStringLiteral(" / ") +
                    mapped("engine-mapped-closed"));
    return 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    const bool one = argc > 1 && std::string_view(argv[1]) == "--one";
    if (one) {
        // The harness runs as root here, where the engine's sandbox cannot start.
        if (geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    return tw::bench::runPageBench("bench-chat", argc, argv,
                                   one ? tw::bench::measureFirstChatPage : tw::bench::run,
                                   {.reducedMotion = true, .installTheme = one});
}
