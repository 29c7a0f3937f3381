#pragma once

// The add-or-edit dialog of list pages: a value field (one to three lines)
// and, when a key is asked for, a key field above it (one to two lines), each
// outlined and labelled. Confirm checks that no field is empty ("Cannot be
// empty" under an empty one, the dialog stays); blanks count as text. It
// closes with the value text (QString), or with the key and the value
// (KeyValueEntry) when there is a key field, texts as typed. Show it with
// showCommonDialog<QString> or showCommonDialog<KeyValueEntry>.

#include "models/common_records.h"
#include "widgets/dialogs.h"

#include <optional>
#include <utility>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tw {

using KeyValueEntry = std::pair<QString, QString>;

// A labelled multi-line text field, outlined, with its error line below.
class FormTextField : public QWidget {
    Q_OBJECT
public:
    FormTextField(const QString &label, const QString &value, int minLines, int maxLines,
                  QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    QString text() const;
    // Shows the error under the field (none: hides it).
    void setError(const std::optional<QString> &error);
    std::optional<QString> error() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitLines();
    QRect boxRect() const;

    QString m_label;
    QPlainTextEdit *m_editor;
    QLabel *m_error;
    int m_minLines;
    int m_maxLines;
    int m_lines = 1;
};

class AddDialog : public AlertDialog {
    Q_OBJECT
public:
    AddDialog(const QString &title, const std::optional<Field> &keyField, const Field &valueField,
              QWidget *parent = nullptr);

    FormTextField *keyField() const { return m_key; }
    FormTextField *valueField() const { return m_value; }
    QPushButton *confirmButton() const { return m_confirm; }

    // Checks the fields and closes when they pass; false when one failed.
    bool submit();

private:
    struct Parts {
        QWidget *content;
        FormTextField *key;
        FormTextField *value;
        QPushButton *confirm;
    };
    static Parts makeParts(const std::optional<Field> &keyField, const Field &valueField);
    AddDialog(const QString &title, const Parts &parts, QWidget *parent);

    FormTextField *m_key;
    FormTextField *m_value;
    QPushButton *m_confirm;
};

} // namespace tw
