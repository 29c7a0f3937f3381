#pragma once

// Reads a connection's lines a slice at a time: the bytes are taken from
// their source in chunks and split into lines until the line handler asks to
// stop, and the bytes not read yet wait for the next slice. A socket that has
// piled up so never holds its reader for longer than one slice, and no line
// is lost, split wrongly or taken out of order across slices, however the
// chunks cut the lines.

#include "clash/line_splitter.h"

#include <QByteArray>
#include <QByteArrayView>

#include <type_traits>
#include <utility>

namespace tw {

class SlicedLineReader {
public:
    explicit SlicedLineReader(qsizetype maxLineBytes)
        : m_splitter(maxLineBytes) {}

    // Hands the next lines to `onLine`, in order and as
    // LineSplitter::feedEach does (a line gathered over several chunks as the
    // QByteArray itself), pulling chunks with `read(QByteArray &into)` (which
    // puts the next bytes of the stream into `into`, its memory kept from read
    // to read, and leaves it empty when none wait) once the last one is used
    // up. Stops after the line for which `onLine` returns false: true then
    // (more may wait), false once `read` had nothing more. A `read` that
    // returns bool may end the slice between two chunks by returning false
    // (its time is up, even in the middle of a line of megabytes): true then.
    template <class Read, class OnLine> bool readSlice(Read &&read, OnLine &&onLine);

    // Bytes taken from the source that no slice has split yet.
    bool hasUnread() const { return m_at < m_chunk.size(); }
    // The stream has ended and a slice has read it all: its last line, when
    // it lacks an ending.
    QList<QByteArray> finish() { return m_splitter.finish(); }
    LineSplitter &splitter() { return m_splitter; }

private:
    LineSplitter m_splitter;
    QByteArray m_chunk;
    qsizetype m_at = 0;
};

template <class Read, class OnLine> bool SlicedLineReader::readSlice(Read &&read, OnLine &&onLine) {
    while (true) {
        if (m_at >= m_chunk.size()) {
            m_at = 0;
            if constexpr (std::is_same_v<std::invoke_result_t<Read, QByteArray &>, bool>) {
                if (!read(m_chunk)) {
                    m_chunk.resize(0); // its memory kept
                    return true;
                }
            } else {
                read(m_chunk);
            }
            if (m_chunk.isEmpty())
                return false;
        }
        bool stopped = false;
        m_at += m_splitter.feedEach(QByteArrayView(m_chunk).sliced(m_at), [&](auto &&line) {
            stopped = !onLine(std::forward<decltype(line)>(line));
            return !stopped;
        });
        if (stopped)
            return true;
    }
}

} // namespace tw
