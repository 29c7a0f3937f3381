/*
 * Lets engine-link tests run without a socket or real time. The transport keeps each text it is
 * given and passes replies, from the test or from autoReply, to the same result handler. The
 * listener turns each event into one string in arrival order. The logger and message hub are set
 * up once for the whole test program.
 */
#include "clash_test_support.h"

#include "l10n/message_lookup.h"
#include "models/clash_runtime.h"
#include "models/core.h"
#include "models/log.h"
#include "process_wide_environment.h"

#include <QTest>
#include <QTimer>

namespace tw::test {

namespace {
// The engine link logs through the app's logger and fans events out through
// the one ClashMessage.
const auto *const kClashTestSupportEnvironment = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, CommonPrint, ClashMessage>);
} // namespace

void ManualClock::advance(std::chrono::nanoseconds step) {
    m_now += std::chrono::duration_cast<Clock::duration>(step);
    // The deadline is cleared before firing because fire() may set a new one. The loop then fires
    // that too if the same step already covers it.
    while (m_wake && *m_wake <= m_now) {
        m_wake.reset();
        fire();
    }
}

void FakeTransport::sendMessage(const QString &text) {
    sent << text;
    if (!autoReply)
        return;
    const Json request = Json::parse(toStd(text));
    const Json answer = autoReply(request);
    if (answer.is_null())
        return;
    QTimer::singleShot(0, this, [this, answer] { reply(answer); });
}

void FakeTransport::reply(const Json &object) {
    handleResult(fromJson<ActionResult>(object));
}

Json FakeTransport::lastRequest() const {
    return Json::parse(toStd(sent.last()));
}

void RecordingListener::add(const QString &event) {
    events << m_tag + event;
    if (onAny)
        onAny();
}

void RecordingListener::onLog(const Log &log) {
    add(QStringLiteral("log:") + log.payload().value_or(QString()));
}

void RecordingListener::onDelay(const Delay &delay) {
    // -2 marks a delay that came without a value.
    add(QStringLiteral("delay:%1=%2").arg(delay.name).arg(delay.value.value_or(-2)));
}

void RecordingListener::onRequest(const Connection &connection) {
    add(QStringLiteral("request:") + connection.id);
}

void RecordingListener::onLoaded(const QString &name) {
    add(QStringLiteral("loaded:") + name);
}

} // namespace tw::test
