/*
 * Awaits a task and turns a thrown failure into a log line, a message for the customer and a plain
 * false.
 */
#include "widgets/safe_run.h"

#include "common/error_text.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "widgets/dialogs.h"
#include "widgets/transient_message.h"

namespace tw {

void reportSafeRunFailure(const QWidget *from, std::exception_ptr failure,
                          const SafeRunOptions &options) {
    const QString text = withoutExceptionText(describeError(failure));
    // Logging comes before the check of the widget, so a failure whose widget is gone still leaves
    // a trace.
    commonPrint().log(QStringLiteral("safeRun: ") + text);
    if (!from)
        return;
    if (options.silence) {
        showTransientMessage(from, TransientMessage{.text = text});
        return;
    }
    // Nobody waits for the answer: the dialog only informs.
    spawnLogged(showNotice(from, text, options.title.value_or(appLocalizations().tip())),
                QStringLiteral("a message dialog"));
}

[[nodiscard]] QCoro::Task<bool> safeRun(const QWidget *from, QCoro::Task<void> task,
                                        SafeRunOptions options) {
    // The widget may be destroyed while the task is suspended; the guarded pointer then reads
    // null.
    QPointer<const QWidget> place(from);
    std::exception_ptr failure;
    try {
        co_await task;
        co_return true;
    } catch (...) {
        // Keeps the exception alive past the end of the handler.
        failure = std::current_exception();
    }
    reportSafeRunFailure(place.data(), failure, options);
    co_return false;
}

} // namespace tw
