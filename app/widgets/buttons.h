#pragma once

// The kit's push buttons: a text button (flat, primary text) and a filled
// button. Both act on Enter and Space when focused and name themselves for
// assistive technology by their text.

#include <QPushButton>

namespace tw {

class TextButton : public QPushButton {
    Q_OBJECT
public:
    explicit TextButton(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

class FilledButton : public QPushButton {
    Q_OBJECT
public:
    explicit FilledButton(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tw
