#pragma once

// The app's theme: a colour scheme and a text theme, applied to the whole
// application as a palette, a font and the kit's style (over Fusion on every
// platform: the native Windows style ignores palettes). changed() tells the
// custom-painted controls to repaint. A subtree may carry its own colour
// scheme (ThemeScope).

#include "common/color_scheme.h"
#include "ui_support/text_style.h"

#include <QObject>
#include <QPalette>

#include <functional>

class QAbstractButton;
class QWidget;

namespace tw {

class Theme : public QObject {
    Q_OBJECT
public:
    explicit Theme(QObject *parent = nullptr);

    const ColorScheme &colorScheme() const { return m_scheme; }
    const TextTheme &textTheme() const { return m_textTheme; }
    Brightness brightness() const { return m_scheme.brightness; }

    void setColorScheme(const ColorScheme &scheme);
    void setTextTheme(const TextTheme &textTheme);

    // Installs the kit's style, the palette and the body font on the running
    // application, and keeps them in step with later changes.
    void install();
    bool isInstalled() const { return m_installed; }

    // After the font cache was let go: the text theme's fonts still hold the
    // faces of the old cache for every script they were used in, until they
    // are resolved again.
    void resolveFontsAgain() const;

signals:
    void changed();

private:
    void applyToApplication();

    ColorScheme m_scheme;
    TextTheme m_textTheme;
    bool m_installed = false;
};

// The app's theme (light, from the default seed until set), made by the
// composition root after the application object.
Theme &theme();

// Runs `apply` now and again after every change of the app's theme, for as
// long as `owner` lives. For the colours a widget takes from the scheme
// itself (a style sheet, an icon, a label's text colour): read once they
// keep the old theme's after a live switch between light and dark. Unlike a
// PaletteChange event this comes once the whole application has the new
// palette, so nothing read here is still the old theme's.
void followTheme(QObject *owner, std::function<void()> apply);

// A colour of the scheme named by its role (&ColorScheme::primary): for what
// must follow a theme switch, it is looked up when used rather than copied
// when set.
using SchemeRole = QColor ColorScheme::*;

// The widget's text colour (its palette's window and button text) in the
// role of the scheme `widget` shows, at `opacity`, now and after every change
// of the theme.
void followTextColour(QWidget *widget, SchemeRole role, double opacity = 1.0);

// The button's icon: the Material icon `icon` in the role, likewise.
void followButtonIcon(QAbstractButton *button, const QString &icon, SchemeRole role);

// The palette of a scheme: window and base on the surface roles, text on
// on-surface, highlight on primary, tooltips on the inverse surface, and the
// disabled group at the usual 38 % opacity.
QPalette paletteForScheme(const ColorScheme &scheme);

// A colour scheme carried by a subtree: its root gets the scheme's palette,
// and colorScheme() of any widget below finds it before the app's theme.
class ThemeScope : public QObject {
    Q_OBJECT
public:
    // Makes `root` a scope (or updates the scope it is).
    static ThemeScope *apply(QWidget *root, const ColorScheme &scheme);
    // The nearest scope at or above the widget, or none.
    static const ThemeScope *find(const QWidget *widget);

    ~ThemeScope() override;

    const ColorScheme &colorScheme() const { return m_scheme; }

private:
    explicit ThemeScope(QWidget *root);
    // The widget the scope was made for; it is also the scope's parent, so
    // the scope ends with it.
    const QWidget *m_root;
    ColorScheme m_scheme;
};

} // namespace tw
