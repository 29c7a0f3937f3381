#pragma once

// What a tap on a settings row does, decided by its delegate, one of a closed
// set: plain (the row's own onTap), open a page, a switch, a radio choice, a
// choice among options in a dialog, or a line of text in a dialog. Delegates
// are values; the row shows what its delegate holds and reports changes
// through the delegate's callback, and the screen that owns the setting sets
// the row's new delegate.

#include "widgets/sheet_title.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

class QWidget;

namespace tw {

// A plain row.
struct Delegate {};

// A row that opens a page: in mobile view the row grows into it, otherwise
// it opens as an extend page. `content` builds the page's body anew at each
// opening. A title that follows the language renames the open page.
struct OpenDelegate {
    std::function<QWidget *()> content;
    SheetTitle title;
    std::optional<int> extendPageWidth; // none: the extend page's own width
    bool isBlur = true;
    bool isScaffold = false;
};

// A row with a switch showing `value`; a tap anywhere reports !value.
struct SwitchDelegate {
    bool value = false;
    std::function<void(bool)> onChanged;
};

// A row with a radio mark for `value`, selected when it equals
// `groupValue`; a tap reports `value`, also when it is already selected.
template <class T> struct RadioDelegate {
    T value;
    std::optional<T> groupValue;
    std::function<void(const T &)> onChanged;
};

// A row whose tap asks for one of `options` in a dialog; onChanged gets the
// choice, or none when the dialog was dismissed.
template <class T> struct OptionsDelegate {
    QString title;
    QList<T> options;
    T value;
    std::function<QString(const T &)> textBuilder;
    std::function<void(const std::optional<T> &)> onChanged;
};

// A row whose tap asks for a line of text in a dialog; onChanged gets the
// text, or none when the dialog was dismissed.
struct InputDelegate {
    QString title;
    QString value;
    std::optional<QString> suffixText;
    std::optional<QString> resetValue;
    std::function<void(const std::optional<QString> &)> onChanged;
};

// The delegate as the row keeps it, the value type of radio and options rows
// erased: a radio row knows whether it is selected and what to report; an
// options row shows texts and reports an index.
struct RadioRow {
    bool selected = false;
    std::function<void()> choose;
};
struct OptionsRow {
    QString title;
    QStringList texts;
    int selectedIndex = -1;
    std::function<void(std::optional<int> index)> onChanged;
};

class RowDelegate {
public:
    using Kind =
        std::variant<Delegate, OpenDelegate, SwitchDelegate, RadioRow, OptionsRow, InputDelegate>;

    RowDelegate() = default;
    RowDelegate(Delegate d)
        : m_kind(d) {}
    RowDelegate(OpenDelegate d)
        : m_kind(std::move(d)) {}
    RowDelegate(SwitchDelegate d)
        : m_kind(std::move(d)) {}
    RowDelegate(InputDelegate d)
        : m_kind(std::move(d)) {}
    RowDelegate(RadioRow d)
        : m_kind(std::move(d)) {}
    RowDelegate(OptionsRow d)
        : m_kind(std::move(d)) {}
    template <class T> RowDelegate(const RadioDelegate<T> &d);
    template <class T> RowDelegate(const OptionsDelegate<T> &d);

    const Kind &kind() const { return m_kind; }
    template <class K> const K *as() const { return std::get_if<K>(&m_kind); }

private:
    Kind m_kind;
};

template <class T> RowDelegate::RowDelegate(const RadioDelegate<T> &d) {
    RadioRow row;
    row.selected = d.groupValue && *d.groupValue == d.value;
    row.choose = [value = d.value, onChanged = d.onChanged] {
        if (onChanged)
            onChanged(value);
    };
    m_kind = std::move(row);
}

template <class T> RowDelegate::RowDelegate(const OptionsDelegate<T> &d) {
    OptionsRow row;
    row.title = d.title;
    for (qsizetype i = 0; i < d.options.size(); ++i) {
        row.texts.append(d.textBuilder ? d.textBuilder(d.options[i]) : QString());
        if (row.selectedIndex < 0 && d.options[i] == d.value)
            row.selectedIndex = int(i);
    }
    row.onChanged = [options = d.options, onChanged = d.onChanged](std::optional<int> index) {
        if (!onChanged)
            return;
        if (index && *index >= 0 && *index < options.size())
            onChanged(options[*index]);
        else
            onChanged(std::nullopt);
    };
    m_kind = std::move(row);
}

} // namespace tw
