#pragma once

// Two events of the window system that Qt does not pass on: the task bar was
// created again (Explorer restarted: the tray icon must be set again) and
// the session is ending (the app must leave, putting the system proxy back).
// On Windows they arrive as window messages ("TaskbarCreated", a registered
// message; WM_QUERYENDSESSION and WM_ENDSESSION); elsewhere nothing sends
// them. handleWindowMessage is the whole decision, open for tests.
// Windows may end the process as soon as WM_ENDSESSION is answered, so the
// answer waits for the session-end hold (the exit steps, the system proxy
// first), with the end of the session held by a shutdown block reason
// meanwhile.

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <functional>

namespace tw {

class WindowSystemEvents : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    enum class Message { none, taskbarCreated, endSession };

    explicit WindowSystemEvents(QObject *parent = nullptr);
    ~WindowSystemEvents() override;

    // Starts watching the application's native events.
    void install();

    // What a Windows message means: `taskbarCreatedId` is the id the system
    // registered for "TaskbarCreated". WM_ENDSESSION counts only when the
    // session really ends (wParam true); WM_QUERYENDSESSION is answered "yes"
    // without leaving yet.
    static Message classify(unsigned message, quintptr wParam, unsigned taskbarCreatedId);
    // Classifies and emits; true when the message is the app's alone. At the
    // end of the session it returns only once the hold has.
    bool handleWindowMessage(unsigned message, quintptr wParam);

    // Runs the app's exit and returns once it is done; called right after
    // shouldTerminate, once.
    void setSessionEndHold(std::function<void()> hold) { m_hold = std::move(hold); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void taskbarCreated();
    void shouldTerminate();

private:
    std::function<void()> m_hold;
    unsigned m_taskbarCreatedId = 0;
    bool m_installed = false;
    bool m_terminating = false;
};

} // namespace tw
