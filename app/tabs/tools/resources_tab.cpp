/*
 * Shows geo-data files as rows and keeps three things in each current: the file's size and age,
 * its address and whether it is being updated. Edit and sync run in a GeoDataController, which
 * reaches the user through the window callbacks the row gives it. Its changed signal drives
 * setUpdating(), and the end of an update reads the file again; the store's config drives
 * showAddress(). Nothing here watches the file itself, so it is also read again when the row is
 * shown or the language changes.
 */
#include "tabs/tools/resources_tab.h"

#include "common/date_ext_l10n.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/clash_config.h"
#include "models/common_records.h"
#include "models/core.h"
#include "providers/app_store.h"
#include "tabs/tools/geo_data_controller.h"
#include "ui_support/color_ext.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/chip.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/input_dialog.h"
#include "widgets/list_item.h"
#include "widgets/list_section.h"
#include "widgets/safe_run.h"
#include "widgets/start_label.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tw {

namespace {
constexpr int kTrailingBox = 48;
constexpr int kFileLineHeight = 24;
} // namespace

GeoDataRow::GeoDataRow(const Parts &parts, const GeoItem &item, QWidget *parent)
    : QWidget(parent)
    , m_homeDir(parts.homeDir)
    , m_item(item) {
    QPointer<GeoDataRow> self(this);
    GeoDataController::Window window;
    window.tell = [this](const QString &text) { return showNotice(this, text, m_item.label); };
    window.askAddress = [this](const QString &current, const std::optional<QString> &byDefault) {
        // An address may outgrow a line; an empty one is no address.
        const InputDialogOptions options{
            .resetValue = byDefault, .wraps = true, .requiresText = true};
        return showCommonDialog<QString>(this, new InputDialog(m_item.label, current, options));
    };
    // A failure may be reported once the row is gone; the guarded pointer then yields null instead
    // of a dangling widget.
    window.report = [self](std::exception_ptr failure) {
        reportSafeRunFailure(self.data(), failure, SafeRunOptions{.silence = false});
    };
    m_controller = new GeoDataController(parts.geoData, m_item, std::move(window), this);
    connect(m_controller, &GeoDataController::changed, this, [this] {
        const bool updating = m_controller->state().updating;
        // Worked out before setUpdating(), which overwrites m_updating. Only the step from
        // updating to not updating reads the file again; other changes leave the file line alone.
        const bool ended = m_updating && !updating;
        setUpdating(updating);
        if (ended)
            readFileInfo();
    });
    auto *subtitle = new QWidget;
    auto *column = new QVBoxLayout(subtitle);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);

    auto *fileBox = new QWidget;
    // Both pages share this fixed height, so the row does not jump when the spinner gives way to
    // the text.
    fileBox->setFixedHeight(kFileLineHeight);
    m_fileLine = new QStackedLayout(fileBox);
    m_fileSpinner = new BusySpinner(nullptr, kFileLineHeight);
    auto *spinnerBox = new QWidget;
    auto *spinnerRow = new QHBoxLayout(spinnerBox);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(m_fileSpinner);
    spinnerRow->addStretch();
    m_fileText = new StartLabel;
    m_fileText->setFont(textTheme(this).bodyMedium.font);
    // The order of these two calls sets the page numbers: 0 is the spinner and 1 the text.
    // readFileInfo() and showsFileSpinner() rely on them.
    m_fileLine->addWidget(spinnerBox);
    m_fileLine->addWidget(m_fileText);
    column->addWidget(fileBox);

    m_address = new StartLabel;
    m_address->setWordWrap(true);
    m_address->setFont(textTheme(this).bodyMedium.font);
    column->addWidget(m_address);
    column->addSpacing(8);

    auto *chips = new QWidget;
    auto *flow = new FlowLayout(chips, 12, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    m_edit = new CommonChip(
        appLocalizations().edit(),
        [this] {
            // A click handler cannot await the task, so it is handed to spawnLogged() with a
            // phrase naming the work.
            spawnLogged(m_controller->editAddress(), QStringLiteral("editing a geo-data address"));
        },
        ChipType::action, QStringLiteral("edit"));
    m_sync = new CommonChip(
        appLocalizations().sync(),
        [this] { spawnLogged(m_controller->sync(), QStringLiteral("updating a geo-data file")); },
        ChipType::action, QStringLiteral("sync"));
    flow->addWidget(m_edit);
    flow->addWidget(m_sync);
    column->addWidget(chips);

    auto *trailing = new QWidget;
    // The box keeps its size while the spinner in it is hidden, so the texts beside it do not
    // shift when an update starts. The spinner gets 48 less the margins of 8 on both sides, which
    // is 32.
    trailing->setFixedSize(kTrailingBox, kTrailingBox);
    auto *trailingLayout = new QVBoxLayout(trailing);
    trailingLayout->setContentsMargins(8, 8, 8, 8);
    m_updatingSpinner = new BusySpinner(nullptr, kTrailingBox - 16);
    m_updatingSpinner->hide();
    trailingLayout->addWidget(m_updatingSpinner);

    ListItemOptions options;
    options.title = listText(m_item.label);
    options.subtitle = subtitle;
    options.trailing = trailing;
    options.insets = rowInsets::tall;
    options.titleAlignment = ListTileTitleAlignment::titleHeight;
    m_row = new ListItem(options, Delegate{}, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row);

    parts.geoData.store->patchClashConfig().subscribe(
        this, [this](const ClashConfig &) { showAddress(); });
    // The first fill comes last: it needs the controller for the address, and the labels and
    // stacked pages to write into.
    showAddress();
    readFileInfo();
}

