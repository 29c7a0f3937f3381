// The parts of a language switch that belong to the GUI toolkit: Qt's own
// translations of its standard controls (dialog buttons, context menus), the
// layout direction and the app font.
#pragma once

#include "l10n/locale_id.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class QTranslator;

namespace tw {

// Qt's translation of its standard controls that is installed now, and the
// languages already reported as having none, so that switching back and forth
// does not repeat the note. The composition root makes the one instance;
// installQtTranslations reaches it. Going, it takes its translation out of
// the application.
class ToolkitTranslations {
public:
    ToolkitTranslations();
    ~ToolkitTranslations();
    ToolkitTranslations(const ToolkitTranslations &) = delete;
    ToolkitTranslations &operator=(const ToolkitTranslations &) = delete;

    // What installQtTranslations does.
    bool install(const LocaleId &locale);

private:
    bool firstReportFor(const QString &language);

    std::unique_ptr<QTranslator> m_installed;
    QSet<QString> m_reported;
};

// Installs Qt's translation of its standard controls for the locale, replacing
// the one installed before; false (nothing installed, the controls show Qt's
// English) when Qt ships none for it, which is logged once per language.
bool installQtTranslations(const LocaleId &locale);

// Switches the running application to the chosen locale (nothing: the system's).
// The locale is resolved once to the supported locale the interface shows
// (resolveSupportedLocale: German shows English, zh_HK simplified Chinese), and
// that one locale is applied everywhere: the catalogue, Qt's translations, the
// layout direction (right-to-left for Persian) and the app font's families
// (uiFontFamiliesFor). Returns the applied locale.
//
// Installing Qt's translations already sends QEvent::LanguageChange, but not
// for every switch (English to Vietnamese installs nothing): after this call the
// caller posts one QEvent::LanguageChange to the application so that every open
// window reads its texts again.
LocaleId applyToolkitLocale(const std::optional<LocaleId> &chosen);

} // namespace tw
