#pragma once

// The system layer's failure that reaches its caller: a download that did not
// complete, a system proxy that could not be set or put back, a program that
// could not be run (CommandError, which the appearance reader tells apart).

#include <QString>

#include <stdexcept>

namespace tw {

class SystemError : public std::runtime_error {
public:
    explicit SystemError(const QString &message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace tw
