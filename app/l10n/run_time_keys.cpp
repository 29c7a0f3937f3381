/*
 * Builds message keys from enum names or a stored locale text and asks the app's localizations for
 * their texts. Each label function goes through its key function, so the catalogue's keys must
 * match the enum names, prefix and case included.
 */
#include "l10n/run_time_keys.h"

#include "enum/enums.h"
#include "l10n/app_localizations.h"

namespace tw {

QString modeKey(Mode mode) {
    return enumName(mode);
}

QString modeLabel(Mode mode) {
    return appLocalizations().text(modeKey(mode));
}

QString pageLabelKey(PageLabel label) {
    return enumName(label).toLower();
}

QString pageTitle(PageLabel label) {
    switch (label) {
    // These two pages have accessors of their own; their lower-cased names are not used as keys
    // here.
    case PageLabel::plans:
        return appLocalizations().plans();
    case PageLabel::profile:
        return appLocalizations().my();
    default:
        return appLocalizations().text(pageLabelKey(label));
    }
}

QString hotActionKey(HotAction action) {
    return QStringLiteral("action_") + enumName(action);
}

QString hotActionLabel(HotAction action) {
    return appLocalizations().text(hotActionKey(action));
}

QString routeModeKey(RouteMode mode) {
    return QStringLiteral("routeMode_") + enumName(mode);
}

QString routeModeLabel(RouteMode mode) {
    return appLocalizations().text(routeModeKey(mode));
}

QString localeLabel(const std::optional<QString> &storedLocale) {
    const AppLocalizations &l10n = appLocalizations();
    if (!storedLocale)
        return l10n.defaultText();
    // The stored text is itself the message key.
    return l10n.text(*storedLocale);
}

} // namespace tw
