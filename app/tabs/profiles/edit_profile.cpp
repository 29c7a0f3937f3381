/*
 * Builds the form for one profile and connects it to an EditProfileController, which takes the
 * decisions while this widget reads fields and shows dialogs. Clicks start tasks through
 * spawnLogged; the controller receives the form and the dialogs as callbacks and answers with
 * signals that render, notify or close the route. Editing the file's text pushes an EditorPage
 * whose save and leave hooks come back to the same controller. The editor can still be there when
 * this page is gone, so its hooks hold QPointers instead of raw pointers.
 */
#include "tabs/profiles/edit_profile.h"

#include "common/date_ext_l10n.h"
#include "l10n/app_localizations.h"
#include "log/spawn_logged.h"
#include "pages/editor/editor_page.h"
#include "pages/editor/leave_guard.h"
#include "tabs/profiles/profile_rules.h"
#include "ui_support/color_ext.h"
#include "widgets/buttons.h"
#include "widgets/chip.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"
#include "widgets/scroll.h"
#include "widgets/setting_text_card.h"
#include "widgets/start_label.h"
#include "widgets/switch.h"
#include "widgets/transient_message.h"
#include "widgets/wrapping_line_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tw {

namespace {

// Starts hidden, so a field without an error takes no room for one; showError() reveals it.
QLabel *errorLabel(QWidget *parent) {
    auto *label = new StartLabel(QString(), parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorScheme(parent).error);
    label->setPalette(palette);
    label->setFont(textTheme(parent).bodySmall.font);
    label->hide();
    return label;
}

// No error both empties and hides the label, so a message from an earlier check cannot linger.
void showError(QLabel *label, const std::optional<QString> &error) {
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

// The box has no parent until the caller adds it to a layout. Adding input and error to the column
// moves them into the box, so hiding the box hides the label, the input and its error together,
// which the interval row relies on.
QWidget *field(const QString &labelText, QWidget *input, QLabel *error) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new StartLabel(labelText, box);
    label->setBuddy(input);
    column->addWidget(label);
    column->addWidget(input);
    column->addWidget(error);
    input->setAccessibleName(labelText);
    return box;
}

QString fileDescText(const FileInfo &info) {
    return info.desc([](const DateTime &date) { return lastUpdateTimeDesc(date); });
}

// What the editor gets once the edit page is gone: nothing is saved, and it
// may close.
[[nodiscard]] QCoro::Task<void> nothingToSave() {
    co_return;
}
[[nodiscard]] QCoro::Task<bool> freeToLeave() {
    co_return true;
}
// No navigator to open the editor on.
[[nodiscard]] QCoro::Task<std::optional<QString>> notEdited() {
    co_return std::nullopt;
}

} // namespace

