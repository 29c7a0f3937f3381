#pragma once

// The app's global hot keys over a HotKeyBackend (platform/hot_keys.h): the
// hot-key settings in, the action of a pressed key out, on the UI thread.
// Registration runs on a worker thread of its own (the system may answer
// slowly); a list given while one registers is registered next, and only the
// newest such list. Every key the system refuses is logged and kept for the
// hot-key screen, as is a desktop without global hot keys.

#include "enum/enums.h"
#include "models/config.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace tw {

namespace platform {
class HotKeyBackend;
}

struct HotKeyProblem {
    HotAction action = HotAction::start;
    QString reason;
    bool operator==(const HotKeyProblem &) const = default;
};

class HotKeys : public QObject {
    Q_OBJECT
public:
    explicit HotKeys(std::unique_ptr<platform::HotKeyBackend> backend, QObject *parent = nullptr);
    ~HotKeys() override;

    // Removes every key registered before, then registers each action that has
    // a key and at least one modifier (an incomplete setting is skipped, as
    // the settings screen allows one).
    void setActions(const QList<HotKeyAction> &actions);

    // Empty when the desktop offers global hot keys, else the reason
    // ("global hot keys are not supported on this desktop").
    QString unsupportedReason() const;
    // The keys the last registration could not register.
    const QList<HotKeyProblem> &problems() const { return m_problems; }
    bool busy() const { return m_busy; }

signals:
    void triggered(tw::HotAction action);
    // After each registration, with the keys refused (empty: all registered).
    void registered(const QList<tw::HotKeyProblem> &problems);

private:
    void startNext();
    void finish(const QList<HotKeyProblem> &problems);
    void pressed(const QString &id);

    std::unique_ptr<platform::HotKeyBackend> m_backend;
    std::optional<QList<HotKeyAction>> m_pending;
    bool m_busy = false;
    QList<HotKeyProblem> m_problems;
    std::mutex m_idsMutex;
    std::map<QString, HotAction> m_ids; // written by the worker, read on the UI thread
    QThreadPool m_worker;               // last: waits for a running registration first
};

} // namespace tw