QString GeoDataRow::address() const {
    return m_controller->address();
}

void GeoDataRow::showAddress() {
    const QString url = address();
    // The subscription brings changes to other config fields too; the label is set only when this
    // address differs.
    if (m_address->text() != url)
        m_address->setText(url);
    // Hidden when empty, so that no blank line is left between the file line and the chips.
    m_address->setVisible(!url.isEmpty());
    QPalette palette = m_address->palette();
    palette.setColor(QPalette::WindowText, withOpacity(colorScheme(this).onSurface, 0.8));
    m_address->setPalette(palette);
}

bool GeoDataRow::showsFileSpinner() const {
    return m_fileLine->currentIndex() == 0;
}

void GeoDataRow::readFileInfo() {
    const QString home = m_homeDir;
    const QFileInfo file(QDir(home).filePath(m_item.fileName));
    // The home folder is tested as well because an empty one would make the path relative to the
    // working directory, and a file of the same name there could be shown. In each failing case
    // the spinner stays until a later read succeeds.
    if (home.isEmpty() || !file.exists() || !file.isFile() || !file.isReadable()) {
        m_fileLine->setCurrentIndex(0);
        return;
    }
    FileInfo info;
    info.size = file.size();
    info.lastModified = DateTime::fromMillisSinceEpoch(file.lastModified().toMSecsSinceEpoch());
    m_fileText->setText(info.desc([](const DateTime &at) { return lastUpdateTimeDesc(at); }));
    m_fileLine->setCurrentIndex(1);
}

void GeoDataRow::setUpdating(bool updating) {
    // Repeated changed signals with the same state stop here, so updatingChanged is emitted only
    // for real transitions.
    if (m_updating == updating)
        return;
    m_updating = updating;
    m_updatingSpinner->setVisible(updating);
    ButtonBusy::of(m_sync)->setInert(updating); // keeps the focus
    emit updatingChanged(updating);
}

QCoro::Task<void> GeoDataRow::sync() {
    return m_controller->sync();
}

QCoro::Task<void> GeoDataRow::editAddress() {
    return m_controller->editAddress();
}

void GeoDataRow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Picks up a file replaced while the row was hidden and words its age afresh.
    readFileInfo();
}

void GeoDataRow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_edit->setText(appLocalizations().edit());
        m_sync->setText(appLocalizations().sync());
        // The size and age line is finished text, not a template, so it has to be built again in
        // the new language.
        readFileInfo();
    } else if (event->type() == QEvent::PaletteChange) {
        // The address colour is computed from the scheme and set on the label, so it does not
        // follow a palette change by itself.
        showAddress();
    }
}

Resources::Resources(const Parts &parts, QWidget *parent)
    : QWidget(parent) {
    QList<QWidget *> views;
    for (const GeoItem &item : geoItems()) {
        auto *row = new GeoDataRow(parts.rows, item);
        // Both lists hold the same pointers: m_rows keeps the type for rows(), views is what the
        // list view takes.
        m_rows.append(row);
        views.append(row);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generateListView(views, this));
}

} // namespace tw
