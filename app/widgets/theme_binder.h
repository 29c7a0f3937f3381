#pragma once

// Keeps the app's theme in step with the stored theme settings and the
// operating system's appearance: the mode's brightness (system follows the
// OS), the primary colour or the OS accent schemes, pure black in dark mode,
// and the OS's wish for less motion. The shell creates one and gives it each
// new ThemeProps; the state layer hears of the system schemes through
// systemColorSchemesChanged (they belong in AppState.colorSchemes).

#include "models/color_schemes.h"
#include "models/config.h"

#include <QObject>
#include <QPointer>

namespace tw {

class OsAppearance;
class Theme;

class ThemeBinder : public QObject {
    Q_OBJECT
public:
    ThemeBinder(Theme &theme, OsAppearance *appearance, QObject *parent = nullptr);

    void setThemeProps(const ThemeProps &props);
    const ThemeProps &themeProps() const { return m_props; }
    ColorSchemes systemColorSchemes() const;

signals:
    void systemColorSchemesChanged(const tw::ColorSchemes &schemes);

private:
    void apply();
    void onAppearanceChanged();

    Theme &m_theme;
    QPointer<OsAppearance> m_appearance;
    ThemeProps m_props = defaultThemeProps();
    ColorSchemes m_lastSchemes;
};

} // namespace tw
