/*
 * Turns a stream of settings changes into few, non-overlapping writes. A change marks the settings
 * as pending and arms one single-shot timer; when that is due, checkDue() starts write(), which
 * hands a snapshot to the writer and then decides whether anything is still pending. flush() and
 * flushBeforeExit() take the same path without waiting for the timer. The flags m_pending and
 * m_writing tie these together, and writeFinished is what waiting callers listen for.
 */
#include "providers/config_persister.h"

#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "providers/app_store.h"
#include "system/preferences.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace tw {

namespace {

// How long the exit flush waits for the store before giving up.
constexpr std::chrono::seconds kExitWait{10};

// A free function rather than a coroutine lambda: the parameters are copied into the coroutine
// frame, so they outlive the lambda that made the call.
[[nodiscard]] QCoro::Task<bool> saveThrough(QPointer<Preferences> preferences, Config config) {
    // A false result counts as a failed write, so the change stays pending.
    if (!preferences)
        co_return false;
    auto saving = preferences->saveConfig(std::move(config));
    co_return co_await saving;
}

} // namespace

ConfigPersister::ConfigPersister(AppStore &store, Preferences &preferences, QObject *parent)
    : ConfigPersister(
          store.configStateHandle(),
          [preferences = QPointer<Preferences>(&preferences)](Config config) {
              return saveThrough(preferences, std::move(config));
          },
          Timing{}, parent) {}

// The current settings are taken as already stored, so construction alone causes no write;
// settings that are not stored yet need requestSave().
ConfigPersister::ConfigPersister(std::shared_ptr<reactive::Readable<Config>> config, Writer writer,
                                 Timing timing, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_writer(std::move(writer))
    , m_timing(timing)
    , m_clock([] { return std::chrono::steady_clock::now(); })
    , m_timer(new QTimer(this))
    , m_lastWritten(m_config->get()) {
    m_timer->setSingleShot(true);
    // Qt's default coarse timer may be off by about 5 percent.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ConfigPersister::checkDue);
    m_config->subscribe(this, [this](const Config &) { onChange(); });
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &ConfigPersister::flushBeforeExit);
}

ConfigPersister::~ConfigPersister() {
    flushBeforeExit();
}

// Only the first change of a burst sets m_firstUnsaved, which fixes the latest write time; every
// change moves m_lastChange. The counter lets write() notice changes that arrive while it is
// suspended.
void ConfigPersister::onChange() {
    const TimePoint now = m_clock();
    ++m_changes;
    if (!m_pending) {
        m_pending = true;
        m_firstUnsaved = now;
    }
    m_lastChange = now;
    arm();
}

void ConfigPersister::requestSave() {
    // Without a last written value to compare with, write() cannot skip the writer for equal
    // settings.
    m_lastWritten.reset();
    onChange();
}

// With the default timing and a change every 400 ms from 0, the quiet time never runs out; after
// the change at 2800 the result is min(3300, 3000) = 3000. After a failure the retry time replaces
// both limits, so new changes do not bring the next try forward.
std::optional<ConfigPersister::TimePoint> ConfigPersister::nextDue() const {
    if (!m_pending)
        return std::nullopt;
    if (m_retryAt)
        return *m_retryAt;
    return std::min(m_lastChange + m_timing.quiet, m_firstUnsaved + m_timing.longest);
}

void ConfigPersister::arm() {
    const std::optional<TimePoint> due = nextDue();
    // During a write the timer stays off; write() calls arm() again when it ends.
    if (!due || m_writing) {
        m_timer->stop();
        return;
    }
    // The cast drops fractions of a millisecond, so the timer can fire slightly early; checkDue()
    // then arms it again. A due time already past becomes a wait of 0.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*due - m_clock());
    m_timer->start(std::max(wait, std::chrono::milliseconds(0)));
}

void ConfigPersister::checkDue() {
    if (!m_pending || m_writing)
        return;
    const std::optional<TimePoint> due = nextDue();
    if (due && m_clock() < *due) {
        arm();
        return;
    }
    spawnLogged(ignoringResult(write()), QStringLiteral("Saving the settings"));
}

QCoro::Task<bool> ConfigPersister::write() {
    // Set before the first suspension, so that no second write can start while this one waits.
    m_writing = true;
    m_timer->stop();
    const quint64 changes = m_changes;
    // A copy, because the settings may change during the wait and m_lastWritten must record what
    // was really written.
    const Config config = m_config->get();
    QPointer<ConfigPersister> self(this);
    bool ok = true;
    // Settings changed and then changed back need no writer call, yet the run still clears the
    // pending mark and emits writeFinished.
    const bool needed = !m_lastWritten || !(*m_lastWritten == config);
    if (needed) {
        try {
            auto writing = m_writer(config);
            ok = co_await writing;
        } catch (const std::exception &e) {
            commonPrint().log(QStringLiteral("Saving the settings failed: ") +
                              QString::fromUtf8(e.what()));
            ok = false;
        } catch (...) {
            commonPrint().log(QStringLiteral("Saving the settings failed with an unknown error"));
            ok = false;
        }
    }
    // The object may have been destroyed during the wait; no member may be touched then.
    if (!self)
        co_return ok;
    m_writing = false;
    if (needed)
        ++m_writeCount;
    if (ok) {
        m_lastWritten = config;
        m_retryAt.reset();
        // If the count was 4 at the start and is 5 now, the snapshot lacks the newest change, so
        // it stays pending.
        if (changes == m_changes)
            m_pending = false;
    } else {
        commonPrint().log(QStringLiteral("The settings could not be saved; trying again in %1 ms")
                              .arg(m_timing.retry.count()));
        m_retryAt = m_clock() + m_timing.retry;
    }
    // Comes after the flags are updated, since arm() reads them. The signal follows last, so
    // listeners see the settled state, and only a local is used after it.
    arm();
    emit writeFinished(ok);
    co_return ok;
}

QCoro::Task<bool> ConfigPersister::flush() {
    QPointer<ConfigPersister> self(this);
    // A loop, because another listener of the same signal may have started a new write before this
    // coroutine resumes.
    while (self && m_writing) {
        auto finished = qCoro(this, &ConfigPersister::writeFinished);
        co_await finished;
    }
    if (!self)
        co_return false;
    if (!m_pending)
        co_return true;
    auto writing = write();
    const bool ok = co_await writing;
    // False as well when a change arrived during the write, since that change is still unsaved.
    co_return ok &&self && !m_pending;
}

// Runs at aboutToQuit and again from the destructor; the second run returns at once if nothing is
// left.
void ConfigPersister::flushBeforeExit() {
    if (!m_pending && !m_writing)
        return;
    m_timer->stop();
    // The store answers later (a write off this thread): wait for it here,
    // the app is leaving and nothing else is left to run. No coroutine waits
    // on this object's own signal, so nothing is left suspended once it is gone.
    QEventLoop loop;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &ConfigPersister::writeFinished, &loop, &QEventLoop::quit);
    giveUp.start(kExitWait);
    // Testing m_writing before entering the loop matters: a write that finishes without suspending
    // has already emitted its signal. The one timer covers both waits, so together they get 10
    // seconds.
    const auto waitForTheWrite = [&] {
        while (m_writing && giveUp.isActive())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    };
    // Writes never overlap: one under way ends first.
    waitForTheWrite();
    if (m_pending && !m_writing && giveUp.isActive()) {
        spawnLogged(ignoringResult(write()), QStringLiteral("Saving the settings at exit"));
        waitForTheWrite(); // a failure is not tried again
    }
    if (m_pending)
        commonPrint().log(QStringLiteral("The last settings change could not be saved at exit"));
}

} // namespace tw
