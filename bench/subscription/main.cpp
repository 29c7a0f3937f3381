// bench-subscription-import: importing a large subscription must not stall
// the window. A subscription of about 10 MB (generated: proxies over five
// regions with their groups) is served from a loopback server and imported
// as the app imports one: ProfileDownloader with the real download client,
// the engine's check through the real engine link and the engine stand-in,
// the file saved. A 5 ms precise timer on the UI thread (UiProbe) gives the
// longest stall of each run.
//
// Baseline: the same bytes downloaded into a file by a bare network reply,
// the probe running. Detail: the former import, with the text decoded, the
// engine's request built and the file written on the UI thread.
#include "bench_rows.h"
#include "engine_session.h"
#include "profile_generator.h"
#include "ui_probe.h"

#include "base/process_wide.h"
#include "clash/clash_message.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "models/profile_files.h"
#include "profiles/profile_download.h"
#include "system/request.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotask.h>

#include <iostream>
#include <stdexcept>
#include <thread>

namespace tw::bench {

namespace {

// Used for both the longest stall and the CPU time in one go; the goal texts passed to
// printCompared repeat the number.
constexpr double kStallGoalMs = 16.0;

// A profile of about `bytes`: the generator's proxies scaled to the size.
std::string subscriptionOfAbout(qint64 bytes) {
    // A sample of 1000 proxies gives the bytes per proxy. If it took 100,000 bytes, a target of
    // 10,000,000 would give 100,000 proxies. The product is formed in 64 bits because 10,000,000 *
    // 1000 does not fit in 32. Very small targets still get 50 proxies.
    const std::string sample = generateProfile(1000);
    const int proxies = int(std::max<qint64>(50, bytes * 1000 / qint64(sample.size())));
    return generateProfile(proxies);
}

// Serves one fixed body from its own thread for as long as the object lives. The request handler
// and the thread both hold `this`, so the object must stay at one address.
class Server {
public:
    explicit Server(std::string body)
        : m_body(std::move(body)) {
        // Octet-stream: served as it is, never compressed on the way.
        m_server.Get("/sub", [this](const httplib::Request &, httplib::Response &res) {
            res.set_header("subscription-userinfo", "upload=1; download=2; total=3; expire=4");
            res.set_content(m_body, "application/octet-stream");
        });
        // Binding comes before the thread starts, so the port the system picked is known when
        // url() is first called.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // The constructor returns once the thread is serving, so a caller can use url() straight
        // away.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        // stop() makes the listening call return, which lets join() finish. The join cannot be
        // left out: destroying a thread that is still joinable terminates the program.
        m_server.stop();
        m_thread.join();
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/sub").arg(m_port)); }

private:
    std::string m_body;
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

// The result of one run: the probe's greatest lateness, its greatest busy time, and the wall time
// from the start of the clock.
struct Measured {
    double stallMs = 0;
    double busyMs = 0;
    double totalMs = 0;
};

// `url` may be a temporary that is gone once the caller's statement ends. That works because a
// QCoro task starts running at once and `url` is read before the first suspension; reading it
// after a co_await would leave a dangling reference. The same holds for the two other ways of
// loading below, and for `path` in the bare download.
QCoro::Task<Measured> importOnce(EngineSession &session, const QString &profilesDir,
                                 const QUrl &url) {
    ProfileDownloader::Hooks hooks;
    ClashCore *core = &session.core();
    // `core` lives in the lambda object, not in the coroutine's frame, and is read before the hook
    // first suspends. `text` is taken by value, so the frame owns it.
    hooks.validateConfig = [core](QByteArray text) -> QCoro::Task<QString> {
        auto checking = core->validateConfigUtf8(std::move(text));
        co_return co_await checking;
    };
    hooks.profilesDir = profilesDir;
    // Made before the clock and the probe start, so setting it up is not measured.
    ProfileDownloader downloader(std::move(hooks));
    UiProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    auto importing = downloader.update(Profile::normal(std::nullopt, url.toString()));
    const Profile saved = co_await importing;
    probe.stop();
    // A profile without an update date counts as a failed import, so such a run gives no figures.
    if (!saved.lastUpdateDate)
        throw std::runtime_error("the import gave no date");
    co_return Measured{probe.maxLateMs(), probe.maxBusyMs(), msSince(clock)};
}

// The import as it was: the answer held whole, decoded, the request built
// and the file written on the UI thread.
QCoro::Task<Measured> formerImportOnce(EngineSession &session, const QString &profilesDir,
                                       const QUrl &url) {
    UiProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    // Uses the downloader's own size limit, so both imports accept the same largest answer.
    auto downloading = request().getFileResponseForUrl(url, ProfileDownloader::kMaxBytes);
    const HttpResponse response = co_await downloading;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily; storing the result in a QString does the whole conversion here, on
    // this thread, while the probe is running.
    const QString text = decoder.decode(response.body);
    auto checking = session.core().validateConfig(text);
    const QString refusal = co_await checking;
    // An empty answer means the engine accepted the text.
    if (!refusal.isEmpty())
        throw std::runtime_error("the stand-in refused the subscription: " + refusal.toStdString());
    // The bytes as received are written, not the decoded text, and the probe still runs so that
    // the write counts.
    ProfileFiles(profilesDir).write(QStringLiteral("data"), response.body);
    probe.stop();
    co_return Measured{probe.maxLateMs(), probe.maxBusyMs(), msSince(clock)};
}

QCoro::Task<Measured> bareDownloadOnce(QNetworkAccessManager &network, const QString &path,
                                       const QUrl &url) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    UiProbe probe;
    QElapsedTimer clock;
    clock.start();
    probe.start();
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    // Each chunk is written as it arrives, on the UI thread. `file` is captured by reference and
    // stays valid across the co_await because it lives in this coroutine's frame.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, &file] { file.write(reply->readAll()); });
    auto watching = qCoro(reply);
    auto finishing = watching.waitForFinished();
    co_await finishing;
    // Takes whatever arrived after the last readyRead, so the end of the body is not lost.
    file.write(reply->readAll());
    probe.stop();
    // The result is noted first, so that the reply is handed over for deletion on both the good
    // and the failing path before the throw.
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    if (!ok)
        throw std::runtime_error("the bare download failed");
    co_return Measured{probe.maxLateMs(), probe.maxBusyMs(), msSince(clock)};
}

QCoro::Task<void> run(int *exitCode) {
    const Pace pace = paceFromEnvironment();
    // Smoke uses 204,800 bytes, the other two paces 10,000,000.
    const qint64 size = pace == Pace::smoke ? 200 * 1024 : 10 * 1000 * 1000;
    const int rounds = pace == Pace::full ? 5 : pace == Pace::quick ? 2 : 1;
    const std::string body = subscriptionOfAbout(size);
    // The server gets its own copy; `body` is needed again below for the size in the row's name.
    Server server(body);
    EngineSession session;
    // The engine is started and then initialised before the first round, so neither step enters
    // the figures.
    auto starting = session.start();
    co_await starting;
    auto initialising = session.init();
    co_await initialising;
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString profilesDir = dir.filePath(QStringLiteral("profiles"));
    QNetworkAccessManager network;

    Runs app, former, bare, appTime, formerTime, appBusy, formerBusy, bareBusy;
    // The three ways take turns within a round, so a slow spell of the machine tends to fall on
    // each of them and not on one alone.
    for (int round = 0; round < rounds; ++round) {
        auto importing = importOnce(session, profilesDir, server.url());
        const Measured imported = co_await importing;
        app.values << imported.stallMs;
        appBusy.values << imported.busyMs;
        appTime.values << imported.totalMs;
        auto downloading =
            bareDownloadOnce(network, dir.filePath(QStringLiteral("bare")), server.url());
        const Measured plain = co_await downloading;
        bare.values << plain.stallMs;
        bareBusy.values << plain.busyMs;
        auto formerImporting = formerImportOnce(session, profilesDir, server.url());
        const Measured old = co_await formerImporting;
        former.values << old.stallMs;
        formerBusy.values << old.busyMs;
        formerTime.values << old.totalMs;
    }
    // Shows the size really generated, in units of a million bytes, and not the size asked for.
    const QString name = QStringLiteral("large subscription import (%1 MB), longest stall")
                             .arg(double(body.size()) / 1e6, 0, 'f', 1);
    // The verdict rests on the worst round of the app's import. The bare download is there for
    // comparison and does not decide it.
    printCompared(name, app, bare, QStringLiteral("no stall over 16 ms"),
                  app.max() <= kStallGoalMs);
    printCompared(QStringLiteral("  the UI thread's own work in one go (CPU time)"), appBusy,
                  bareBusy, QStringLiteral("16 ms"), appBusy.max() <= kStallGoalMs);
    printDetail(QStringLiteral("import, whole time"), msText(appTime));
    printDetail(QStringLiteral("former import (decoded, built, written on the UI thread), "
                               "longest stall"),
                msText(former));
    printDetail(QStringLiteral("former import, the UI thread's own work in one go"),
                msText(formerBusy));
    printDetail(QStringLiteral("former import, whole time"), msText(formerTime));
    auto stopping = session.stop();
    co_await stopping;
    *exitCode = 0;
}

} // namespace

} // namespace tw::bench

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    tw::ProcessWideInstance<tw::l10n::MessageLookup> catalogue;
    tw::ProcessWideInstance<tw::CommonPrint> print;
    tw::ProcessWideInstance<tw::ClashMessage> messages;
    tw::ProcessWideInstance<tw::Request> requests;
    int exitCode = 1;
    // The work is started from inside the event loop, since QCoreApplication::exit() has no effect
    // before exec() is running.
    QTimer::singleShot(0, &app, [&exitCode] {
        // Has no captures on purpose: the closure is gone when the timer's callback returns, while
        // the coroutine may still be suspended. The pointer is passed as a parameter, which is
        // copied into the coroutine's frame and so stays usable.
        auto guarded = [](int *code) -> QCoro::Task<void> {
            try {
                auto running = tw::bench::run(code);
                co_await running;
            } catch (const std::exception &e) {
                std::cerr << "bench-subscription-import: " << e.what() << std::endl;
                *code = 1;
            }
            QCoreApplication::exit(*code);
        };
        // The returned task is dropped; a QCoro coroutine runs on without it and ends the event
        // loop itself through exit().
        guarded(&exitCode);
    });
    app.exec();
    return exitCode;
}
