/*
 * Keeps the start of a line that spans chunks in m_partial until feedEach() meets its ending. Once
 * such a line outgrows the limit, m_discarding makes append() ignore the rest of it. reuse() and
 * releaseUnused() change only which memory waits for the next gathered line.
 */
#include "clash/line_splitter.h"

#include <cstring>

namespace tw {

qsizetype LineSplitter::nextLineEnd(QByteArrayView chunk, qsizetype from) {
    if (from >= chunk.size())
        return chunk.size();
    const char *const at = chunk.data() + from;
    const auto length = static_cast<std::size_t>(chunk.size() - from);
    const auto *lineFeed = static_cast<const char *>(std::memchr(at, '\n', length));
    const std::size_t before = lineFeed ? static_cast<std::size_t>(lineFeed - at) : length;
    // Searched only up to the line feed, so that short lines do not each scan the whole chunk. In
    // "ab\r\ncd" from 0, before is 3 and the result 2.
    const auto *carriageReturn = static_cast<const char *>(std::memchr(at, '\r', before));
    return from + static_cast<qsizetype>(carriageReturn ? carriageReturn - at : before);
}

void LineSplitter::append(QByteArrayView bytes) {
    if (m_discarding)
        return;
    // Counted once per line: later pieces return above until m_discarding is cleared.
    if (m_partial.size() + bytes.size() > m_maxLineBytes) {
        m_partial.clear();
        m_partial.squeeze();
        m_discarding = true;
        ++m_dropped;
        return;
    }
    m_partial.append(bytes);
}

QList<QByteArray> LineSplitter::feed(QByteArrayView chunk) {
    QList<QByteArray> lines;
    feedEach(chunk, [&lines](QByteArrayView line) {
        lines.append(line.toByteArray());
        return true;
    });
    return lines;
}

QList<QByteArray> LineSplitter::finish() {
    QList<QByteArray> lines;
    if (!m_partial.isEmpty() && !m_discarding)
        lines.append(m_partial);
    reset();
    return lines;
}

bool LineSplitter::reuse(QByteArray &&buffer) {
    // Resizing a shared buffer would copy it, so one is turned down.
    if (!m_partial.isEmpty() || m_discarding || !buffer.isDetached() ||
        buffer.capacity() <= m_partial.capacity())
        return false;
    buffer.resize(0); // the memory stays
    m_partial = std::move(buffer);
    return true;
}

void LineSplitter::releaseUnused() {
    if (m_partial.isEmpty())
        m_partial = QByteArray();
}

void LineSplitter::reset() {
    m_partial.clear();
    m_skipLineFeed = false;
    m_discarding = false;
}

} // namespace tw
