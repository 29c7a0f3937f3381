#pragma once

// Splits a byte stream into lines: a line ends at "\n", "\r\n" or "\r", also
// when the "\r\n" pair is split across two reads. A line that grows past its
// limit without an ending is dropped, up to and including its ending.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <utility>

namespace tw {

class LineSplitter {
public:
    explicit LineSplitter(qsizetype maxLineBytes = 64 * 1024 * 1024)
        : m_maxLineBytes(maxLineBytes) {}

    // Calls `onLine(QByteArrayView)` for each line that `chunk` completes,
    // without its ending. The view is valid during the call only. A line
    // gathered over several chunks is handed over as the QByteArray itself
    // (an rvalue, which converts to a view), so that a caller who keeps it
    // need not copy megabytes. A call that returns false ends the feed there.
    // Gives the number of bytes of `chunk` taken: all of them, or those up to
    // the ending of the line whose call returned false (the caller may feed
    // the rest later).
    template <class OnLine> qsizetype feedEach(QByteArrayView chunk, OnLine &&onLine);
    // The lines completed by `chunk`, without their endings.
    QList<QByteArray> feed(QByteArrayView chunk);
    // The stream has ended: a last line without its ending, if any.
    QList<QByteArray> finish();
    // Forgets a partial line (a new connection starts clean).
    void reset();
    // Memory for the next line gathered over several chunks: a line of
    // megabytes handed on once a second would otherwise be gathered in fresh
    // memory each time (every page faulted in, the buffer grown step by step).
    // Taken only while no line is being gathered and when nobody else holds
    // it; false when not taken.
    bool reuse(QByteArray &&buffer);
    // Lets go of memory kept by reuse() that no line is using.
    void releaseUnused();
    // Lines dropped for their length since the last call.
    qsizetype takeDroppedLines() { return std::exchange(m_dropped, 0); }

private:
    // The first "\n" or "\r" at or after `from`, else the chunk's size. A reply
    // of megabytes is searched at the speed of memchr, not a byte at a time.
    static qsizetype nextLineEnd(QByteArrayView chunk, qsizetype from);
    void append(QByteArrayView bytes);

    qsizetype m_maxLineBytes;
    QByteArray m_partial;
    bool m_skipLineFeed = false; // the last chunk ended in "\r"
    bool m_discarding = false;   // the current line is over the limit
    qsizetype m_dropped = 0;
};

template <class OnLine> qsizetype LineSplitter::feedEach(QByteArrayView chunk, OnLine &&onLine) {
    qsizetype start = 0;
    if (m_skipLineFeed && !chunk.isEmpty()) {
        if (chunk.front() == '\n')
            start = 1;
        m_skipLineFeed = false;
    }
    for (qsizetype i = nextLineEnd(chunk, start); i < chunk.size(); i = nextLineEnd(chunk, i + 1)) {
        const char c = chunk[i];
        bool goOn = true;
        const QByteArrayView rest = chunk.sliced(start, i - start);
        if (m_partial.isEmpty() && !m_discarding && rest.size() <= m_maxLineBytes) {
            // The whole line is in this chunk: no copy.
            goOn = onLine(rest);
        } else {
            append(rest);
            if (!m_discarding) {
                goOn = onLine(std::exchange(m_partial, {}));
            }
        }
        m_discarding = false;
        if (c == '\r') {
            if (i + 1 < chunk.size()) {
                if (chunk[i + 1] == '\n')
                    ++i;
            } else {
                m_skipLineFeed = true;
            }
        }
        start = i + 1;
        if (!goOn)
            return start;
    }
    if (start < chunk.size())
        append(chunk.sliced(start));
    return chunk.size();
}

} // namespace tw
