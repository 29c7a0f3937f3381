// The parts of a language switch that belong to the GUI toolkit: Qt's own
// translations of its standard controls (dialog buttons, context menus) and the
// layout direction of the application.
#pragma once

#include "l10n/locale_id.h"

namespace tw {

// Installs Qt's translation of its standard controls for the locale, replacing
// the one installed before; false (nothing installed) when Qt ships none for it.
bool installQtTranslations(const LocaleId &locale);

// Applies a supported locale to the running application: the catalogue, Qt's
// translations and the layout direction (right-to-left for Persian).
void applyToolkitLocale(const LocaleId &locale);

} // namespace tw
