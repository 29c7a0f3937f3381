#include "clash/line_splitter.h"

namespace tw {

void LineSplitter::append(QByteArrayView bytes) {
    if (m_discarding)
        return;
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

void LineSplitter::reset() {
    m_partial.clear();
    m_skipLineFeed = false;
    m_discarding = false;
}

} // namespace tw
