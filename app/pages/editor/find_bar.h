#pragma once

// The editor's find row (Ctrl+F): Enter finds the next match, Shift+Enter
// the previous, both wrapping around; Esc closes it and gives the editor
// the focus back.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tw {

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QPlainTextEdit *editor, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    void open();
    void close();
    // Selects the next (or previous) match after the cursor; false when the
    // text has none.
    bool find(bool backwards = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_editor;
    QLineEdit *m_field;
    QLabel *m_status;
};

} // namespace tw
