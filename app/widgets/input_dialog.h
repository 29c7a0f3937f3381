#pragma once

// The input dialog of input rows and addresses: one value in a field 300
// wide. The field is one line with an optional suffix (a unit) at its end,
// or, for a value that may outgrow a line (a link), wraps it over one to five
// lines and then scrolls. Submit, or Enter in the field, closes it with the
// text exactly as typed (empty allowed unless the value is required); Reset
// closes it with the reset value. The reset button shows only when a reset
// value is given and the starting text differs from it, decided when the
// dialog is made: typing does not bring it or take it away. The field is
// named for a screen reader by the title. Show it with
// showCommonDialog<QString>.

#include "widgets/dialogs.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace tw {

class WrappingLineEdit;

struct InputDialogOptions {
    // A unit at the end of a one-line field.
    std::optional<QString> suffixText = std::nullopt;
    std::optional<QString> resetValue = std::nullopt;
    // The field wraps the value over one to five lines (no suffix then).
    bool wraps = false;
    // Submit and Enter do nothing while the field is empty.
    bool requiresText = false;
};

class InputDialog : public AlertDialog {
    Q_OBJECT
public:
    InputDialog(const QString &title, const QString &value,
                const std::optional<QString> &suffixText = std::nullopt,
                const std::optional<QString> &resetValue = std::nullopt, QWidget *parent = nullptr);
    InputDialog(const QString &title, const QString &value, const InputDialogOptions &options,
                QWidget *parent = nullptr);

    // The one-line field; null when the field wraps.
    QLineEdit *field() const { return m_line; }
    // The wrapping field; null for a one-line field.
    WrappingLineEdit *wrappingField() const { return m_wrapping; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *submitButton() const { return m_submit; }

    QString text() const;
    // What Submit and Enter do.
    void submit();

private:
    struct Parts {
        QLineEdit *line;
        WrappingLineEdit *wrapping;
        QWidget *content;
        QPushButton *reset;
        QPushButton *submit;
    };
    static Parts makeParts(const QString &title, const QString &value,
                           const InputDialogOptions &options);
    InputDialog(const QString &title, const Parts &parts, const InputDialogOptions &options,
                QWidget *parent);

    QLineEdit *m_line;
    WrappingLineEdit *m_wrapping;
    QPushButton *m_reset = nullptr;
    QPushButton *m_submit = nullptr;
    bool m_requiresText;
};

} // namespace tw
