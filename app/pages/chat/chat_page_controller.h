#pragma once

// What every chat page waits for before it shows a chat: the web engine
// check (the first chat page loads the engine meanwhile), kept by the chat
// runtime, and the prompt's re-check. The page draws state() on every
// changed(); when a re-check finds the engine after all, becameAvailable()
// comes first, so the page drops a chat made while it had no web view.

#include <QObject>

#include <qcoro/qcorotask.h>

namespace tw {

class ChatRuntime;

class ChatPageController : public QObject {
    Q_OBJECT
public:
    struct State {
        // Whether the check has answered; no web view is made before.
        bool checked = false;
        bool available = true;
    };

    explicit ChatPageController(ChatRuntime *runtime, QObject *parent = nullptr);

    const State &state() const { return m_state; }

    // Asks the runtime (which keeps its answer) and takes the answer.
    [[nodiscard]] QCoro::Task<void> checkRuntime();
    // The prompt's "installed, retry": forgets the kept answer and asks again.
    [[nodiscard]] QCoro::Task<void> recheck();
    // The page is leaving: a later answer changes nothing.
    void close() { m_closed = true; }

signals:
    void changed();
    void becameAvailable();

private:
    ChatRuntime *m_runtime;
    State m_state;
    bool m_closed = false;
};

} // namespace tw
