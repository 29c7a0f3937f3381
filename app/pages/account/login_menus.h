#pragma once

// The sign-in page's corner menus: the language menu (writes the app
// setting's locale), the theme menu (mode, pure black, colour) and its
// colour picker (writes the theme's primary colour). They work before any
// sign-in and change nothing but the stored settings.

#include "models/config.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace tw {

class AppStore;
class CommonPopupBox;
class IconButton;

// The menu's items: "system" first, then the eight locales.
const QList<QString> &loginLanguageValues();
// A stored locale text as the button shows it: the known ones by their own
// name, any other by its text form.
QString loginLocaleDisplayName(const QString &locale);
// Whether the item carries the tick for the stored locale (none: "system").
bool loginLanguageTicked(const QString &value, const std::optional<QString> &stored);

// The colour picker's 15 swatches: none (the theme's default) first.
const QList<std::optional<std::int64_t>> &loginColorSwatches();

// The small dot at the theme button's lower corner: amber for light, indigo
// for dark, none for the system's mode.
void setThemeButtonDot(IconButton *button, ThemeMode mode);

// Builds the menus' popups on `box` (its target is the corner button).
QWidget *buildLanguageMenu(AppStore *store);
QWidget *buildThemeMenu(AppStore *store, std::function<void()> openColorPicker);

// The picker dialog on the root navigator: 10 swatches a row when wide, else 5.
[[nodiscard]] QCoro::Task<void> showColorPicker(QWidget *from, AppStore *store, bool wide);

} // namespace tw
