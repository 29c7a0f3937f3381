#pragma once

// The settings row: a row shows one field of one settings state and writes a
// copy of the record with only that field changed; the store keeps it and
// the controller takes it to the engine, so no page has a save step.
//
//     SettingField<ClashConfig, bool> allowLan{
//         clashConfigSource(store),
//         [](const ClashConfig &c) { return c.allowLan; },
//         [](ClashConfig c, const bool &v) { c.allowLan = v; return c; }};
//     auto *row = switchRow({"device_hub", l.allowLan(), l.allowLanDesc()}, allowLan);
//
// Each row listens to its own field only: another field's change neither
// rebuilds nor repaints it (RowBinding counts what it applied). Input rows
// check the typed text; a failure is shown in the message dialog titled with
// the row's title and nothing is written.

#include "models/ordered_map.h"
#include "providers/settings_notifiers.h"
#include "widgets/list_delegates.h"
#include "widgets/list_item.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tw {

class AppStore;
struct AppSettingProps;
struct ClashConfig;
struct NetworkProps;
struct ThemeProps;
struct VpnProps;

// A settings state seen by rows: its value and how a change is written
// (a function of the current record).
template <class S> struct SettingSource {
    reactive::Readable<S> *state = nullptr;
    std::function<void(const std::function<S(const S &)> &)> update;
};

SettingSource<ClashConfig> clashConfigSource(AppStore &store);
SettingSource<AppSettingProps> appSettingSource(AppStore &store);
SettingSource<NetworkProps> networkSettingSource(AppStore &store);
SettingSource<VpnProps> vpnSettingSource(AppStore &store);
SettingSource<ThemeProps> themeSettingSource(AppStore &store);
SettingSource<bool> overrideDnsSource(AppStore &store);

// One field of a settings record: how to read it and the copy with it changed.
template <class S, class V> struct SettingField {
    SettingSource<S> source;
    std::function<V(const S &)> get;
    std::function<S(S, const V &)> set;

    V current() const { return get(source.state->get()); }
    void write(const V &value) const {
        const auto setter = set;
        const V kept = value;
        source.update([setter, kept](const S &record) { return setter(record, kept); });
    }
};

// What a row shows besides its control: leading icon (none when empty),
// title and fixed subtitle.
struct RowText {
    QString icon;
    QString title;
    std::optional<QString> subtitle;
};

// Watches one projected value for a widget: `show` runs now and again only
// when the projection changed by value. A child of the widget; it counts
// the values it applied (tests: one change, one row).
class RowBinding : public QObject {
    Q_OBJECT
public:
    explicit RowBinding(QObject *owner);
    int applied() const { return m_applied; }
    void countApplied() { ++m_applied; }

private:
    int m_applied = 0;
};

// The RowBinding of a widget bound with bindField (none when unbound).
RowBinding *rowBinding(const QObject *widget);

template <class S, class V>
RowBinding *bindField(QObject *owner, const SettingField<S, V> &field,
                      std::function<void(const V &)> show) {
    auto *binding = new RowBinding(owner);
    auto last = std::make_shared<std::optional<V>>();
    auto apply = [binding, last, get = field.get, show](const S &record) {
        V next = get(record);
        if (*last && **last == next)
            return;
        *last = next;
        show(next);
        binding->countApplied();
    };
    apply(field.source.state->get());
    field.source.state->subscribe(binding, [apply](const S &record) { apply(record); });
    return binding;
}

// The row's base: a ListItem with the row's icon, title and subtitle.
ListItemOptions rowOptions(const RowText &text, QMargins insets);
// A subtitle label for a value the row shows.
QWidget *rowSubtitle(const QString &text);

// A switch row: a tap anywhere reports the negation, which is written at once.
template <class S>
ListItem *switchRow(const RowText &text, const SettingField<S, bool> &field,
                    QWidget *parent = nullptr) {
    auto *row = new ListItem(rowOptions(text, rowInsets::switchRow), Delegate{}, parent);
    bindField<S, bool>(row, field, [row, field](const bool &value) {
        row->setDelegate(SwitchDelegate{value, [field](bool next) { field.write(next); }});
    });
    return row;
}

// An input row's dialog and check: `toText` gives the dialog's starting
// text, `parse` the value of a typed text or throws with the failure text.
template <class V> struct InputSpec {
    QString title;
    std::function<QString(const V &)> toText;
    std::function<V(const QString &)> parse;
    std::optional<QString> suffixText;
    std::optional<QString> resetValue;
    // The subtitle shown for the value; none: the row's fixed subtitle.
    std::function<QString(const V &)> subtitle;
};

