#pragma once

// The dialog that asks for the log access code before the engine's logs are
// turned on. Not dismissible: it closes with true only after the right code,
// with false on Cancel (Esc too). Confirm and Enter act only with text; a
// wrong code shows the error line and the error frame, which the next edit
// takes away; the typed text stays. Every opening starts hidden, empty and
// without an error.

#include "widgets/dialogs.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tw {

class IconButton;

class AccessCodeDialog : public AlertDialog {
    Q_OBJECT
public:
    explicit AccessCodeDialog(QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    IconButton *visibilityButton() const { return m_visibility; }
    QWidget *errorLine() const { return m_error; }
    bool errorShown() const { return m_errorShown; }

    // Checks the typed text: closes with true when right, else shows the error.
    void submit();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Parts {
        QWidget *content;
        QLineEdit *field;
        QWidget *fieldFrame;
        IconButton *visibility;
        QWidget *error;
        QPushButton *cancel;
        QPushButton *confirm;
    };
    static Parts makeParts();
    AccessCodeDialog(const Parts &parts, QWidget *parent);
    void setErrorShown(bool shown);
    void setObscured(bool obscured);

    QLineEdit *m_field;
    QWidget *m_fieldFrame;
    IconButton *m_visibility;
    QWidget *m_error;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    bool m_errorShown = false;
    bool m_obscured = true;
};

} // namespace tw
