#pragma once

// The input dialog of input rows: one line of text in a field 300 wide, with
// an optional suffix (a unit) at its end. Submit, or Enter in the field,
// closes it with the text exactly as typed (empty allowed); Reset closes it
// with the reset value. The reset button shows only when a reset value is
// given and the starting text differs from it, decided when the dialog is
// made: typing does not bring it or take it away. Show it with
// showCommonDialog<QString>.

#include "widgets/dialogs.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace tw {

class InputDialog : public AlertDialog {
    Q_OBJECT
public:
    InputDialog(const QString &title, const QString &value,
                const std::optional<QString> &suffixText = std::nullopt,
                const std::optional<QString> &resetValue = std::nullopt, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *submitButton() const { return m_submit; }

private:
    struct Parts {
        QLineEdit *field;
        QWidget *content;
        QPushButton *reset;
        QPushButton *submit;
    };
    static Parts makeParts(const QString &title, const QString &value,
                           const std::optional<QString> &suffixText,
                           const std::optional<QString> &resetValue);
    InputDialog(const QString &title, const Parts &parts, const std::optional<QString> &resetValue,
                QWidget *parent);

    QLineEdit *m_field;
    QPushButton *m_reset = nullptr;
    QPushButton *m_submit = nullptr;
};

} // namespace tw
