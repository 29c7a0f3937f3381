#pragma once

// The app's log line: every text gets the "[Client] " prefix, is printed to
// the debug console and, in the app's main instance, is offered to the in-app
// log list through logged() (the controller appends it as an info entry).
//
// Printing is paced: a burst of lines is written a portion at a time from the
// event loop, so a flood of log lines never stalls the console or the UI;
// nothing is dropped. log() may be called from any thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include <QMutex>

#include <functional>

class QTimer;

namespace tw {

class CommonPrint : public QObject {
    Q_OBJECT
public:
    explicit CommonPrint(QObject *parent = nullptr);
    ~CommonPrint() override;

    void log(const QString &text);

    // False in the engine-hosting second instance, whose lines stay out of the
    // in-app log (they are still printed).
    void setMainInstance(bool main) { m_mainInstance = main; }
    bool isMainInstance() const { return m_mainInstance; }

    // Where printed lines go (the debug console by default, and again when
    // given none); for tests.
    void setConsole(std::function<void(const QString &)> console);

    // Lines printed at once per portion; the rest wait for the next portion.
    static constexpr int kPortionLines = 64;
    static constexpr int kPortionIntervalMs = 10;

    // Prints every waiting line now (at exit, and for tests).
    void flush();

signals:
    // The prefixed text, for the in-app log list (an info entry).
    void logged(const QString &text);

private:
    void printPortion();
    // Prints waiting lines while the portion allows and nobody else prints.
    void printWaiting(int portionLimit);

    QMutex m_mutex;
    QStringList m_pending;
    int m_printedInPortion = 0;
    bool m_portionScheduled = false;
    bool m_printing = false;
    bool m_mainInstance = true;
    std::function<void(const QString &)> m_console;
};

// The one instance, made by the composition root (see base/process_wide.h).
CommonPrint &commonPrint();

} // namespace tw
