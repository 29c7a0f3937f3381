#pragma once

// The options dialog of options rows: one radio row per option (250 wide, no
// buttons); a tap on a row, or Enter or Space on it, closes the dialog with
// that option's index, also when it is the current one. The keyboard starts
// on the current option; Up and Down move between the rows. Show it with showCommonDialog<int>, or
// with showOptionsDialog<T> for the option itself.

#include "widgets/dialogs.h"

#include <functional>

namespace tw {

class ListItem;

class OptionsDialog : public AlertDialog {
    Q_OBJECT
public:
    OptionsDialog(const QString &title, const QStringList &texts, int selectedIndex,
                  QWidget *parent = nullptr);

    QList<ListItem *> rows() const { return m_rows; }

private:
    OptionsDialog(const QString &title, const QStringList &texts, int selectedIndex,
                  QWidget *content, QWidget *parent);

    QList<ListItem *> m_rows;
};

// The options dialog over `options`, shown from `from`: the option picked, or
// none when dismissed.
template <class T>
[[nodiscard]] QCoro::Task<std::optional<T>>
showOptionsDialog(const QWidget *from, const QString &title, const QList<T> &options,
                  const T &value, const std::function<QString(const T &)> &text) {
    QStringList texts;
    int selected = -1;
    for (qsizetype i = 0; i < options.size(); ++i) {
        texts.append(text ? text(options[i]) : QString());
        if (selected < 0 && options[i] == value)
            selected = int(i);
    }
    const QList<T> kept = options;
    QCoro::Task<std::optional<int>> pending =
        showCommonDialog<int>(from, new OptionsDialog(title, texts, selected));
    const std::optional<int> index = co_await pending;
    if (!index || *index < 0 || *index >= kept.size())
        co_return std::nullopt;
    co_return kept[*index];
}

} // namespace tw
