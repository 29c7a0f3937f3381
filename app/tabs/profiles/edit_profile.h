#pragma once

// The edit page of one profile: its name, and for a URL profile the URL and
// the automatic update with its interval in minutes; the size and age of its
// file, whose text can be edited (the engine checks it before it is taken)
// or replaced by a file from disk. Nothing is stored until Save. Edited or
// uploaded bytes wait as "pending" until then, and go through the guarded,
// validating save: a text the engine refuses is never stored, and the page
// stays open with its pending bytes. Leaving with pending bytes asks first.

#include "pages/editor/editor_page.h"
#include "pages/screen_context.h"
#include "tabs/profiles/edit_profile_controller.h"

#include "models/common_records.h"
#include "models/profile.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tw {

class CommonChip;
class LeaveGuard;
class Switch;

class EditProfile : public QWidget {
    Q_OBJECT
public:
    // The editing's parts, and those of the text editor it opens.
    struct Parts {
        EditProfileController::Parts edit;
        EditorPage::Parts editor;

        Parts(const ScreenContext &context)
            : edit(context)
            , editor(context) {}
    };

    EditProfile(const Parts &parts, Profile profile, QWidget *parent = nullptr);
    ~EditProfile() override;

    QLineEdit *nameField() const { return m_name; }
    QPlainTextEdit *urlField() const { return m_url; }
    Switch *autoUpdateSwitch() const { return m_autoUpdate; }
    QLineEdit *intervalField() const { return m_interval; }
    QWidget *intervalRow() const { return m_intervalRow; }
    QWidget *fileRow() const { return m_fileRow; }
    QLabel *fileDescription() const { return m_fileDesc; }
    CommonChip *editChip() const { return m_editChip; }
    CommonChip *uploadChip() const { return m_uploadChip; }
    QWidget *saveButton() const { return m_saveButton; }
    // The error text shown under a field (empty when none).
    QString nameError() const;
    QString urlError() const;
    QString intervalError() const;

    EditProfileController *controller() const { return m_controller; }
    const std::optional<QByteArray> &pendingBytes() const { return m_controller->state().pending; }
    const std::optional<QString> &cachedText() const { return m_controller->state().cachedText; }
    const std::optional<FileInfo> &fileInfo() const { return m_controller->state().fileInfo; }

    // The page's steps, as its controls run them: the controller's, with the
    // page's form and dialogs.
    [[nodiscard]] QCoro::Task<void> save();
    [[nodiscard]] QCoro::Task<void> leave();
    [[nodiscard]] QCoro::Task<void> editFile();
    [[nodiscard]] QCoro::Task<void> uploadFile();
    // The editor's save: the engine checks the text; a refusal shows its
    // message and keeps the editor open, else the editor closes with it.
    [[nodiscard]] QCoro::Task<void> acceptEditedText(QWidget *editorPage, QString text);
    // The editor's leave check.
    [[nodiscard]] QCoro::Task<bool> editorMayLeave(QWidget *editorPage, QString text);

signals:
    // A save or leave has ended (the page closed, or stays).
    void settled();

private:
    bool validate();
    // The form as edited; none when a field is wrong (marked under it).
    std::optional<Profile> readForm();
    // A text in the tip dialog over the page.
    EditProfileController::Ask tipDialog();
    EditProfileController::Tell tipNotice();
    EditProfileController::Editor editorHandles(QWidget *editorPage) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> openEditor(QString text);
    void setAutoUpdate(bool on);
    void render();

    EditorPage::Parts m_editorParts;
    EditProfileController *m_controller;
    bool m_isUrlProfile;
    QLineEdit *m_name;
    QLabel *m_nameError;
    QPlainTextEdit *m_url = nullptr;
    QLabel *m_urlError = nullptr;
    Switch *m_autoUpdate = nullptr;
    QWidget *m_intervalRow = nullptr;
    QLineEdit *m_interval = nullptr;
    QLabel *m_intervalError = nullptr;
    QWidget *m_fileRow;
    QLabel *m_fileDesc;
    CommonChip *m_editChip;
    CommonChip *m_uploadChip;
    QWidget *m_saveButton;
    LeaveGuard *m_guard;
    bool m_autoUpdateOn = false;
};

} // namespace tw
