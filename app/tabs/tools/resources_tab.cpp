#include "tabs/tools/resources_tab.h"

#include "common/date_ext_l10n.h"
#include "common/string_ext.h"
#include "controller/engine_tools.h"
#include "l10n/app_localizations.h"
#include "log/common_print.h"
#include "log/spawn_logged.h"
#include "models/clash_config.h"
#include "models/common_records.h"
#include "models/core.h"
#include "providers/app_store.h"
#include "tabs/tools/geo_url_dialog.h"
#include "ui_support/color_ext.h"
#include "widgets/busy_spinner.h"
#include "widgets/button_busy.h"
#include "widgets/chip.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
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

#include <stdexcept>

namespace tw {

namespace {
const QString kInvalidUrl = QStringLiteral("Invalid url");
constexpr int kTrailingBox = 48;
constexpr int kFileLineHeight = 24;
} // namespace

const QList<GeoItem> &geoItems() {
    static const QList<GeoItem> items = {
        {QStringLiteral("GeoIp"), QStringLiteral("geoip"), QStringLiteral("GeoIP.dat")},
        {QStringLiteral("GeoSite"), QStringLiteral("geosite"), QStringLiteral("GeoSite.dat")},
        {QStringLiteral("MMDB"), QStringLiteral("mmdb"), QStringLiteral("geoip.metadb")},
        {QStringLiteral("ASN"), QStringLiteral("asn"), QStringLiteral("ASN.mmdb")},
    };
    return items;
}

QString geoUrlFor(const GeoXUrl &urls, const QString &key) {
    if (key == QLatin1String("mmdb"))
        return urls.mmdb;
    if (key == QLatin1String("asn"))
        return urls.asn;
    if (key == QLatin1String("geoip"))
        return urls.geoip;
    if (key == QLatin1String("geosite"))
        return urls.geosite;
    return {};
}

GeoXUrl withGeoUrl(GeoXUrl urls, const QString &key, const QString &url) {
    if (key == QLatin1String("mmdb"))
        urls.mmdb = url;
    else if (key == QLatin1String("asn"))
        urls.asn = url;
    else if (key == QLatin1String("geoip"))
        urls.geoip = url;
    else if (key == QLatin1String("geosite"))
        urls.geosite = url;
    return urls;
}

GeoDataRow::GeoDataRow(const ScreenContext &context, const GeoItem &item, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_item(item) {
    auto *subtitle = new QWidget;
    auto *column = new QVBoxLayout(subtitle);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(0);

    auto *fileBox = new QWidget;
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
        [this] { spawnLogged(editAddress(), QStringLiteral("editing a geo-data address")); },
        ChipType::action, QStringLiteral("edit"));
    m_sync = new CommonChip(
        appLocalizations().sync(),
        [this] { spawnLogged(sync(), QStringLiteral("updating a geo-data file")); },
        ChipType::action, QStringLiteral("sync"));
    flow->addWidget(m_edit);
    flow->addWidget(m_sync);
    column->addWidget(chips);

    auto *trailing = new QWidget;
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

    m_context.store->patchClashConfig().subscribe(this,
                                                  [this](const ClashConfig &) { showAddress(); });
    showAddress();
    readFileInfo();
}

QString GeoDataRow::address() const {
    return geoUrlFor(m_context.store->config().patchClashConfig.geoXUrl, m_item.key);
}

void GeoDataRow::showAddress() {
    const QString url = address();
    if (m_address->text() != url)
        m_address->setText(url);
    m_address->setVisible(!url.isEmpty());
    QPalette palette = m_address->palette();
    palette.setColor(QPalette::WindowText, withOpacity(colorScheme(this).onSurface, 0.8));
    m_address->setPalette(palette);
}

bool GeoDataRow::showsFileSpinner() const {
    return m_fileLine->currentIndex() == 0;
}

void GeoDataRow::readFileInfo() {
    const QString home = m_context.shell.homeDir;
    const QFileInfo file(QDir(home).filePath(m_item.fileName));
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
    if (m_updating == updating)
        return;
    m_updating = updating;
    m_updatingSpinner->setVisible(updating);
    ButtonBusy::of(m_sync)->setInert(updating); // keeps the focus
    emit updatingChanged(updating);
}

QCoro::Task<void> GeoDataRow::refuse(const QString &text) {
    auto telling = showMessage(this, text, m_item.label);
    co_await telling;
}

QCoro::Task<void> GeoDataRow::sync() {
    if (m_updating)
        co_return;
    if (address().isEmpty()) {
        // Without an address the engine would have nothing to download from;
        // the customer typed nothing, so the message says what is missing.
        auto refusing = refuse(appLocalizations().noDownloadAddress());
        co_await refusing;
        co_return;
    }
    QPointer<GeoDataRow> self(this);
    setUpdating(true);
    UpdateGeoDataParams params;
    params.geoType = m_item.label;
    params.geoName = m_item.fileName;
    std::exception_ptr failure;
    try {
        auto updating = m_context.engine->updateGeoData(params);
        const QString answer = co_await updating;
        if (!answer.isEmpty())
            throw std::runtime_error(answer.toStdString());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setUpdating(false);
    readFileInfo();
    if (failure)
        reportSafeRunFailure(this, failure, SafeRunOptions{.silence = false});
}

QCoro::Task<void> GeoDataRow::editAddress() {
    QPointer<GeoDataRow> self(this);
    const QString current = address();
    // A build without default addresses has nothing to reset to.
    const QString byDefault = geoUrlFor(GeoXUrl{}, m_item.key);
    auto *dialog =
        new GeoUrlDialog(m_item.label, current,
                         byDefault.isEmpty() ? std::nullopt : std::optional<QString>(byDefault));
    auto asking = showCommonDialog<QString>(this, dialog);
    const std::optional<QString> text = co_await asking;
    if (!self || !text || *text == current)
        co_return;
    if (!isUrl(*text)) {
        auto refusing = refuse(kInvalidUrl);
        co_await refusing;
        co_return;
    }
    const QString key = m_item.key;
    const QString url = *text;
    m_context.store->patchClashConfig().updateState(
        [key, url](const ClashConfig &config) -> std::optional<ClashConfig> {
            ClashConfig next = config;
            next.geoXUrl = withGeoUrl(next.geoXUrl, key, url);
            return next;
        });
}

void GeoDataRow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    readFileInfo();
}

void GeoDataRow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_edit->setText(appLocalizations().edit());
        m_sync->setText(appLocalizations().sync());
        readFileInfo();
    } else if (event->type() == QEvent::PaletteChange) {
        showAddress();
    }
}

Resources::Resources(const ScreenContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context) {
    QList<QWidget *> views;
    for (const GeoItem &item : geoItems()) {
        auto *row = new GeoDataRow(m_context, item);
        m_rows.append(row);
        views.append(row);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(generateListView(views, this));
}

} // namespace tw
