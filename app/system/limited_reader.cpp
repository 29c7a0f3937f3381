/*
 * Takes in a network reply's body under a byte cap and a time limit. The reply's signals drive
 * takeAvailable(), which moves unread bytes to memory or to the sink, while a single-shot timer
 * runs alongside. A broken bound or a failed write ends in fail(), which records the breach, drops
 * the kept body and aborts the reply. The owner then asks breach() and its texts, or collects the
 * body with takeBody().
 */
#include "system/limited_reader.h"

#include "l10n/app_localizations.h"

#include <QIODevice>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace tw {

QString answerTooLargeText() {
    return appLocalizations().answerTooLarge();
}

QString answerTooSlowText() {
    return appLocalizations().answerTooSlow();
}

QString byteCountText(qint64 bytes) {
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    // The larger unit is used only when it divides the count exactly: 307200 gives "300 KiB",
    // while 1536 gives "1536 bytes".
    if (bytes >= kMiB && bytes % kMiB == 0)
        return QStringLiteral("%1 MiB").arg(bytes / kMiB);
    if (bytes >= kKiB && bytes % kKiB == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kKiB);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// The reader is a child of the reply and is destroyed with it. The sink is not owned and must
// outlive the reading and later calls for the breach texts, which ask it for its error.
LimitedReader::LimitedReader(QNetworkReply *reply, const AnswerLimits &limits, QIODevice *sink)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
    , m_sink(sink)
    , m_deadline(new QTimer(this)) {
    Q_ASSERT(limits.maxBytes > 0 && limits.whole.count() > 0);
    reply->setReadBufferSize(kReadBuffer);
    m_deadline->setSingleShot(true);
    m_deadline->setTimerType(Qt::PreciseTimer);
    connect(m_deadline, &QTimer::timeout, this, [this] { fail(Breach::tooSlow); });
    m_deadline->start(limits.whole);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        // An announced length above the cap ends the reply before its body is read; without the
        // header, the count in takeAvailable() decides.
        if (announced.isValid() && announced.toLongLong() > m_limits.maxBytes)
            fail(Breach::tooLarge);
    });
    connect(reply, &QNetworkReply::readyRead, this, &LimitedReader::takeAvailable);
    connect(reply, &QNetworkReply::downloadProgress, this, &LimitedReader::takeAvailable);
    // Once the reply has finished, the deadline must not fire, or a complete answer handled late
    // would be reported as too slow.
    connect(reply, &QNetworkReply::finished, m_deadline, &QTimer::stop);
}

QString LimitedReader::breachText() const {
    switch (m_breach) {
    case Breach::none:
        return {};
    case Breach::tooLarge:
        return answerTooLargeText();
    case Breach::tooSlow:
        return answerTooSlowText();
    case Breach::sinkFailed:
        return m_sink ? m_sink->errorString() : QString();
    }
    return {};
}

QString LimitedReader::breachDetail() const {
    switch (m_breach) {
    case Breach::none:
        return {};
    case Breach::tooLarge:
        return QStringLiteral("larger than %1").arg(byteCountText(m_limits.maxBytes));
    case Breach::tooSlow:
        return QStringLiteral("not finished within %1 ms").arg(m_limits.whole.count());
    case Breach::sinkFailed:
        return QStringLiteral("the download could not be written: ") +
               (m_sink ? m_sink->errorString() : QString());
    }
    return {};
}

void LimitedReader::takeAvailable() {
    // fail() sets m_breach, so a breach inside the loop also ends it, and later signals take
    // nothing more.
    while (m_breach == Breach::none && m_reply->isOpen()) {
        const qint64 available = m_reply->bytesAvailable();
        if (available <= 0)
            return;
        // The cap is judged before anything is copied, so an answer past it
        // is never taken in, however much the network layer has buffered.
        if (m_received + available > m_limits.maxBytes) {
            // With a cap of 1000 and 900 bytes received, 150 more make 1050 and fail, while 100
            // more make exactly 1000 and pass.
            fail(Breach::tooLarge);
            return;
        }
        // Into a file in slices, so a late turn of this thread never copies a
        // whole buffered answer at once.
        const QByteArray chunk =
            m_reply->read(m_sink ? std::min(available, kReadBuffer) : available);
        if (chunk.isEmpty())
            return;
        m_received += chunk.size();
        if (!m_sink) {
            m_body += chunk;
            m_peakHeld = std::max(m_peakHeld, qint64(m_body.size()));
            continue;
        }
        m_peakHeld = std::max(m_peakHeld, qint64(chunk.size()));
        // A short write counts as a failure, since the file would lack bytes. What was written
        // earlier stays in the sink; removing it is up to its owner.
        if (m_sink->write(chunk) != chunk.size())
            fail(Breach::sinkFailed);
    }
}

QByteArray LimitedReader::takeBody() {
    // Bytes may still be unread when the caller asks, so they are taken first, and this can itself
    // find a breach; the result is then empty. m_received is not reset, so the cap still covers
    // the whole answer.
    takeAvailable();
    return std::exchange(m_body, {});
}

void LimitedReader::fail(Breach breach) {
    // The first breach stands: aborting causes further signals, and these must not replace the
    // reason.
    if (m_breach != Breach::none)
        return;
    // The breach is recorded before abort(), because abort() emits finished() and its handlers may
    // already ask for the reason.
    m_breach = breach;
    m_body = QByteArray();
    m_deadline->stop();
    if (m_reply->isRunning())
        m_reply->abort();
}

} // namespace tw
