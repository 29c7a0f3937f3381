#include "clash/line_splitter.h"

namespace tw {

void LineSplitter::append(const char *data, qsizetype size) {
    if (m_discarding)
        return;
    if (m_partial.size() + size > m_maxLineBytes) {
        m_partial.clear();
        m_partial.squeeze();
        m_discarding = true;
        ++m_dropped;
        return;
    }
    m_partial.append(data, size);
}

QList<QByteArray> LineSplitter::feed(const QByteArray &chunk) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    if (m_skipLineFeed && !chunk.isEmpty()) {
        if (chunk.front() == '\n')
            start = 1;
        m_skipLineFeed = false;
    }
    for (qsizetype i = start; i < chunk.size(); ++i) {
        const char c = chunk.at(i);
        if (c != '\n' && c != '\r')
            continue;
        append(chunk.constData() + start, i - start);
        if (!m_discarding)
            lines.append(std::exchange(m_partial, {}));
        m_discarding = false;
        if (c == '\r') {
            if (i + 1 < chunk.size()) {
                if (chunk.at(i + 1) == '\n')
                    ++i;
            } else {
                m_skipLineFeed = true;
            }
        }
        start = i + 1;
    }
    if (start < chunk.size())
        append(chunk.constData() + start, chunk.size() - start);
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
