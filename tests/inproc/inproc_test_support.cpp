#include "inproc_test_support.h"
#include "log/common_print.h"
#include "process_wide_environment.h"

#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "models/qt_json.h"

#include <QDebug>
#include <QDir>

#include <stdexcept>

namespace tw::test {

QString testBinPath(const QString &file) {
    return QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR")).filePath(file);
}

QString standinLibraryPath() {
    return testBinPath(QStringLiteral("libclash.so"));
}

QString bareLibraryPath() {
    return testBinPath(QStringLiteral("libclash_bare.so"));
}

// A library that can't be loaded throws here, so no hook is ever looked up in an unloaded one.
StandinHooks::StandinHooks()
    : m_library(standinLibraryPath()) {
    if (!m_library.load())
        throw std::runtime_error(m_library.errorString().toStdString());
}

// The cast checks nothing: Fn has to match the exported function's C signature exactly. A missing
// name throws instead of handing back a null pointer to call.
template <class Fn> Fn StandinHooks::hook(const char *name) {
    const auto fn = reinterpret_cast<Fn>(m_library.resolve(name));
    if (fn == nullptr)
        throw std::runtime_error(std::string("the stand-in library has no ") + name);
    return fn;
}

int StandinHooks::postBurst(std::int64_t port, const QByteArray &prefix, int count, int threads) {
    return hook<std::int32_t (*)(std::int64_t, const char *, std::int32_t, std::int32_t)>(
        "standinPostBurst")(port, prefix.constData(), count, threads);
}

// A null `bytes` reaches the hook as a null pointer, an empty array as an empty text. No length is
// passed, so a text ends at its first zero byte.
void StandinHooks::setNextAnswer(const char *function, const QByteArray *bytes) {
    hook<void (*)(const char *, const char *)>("standinSetNextAnswer")(
        function, bytes ? bytes->constData() : nullptr);
}

void StandinHooks::setDoubleAnswers(bool on) {
    hook<void (*)(std::int32_t)>("standinSetDoubleAnswers")(on ? 1 : 0);
}

namespace {
// The code under test logs and fans engine events out through the app's
// process-wide objects.
const auto *const kInprocTestSupportEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::CommonPrint>);

Json journal(QLibrary &library) {
    const auto read = reinterpret_cast<char *(*)()>(library.resolve("standinJournal"));
    const auto release = reinterpret_cast<void (*)(char *)>(library.resolve("freeCString"));
    // Both functions are checked before the text is taken, so it is never taken without a way to
    // give it back.
    if (read == nullptr || release == nullptr)
        throw std::runtime_error("the stand-in library has no journal");
    char *text = read();
    const Json parsed = Json::parse(text);
    // The parsed value holds its own copy, so the text can go back to the library that allocated
    // it.
    release(text);
    return parsed;
}

} // namespace

QStringList StandinHooks::calls() {
    QStringList out;
    const Json read = journal(m_library);
    for (const Json &call : read["calls"])
        out << jsonString(call);
    return out;
}

// A journal that reads 3 gives 2; one that reads 1 means no other text is out.
std::int64_t StandinHooks::textsHandedOut() {
    // The journal's own text is counted while it is out; it is back by now.
    return journal(m_library)["textsHandedOut"].get<std::int64_t>() - 1;
}

void StandinHooks::reset() {
    hook<void (*)()>("standinReset")();
}

ConsoleCapture::ConsoleCapture() {
    // Lines still waiting from before the capture go to the previous console, not into m_lines.
    commonPrint().flush();
    commonPrint().setConsole([this](const QString &line) { m_lines << line; });
}

ConsoleCapture::~ConsoleCapture() {
    // Flushing first delivers the waiting lines while the capture still exists; the swap then
    // drops the function that holds `this`. The console becomes a plain qInfo printer, not
    // whatever was set earlier, so captures don't nest.
    commonPrint().flush();
    commonPrint().setConsole([](const QString &line) { qInfo().noquote() << line; });
}

QStringList ConsoleCapture::lines() {
    commonPrint().flush();
    return m_lines;
}

// Counts lines, not occurrences: a line that holds `part` twice adds one.
int ConsoleCapture::count(const QString &part) {
    int found = 0;
    for (const QString &line : lines())
        if (line.contains(part))
            ++found;
    return found;
}

// Records the call before looking up its answer, so a method without an entry is recorded too and
// gets a null value. It never suspends.
QCoro::Task<Json> FakeMethodChannel::invokeMethod(const QString &method, const Json &arguments) {
    calls.append(Call{method, arguments});
    const auto answer = answers.find(method);
    co_return answer == answers.end() ? Json(nullptr) : answer->second;
}

Json FakeMethodChannel::callIn(const QString &method, const Json &arguments) {
    return m_handler ? m_handler(method, arguments) : Json(nullptr);
}

} // namespace tw::test
