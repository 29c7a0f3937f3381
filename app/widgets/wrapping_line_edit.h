#pragma once

// A field for one value that may be too long for one line (a link): it
// wraps the value over several lines, yet Return and Enter submit it like a
// line edit (`returnPressed`) instead of starting a new line. Tab moves the
// focus on.

#include <QPlainTextEdit>

namespace tw {

class WrappingLineEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit WrappingLineEdit(const QString &text = QString(), QWidget *parent = nullptr);

signals:
    void returnPressed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tw
