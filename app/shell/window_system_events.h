#pragma once

// Two events of the window system that Qt does not pass on: the task bar was
// created again (Explorer restarted: the tray icon must be set again) and
// the session is ending (the app must leave, clearing the system proxy).
// On Windows they arrive as window messages ("TaskbarCreated", a registered
// message; WM_QUERYENDSESSION and WM_ENDSESSION); elsewhere nothing sends
// them. handleWindowMessage is the whole decision, open for tests.

#include <QAbstractNativeEventFilter>
#include <QObject>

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
    // Classifies and emits; true when the message is the app's alone.
    bool handleWindowMessage(unsigned message, quintptr wParam);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    void taskbarCreated();
    void shouldTerminate();

private:
    unsigned m_taskbarCreatedId = 0;
    bool m_installed = false;
    bool m_terminating = false;
};

} // namespace tw