// The initializers depend on the member order in the class: m_isUrlProfile reads the profile
// through m_controller, so m_controller must stay declared before it. The kind of profile is fixed
// here; emptying the URL field later does not turn the page into that of a file profile.
EditProfile::EditProfile(const Parts &parts, Profile profile, QWidget *parent)
    : QWidget(parent)
    , m_editorParts(parts.editor)
    , m_controller(new EditProfileController(parts.edit, std::move(profile), this))
    , m_isUrlProfile(!m_controller->profile().url.isEmpty())
    , m_guard(new LeaveGuard(
          this, [this] { spawnLogged(leave(), QStringLiteral("leaving the profile editor")); })) {
    // The parameter was moved into the controller above, so the values must be read from the
    // controller's copy.
    const Profile &stored = m_controller->profile();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget;
    auto *rows = new QVBoxLayout(form);
    rows->setContentsMargins(16, 16, 16, 16 + 72);
    rows->setSpacing(24);

    m_name = new QLineEdit(stored.label.value_or(QString()), form);
    m_nameError = errorLabel(form);
    rows->addWidget(field(appLocalizations().name(), m_name, m_nameError));

    // For a file profile none of this is built and m_url, m_autoUpdate, m_interval and their
    // labels stay null, which is why later code tests these pointers or m_isUrlProfile first.
    if (m_isUrlProfile) {
        m_url = new WrappingLineEdit(stored.url, form);
        const int line = m_url->fontMetrics().lineSpacing();
        m_url->setMinimumHeight(line + 16);
        m_url->setMaximumHeight(5 * line + 16);
        m_url->setFixedHeight(2 * line + 16);
        m_urlError = errorLabel(form);
        rows->addWidget(field(appLocalizations().url(), m_url, m_urlError));

        auto *switchRow = new QWidget(form);
        auto *switchLayout = new QHBoxLayout(switchRow);
        switchLayout->setContentsMargins(0, 0, 0, 0);
        switchLayout->addWidget(new StartLabel(appLocalizations().autoUpdate(), switchRow), 1);
        // Set before the switch is built, since it gives the switch its first value and
        // setAutoUpdate() compares against it.
        m_autoUpdateOn = stored.autoUpdate;
        m_autoUpdate = new Switch(
            m_autoUpdateOn, [this](bool on) { setAutoUpdate(on); }, appLocalizations().autoUpdate(),
            switchRow);
        switchLayout->addWidget(m_autoUpdate);
        rows->addWidget(switchRow);

        // The stored duration is shown in minutes; readForm() turns the text back with
        // intervalFromText().
        m_interval =
            new QLineEdit(QString::number(intervalMinutes(stored.autoUpdateDuration)), form);
        m_intervalError = errorLabel(form);
        m_intervalRow = field(appLocalizations().autoUpdateInterval(), m_interval, m_intervalError);
        m_intervalRow->setVisible(m_autoUpdateOn);
        rows->addWidget(m_intervalRow);
    }

    m_fileRow = new QWidget(form);
    auto *fileColumn = new QVBoxLayout(m_fileRow);
    fileColumn->setContentsMargins(0, 0, 0, 0);
    fileColumn->setSpacing(0);
    auto *fileTitle = new StartLabel(appLocalizations().profile(), m_fileRow);
    fileTitle->setFont(textTheme(this).titleMedium.font);
    fileColumn->addWidget(fileTitle);
    fileColumn->addSpacing(4);
    m_fileDesc = new StartLabel(QString(), m_fileRow);
    fileColumn->addWidget(m_fileDesc);
    fileColumn->addSpacing(8);
    auto *chips = new QWidget(m_fileRow);
    auto *chipFlow = new FlowLayout(chips, 12, 6);
    chipFlow->setContentsMargins(0, 0, 0, 0);
    // A click handler cannot wait for a task, so the task goes to spawnLogged with a phrase that
    // names it.
    m_editChip = new CommonChip(
        appLocalizations().edit(),
        [this] { spawnLogged(editFile(), QStringLiteral("editing the profile file")); },
        ChipType::action, QStringLiteral("edit"), chips);
    m_uploadChip = new CommonChip(
        appLocalizations().upload(),
        [this] { spawnLogged(uploadFile(), QStringLiteral("uploading a profile file")); },
        ChipType::action, QStringLiteral("upload"), chips);
    chipFlow->addWidget(m_editChip);
    chipFlow->addWidget(m_uploadChip);
    fileColumn->addWidget(chips);
    // Stays hidden until render() finds file info, so a profile without a file offers neither
    // chip.
    m_fileRow->hide();
    rows->addWidget(m_fileRow);
    rows->addStretch(1);
    scroll->setWidget(form);

    auto *saveButton = new FilledButton(appLocalizations().save(), this);
    saveButton->setIcon(materialIcon(QStringLiteral("save"), colorScheme(this).onPrimary));
    connect(saveButton, &QAbstractButton::clicked, this,
            [this] { spawnLogged(save(), QStringLiteral("saving the profile")); });
    // The member is a plain QWidget; the connections below need the local pointer, which still has
    // the button type with click().
    m_saveButton = saveButton;
    // Return in a field saves, as in any form; the link too is one value.
    connect(m_name, &QLineEdit::returnPressed, saveButton, &QAbstractButton::click);
    // The cast holds because the only object ever assigned to m_url is the WrappingLineEdit made
    // above. QPlainTextEdit itself has no returnPressed signal.
    if (m_url)
        connect(static_cast<WrappingLineEdit *>(m_url), &WrappingLineEdit::returnPressed,
                saveButton, &QAbstractButton::click);
    if (m_interval)
        connect(m_interval, &QLineEdit::returnPressed, saveButton, &QAbstractButton::click);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FloatLayout(new FloatWrapper(saveButton), scroll));

    // The controller knows no widgets, so whatever it wants shown or closed arrives through these
    // connections.
    connect(m_controller, &EditProfileController::changed, this, &EditProfile::render);
    connect(m_controller, &EditProfileController::settled, this, &EditProfile::settled);
    connect(m_controller, &EditProfileController::closeRequested, this,
            [this] { closeRoute(this); });
    connect(m_controller, &EditProfileController::leaveAnswered, this, [this] { m_guard->done(); });
    connect(m_controller, &EditProfileController::notice, this,
            [this](const QString &text) { showNotifier(this, text); });
    connect(m_controller, &EditProfileController::failed, this, [this](const QString &text) {
        showTransientMessage(this, TransientMessage{.text = text});
    });
    // The controller looked up the file in its own constructor, before changed was connected, so
    // the first display has to be asked for directly.
    render();
}

