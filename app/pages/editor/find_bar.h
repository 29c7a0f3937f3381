#pragma once

// The editor's find row (Ctrl+F): Enter finds the next match, Shift+Enter
// the previous, both wrapping around; Esc closes it and gives the editor
// the focus back. A search without a match says so beside the field. Its
// texts come from the catalogue and follow a change of language.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tw {

class IconButton;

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
    // The text beside the field: empty, or the no-match text.
    QString statusText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void setNoMatch(bool noMatch);

    QPlainTextEdit *m_editor;
    QLineEdit *m_field;
    QLabel *m_status;
    IconButton *m_previous;
    IconButton *m_next;
    IconButton *m_close;
    bool m_noMatch = false;
};

} // namespace tw
