/*
 * Holds the edited state of one profile and runs the steps that can wait on the engine, a dialog
 * or a file picker. Accepted edits and uploads both end in setPending(), and save() chooses its
 * path by whether such bytes exist. Each wait may outlast this object, so the coroutines keep a
 * QPointer to themselves and test it before touching members again, or copy what they need
 * beforehand. Results leave as signals or through the callbacks passed in.
 */
#include "tabs/profiles/edit_profile_controller.h"

#include "common/error_text.h"
#include "common/picked_file.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace tw {

// The path is built from m_profile because the parameter has been moved from by then. Without a
// file, fileInfo stays empty.
EditProfileController::EditProfileController(const Parts &parts, Profile profile, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_profile(std::move(profile)) {
    // The file's size and age, when it exists.
    const QFileInfo file(m_parts.controller->profileFilePath(m_profile.id));
    if (file.exists())
        m_state.fileInfo = FileInfo{
            file.size(), DateTime::fromMillisSinceEpoch(file.lastModified().toMSecsSinceEpoch())};
}

// The info is replaced only if there was some: after an upload of 2048 bytes it reads 2048 and the
// current time, although the file on disk is still the old one.
void EditProfileController::setPending(const QByteArray &bytes) {
    m_state.pending = bytes;
    if (m_state.fileInfo)
        m_state.fileInfo = FileInfo{std::int64_t(bytes.size()), DateTime::now()};
    emit changed();
}

QCoro::Task<void> EditProfileController::save(ReadForm form, Ask ask, Tell tell) {
    // A second save during the first returns before Done exists, so it neither clears the flag nor
    // emits settled for the one still running.
    if (m_state.saving)
        co_return;
    QPointer<EditProfileController> self(this);
    m_state.saving = true;
    // Clears the flag and emits settled on every way out, including an exception. The QPointer
    // covers a controller deleted during a wait or by closeRequested.
    struct Done {
        QPointer<EditProfileController> controller;
        ~Done() {
            if (controller) {
                controller->m_state.saving = false;
                emit controller->settled();
            }
        }
    } done{self};
    std::optional<Profile> read = form();
    if (!read)
        co_return;
    Profile edited = std::move(*read);
    AppController *controller = m_parts.controller;
    const bool urlChanged = m_profile.url != edited.url;
    // Nothing to validate here: a mere rename is stored at once, while a new URL is handed to
    // updateProfileLater() and the page closes without waiting for it.
    if (!m_state.pending) {
        if (urlChanged)
            controller->updateProfileLater(edited);
        else
            controller->setProfileAndAutoApply(edited);
        emit closeRequested();
        co_return;
    }
    if (!edited.url.isEmpty() && edited.autoUpdate) {
        QCoro::Task<std::optional<bool>> asking = ask(appLocalizations().profileHasUpdate());
        const std::optional<bool> confirmed = co_await asking;
        if (!self)
            co_return;
        // Only a clear yes turns automatic update off. A no or a dismissed question leaves it on,
        // and the save goes on in each case.
        if (confirmed == true)
            edited.autoUpdate = false;
    }
    // The guarded save: the engine checks the text before the file changes.
    std::optional<Profile> saved;
    QString failure;
    // co_await is not allowed inside a catch block, so the handler only keeps the text and the
    // notice is shown further down.
    try {
        QCoro::Task<Profile> saving = controller->saveProfileFile(edited, *m_state.pending);
        saved = co_await saving;
    } catch (...) {
        failure = withoutExceptionText(describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    // Returning without closeRequested keeps the page open and the pending bytes in place, so the
    // customer can try again.
    if (!saved) {
        commonPrint().log(QStringLiteral("profile file not saved: ") + failure);
        QCoro::Task<void> telling = tell(failure);
        co_await telling;
        co_return;
    }
    controller->setProfileAndAutoApply(*saved);
    emit closeRequested();
}

QCoro::Task<void> EditProfileController::leave(ReadForm form, Ask ask, Tell tell) {
    QPointer<EditProfileController> self(this);
    if (!m_state.pending) {
        // The answer goes out before the close, while the page and its guard surely still exist.
        emit leaveAnswered();
        emit closeRequested();
        co_return;
    }
    QCoro::Task<std::optional<bool>> asking = ask(appLocalizations().fileIsUpdate());
    const std::optional<bool> confirmed = co_await asking;
    if (!self)
        co_return;
    // Sent before the save starts, so a save that ends with the page still open, say over a wrong
    // field, does not block the next back request.
    emit leaveAnswered();
    if (confirmed == true) {
        QCoro::Task<void> saving = save(std::move(form), std::move(ask), std::move(tell));
        co_await saving;
        co_return;
    }
    // A no and a dismissed question both end here, and the pending bytes go away with the page.
    emit closeRequested();
}

QCoro::Task<void> EditProfileController::editFile(OpenEditor open) {
    QPointer<EditProfileController> self(this);
    // Read only on the first opening; later ones continue from the last edited text. A failed read
    // caches nothing, so the next attempt tries the file again.
    if (!m_state.cachedText) {
        QFile file(m_parts.controller->profileFilePath(m_profile.id));
        if (!file.open(QIODevice::ReadOnly)) {
            commonPrint().log(QStringLiteral("profile file unreadable: ") + file.errorString());
            emit notice(file.errorString());
            co_return;
        }
        const QByteArray bytes = file.readAll();
        // The text leaves out a leading byte-order mark; an edit keeps it.
        const QByteArray byteOrderMark("\xEF\xBB\xBF");
        if (bytes.startsWith(byteOrderMark))
            m_byteOrderMark = byteOrderMark;
        m_state.cachedText = QString::fromUtf8(bytes);
        emit changed();
    }
    QCoro::Task<std::optional<QString>> editing = open(*m_state.cachedText);
    const std::optional<QString> text = co_await editing;
    if (!self || !text)
        co_return;
    m_state.cachedText = *text;
    // Puts back the mark that fromUtf8() dropped: a file of EF BB BF 61 opens as "a", and editing
    // it to "ab" makes EF BB BF 61 62 pending.
    setPending(m_byteOrderMark + text->toUtf8());
}

QCoro::Task<void> EditProfileController::acceptEditedText(QString text, Editor editor) {
    // Nothing after the check needs the controller: the editor may outlive it.
    AppController *controller = m_parts.controller;
    // Three outcomes: no value means the check threw, an empty string means the text is valid, and
    // anything else is the engine's message.
    std::optional<QString> refusal;
    try {
        QCoro::Task<QString> checking = controller->validateProfileText(text);
        refusal = co_await checking;
    } catch (...) {
        const QString failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("the profile text could not be checked: ") + failure);
        if (editor.isOpen())
            editor.failed(failure);
    }
    if (refusal && !refusal->isEmpty()) {
        if (editor.isOpen()) {
            QCoro::Task<void> telling = editor.tell(withoutExceptionText(*refusal));
            co_await telling;
        }
        co_return;
    }
    // Valid, or the check itself failed (shown above): saving checks the text
    // once more.
    if (editor.isOpen())
        editor.close(text);
}

QCoro::Task<bool> EditProfileController::editorMayLeave(QString text, Editor editor) {
    QPointer<EditProfileController> self(this);
    // The text is compared with what the editor was opened on, so an unchanged text leaves without
    // a question.
    if (m_state.cachedText && text == *m_state.cachedText)
        co_return true;
    QCoro::Task<std::optional<bool>> asking = editor.ask(appLocalizations().hasCacheChange());
    const std::optional<bool> confirmed = co_await asking;
    if (!self || confirmed != true || !editor.isOpen())
        co_return true;
    QCoro::Task<void> accepting = acceptEditedText(std::move(text), std::move(editor));
    co_await accepting;
    // False even when the text was accepted: acceptEditedText() has then closed the editor itself,
    // and after a refusal it must stay open.
    co_return false;
}

QCoro::Task<void> EditProfileController::uploadFile() {
    QPointer<EditProfileController> self(this);
    std::optional<PickedFile> picked;
    try {
        QCoro::Task<std::optional<PickedFile>> picking = m_parts.controller->pickProfileFile();
        picked = co_await picking;
    } catch (...) {
        const QString failure = withoutExceptionText(describeError(std::current_exception()));
        commonPrint().log(QStringLiteral("no profile file picked: ") + failure);
        if (self)
            emit failed(failure);
        co_return;
    }
    // A cancelled pick and an empty file both change nothing, so bytes already pending survive.
    if (!self || !picked || picked->bytes.isEmpty())
        co_return;
    setPending(picked->bytes);
}

} // namespace tw
