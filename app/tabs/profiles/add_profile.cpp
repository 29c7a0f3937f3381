/*
 * Offers two rows for adding a profile, from a file or from a web address, and builds the dialog
 * that asks for the address. A tapped row starts a coroutine on the profiles controller through
 * spawnLogged, so the tap handler does not wait for the import. For an address, the import gets a
 * callback that opens the dialog, and the text the dialog closes with is its result.
 */
#include "tabs/profiles/add_profile.h"

#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "tabs/profiles/profiles_controller.h"
#include "widgets/buttons.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/list_item.h"
#include "widgets/navigator.h"
#include "widgets/wrapping_line_edit.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tw {

namespace {

// The row is made without a parent; the constructor's layout takes it over when it is added.
QWidget *addRow(const QString &icon, const QString &title, const QString &subtitle,
                std::function<void()> onTap) {
    ListItemOptions options;
    options.leading = new IconView(icon);
    options.title = listText(title);
    options.subtitle = listText(subtitle);
    options.onTap = std::move(onTap);
    return new ListItem(options);
}

} // namespace

// Both out pointers may be null, and are then skipped; they hand the inner field and button to a
// caller that needs to reach them.
AlertDialog *makeUrlFormDialog(QPlainTextEdit **fieldOut, QPushButton **submitOut) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // A link wraps over the lines, but Return submits it.
    auto *field = new WrappingLineEdit(QString(), content);
    field->setFixedWidth(300);
    field->setAccessibleName(appLocalizations().url());
    field->setPlaceholderText(appLocalizations().url());
    // One to five lines high.
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(line + 16);
    field->setMaximumHeight(5 * line + 16);
    field->setFixedHeight(2 * line + 16);
    column->addWidget(field);
    auto *submit = new TextButton(appLocalizations().submit());
    auto *dialog = new AlertDialog(appLocalizations().importFromURL(), content, {submit});
    const auto submitText = [dialog, field] {
        const QString text = field->toPlainText();
        // Empty text leaves the dialog open, so submitting never yields an empty address.
        if (!text.isEmpty())
            closeRoute(dialog, text);
    };
    // Button and Return share one handler; with the dialog as context, both connections end when
    // it is destroyed.
    QObject::connect(submit, &QAbstractButton::clicked, dialog, submitText);
    QObject::connect(field, &WrappingLineEdit::returnPressed, dialog, submitText);
    field->setFocus();
    if (fieldOut)
        *fieldOut = field;
    if (submitOut)
        *submitOut = submit;
    return dialog;
}

// The controller is kept as a plain pointer and used without a check on each tap, so it must be
// set and outlive this widget.
AddProfile::AddProfile(const Parts &parts, QWidget *parent)
    : QWidget(parent)
    , m_controller(parts.controller) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 8, 0, 8);
    m_fileRow = addRow(QStringLiteral("upload_file"), appLocalizations().file(),
                       appLocalizations().fileDesc(), [this] { addFromFile(); });
    m_urlRow = addRow(QStringLiteral("cloud_download"), appLocalizations().url(),
                      appLocalizations().urlDesc(), [this] { addFromUrl(); });
    column->addWidget(m_fileRow);
    column->addWidget(m_urlRow);
    // Takes the leftover height, which keeps the rows together at the top.
    column->addStretch(1);
}

void AddProfile::addFromFile() {
    spawnLogged(m_controller->addProfileFormFile(), QStringLiteral("adding a profile"));
}

void AddProfile::addFromUrl() {
    QPointer<QWidget> self(this);
    // The dialog is built only when the import calls this, and anew each time; the guarded pointer
    // covers this widget going away before then.
    const auto askUrl = [self] { return showCommonDialog<QString>(self, makeUrlFormDialog()); };
    spawnLogged(importProfileFromUrl(*m_controller, askUrl), QStringLiteral("adding a profile"));
}

} // namespace tw
