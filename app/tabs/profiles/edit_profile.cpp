#include "tabs/profiles/edit_profile.h"

#include "common/date_ext_l10n.h"
#include "common/error_text.h"
#include "controller/app_controller.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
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
#include "widgets/safe_run.h"
#include "widgets/scroll.h"
#include "widgets/setting_text_card.h"
#include "widgets/start_label.h"
#include "widgets/switch.h"
#include "widgets/wrapping_line_edit.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tw {

namespace {

QLabel *errorLabel(QWidget *parent) {
    auto *label = new StartLabel(QString(), parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorScheme(parent).error);
    label->setPalette(palette);
    label->setFont(textTheme(parent).bodySmall.font);
    label->hide();
    return label;
}

void showError(QLabel *label, const std::optional<QString> &error) {
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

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

} // namespace

EditProfile::EditProfile(const ScreenContext &context, Profile profile, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_controller(*m_context.controller)
    , m_profile(std::move(profile))
    , m_isUrlProfile(!m_profile.url.isEmpty())
    , m_guard(new LeaveGuard(
          this, [this] { spawnLogged(leave(), QStringLiteral("leaving the profile editor")); })) {
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget;
    auto *rows = new QVBoxLayout(form);
    rows->setContentsMargins(16, 16, 16, 16 + 72);
    rows->setSpacing(24);

    m_name = new QLineEdit(m_profile.label.value_or(QString()), form);
    m_nameError = errorLabel(form);
    rows->addWidget(field(appLocalizations().name(), m_name, m_nameError));

    if (m_isUrlProfile) {
        m_url = new WrappingLineEdit(m_profile.url, form);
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
        m_autoUpdateOn = m_profile.autoUpdate;
        m_autoUpdate = new Switch(
            m_autoUpdateOn, [this](bool on) { setAutoUpdate(on); }, appLocalizations().autoUpdate(),
            switchRow);
        switchLayout->addWidget(m_autoUpdate);
        rows->addWidget(switchRow);

        m_interval =
            new QLineEdit(QString::number(intervalMinutes(m_profile.autoUpdateDuration)), form);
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
    m_fileRow->hide();
    rows->addWidget(m_fileRow);
    rows->addStretch(1);
    scroll->setWidget(form);

    auto *saveButton = new FilledButton(appLocalizations().save(), this);
    saveButton->setIcon(materialIcon(QStringLiteral("save"), colorScheme(this).onPrimary));
    connect(saveButton, &QAbstractButton::clicked, this,
            [this] { spawnLogged(save(), QStringLiteral("saving the profile")); });
    m_saveButton = saveButton;
    // Return in a field saves, as in any form; the link too is one value.
    connect(m_name, &QLineEdit::returnPressed, saveButton, &QAbstractButton::click);
    if (m_url)
        connect(static_cast<WrappingLineEdit *>(m_url), &WrappingLineEdit::returnPressed,
                saveButton, &QAbstractButton::click);
    if (m_interval)
        connect(m_interval, &QLineEdit::returnPressed, saveButton, &QAbstractButton::click);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FloatLayout(new FloatWrapper(saveButton), scroll));

    // The file's size and age, when it exists.
    const QFileInfo file(m_controller.profileFilePath(m_profile.id));
    if (file.exists())
        setFileInfo(FileInfo{
            file.size(), DateTime::fromMillisSinceEpoch(file.lastModified().toMSecsSinceEpoch())});
}

EditProfile::~EditProfile() = default;

QString EditProfile::nameError() const {
    return m_nameError->isVisibleTo(this) ? m_nameError->text() : QString();
}
QString EditProfile::urlError() const {
    return m_urlError && m_urlError->isVisibleTo(this) ? m_urlError->text() : QString();
}
QString EditProfile::intervalError() const {
    return m_intervalError && m_intervalError->isVisibleTo(this) ? m_intervalError->text()
                                                                 : QString();
}

void EditProfile::setAutoUpdate(bool on) {
    if (on == m_autoUpdateOn)
        return;
    m_autoUpdateOn = on;
    m_autoUpdate->setValue(on);
    if (m_intervalRow)
        m_intervalRow->setVisible(on);
}

void EditProfile::setFileInfo(const FileInfo &info) {
    m_fileInfo = info;
    m_fileDesc->setText(fileDescText(info));
    m_fileRow->show();
}

void EditProfile::setPending(const QByteArray &bytes) {
    m_pending = bytes;
    if (m_fileInfo)
        setFileInfo(FileInfo{std::int64_t(bytes.size()), DateTime::now()});
}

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
            showError(m_intervalError, std::nullopt);
        }
    }
    return ok;
}

void EditProfile::close() {
    closeRoute(this);
}

