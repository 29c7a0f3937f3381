#include "tabs/settings/setting_rows.h"

#include "models/config.h"
#include "providers/app_store.h"
#include "widgets/icons.h"
#include "widgets/list_page.h"
#include "widgets/safe_run.h"

#include <exception>

namespace tw {

namespace {

template <class S, class Slice> SettingSource<S> sliceSource(Slice &slice) {
    SettingSource<S> source;
    source.state = &slice;
    source.update = [&slice](const std::function<S(const S &)> &update) {
        slice.updateState(update);
    };
    return source;
}

template <class T, class S>
QWidget *boundListPage(const SettingField<S, QList<T>> &field, const QString &dialogTitle,
                       std::function<QList<T>(const S &)> read,
                       std::function<S(S, const QList<T> &)> write) {
    typename ListPage<T>::Options options;
    options.title = dialogTitle;
    options.items = read(field.source.state->get());
    SettingField<S, QList<T>> entries{field.source, read, write};
    options.onChange = [entries](const QList<T> &next) { entries.write(next); };
    auto *page = new ListPage<T>(options);
    QPointer<ListPage<T>> guarded(page);
    bindField<S, QList<T>>(page, entries, [guarded](const QList<T> &items) {
        if (guarded && guarded->items() != items)
            guarded->setItems(items);
    });
    return page;
}

} // namespace

SettingSource<ClashConfig> clashConfigSource(AppStore &store) {
    PatchClashConfig &slice = store.patchClashConfig();
    SettingSource<ClashConfig> source;
    source.state = &slice;
    source.update = [&slice](const std::function<ClashConfig(const ClashConfig &)> &update) {
        slice.updateState(
            [update](const ClashConfig &c) { return std::optional<ClashConfig>(update(c)); });
    };
    return source;
}

SettingSource<AppSettingProps> appSettingSource(AppStore &store) {
    return sliceSource<AppSettingProps>(store.appSetting());
}

SettingSource<NetworkProps> networkSettingSource(AppStore &store) {
    return sliceSource<NetworkProps>(store.networkSetting());
}

SettingSource<VpnProps> vpnSettingSource(AppStore &store) {
    return sliceSource<VpnProps>(store.vpnSetting());
}

SettingSource<ThemeProps> themeSettingSource(AppStore &store) {
    return sliceSource<ThemeProps>(store.themeSetting());
}

SettingSource<bool> overrideDnsSource(AppStore &store) {
    OverrideDns &slice = store.overrideDns();
    SettingSource<bool> source;
    source.state = &slice;
    source.update = [&slice](const std::function<bool(const bool &)> &update) {
        slice.set(update(slice.get()));
    };
    return source;
}

RowBinding::RowBinding(QObject *owner)
    : QObject(owner) {
    setObjectName(QStringLiteral("rowBinding"));
}

RowBinding *rowBinding(const QObject *widget) {
    return widget->findChild<RowBinding *>(QStringLiteral("rowBinding"),
                                           Qt::FindDirectChildrenOnly);
}

ListItemOptions rowOptions(const RowText &text, QMargins insets) {
    ListItemOptions options;
    if (!text.icon.isEmpty())
        options.leading = new IconView(text.icon, 24);
    options.title = listText(text.title);
    if (text.subtitle)
        options.subtitle = listText(*text.subtitle);
    options.insets = insets;
    return options;
}

QWidget *rowSubtitle(const QString &text) {
    return listText(text);
}

void checkAndWrite(const QWidget *row, const QString &title, const std::function<void()> &work) {
    try {
        work();
    } catch (...) {
        reportSafeRunFailure(row, std::current_exception(), SafeRunOptions{false, title});
    }
}

ListItem *openRow(const RowText &text, const SheetTitle &pageTitle,
                  std::function<QWidget *()> content, QWidget *parent, bool isScaffold) {
    return new ListItem(rowOptions(text, rowInsets::standard),
                        OpenDelegate{std::move(content), pageTitle, 360, false, isScaffold},
                        parent);
}

OrderedMap<QString, QString> mapFromEntries(const QList<std::pair<QString, QString>> &entries) {
    OrderedMap<QString, QString> map;
    for (const auto &[key, value] : entries)
        map.insert(key, value);
    return map;
}

QList<std::pair<QString, QString>> entriesOf(const OrderedMap<QString, QString> &map) {
    QList<std::pair<QString, QString>> entries;
    for (const auto &entry : map)
        entries.append({entry.first, entry.second});
    return entries;
}

QWidget *textListPage(const SettingField<ClashConfig, QList<QString>> &field,
                      const QString &dialogTitle) {
    return boundListPage<QString, ClashConfig>(field, dialogTitle, field.get, field.set);
}

QWidget *textListPage(const SettingField<NetworkProps, QList<QString>> &field,
                      const QString &dialogTitle) {
    return boundListPage<QString, NetworkProps>(field, dialogTitle, field.get, field.set);
}

QWidget *mapListPage(const SettingField<ClashConfig, OrderedMap<QString, QString>> &field,
                     const QString &dialogTitle) {
    SettingField<ClashConfig, QList<KeyValueEntry>> entries{
        field.source, [get = field.get](const ClashConfig &c) { return entriesOf(get(c)); },
        [set = field.set](ClashConfig c, const QList<KeyValueEntry> &list) {
            return set(std::move(c), mapFromEntries(list));
        }};
    return boundListPage<KeyValueEntry, ClashConfig>(entries, dialogTitle, entries.get,
                                                     entries.set);
}

} // namespace tw