EditProfile::~EditProfile() = default;

// isVisibleTo(this) tells whether the label would show if the page did, so the answer is right
// even before the page is on screen.
QString EditProfile::nameError() const {
    return m_nameError->isVisibleTo(this) ? m_nameError->text() : QString();
}
QString EditProfile::urlError() const {
    return m_urlError && m_urlError->isVisibleTo(this) ? m_urlError->text() : QString();
}
// The label sits inside the interval row, so switching automatic update off makes this empty even
// while the label still holds the text of an earlier error.
QString EditProfile::intervalError() const {
    return m_intervalError && m_intervalError->isVisibleTo(this) ? m_intervalError->text()
                                                                 : QString();
}

// The new value is stored before the switch is set, so if the switch reports the change back, that
// second call ends at the comparison.
void EditProfile::setAutoUpdate(bool on) {
    if (on == m_autoUpdateOn)
        return;
    m_autoUpdateOn = on;
    m_autoUpdate->setValue(on);
    if (m_intervalRow)
        m_intervalRow->setVisible(on);
}

// Only ever reveals the row: the controller never clears its file info once it has some. After an
// edit or an upload the size and time shown are those of the pending bytes.
void EditProfile::render() {
    const EditProfileController::State &state = m_controller->state();
    if (!state.fileInfo)
        return;
    m_fileDesc->setText(fileDescText(*state.fileInfo));
    m_fileRow->show();
}

// Runs each check that applies instead of stopping at the first failure, so a wrong name and a
// wrong URL are both marked after one attempt.
bool EditProfile::validate() {
    bool ok = true;
    const auto nameProblem = checkProfileName(m_name->text());
    showError(m_nameError, nameProblem);
    ok = ok && !nameProblem;
    if (m_isUrlProfile) {
        const auto urlProblem = checkProfileUrl(m_url->toPlainText());
        showError(m_urlError, urlProblem);
        ok = ok && !urlProblem;
        if (m_autoUpdateOn) {
            const auto intervalProblem = checkUpdateInterval(m_interval->text());
            showError(m_intervalError, intervalProblem);
            ok = ok && !intervalProblem;
        } else {
            // With automatic update off the interval is hidden, so it must not block the save, and
            // an old error is cleared so that it does not reappear with the row.
            showError(m_intervalError, std::nullopt);
        }
    }
    return ok;
}

std::optional<Profile> EditProfile::readForm() {
    if (!validate())
        return std::nullopt;
    // Starts from the stored profile so that what the form does not show, such as the id, is
    // carried over unchanged. For a file profile only the label differs.
    Profile edited = m_controller->profile();
    edited.label = m_name->text();
    if (m_isUrlProfile) {
        edited.url = m_url->toPlainText();
        edited.autoUpdate = m_autoUpdateOn;
        // A hidden interval that does not read keeps the stored one.
        if (const auto interval = intervalFromText(m_interval->text()))
            edited.autoUpdateDuration = *interval;
    }
    return edited;
}

