/*
 * Merges the stored props with what the OS reports into one colour scheme for the theme; settings
 * changes and OS changes both end in apply(), which recomputes it from current values.
 */
#include "widgets/theme_binder.h"

#include "ui_support/app_color_scheme.h"
#include "ui_support/os_appearance.h"
#include "widgets/motion.h"
#include "widgets/theme.h"

namespace tw {

ThemeBinder::ThemeBinder(Theme &theme, OsAppearance *appearance, QObject *parent)
    : QObject(parent)
    , m_theme(theme)
    , m_appearance(appearance) {
    if (appearance) {
        connect(appearance, &OsAppearance::changed, this, &ThemeBinder::onAppearanceChanged);
        // Taken as the baseline without a signal, so a listener must read the first value through
        // systemColorSchemes().
        m_lastSchemes = appearance->systemColorSchemes();
        setSystemReducedMotion(appearance->animationsEnabled() == false);
    }
    apply();
}

ColorSchemes ThemeBinder::systemColorSchemes() const {
    // The QPointer turns null once the appearance object is destroyed; default schemes then stand
    // in.
    return m_appearance ? m_appearance->systemColorSchemes() : ColorSchemes{};
}

void ThemeBinder::setThemeProps(const ThemeProps &props) {
    m_props = props;
    apply();
}

void ThemeBinder::apply() {
    const std::optional<Brightness> system =
        m_appearance ? m_appearance->brightness() : std::optional<Brightness>();
    m_theme.setColorScheme(themeColorScheme(m_props, system, systemColorSchemes()));
}

void ThemeBinder::onAppearanceChanged() {
    setSystemReducedMotion(m_appearance && m_appearance->animationsEnabled() == false);
    apply();
    const ColorSchemes schemes = systemColorSchemes();
    // A change of brightness alone re-themes through apply() but emits nothing.
    if (!(schemes == m_lastSchemes)) {
        // Stored before the emit, so a slot that leads back here compares with the new value.
        m_lastSchemes = schemes;
        emit systemColorSchemesChanged(schemes);
    }
}

} // namespace tw
