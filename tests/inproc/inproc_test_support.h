#pragma once

// Shared pieces of the in-process engine path's tests: the stand-in engine
// library and its test hooks, a capture of printed log lines (the
// engine-hosting instance keeps its lines out of the in-app log, so they are
// caught where they are printed), and a "vpn" channel whose native side is
// the test.

#include "inproc/method_channel.h"

#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>

namespace tw::test {

// "<build>/bin/<file>", from TIDEWELL_TEST_BIN_DIR.
QString testBinPath(const QString &file);
// The stand-in engine library and the library that lacks the engine's functions.
QString standinLibraryPath();
QString bareLibraryPath();

// The stand-in library's test hooks (the library is loaded once per process;
// this only resolves the hooks in it).
class StandinHooks {
public:
    StandinHooks();
    // Posts "<prefix><thread>:<n>" from `threads` library threads; gives how
    // many posts the app took.
    int postBurst(std::int64_t port, const QByteArray &prefix, int count, int threads);
    // The next call of `function` returns `bytes` (a null pointer when none).
    void setNextAnswer(const char *function, const QByteArray *bytes);
    void setDoubleAnswers(bool on);
    // The calls the library received without answering them, in order.
    QStringList calls();
    // The texts the library handed out that were not given back yet.
    std::int64_t textsHandedOut();
    void reset();

private:
    template <class Fn> Fn hook(const char *name);
    QLibrary m_library;
};

// Catches every printed log line while alive.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    // The lines printed so far (waiting ones are printed first).
    QStringList lines();
    int count(const QString &part);
    bool contains(const QString &part) { return count(part) > 0; }

private:
    QStringList m_lines;
};

// The "vpn" channel with the test as its native side.
class FakeMethodChannel : public MethodChannel {
public:
    struct Call {
        QString method;
        Json arguments;
    };

    QString name() const override { return QStringLiteral("vpn"); }
    QCoro::Task<Json> invokeMethod(const QString &method, const Json &arguments) override;
    void setMethodCallHandler(Handler handler) override { m_handler = std::move(handler); }

    // A call of the native side into the app; none when no handler is set.
    Json callIn(const QString &method, const Json &arguments = nullptr);
    bool hasHandler() const { return static_cast<bool>(m_handler); }

    QList<Call> calls;
    // What the native side answers, by method; missing: none.
    std::map<QString, Json> answers;

private:
    Handler m_handler;
};

} // namespace tw::test