QCoro::Task<void> EditProfile::save() {
    if (m_saving)
        co_return;
    QPointer<EditProfile> self(this);
    m_saving = true;
    struct Done {
        QPointer<EditProfile> page;
        ~Done() {
            if (page) {
                page->m_saving = false;
                emit page->settled();
            }
        }
    } done{self};
    if (!validate())
        co_return;
    Profile edited = m_profile;
    edited.label = m_name->text();
    if (m_isUrlProfile) {
        edited.url = m_url->toPlainText();
        edited.autoUpdate = m_autoUpdateOn;
        // A hidden interval that does not read keeps the stored one.
        if (const auto interval = intervalFromText(m_interval->text()))
            edited.autoUpdateDuration = *interval;
    }
    const bool urlChanged = m_profile.url != edited.url;
    if (!m_pending) {
        if (urlChanged) {
            m_controller.updateProfileLater(edited);
        } else {
            m_controller.setProfileAndAutoApply(edited);
        }
        close();
        co_return;
    }
    if (!edited.url.isEmpty() && edited.autoUpdate) {
        QCoro::Task<std::optional<bool>> asking =
            showMessage(this, appLocalizations().profileHasUpdate(), appLocalizations().tip());
        const std::optional<bool> confirmed = co_await asking;
        if (!self)
            co_return;
        if (confirmed == true)
            edited.autoUpdate = false;
    }
    // The guarded save: the engine checks the text before the file changes.
    std::optional<Profile> saved;
    QString failure;
    try {
        QCoro::Task<Profile> saving = m_controller.saveProfileFile(edited, *m_pending);
        saved = co_await saving;
    } catch (const std::exception &error) {
        failure = withoutExceptionText(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    if (!saved) {
        commonPrint().log(QStringLiteral("profile file not saved: ") + failure);
        QCoro::Task<std::optional<bool>> telling =
            showMessage(this, failure, appLocalizations().tip());
        co_await telling;
        co_return;
    }
    m_controller.setProfileAndAutoApply(*saved);
    if (self)
        close();
}

QCoro::Task<void> EditProfile::leave() {
    QPointer<EditProfile> self(this);
    if (!m_pending) {
        m_guard->done();
        close();
        co_return;
    }
    QCoro::Task<std::optional<bool>> asking =
        showMessage(this, appLocalizations().fileIsUpdate(), appLocalizations().tip());
    const std::optional<bool> confirmed = co_await asking;
    if (!self)
        co_return;
    m_guard->done();
    if (confirmed == true) {
        QCoro::Task<void> saving = save();
        co_await saving;
        co_return;
    }
    close();
}

QCoro::Task<void> EditProfile::editFile() {
    QPointer<EditProfile> self(this);
    if (!m_cachedText) {
        QFile file(m_controller.profileFilePath(m_profile.id));
        if (!file.open(QIODevice::ReadOnly)) {
            commonPrint().log(QStringLiteral("profile file unreadable: ") + file.errorString());
            showNotifier(this, file.errorString());
            co_return;
        }
        m_cachedText = QString::fromUtf8(file.readAll());
    }
    Navigator *navigator = Navigator::rootOf(this);
    if (!navigator)
        navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    EditorPage::Options options;
    options.title = profileTitle(m_profile);
    options.content = *m_cachedText;
    options.onSave = [self](QWidget *page, QString text) -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> accepting = self->acceptEditedText(page, std::move(text));
        co_await accepting;
    };
    options.leaveCheck = [self](QWidget *page, QString text) -> QCoro::Task<bool> {
        if (!self)
            co_return true;
        QCoro::Task<bool> checking = self->editorMayLeave(page, std::move(text));
        co_return co_await checking;
    };
    auto *page = new EditorPage(m_context, std::move(options));
    QCoro::Task<std::optional<QString>> editing =
        navigator->push<QString>(std::make_unique<CommonRoute>(page));
    const std::optional<QString> text = co_await editing;
    if (!self || !text)
        co_return;
    m_cachedText = *text;
    setPending(text->toUtf8());
}

QCoro::Task<void> EditProfile::acceptEditedText(QWidget *editorPage, QString text) {
    QPointer<QWidget> page(editorPage);
    QCoro::Task<QString> checking = m_controller.validateProfileText(text);
    QCoro::Task<std::optional<QString>> guarded =
        safeRun(editorPage, std::move(checking), SafeRunOptions{.silence = false});
    const std::optional<QString> answer = co_await guarded;
    if (answer && !answer->isEmpty()) {
        if (page) {
            QCoro::Task<std::optional<bool>> telling =
                showMessage(page, withoutExceptionText(*answer), appLocalizations().tip());
            co_await telling;
        }
        co_return;
    }
    // Valid, or the check itself failed (safeRun has shown why): saving
    // checks the text once more.
    if (page)
        closeRoute(page, text);
}

QCoro::Task<bool> EditProfile::editorMayLeave(QWidget *editorPage, QString text) {
    QPointer<QWidget> page(editorPage);
    if (m_cachedText && text == *m_cachedText)
        co_return true;
    QCoro::Task<std::optional<bool>> asking =
        showMessage(editorPage, appLocalizations().hasCacheChange(), profileTitle(m_profile));
    const std::optional<bool> confirmed = co_await asking;
    if (confirmed != true || !page)
        co_return true;
    QCoro::Task<void> accepting = acceptEditedText(page, std::move(text));
    co_await accepting;
    co_return false;
}

QCoro::Task<void> EditProfile::uploadFile() {
    QPointer<EditProfile> self(this);
    QCoro::Task<std::optional<PickedFile>> picking = m_controller.pickProfileFile();
    QCoro::Task<std::optional<std::optional<PickedFile>>> guarded =
        safeRun(this, std::move(picking), SafeRunOptions{.silence = true});
    const auto picked = co_await guarded;
    if (!self || !picked || !*picked || (*picked)->bytes.isEmpty())
        co_return;
    setPending((*picked)->bytes);
}

} // namespace tw