EditProfileController::Ask EditProfile::tipDialog() {
    // The controller, the page's child, asks only while the page lives.
    return [this](QString text) { return showMessage(this, text, appLocalizations().tip()); };
}

// Captures the raw page pointer under the same condition as tipDialog(): the controller checks
// that it still exists before it calls this after a wait.
EditProfileController::Tell EditProfile::tipNotice() {
    return [this](QString text) { return showNotice(this, text, appLocalizations().tip()); };
}

// Bundles what the controller may do to the open editor. ask and tell use the pointer without
// testing it, so isOpen() must be checked before calling them after a wait; failed and close test
// it themselves and do nothing once the editor is gone.
EditProfileController::Editor EditProfile::editorHandles(QWidget *editorPage) const {
    QPointer<QWidget> page(editorPage);
    // Copied into the callback now, because this page and its controller may be gone when the
    // question is shown.
    const QString title = profileTitle(m_controller->profile());
    EditProfileController::Editor editor;
    editor.isOpen = [page] { return !page.isNull(); };
    editor.ask = [page, title](QString text) { return showMessage(page.data(), text, title); };
    editor.tell = [page](QString text) {
        return showNotice(page.data(), text, appLocalizations().tip());
    };
    editor.failed = [page](const QString &text) {
        // Nobody waits for the answer: the dialog only informs.
        if (page)
            spawnLogged(showNotice(page.data(), text, appLocalizations().tip()),
                        QStringLiteral("a notice"));
    };
    editor.close = [page](const QString &text) {
        if (page)
            closeRoute(page.data(), text);
    };
    return editor;
}

// Hands over readForm() as a function, not its result, so the controller decides when the fields
// are checked and marked.
QCoro::Task<void> EditProfile::save() {
    return m_controller->save([this] { return readForm(); }, tipDialog(), tipNotice());
}

QCoro::Task<void> EditProfile::leave() {
    return m_controller->leave([this] { return readForm(); }, tipDialog(), tipNotice());
}

QCoro::Task<void> EditProfile::editFile() {
    return m_controller->editFile([this](QString text) { return openEditor(std::move(text)); });
}

// Resolves with the text the editor closes with. That text comes from the close callback in
// editorHandles(), so the path is: the editor's save, the engine's check, closeRoute() with the
// text, then back into the controller's editFile(), which makes it pending.
QCoro::Task<std::optional<QString>> EditProfile::openEditor(QString text) {
    // Prefers the root navigator and falls back to the nearest one. With neither, the empty result
    // reads as an editor left without a change.
    Navigator *navigator = Navigator::rootOf(this);
    if (!navigator)
        navigator = Navigator::of(this);
    if (!navigator)
        return notEdited();
    QPointer<EditProfile> self(this);
    EditorPage::Options options;
    options.title = profileTitle(m_controller->profile());
    options.content = std::move(text);
    // Both arms must yield a task of the same type, so a vanished edit page is answered by a small
    // coroutine that is already finished.
    options.onSave = [self](QWidget *page, QString edited) {
        return self ? self->acceptEditedText(page, std::move(edited)) : nothingToSave();
    };
    // Answering true when this page is gone keeps the editor from being stuck open with nobody to
    // ask.
    options.leaveCheck = [self](QWidget *page, QString edited) {
        return self ? self->editorMayLeave(page, std::move(edited)) : freeToLeave();
    };
    auto *page = new EditorPage(m_editorParts, std::move(options));
    return navigator->push<QString>(std::make_unique<CommonRoute>(page));
}

// The handles are made anew on each call, for the editor page that is calling.
QCoro::Task<void> EditProfile::acceptEditedText(QWidget *editorPage, QString text) {
    return m_controller->acceptEditedText(std::move(text), editorHandles(editorPage));
}

QCoro::Task<bool> EditProfile::editorMayLeave(QWidget *editorPage, QString text) {
    return m_controller->editorMayLeave(std::move(text), editorHandles(editorPage));
}

QCoro::Task<void> EditProfile::uploadFile() {
    return m_controller->uploadFile();
}

} // namespace tw