// Runs `parse` on the text and writes the result; a failure is shown in the
// message dialog titled `title` (as safeRun shows it) and nothing is written.
void checkAndWrite(const QWidget *row, const QString &title, const std::function<void()> &work);

template <class S, class V>
ListItem *inputRow(const RowText &text, const SettingField<S, V> &field, const InputSpec<V> &shape,
                   QWidget *parent = nullptr) {
    auto *row = new ListItem(rowOptions(text, rowInsets::standard), Delegate{}, parent);
    const QString rowTitle = text.title;
    bindField<S, V>(row, field, [row, field, shape, rowTitle](const V &value) {
        if (shape.subtitle)
            row->setSubtitle(rowSubtitle(shape.subtitle(value)));
        InputDelegate delegate{shape.title, shape.toText(value), shape.suffixText, shape.resetValue,
                               nullptr};
        QPointer<ListItem> self(row);
        delegate.onChanged = [self, field, shape, rowTitle](const std::optional<QString> &typed) {
            if (!typed || !self)
                return;
            const QString entered = *typed;
            checkAndWrite(self, rowTitle,
                          [field, shape, entered] { field.write(shape.parse(entered)); });
        };
        row->setDelegate(delegate);
    });
    return row;
}

// An options row: the choices in order, each with its label. A dismissed
// dialog writes `onDismiss` when given, else nothing.
template <class T> struct OptionsSpec {
    QString title;
    QList<T> options;
    std::function<QString(const T &)> label;
    std::optional<T> onDismiss;
    bool showValueAsSubtitle = true;
};

template <class S, class T>
ListItem *optionsRow(const RowText &text, const SettingField<S, T> &field,
                     const OptionsSpec<T> &shape, QWidget *parent = nullptr) {
    auto *row = new ListItem(rowOptions(text, rowInsets::standard), Delegate{}, parent);
    bindField<S, T>(row, field, [row, field, shape](const T &value) {
        if (shape.showValueAsSubtitle)
            row->setSubtitle(rowSubtitle(shape.label(value)));
        row->setDelegate(OptionsDelegate<T>{shape.title, shape.options, value, shape.label,
                                            [field, shape](const std::optional<T> &choice) {
                                                if (choice)
                                                    field.write(*choice);
                                                else if (shape.onDismiss)
                                                    field.write(*shape.onDismiss);
                                            }});
    });
    return row;
}

// A row that opens a side page (360 wide, no blur) built anew each time.
ListItem *openRow(const RowText &text, const SheetTitle &pageTitle,
                  std::function<QWidget *()> content, QWidget *parent = nullptr,
                  bool isScaffold = false);

// The list editor pages of list and map rows, bound to their field: every
// change writes the whole list (a map rebuilt in list order, one entry per
// key, the last value kept at the first key's place).
struct ListEditorSpec {
    SheetTitle pageTitle;
    QString dialogTitle;
    bool isScaffold = false;
};

QWidget *textListPage(const SettingField<ClashConfig, QList<QString>> &field,
                      const QString &dialogTitle);
QWidget *textListPage(const SettingField<NetworkProps, QList<QString>> &field,
                      const QString &dialogTitle);
QWidget *mapListPage(const SettingField<ClashConfig, OrderedMap<QString, QString>> &field,
                     const QString &dialogTitle);

// The map that a key/value list stands for: entries inserted in list order.
OrderedMap<QString, QString> mapFromEntries(const QList<std::pair<QString, QString>> &entries);
QList<std::pair<QString, QString>> entriesOf(const OrderedMap<QString, QString> &map);

template <class S>
ListItem *listRow(const RowText &text, const SettingField<S, QList<QString>> &field,
                  const ListEditorSpec &shape, QWidget *parent = nullptr) {
    const QString dialogTitle = shape.dialogTitle;
    return openRow(
        text, shape.pageTitle, [field, dialogTitle] { return textListPage(field, dialogTitle); },
        parent, shape.isScaffold);
}

inline ListItem *mapRow(const RowText &text,
                        const SettingField<ClashConfig, OrderedMap<QString, QString>> &field,
                        const ListEditorSpec &shape, QWidget *parent = nullptr) {
    const QString dialogTitle = shape.dialogTitle;
    return openRow(
        text, shape.pageTitle, [field, dialogTitle] { return mapListPage(field, dialogTitle); },
        parent, shape.isScaffold);
}

} // namespace tw
