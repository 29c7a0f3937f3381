#pragma once

// The address dialog of a geo-data file: one field of 1 to 5 lines, 300
// wide. Submit closes it with the text exactly as typed (an empty field does
// nothing); Reset, shown only when it opens off the default address, closes
// it with the default. Show it with showCommonDialog<QString>.

#include "widgets/dialogs.h"

#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace tw {

class GeoUrlDialog : public AlertDialog {
    Q_OBJECT
public:
    GeoUrlDialog(const QString &title, const QString &url,
                 const std::optional<QString> &defaultValue, QWidget *parent = nullptr);

    QPlainTextEdit *field() const { return m_field; }
    QPushButton *resetButton() const { return m_reset; }
    QPushButton *submitButton() const { return m_submit; }

    void submit();

private:
    struct Parts {
        QPlainTextEdit *field;
        QWidget *content;
        QPushButton *reset;
        QPushButton *submit;
    };
    static Parts makeParts(const QString &title, const QString &url,
                           const std::optional<QString> &defaultValue);
    GeoUrlDialog(const QString &title, const Parts &parts,
                 const std::optional<QString> &defaultValue, QWidget *parent);

    QPlainTextEdit *m_field;
    QPushButton *m_reset;
    QPushButton *m_submit;
};

} // namespace tw
