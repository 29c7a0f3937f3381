// Dialogs: the message dialog and a custom dialog through showCommonDialog.

#include "gallery.h"

#include "l10n/app_localizations.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using namespace tw;

// Holds the running dialog coroutine after the click handler has returned. It is empty until the
// first press, and a later press of either button replaces the task.
struct Waiting {
    std::optional<QCoro::Task<void>> task;
};

// Opens the message and suspends until it is answered, then writes the outcome. The result label
// is used after the wait, so it has to live that long.
[[nodiscard]] QCoro::Task<void> askMessage(QWidget *from, QLabel *result) {
    QCoro::Task<std::optional<bool>> pending =
        showMessage(from,
                    QStringLiteral("The subscription could not be updated: the panel did not "
                                   "answer within 10 seconds. Check the network and try again."),
                    appLocalizations().tip());
    const std::optional<bool> answer = co_await pending;
    // The optional is tested before its value, because no answer and a negative answer differ:
    // empty gives "Dismissed", true "Confirmed" and false "Cancelled".
    result->setText(!answer
                        ? QStringLiteral("Dismissed")
                        : (*answer ? QStringLiteral("Confirmed") : QStringLiteral("Cancelled")));
}

// Only builds the dialog; askName shows it. The buttons end it through closeRoute, and the value
// passed there, or its absence, decides what askName reports.
QWidget *nameDialog() {
    auto *field = new QLineEdit;
    field->setAccessibleName(appLocalizations().name());
    field->setPlaceholderText(appLocalizations().name());
    auto *cancel = new TextButton(appLocalizations().cancel());
    auto *save = new TextButton(appLocalizations().save());
    auto *dialog = new AlertDialog(appLocalizations().name(), field, {cancel, save});
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { closeRoute(dialog); });
    // The text is read at the click, not when the dialog is built. It is passed on without a check
    // for an empty field.
    QObject::connect(save, &QAbstractButton::clicked, dialog,
                     [dialog, field] { closeRoute(dialog, field->text()); });
    return dialog;
}

// The QString type argument has to match what the save button hands to closeRoute. With "abc" the
// label reads "Name: abc"; without a value it reads "No name".
[[nodiscard]] QCoro::Task<void> askName(QWidget *from, QLabel *result) {
    QCoro::Task<std::optional<QString>> pending = showCommonDialog<QString>(from, nameDialog());
    const std::optional<QString> name = co_await pending;
    result->setText(name ? QStringLiteral("Name: ") + *name : QStringLiteral("No name"));
}

QWidget *dialogsPage(QWidget *parent) {
    auto *message = new FilledButton(QStringLiteral("Message"));
    auto *custom = new FilledButton(QStringLiteral("Custom dialog"));
    auto *result = new QLabel(QStringLiteral("—"));
    auto *frame = gallery::framed(QStringLiteral("Dialogs"),
                                  gallery::column({message, custom, result}), parent);
    // Allocated on the heap because the click handlers use it long after this function returns;
    // both buttons share this one holder.
    auto *waiting = new Waiting;
    // Ties the holder's life to the frame, which is also the context of both click connections, so
    // no click handler runs after the delete.
    QObject::connect(frame, &QObject::destroyed, [waiting] { delete waiting; });
    QObject::connect(message, &QAbstractButton::clicked, frame,
                     [frame, result, waiting] { waiting->task = askMessage(frame, result); });
    QObject::connect(custom, &QAbstractButton::clicked, frame,
                     [frame, result, waiting] { waiting->task = askName(frame, result); });
    return frame;
}

// The shot opens the message directly from the page and not through askMessage, so the result
// label keeps its dash.
TW_GALLERY_PAGE(
    dialogs, 80, "Dialogs",
    [](tw::gallery::PageContext &context) { return dialogsPage(context.parent); },
    gallery::Shot{QStringLiteral("message"), [](QWidget *page) {
                      QCoro::Task<std::optional<bool>> ignored = showMessage(
                          page,
                          QStringLiteral("The subscription could not be updated: the panel did "
                                         "not answer within 10 seconds."),
                          appLocalizations().tip());
                  }});

} // namespace
