#pragma once

// The profile edit page's logic, without widgets: the file's text (read once,
// then as last edited), the engine's check of an edited text, the pending
// bytes of an accepted edit or an upload, and the save. Without pending bytes
// the save stores the form (a changed URL downloads after the page closed);
// with them it goes through the guarded, validating save, so a text the
// engine refuses is never stored and the bytes stay pending. The page owns
// it, reads its form and hands in its dialogs and the editor's; what comes
// back after the page is gone is dropped.

#include "pages/screen_context.h"

#include "models/common_records.h"
#include "models/profile.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tw {

class EditProfileController : public QObject {
    Q_OBJECT
public:
    struct State {
        // The file's size and age; none while there is no file.
        std::optional<FileInfo> fileInfo;
        // The file's text as read (line ends and no-break spaces as they
        // are), or as the editor last left it.
        std::optional<QString> cachedText;
        // An accepted edit or an upload, not saved yet.
        std::optional<QByteArray> pending;
        bool saving = false;
    };
    // The form as the customer left it; none when a field is wrong (the page
    // marks which).
    using ReadForm = std::function<std::optional<Profile>()>;
    // A text in a message dialog: the customer's answer, none when dismissed.
    using Ask = std::function<QCoro::Task<std::optional<bool>>(QString text)>;
    // A text in a notice the customer closes (one OK).
    using Tell = std::function<QCoro::Task<void>(QString text)>;
    // Opens the text editor on `text`: the text it closed with, none when left.
    using OpenEditor = std::function<QCoro::Task<std::optional<QString>>(QString text)>;
    // The open text editor, as the page hands it in.
    struct Editor {
        // Whether it is still open.
        std::function<bool()> isOpen;
        // The unsaved-change question, titled with the profile.
        Ask ask;
        // A notice over the editor.
        Tell tell;
        // The engine's check itself failed: its text, shown over the editor
        // without waiting.
        std::function<void(const QString &text)> failed;
        // Closes the editor with the text it takes.
        std::function<void(const QString &text)> close;
    };

    // What the editing reaches outside itself: the controller (the
    // profile's file, the engine's check, the save, the file picker).
    struct Parts {
        AppController *controller = nullptr;

        Parts() = default;
        Parts(const ScreenContext &context)
            : controller(context.controller) {}
    };

    EditProfileController(const Parts &parts, Profile profile, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    const Profile &profile() const { return m_profile; }

    // Save: `form` is read once the save may run; `ask` asks whether an
    // automatically updated profile keeps updating over pending bytes, `tell`
    // shows the engine's refusal. Emits closeRequested when stored.
    [[nodiscard]] QCoro::Task<void> save(ReadForm form, Ask ask, Tell tell);
    // A back request: closes at once without pending bytes, else asks
    // whether to save them first. Emits leaveAnswered once it has decided.
    [[nodiscard]] QCoro::Task<void> leave(ReadForm form, Ask ask, Tell tell);
    // Opens the file's text in the editor; what it closes with is pending.
    [[nodiscard]] QCoro::Task<void> editFile(OpenEditor open);
    // The editor's save: the engine checks the text; a refusal shows its
    // message and keeps the editor open, else the editor closes with it.
    [[nodiscard]] QCoro::Task<void> acceptEditedText(QString text, Editor editor);
    // The editor's leave check: true when it may close as it is.
    [[nodiscard]] QCoro::Task<bool> editorMayLeave(QString text, Editor editor);
    // A file picked from disk becomes pending.
    [[nodiscard]] QCoro::Task<void> uploadFile();

signals:
    void changed();
    // A save or leave has ended (the page closed, or stays).
    void settled();
    // The page closes.
    void closeRequested();
    // A back request has been answered: the next one may ask again.
    void leaveAnswered();
    // A failure shown in the page's own notifier (the file can't be read).
    void notice(const QString &text);
    // A failure shown as a transient message (the upload failed).
    void failed(const QString &text);

private:
    void setPending(const QByteArray &bytes);

    Parts m_parts;
    Profile m_profile;
    State m_state;
    // The file's byte-order mark, when it has one.
    QByteArray m_byteOrderMark;
};

} // namespace tw
