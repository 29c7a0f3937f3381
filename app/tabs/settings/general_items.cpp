/*
 * Makes the rows of one settings page and the checks for what is typed into them. generalItems
 * gives its rows fields, each a reader and a writer over the engine configuration or, for the test
 * address, the app settings; a write changes a copy and returns it whole. Typed numbers and the
 * address go through a check that returns the value or throws, so a refused text never becomes a
 * value. The controller row is put together separately: its subtitle changes with its switch, and
 * turning it on may also create a secret.
 */
#include "tabs/settings/general_items.h"

#include "common/string_ext.h"
#include "enum/enum_traits.h"
#include "l10n/app_localizations.h"
#include "models/config.h"
#include "tabs/settings/elided_line.h"
#include "tabs/settings/setting_rows.h"
#include "widgets/icons.h"
#include "widgets/list_section.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <stdexcept>

namespace tw {

namespace {

[[noreturn]] void fail(const char *text) {
    throw std::runtime_error(text);
}

// Builds a field from a member pointer: &ClashConfig::mixedPort gives one that reads and writes
// the port alone. The writer works on its by-value copy, so the other members carry over.
template <class V>
SettingField<ClashConfig, V> clashField(AppStore &store, V ClashConfig::*member) {
    return {clashConfigSource(store), [member](const ClashConfig &c) { return c.*member; },
            [member](ClashConfig c, const V &v) {
                c.*member = v;
                return c;
            }};
}

// Plain digits without group separators, 7890 as "7890", so the text offered for editing is one
// that parseSettingInteger accepts again.
QString decimal(const std::int64_t &value) {
    return QString::number(value);
}

// The controller row: its switch, and while on the address and the secret
// with a copy button under the description.
QWidget *controllerSubtitle(ExternalControllerStatus status, const QString &secret) {
    const AppLocalizations &l = appLocalizations();
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(listText(l.externalControllerDesc()));
    // Any state but open ends here with the description alone, so the secret is not shown.
    if (status != ExternalControllerStatus::open)
        return box;
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    // The address and the secret have no place to break: the line is cut
    // with an ellipsis to the row's width (the copy button takes the whole
    // secret), so the page never grows past its panel.
    auto *address = new ElidedLine(enumJsonName(ExternalControllerStatus::open) +
                                   QStringLiteral("  secret: ") + secret);
    address->setObjectName(QStringLiteral("controllerAccess"));
    // Holds the address and the secret in the same order under a right-to-left language.
    address->setLayoutDirection(Qt::LeftToRight);
    address->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    line->addWidget(address, 1);
    auto *copy = new IconButton(QStringLiteral("content_copy"), l.copy());
    copy->setObjectName(QStringLiteral("copySecret"));
    QObject::connect(copy, &QAbstractButton::clicked, copy,
                     [secret] { QApplication::clipboard()->setText(secret); });
    line->addWidget(copy);
    column->addLayout(line);
    return box;
}

// One field carries the switch state and the secret together, so a single binding redraws both
// subtitle and switch; while closed, the secret half is an empty string.
ListItem *externalControllerItem(AppStore &store) {
    const AppLocalizations &l = appLocalizations();
    using Access = std::pair<ExternalControllerStatus, QString>;
    SettingField<ClashConfig, Access> field{
        clashConfigSource(store),
        [](const ClashConfig &c) {
            return Access{c.externalController,
                          c.externalController == ExternalControllerStatus::open ? c.secret
                                                                                 : QString()};
        },
        [](ClashConfig c, const Access &access) {
            // Only the first half of the pair is stored. The second is ignored, which is why the
            // switch below can write an empty string without wiping the secret.
            c.externalController = access.first;
            // The first turn-on makes the secret; it stays when turned off.
            if (access.first == ExternalControllerStatus::open && c.secret.isEmpty())
                c.secret = newControllerSecret();
            return c;
        }};
    auto *row = new ListItem(
        rowOptions({QStringLiteral("api"), l.externalController(), {}}, rowInsets::switchRow));
    bindField<ClashConfig, Access>(row, field, [row, field](const Access &access) {
        row->setSubtitle(controllerSubtitle(access.first, access.second));
        const bool on = access.first == ExternalControllerStatus::open;
        row->setDelegate(SwitchDelegate{on, [field](bool next) {
                                            field.write({next ? ExternalControllerStatus::open
                                                              : ExternalControllerStatus::close,
                                                         QString()});
                                        }});
    });
    return row;
}

// Shows a two-way choice of an enum as a switch. Any value other than `on` reads as off, and a
// write stores exactly `on` or `off`: for the process row, true stores FindProcessMode::always and
// false FindProcessMode::off.
template <class E>
ListItem *enumSwitchItem(AppStore &store, const RowText &text, E ClashConfig::*member, E on,
                         E off) {
    return switchRow<ClashConfig>(
        text, SettingField<ClashConfig, bool>{
                  clashConfigSource(store),
                  [member, on](const ClashConfig &c) { return c.*member == on; },
                  [member, on, off](ClashConfig c, const bool &v) {
                      c.*member = v ? on : off;
                      return c;
                  }});
}

} // namespace

std::optional<std::int64_t> parseSettingInteger(const QString &text) {
    // The pattern is stricter than toLongLong, which ignores spaces around a number: " 5" is
    // refused here, while "+5" gives 5. Empty text has no digit and is refused too.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // Digits that fit the pattern can still overflow: 9223372036854775808 is one above the largest
    // signed 64-bit value and gives none.
    if (!ok)
        return std::nullopt;
    return std::int64_t(value);
}

std::int64_t checkedPort(const QString &text) {
    const std::optional<std::int64_t> port = parseSettingInteger(text);
    // Both ends are allowed: 1024 and 49151 pass, 1023 and 49152 throw. The empty optional is
    // tested first, so *port is read only when there is a number.
    if (!port || *port < 1024 || *port > 49151)
        fail("Invalid port");
    return *port;
}

std::int64_t checkedKeepAliveInterval(const QString &text) {
    const std::optional<std::int64_t> interval = parseSettingInteger(text);
    // "0" and "-5" parse but throw here, as does text that is no number; there is no upper limit
    // besides the 64 bits.
    if (!interval || *interval < 1)
        fail("Invalid keepAliveInterval");
    return *interval;
}

QString checkedTestUrl(const QString &text) {
    if (!isUrl(text))
        fail("Invalid url");
    return text;
}

QString newControllerSecret() {
    quint32 words[4];
    // Draws from the operating system's random source, which suits a secret; a generator with a
    // fixed seed would repeat its output.
    QRandomGenerator::system()->fillRange(words);
    QString secret;
    // Each word is padded to eight hex digits, 255 as "000000ff"; without the padding, small words
    // would make the secret shorter than 32 characters.
    for (quint32 word : words)
        secret += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    return secret;
}

QList<QWidget *> generalItems(const GeneralPageParts &parts) {
    AppStore &store = *parts.store;
    const AppLocalizations &l = appLocalizations();
    QList<QWidget *> rows;
    // Names a row and appends it in one step, so the order of the calls below is the order of the
    // list.
    auto named = [&rows](QWidget *row, const char *name) {
        row->setObjectName(QString::fromLatin1(name));
        rows.append(row);
    };

    named(optionsRow<ClashConfig, LogLevel>(
              {QStringLiteral("info_outline"), l.logLevel(), {}},
              clashField(store, &ClashConfig::logLevel),
              OptionsSpec<LogLevel>{l.logLevel(),
                                    enumValues<LogLevel>(),
                                    [](const LogLevel &v) { return enumName(v); },
                                    {},
                                    true}),
          "LogLevelItem");

    using Ua = std::optional<QString>;
    // The empty choice comes first and means that no agent is set; it is shown with the default
    // text.
    const QList<Ua> agents{std::nullopt, QStringLiteral("clash-verge/v1.6.6"),
                           QStringLiteral("ClashforWindows/0.19.23")};
    named(optionsRow<ClashConfig, Ua>(
              {QStringLiteral("computer"), QStringLiteral("UA"), {}},
              clashField(store, &ClashConfig::globalUa),
              OptionsSpec<Ua>{QStringLiteral("UA"),
                              agents,
                              [](const Ua &v) { return v ? *v : appLocalizations().defaultText(); },
                              {},
                              true}),
          "UaItem");

    // The last lambda calls appLocalizations() again instead of holding `l`, so it uses the
    // language in force when the value is shown.
    named(inputRow<ClashConfig, std::int64_t>(
              {QStringLiteral("timer"), l.keepAliveIntervalDesc(), {}},
              clashField(store, &ClashConfig::keepAliveInterval),
              InputSpec<std::int64_t>{
                  l.keepAliveIntervalDesc(), decimal, checkedKeepAliveInterval, l.seconds(),
                  QStringLiteral("30"),
                  [](const std::int64_t &v) { return appLocalizations().secondsCount(v); }}),
          "KeepAliveIntervalItem");

    // This field is over AppSettingProps, not ClashConfig, so clashField cannot make it.
    SettingField<AppSettingProps, QString> testUrl{
        appSettingSource(store), [](const AppSettingProps &a) { return a.testUrl; },
        [](AppSettingProps a, const QString &v) {
            a.testUrl = v;
            return a;
        }};
    // A freshly made AppSettingProps supplies the default address, so it is not written out a
    // second time here.
    named(inputRow<AppSettingProps, QString>(
              {QStringLiteral("timeline"), l.testUrl(), {}}, testUrl,
              InputSpec<QString>{l.testUrl(), [](const QString &v) { return v; }, checkedTestUrl,
                                 std::nullopt, AppSettingProps{}.testUrl,
                                 [](const QString &v) { return v; }}),
          "TestUrlItem");

    named(inputRow<ClashConfig, std::int64_t>(
              {QStringLiteral("adjust"), l.proxyPort(), {}},
              clashField(store, &ClashConfig::mixedPort),
              InputSpec<std::int64_t>{l.proxyPort(), decimal, checkedPort, std::nullopt,
                                      QStringLiteral("7890"), decimal}),
          "MixedPortItem");

    named(mapRow({QStringLiteral("view_list"), QStringLiteral("Hosts"), l.hostsDesc()},
                 clashField(store, &ClashConfig::hosts),
                 {QStringLiteral("Hosts"), QStringLiteral("Hosts")}),
          "HostsItem");

    // This is ClashConfig::ipv6; the IPv6 row of the DNS page edits Dns::ipv6, a separate flag.
    named(switchRow<ClashConfig>({QStringLiteral("water"), QStringLiteral("IPv6"), l.ipv6Desc()},
                                 clashField(store, &ClashConfig::ipv6)),
          "Ipv6Item");
    named(switchRow<ClashConfig>({QStringLiteral("device_hub"), l.allowLan(), l.allowLanDesc()},
                                 clashField(store, &ClashConfig::allowLan)),
          "AllowLanItem");
    named(
        switchRow<ClashConfig>({QStringLiteral("compress"), l.unifiedDelay(), l.unifiedDelayDesc()},
                               clashField(store, &ClashConfig::unifiedDelay)),
        "UnifiedDelayItem");
    named(enumSwitchItem(
              store, {QStringLiteral("polymer"), l.findProcessMode(), l.findProcessModeDesc()},
              &ClashConfig::findProcessMode, FindProcessMode::always, FindProcessMode::off),
          "FindProcessItem");
    named(switchRow<ClashConfig>(
              {QStringLiteral("double_arrow"), l.tcpConcurrent(), l.tcpConcurrentDesc()},
              clashField(store, &ClashConfig::tcpConcurrent)),
          "TcpConcurrentItem");
    named(enumSwitchItem(
              store, {QStringLiteral("memory"), l.geodataLoader(), l.geodataLoaderDesc()},
              &ClashConfig::geodataLoader, GeodataLoader::memconservative, GeodataLoader::standard),
          "GeodataLoaderItem");
    named(externalControllerItem(store), "ExternalControllerItem");
    return generateSection(rows);
}

QWidget *makeGeneralPage(const GeneralPageParts &parts, QWidget *parent) {
    auto *page = generateListView(generalItems(parts), parent);
    page->setObjectName(QStringLiteral("generalPage"));
    return page;
}

} // namespace tw
