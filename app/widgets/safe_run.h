#pragma once

// Runs a task for a control and turns its failure into something the
// customer sees: its result, or none after a failure. A failure is logged
// and shown, its text without any "Exception: ": with `silence` (the
// default) as a transient message for `from`, otherwise in the message
// dialog titled `title` (the catalogue's "tip" when none is given). No
// failure leaves safeRun. When `from` is gone by then, the failure is only
// logged.
//
//     auto picking = safeRun(this, picker().pickerFile());
//     const std::optional<PickedFile> file = co_await picking;

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <optional>

namespace tw {

struct SafeRunOptions {
    bool silence = true;
    std::optional<QString> title = std::nullopt;
};

// Logs and shows the failure as safeRun does.
void reportSafeRunFailure(const QWidget *from, std::exception_ptr failure,
                          const SafeRunOptions &options);

template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>> safeRun(const QWidget *from, QCoro::Task<T> task,
                                                    SafeRunOptions options = {}) {
    QPointer<const QWidget> place(from);
    std::exception_ptr failure;
    try {
        T result = co_await task;
        co_return std::optional<T>(std::move(result));
    } catch (...) {
        failure = std::current_exception();
    }
    reportSafeRunFailure(place.data(), failure, options);
    co_return std::nullopt;
}

// For tasks without a result: true when the task succeeded.
[[nodiscard]] QCoro::Task<bool> safeRun(const QWidget *from, QCoro::Task<void> task,
                                        SafeRunOptions options = {});

} // namespace tw
