/*
 * Collects the lines sent by the logged signal of CommonPrint, from construction to destruction,
 * so that a test can search them.
 */
#pragma once

// The app's log lines written while an instance lives.

#include "system/common_print.h"

#include <QStringList>

namespace tw::test {

class LogLines {
public:
    LogLines() {
        m_connection = QObject::connect(&commonPrint(), &CommonPrint::logged,
                                        [this](const QString &line) { lines << line; });
    }
    // The connection has no receiver object that would end it, so without this the lambda would go
    // on writing to a list that is gone.
    ~LogLines() { QObject::disconnect(m_connection); }
    // The lambda holds this. A copy would get no new lines, and its destructor would cut off the
    // original.
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    bool contains(const QString &part) const {
        for (const QString &line : lines)
            if (line.contains(part))
                return true;
        return false;
    }

    QStringList lines;

private:
    QMetaObject::Connection m_connection;
};

} // namespace tw::test
