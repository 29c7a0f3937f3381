#pragma once

// The app's log line: every text gets the "[Client] " prefix, is printed and
// is offered to the in-app log list through logged().

#include <QObject>
#include <QString>

namespace tw {

class CommonPrint : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void log(const QString &text);

signals:
    // The prefixed text, for the in-app log list (an info entry).
    void logged(const QString &text);
};

CommonPrint &commonPrint();

} // namespace tw
