#pragma once

// A named channel to a native plug-in: the app calls the native side's
// methods, and the native side calls the app's handler. Arguments and results
// are JSON values; none (null) stands for "no result".
//
// The desktop build has no native side for the in-process engine path:
// NoNativeMethodChannel answers every call with none and never calls in.

#include "models/record.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>

namespace tw {

class MethodChannel {
public:
    // Answers one call of the native side.
    using Handler = std::function<Json(const QString &method, const Json &arguments)>;

    virtual ~MethodChannel() = default;

    virtual QString name() const = 0;
    [[nodiscard]] virtual QCoro::Task<Json> invokeMethod(const QString &method,
                                                         const Json &arguments) = 0;
    // Replaces the handler; an empty one answers every call with none.
    virtual void setMethodCallHandler(Handler handler) = 0;
};

class NoNativeMethodChannel : public MethodChannel {
public:
    explicit NoNativeMethodChannel(QString name)
        : m_name(std::move(name)) {}

    QString name() const override { return m_name; }
    [[nodiscard]] QCoro::Task<Json> invokeMethod(const QString &method,
                                                 const Json &arguments) override;
    void setMethodCallHandler(Handler) override {}

private:
    QString m_name;
};

} // namespace tw
