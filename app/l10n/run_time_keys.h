// Labels whose message key is formed at run time from a value: outbound modes,
// pages, hot-key actions, route modes and stored locale texts.
#pragma once

#include <QString>

#include <optional>

namespace tw {

enum class Mode;
enum class PageLabel;
enum class HotAction;
enum class RouteMode;

// The mode's name: "rule", "global", "direct".
QString modeKey(Mode mode);
QString modeLabel(Mode mode);

// The page's name lower-cased: "dashboard", "profiles", "requests", ...
QString pageLabelKey(PageLabel label);
// The title and navigation label of a page; the plans page and the account page
// (label profile) use the texts "plans" and "my".
QString pageTitle(PageLabel label);

// "action_" and the action's name: "action_start", "action_tun", ...
QString hotActionKey(HotAction action);
QString hotActionLabel(HotAction action);

// "routeMode_" and the route mode's name: "routeMode_bypassPrivate", "routeMode_config".
QString routeModeKey(RouteMode mode);
QString routeModeLabel(RouteMode mode);

// The language row's value for a stored locale text: the language's own name
// ("zh_CN" gives "中文简体"), or "Default" in the current language when nothing
// is stored.
QString localeLabel(const std::optional<QString> &storedLocale);

} // namespace tw
