#pragma once

// The app's log lines written while it exists (CommonPrint::logged), for
// tests that check what was logged.

#include "log/common_print.h"

#include <QObject>
#include <QStringList>

namespace tw::test {

class LogCapture {
public:
    LogCapture() {
        m_connection = QObject::connect(&commonPrint(), &CommonPrint::logged,
                                        [this](const QString &line) { lines << line; });
    }
    ~LogCapture() { QObject::disconnect(m_connection); }
    bool contains(const QString &text) const {
        for (const auto &line : lines)
            if (line.contains(text))
                return true;
        return false;
    }
    QStringList lines;

private:
    QMetaObject::Connection m_connection;
};

} // namespace tw::test
