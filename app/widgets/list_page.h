#pragma once

// The list editor: the entries of a list of texts, or of key/value entries,
// as cards; a press on a card edits that entry in the add dialog, its delete
// button removes it at once, and the add button (16 from the lower right
// corner) appends a new one. Every changed list goes to onChange; the page
// keeps showing the list it was given until the caller gives it the new one
// (setItems). An edit or a deletion always concerns the entry the user
// pressed, by its place in the list shown when the dialog opened, so equal
// entries never stand in for each other. Without entries it shows "No data".

#include "widgets/add_dialog.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QScrollArea;
class QStackedLayout;

namespace tw {

class CommonCard;
class FloatingButton;
class NullStatus;

// The new lists an add, an edit or a deletion gives.
template <class T> QList<T> listWithAdded(QList<T> items, const T &entry) {
    items.append(entry);
    return items;
}
// An index outside the list leaves it as it was.
template <class T> QList<T> listWithReplaced(QList<T> items, qsizetype index, const T &entry) {
    if (index >= 0 && index < items.size())
        items[index] = entry;
    return items;
}
template <class T> QList<T> listWithRemoved(QList<T> items, qsizetype index) {
    if (index >= 0 && index < items.size())
        items.removeAt(index);
    return items;
}

// What the page shows of its entries, without their type.
class ListPageBase : public QWidget {
    Q_OBJECT
public:
    QList<CommonCard *> cards() const { return m_cards; }
    FloatingButton *addButton() const { return m_add; }
    NullStatus *nullStatus() const { return m_empty; }
    QScrollArea *listArea() const { return m_list; }

protected:
    explicit ListPageBase(QWidget *parent);
    struct Row {
        QWidget *title;
        QWidget *subtitle;
        QString name;
    };
    // Shows `rows` (the empty status when there are none).
    void showRows(const QList<Row> &rows);
    virtual void addPressed() = 0;
    virtual void editPressed(qsizetype index) = 0;
    virtual void deletePressed(qsizetype index) = 0;

private:
    QStackedLayout *m_stack;
    NullStatus *m_empty;
    QScrollArea *m_list;
    QList<CommonCard *> m_cards;
    FloatingButton *m_add;
};

template <class T> class ListPage : public ListPageBase {
    static_assert(std::is_same_v<T, QString> || std::is_same_v<T, KeyValueEntry>,
                  "a list page edits texts or key/value entries");

public:
    using ViewBuilder = std::function<QWidget *(const T &)>;
    struct Options {
        QString title; // of the add and edit dialog
        QList<T> items;
        ViewBuilder titleBuilder;    // none: the text, or the key
        ViewBuilder subtitleBuilder; // none: nothing, or the value
        std::function<void(const QList<T> &)> onChange;
    };

    explicit ListPage(Options options, QWidget *parent = nullptr)
        : ListPageBase(parent)
        , m_options(std::move(options)) {
        rebuild();
    }

    const QList<T> &items() const { return m_options.items; }
    // The caller's new list.
    void setItems(const QList<T> &items) {
        m_options.items = items;
        rebuild();
    }

    void setOnChange(std::function<void(const QList<T> &)> onChange) {
        m_options.onChange = std::move(onChange);
    }

    // Opens the add dialog for a new entry (none) or the entry at `index`.
    [[nodiscard]] QCoro::Task<void> handleAddOrEdit(std::optional<qsizetype> index);
    void handleDelete(qsizetype index) { report(listWithRemoved(m_options.items, index)); }

protected:
    void addPressed() override { m_pending = handleAddOrEdit(std::nullopt); }
    void editPressed(qsizetype index) override { m_pending = handleAddOrEdit(index); }
    void deletePressed(qsizetype index) override { handleDelete(index); }

private:
    static constexpr bool keyed = std::is_same_v<T, KeyValueEntry>;
    static QString keyOf(const T &entry) {
        if constexpr (keyed)
            return entry.first;
        else
            return entry;
    }
    static QString valueOf(const T &entry) {
        if constexpr (keyed)
            return entry.second;
        else
            return entry;
    }
    void report(const QList<T> &items) const {
        if (m_options.onChange)
            m_options.onChange(items);
    }
    void rebuild() {
        QList<Row> rows;
        for (const T &entry : std::as_const(m_options.items)) {
            QWidget *title =
                m_options.titleBuilder ? m_options.titleBuilder(entry) : defaultText(keyOf(entry));
            QWidget *subtitle = nullptr;
            if (m_options.subtitleBuilder)
                subtitle = m_options.subtitleBuilder(entry);
            else if constexpr (keyed)
                subtitle = defaultText(entry.second);
            rows.append(Row{title, subtitle, keyOf(entry)});
        }
        showRows(rows);
    }
    static QWidget *defaultText(const QString &text);

    Options m_options;
    std::optional<QCoro::Task<void>> m_pending;
};

QWidget *listPageText(const QString &text);

template <class T> QWidget *ListPage<T>::defaultText(const QString &text) {
    return listPageText(text);
}

QString listPageKeyLabel();
QString listPageValueLabel();

template <class T> QCoro::Task<void> ListPage<T>::handleAddOrEdit(std::optional<qsizetype> index) {
    // The entries as shown now: the pressed row is found in them, whatever
    // the page shows when the dialog closes.
    const QList<T> shown = m_options.items;
    const std::function<void(const QList<T> &)> onChange = m_options.onChange;
    const bool editing = index && *index >= 0 && *index < shown.size();
    std::optional<Field> keyField;
    if constexpr (keyed)
        keyField = Field{listPageKeyLabel(), editing ? shown[*index].first : QString(), {}};
    const Field valueField{listPageValueLabel(), editing ? valueOf(shown[*index]) : QString(), {}};
    QPointer<QWidget> self(this);
    auto *dialog = new AddDialog(m_options.title, keyField, valueField);
    QCoro::Task<std::optional<T>> pending = showCommonDialog<T>(this, dialog);
    const std::optional<T> result = co_await pending;
    if (!result || !self)
        co_return;
    const QList<T> next =
        editing ? listWithReplaced(shown, *index, *result) : listWithAdded(shown, *result);
    if (onChange)
        onChange(next);
}

} // namespace tw
