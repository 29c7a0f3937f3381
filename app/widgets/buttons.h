#pragma once

// The kit's push buttons: a text button (flat, primary text), an outlined
// button (a text button inside a pill border) and a filled button. All act
// on Enter and Space when focused, name themselves for assistive technology
// by their text, show a ring after keyboard navigation only and can be busy
// (ButtonBusy).

#include "widgets/painted_button.h"
#include "widgets/theme.h"

#include <QPushButton>

namespace tw {

// A push button that acts on Enter as well as Space (outside dialogs Qt's
// push buttons take only Space).
class PushButton : public QPushButton {
    Q_OBJECT
public:
    explicit PushButton(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Flat, primary text.
class TextButton : public PushButton {
    Q_OBJECT
public:
    explicit TextButton(const QString &text, QWidget *parent = nullptr);
};

// A text button inside a pill border in the outline colour, or the role
// the button is given (faint while disabled, busy or inert), for a second
// choice beside a filled one. The focus ring takes the border's place.
class OutlinedButton : public TextButton {
    Q_OBJECT
public:
    explicit OutlinedButton(const QString &text, QWidget *parent = nullptr);

    // The border's colour, looked up in the scheme at each paint so that it
    // follows a theme switch.
    void setBorderRole(SchemeRole role);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SchemeRole m_borderRole = &ColorScheme::outline;
};

// Filled with the primary colour.
class FilledButton : public PushButton {
    Q_OBJECT
public:
    using PushButton::PushButton;
};

// Filled with the error colour, for an action that ends or removes something
// (sign out, a destructive Yes); follows a theme switch.
class DestructiveButton : public FilledButton {
    Q_OBJECT
public:
    explicit DestructiveButton(const QString &text, QWidget *parent = nullptr);
};

// The floating action button: 56 by 56, rounded 16, an icon on the primary
// container colour. Its accessible name is its tooltip.
class FloatingButton : public PaintedButton {
    Q_OBJECT
public:
    FloatingButton(const QString &iconName, const QString &accessibleName,
                   QWidget *parent = nullptr);
    QSize sizeHint() const override { return {56, 56}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
};

} // namespace tw
