#pragma once

// Every answer the app reads from the network has two bounds: how many bytes
// of body it may bring, and how long the whole answer may take. An address
// that answers without end (a captive portal, a wrong file on a CDN) would
// otherwise be read whole into memory, and a body that keeps trickling would
// never time out.
//
// LimitedReader takes a reply's body as it arrives (into memory or into a
// file), ends the reply once it is known to pass its cap (from the announced
// length, else as the bytes come) or once the whole-answer deadline passes,
// and tells which bound was broken. The deadline is armed once and never
// moved by progress.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>

class QIODevice;
class QNetworkReply;
class QTimer;

namespace tw {

// The bounds of one answer. Both are required and must be positive: there is
// no unbounded read.
struct AnswerLimits {
    qint64 maxBytes;
    std::chrono::milliseconds whole;
};

// The texts a customer sees for a broken bound, in the interface's language.
QString answerTooLargeText();
QString answerTooSlowText();

// "64 MiB", "300 KiB", "17 bytes": a cap as the log lines name it.
QString byteCountText(qint64 bytes);

class LimitedReader : public QObject {
public:
    enum class Breach {
        none,
        tooLarge,   // the body passed maxBytes (or announced that it would)
        tooSlow,    // the whole answer took longer than `whole`
        sinkFailed, // the file the body goes to could not be written
    };

    // Reads `reply` (and is its child). With a sink the body is written to it
    // as it arrives and never kept; without, it is kept in memory.
    LimitedReader(QNetworkReply *reply, const AnswerLimits &limits, QIODevice *sink = nullptr);

    Breach breach() const { return m_breach; }
    // The customer's text for the breach (empty for none).
    QString breachText() const;
    // The log's words for it ("larger than 1 MiB", "not finished within 500 ms").
    QString breachDetail() const;

    // What was kept so far, followed by what is still unread (in memory mode).
    // Also reads the rest into the sink when there is one.
    QByteArray takeBody();
    // Body bytes taken in so far.
    qint64 received() const { return m_received; }
    // The most body bytes this reader held in memory at once: the kept body,
    // or with a sink the slice on its way to it. What Qt's HTTP thread holds
    // unread is not counted: that is bounded by kReadBuffer only as long as
    // this thread keeps up (see docs/network.md).
    qint64 peakHeld() const { return m_peakHeld; }

    // How much of the answer the network layer may hold unread. Without
    // this bound Qt's HTTP thread reads a body that never pauses into memory
    // for as long as it comes, handing nothing on meanwhile. It is also the
    // largest slice taken from the reply at once on its way to a sink.
    static constexpr qint64 kReadBuffer = 256 * 1024;

private:
    void takeAvailable();
    void fail(Breach breach);

    QNetworkReply *m_reply;
    AnswerLimits m_limits;
    QIODevice *m_sink;
    QTimer *m_deadline;
    QByteArray m_body;
    qint64 m_received = 0;
    qint64 m_peakHeld = 0;
    Breach m_breach = Breach::none;
};

} // namespace tw
