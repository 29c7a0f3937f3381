#pragma once

// Splits a byte stream into lines: a line ends at "\n", "\r\n" or "\r", also
// when the "\r\n" pair is split across two reads.

#include <QByteArray>
#include <QList>

namespace tw {

class LineSplitter {
public:
    // The lines completed by `chunk`, without their endings.
    QList<QByteArray> feed(const QByteArray &chunk);
    // The stream has ended: a last line without its ending, if any.
    QList<QByteArray> finish();
    // Forgets a partial line (a new connection starts clean).
    void reset();

private:
    QByteArray m_partial;
    bool m_skipLineFeed = false; // the last chunk ended in "\r"
};

} // namespace tw
