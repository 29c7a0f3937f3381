#pragma once

// The kit's push buttons: a text button (flat, primary text) and a filled
// button. Both act on Enter and Space when focused and name themselves for
// assistive technology by their text.

#include <QAbstractButton>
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

// The floating action button: 56 by 56, rounded 16, an icon on the primary
// container colour. Its accessible name is its tooltip.
class FloatingActionButton : public QAbstractButton {
    Q_OBJECT
public:
    FloatingActionButton(const QString &iconName, const QString &accessibleName,
                         QWidget *parent = nullptr);
    QSize sizeHint() const override { return {56, 56}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_iconName;
};

} // namespace tw
