#pragma once

// Splits a byte stream into lines: a line ends at "\n", "\r\n" or "\r", also
// when the "\r\n" pair is split across two reads. A line that grows past its
// limit without an ending is dropped, up to and including its ending.

#include <QByteArray>
#include <QList>

namespace tw {

class LineSplitter {
public:
    explicit LineSplitter(qsizetype maxLineBytes = 64 * 1024 * 1024)
        : m_maxLineBytes(maxLineBytes) {}

    // The lines completed by `chunk`, without their endings.
    QList<QByteArray> feed(const QByteArray &chunk);
    // The stream has ended: a last line without its ending, if any.
    QList<QByteArray> finish();
    // Forgets a partial line (a new connection starts clean).
    void reset();
    // Lines dropped for their length since the last call.
    qsizetype takeDroppedLines() { return std::exchange(m_dropped, 0); }

private:
    void append(const char *data, qsizetype size);

    qsizetype m_maxLineBytes;
    QByteArray m_partial;
    bool m_skipLineFeed = false; // the last chunk ended in "\r"
    bool m_discarding = false;   // the current line is over the limit
    qsizetype m_dropped = 0;
};

} // namespace tw
