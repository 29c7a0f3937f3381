// Applying a large profile through ClashCore as the app's apply does:
// validateConfig with the text, updateConfig naming the stored file, then
// getProxiesGroups, each step timed, with the UI probe running throughout.
// The baseline sends the same request text through bench-echo and waits for
// it to come back.
#include "bench_args.h"
#include "bench_modes.h"
#include "deferred.h"
#include "echo_peer.h"
#include "engine_session.h"
#include "figures.h"
#include "profile_generator.h"
#include "request_line.h"
#include "ui_probe.h"

#include "common/completer.h"
#include "models/clash_runtime.h"
#include "models/core_state.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <iostream>
#include <stdexcept>

namespace tw::bench {

namespace {

// Both readings come from the same clock: with fromNs at 5,000,000 and the clock now at 12,500,000
// ns the result is 7.5 ms. A fromNs of 0 measures from the clock's start.
double msSince(const QElapsedTimer &clock, qint64 fromNs) {
    return static_cast<double>(clock.nsecsElapsed() - fromNs) / 1e6;
}

// A given --profile wins and --proxies is then not read. A bare --profile leaves an empty file
// name, which fails to open and throws.
QString profileText(const BenchArgs &args) {
    if (args.has("profile")) {
        QFile file(args.text("profile"));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": " +
                                     file.errorString().toStdString());
        return QString::fromUtf8(file.readAll());
    }
    // The upper bound of 100000 fits an int, so the narrowing cast keeps the value.
    return QString::fromStdString(
        generateProfile(static_cast<int>(args.count("proxies", 5000, 0, 100000))));
}

void printProbe(const UiProbe &probe) {
    printFigure(std::cout, "stall-max-ms", probe.maxLateMs());
    printFigure(std::cout, "stall-p99-ms", probe.p99LateMs());
}

// The text is taken by value so that the coroutine frame owns it across every co_await. Starting
// the engine and storing the file come before the clock, so neither is in the figures.
QCoro::Task<void> applyThroughApp(QString text) {
    EngineSession session;
    co_await session.start();
    co_await session.init();
    const QString profileDir = QDir(session.homeDir()).filePath("profiles");
    QFile file(QDir(profileDir).filePath("bench.yaml"));
    // The order matters, as each step needs the one before: folder, open file, written bytes. The
    // first failure skips the rest and throws.
    if (!QDir().mkpath(profileDir) || !file.open(QIODevice::WriteOnly) ||
        file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + file.fileName().toStdString());
    // QFile buffers its writes. Closing flushes them, so the engine process can read the whole
    // profile when updateConfig runs.
    file.close();

    ClashCore &core = session.core();
    UpdateConfigParams params;
    // Matches the stem of bench.yaml written above, which is the file this update is meant to
    // load.
    params.profileId = QStringLiteral("bench");
    UiProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    const QString validation = co_await core.validateConfig(text);
    const double validateMs = msSince(clock, 0);
    // An empty string means success, here and for updateConfig. The time is taken before the
    // check, and the next step reads its own start after it, so the checks stay out of the step
    // figures.
    if (!validation.isEmpty())
        throw std::runtime_error("the stand-in refused the profile: " + validation.toStdString());
    const qint64 updateStart = clock.nsecsElapsed();
    const QString update = co_await core.updateConfig(params);
    const double updateMs = msSince(clock, updateStart);
    if (!update.isEmpty())
        throw std::runtime_error("the stand-in did not apply the profile: " + update.toStdString());
    const qint64 groupsStart = clock.nsecsElapsed();
    const QList<Group> groups = co_await core.getProxiesGroups();
    const double groupsMs = msSince(clock, groupsStart);
    // Runs from the clock's start, so it also holds the small gaps between the steps and is no
    // less than their sum.
    const double totalMs = msSince(clock, 0);
    probe.stop();
    if (groups.isEmpty())
        throw std::runtime_error("the stand-in gave no proxy groups");

    printFigure(std::cout, "validate-ms", validateMs);
    printFigure(std::cout, "update-ms", updateMs);
    printFigure(std::cout, "groups-ms", groupsMs);
    printFigure(std::cout, "total-ms", totalMs);
    printProbe(probe);
    printFigure(std::cout, "groups", groups.size());
    // front() needs a non-empty list, which the check above ensures.
    printFigure(std::cout, "global-members", groups.front().all.size());
    printFigure(std::cout, "profile-bytes", text.toUtf8().size());
    co_await session.stop();
}

QCoro::Task<void> applyThroughEcho(QString text) {
    const Deferred<EchoPeer> owner = makeDeferred<EchoPeer>();
    EchoPeer &peer = *owner;
    co_await peer.start();
    // Encoded before the clock starts, so the echo figure is transport alone. JSON escapes the
    // line breaks inside the profile, so the first newline to come back marks the end of the whole
    // request and one callback is enough.
    const QByteArray line = requestLine(ActionMethod::validateConfig, Json(toStd(text)), Json(""));
    Completer<bool> back;
    peer.onLines = [back](int) mutable { back.complete(true); };
    UiProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    peer.send(line);
    co_await back.future();
    const double totalMs = msSince(clock, 0);
    probe.stop();
    printFigure(std::cout, "total-ms", totalMs);
    printProbe(probe);
    printFigure(std::cout, "request-bytes", static_cast<double>(line.size()));
    peer.onLines = nullptr;
}

} // namespace

QCoro::Task<void> runApplyProfile(const BenchArgs &args) {
    const QString target = args.text("target", "app");
    // Read before the target is checked, so an unreadable profile is reported ahead of a wrong
    // --target.
    const QString text = profileText(args);
    if (target == "app")
        co_await applyThroughApp(text);
    else if (target == "echo")
        co_await applyThroughEcho(text);
    else
        throw std::invalid_argument("--target must be app or echo");
}

} // namespace tw::bench
