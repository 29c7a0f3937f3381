#pragma once

// Keeps the stored settings in step with the store's Config.
//
// A change is written 500 ms after the last one of a burst, and at most 3 s
// after the first unsaved one, so a stream of changes is still saved.
// flush() writes a pending change at once (the save points: pausing, hiding,
// minimising, exit); with nothing pending it writes nothing. The app's
// aboutToQuit and the destructor flush too, so the last change is never lost
// at exit. A failed write is logged, stays pending and is tried again 3 s
// later (or at the next flush). Writes never overlap: a flush during a write
// waits for it.

#include "models/config.h"
#include "reactive/readable.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTimer;

namespace tw {

class AppStore;
class Preferences;

struct ConfigPersistTiming {
    std::chrono::milliseconds quiet{500};    // after the last change
    std::chrono::milliseconds longest{3000}; // after the first unsaved change
    std::chrono::milliseconds retry{3000};   // after a failed write
};

class ConfigPersister : public QObject {
    Q_OBJECT
public:
    using Writer = std::function<QCoro::Task<bool>(Config)>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    using Timing = ConfigPersistTiming;

    // Writes through Preferences::saveConfig.
    ConfigPersister(AppStore &store, Preferences &preferences, QObject *parent = nullptr);
    ConfigPersister(std::shared_ptr<reactive::Readable<Config>> config, Writer writer,
                    Timing timing = {}, QObject *parent = nullptr);
    ~ConfigPersister() override;

    // Writes a pending change now; true when nothing is left unsaved.
    [[nodiscard]] QCoro::Task<bool> flush();
    // Marks the current settings as unsaved (for example ones that start-up
    // could not store), written like any change.
    void requestSave();

    bool hasPendingChange() const { return m_pending; }
    bool isWriting() const { return m_writing; }
    int writeCount() const { return m_writeCount; }

    // Tests: their own clock; checkDue() then does what the timer would do
    // at that moment.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void checkDue();

signals:
    // A write ended (ok: it was stored).
    void writeFinished(bool ok);

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    void onChange();
    void arm();
    std::optional<TimePoint> nextDue() const;
    [[nodiscard]] QCoro::Task<bool> write();
    void flushBeforeExit();

    std::shared_ptr<reactive::Readable<Config>> m_config;
    Writer m_writer;
    Timing m_timing;
    Clock m_clock;
    QTimer *m_timer;
    std::optional<Config> m_lastWritten;
    bool m_pending = false;
    bool m_writing = false;
    quint64 m_changes = 0;
    TimePoint m_firstUnsaved;
    TimePoint m_lastChange;
    std::optional<TimePoint> m_retryAt;
    int m_writeCount = 0;
};

} // namespace tw
