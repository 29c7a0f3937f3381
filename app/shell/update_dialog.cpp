/*
 * Asks whether to download a new version, showing its number and release notes. The constructor
 * builds the header, the notes and two buttons inside an AlertDialog; each button emits answered()
 * and then closes the route with the same answer. showUpdateDialog() puts the widget on screen and
 * waits for the result as a coroutine.
 */
#include "shell/update_dialog.h"

#include "l10n/app_localizations.h"
#include "shell/release_notes.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/start_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tw {

UpdateDialog::UpdateDialog(const QString &body, const QString &version, QWidget *parent)
    : QWidget(parent) {
    const AppLocalizations &texts = appLocalizations();
    const ColorScheme &scheme = colorScheme(this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *icon = new IconView(QStringLiteral("system_update"), 28);
    icon->setColor(scheme.primary);
    header->addWidget(icon, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = new StartLabel(texts.discoverNewVersion());
    title->setFont(textTheme(this).titleLarge.font);
    // Version "1.4.0" reads "1.4.0 (Windows)". Plain text format keeps markup in the version from
    // being interpreted.
    auto *versionLabel = new StartLabel(version + QStringLiteral(" (Windows)"));
    versionLabel->setTextFormat(Qt::PlainText);
    versionLabel->setFont(textTheme(this).bodyMedium.font);
    titles->addWidget(title);
    titles->addWidget(versionLabel);
    header->addLayout(titles, 1);
    column->addLayout(header);
    m_notes = new ReleaseNotesView(body);
    m_notes->setAccessibleName(texts.discoverNewVersion());
    // The stretch gives the notes the height the header leaves over.
    column->addWidget(m_notes, 1);

    auto *cancel = new TextButton(texts.cancel());
    auto *download = new FilledButton(texts.goDownload());
    download->setIcon(materialIcon(QStringLiteral("download"), scheme.onPrimary));
    m_cancel = cancel;
    m_download = download;
    connect(cancel, &QPushButton::clicked, this, [this] {
        // answered() goes out before the route is closed, so directly connected listeners run
        // while this dialog is still there.
        emit answered(false);
        closeRoute(this, false);
    });
    connect(download, &QPushButton::clicked, this, [this] {
        emit answered(true);
        closeRoute(this, true);
    });

    auto *dialog = new AlertDialog(QString(), content, {cancel, download}, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(dialog);
    setMaximumWidth(500);
    // The height stays between 200 and 400 however long the notes are.
    setMinimumHeight(200);
    setMaximumHeight(400);
    setAccessibleName(texts.discoverNewVersion());
}

// body and version are taken by value: a coroutine keeps its own copies, so the caller's strings
// may go while it waits. from is a bare pointer and is not used after the wait begins.
[[nodiscard]] QCoro::Task<std::optional<bool>> showUpdateDialog(const QWidget *from, QString body,
                                                                QString version) {
    // Made without a parent here; showCommonDialog() receives it together with the widget it is
    // shown from.
    auto *dialog = new UpdateDialog(body, version);
    auto showingDialog = showCommonDialog<bool>(from, dialog);
    co_return co_await showingDialog;
}

} // namespace tw
