/*
 * Applies one resolved locale to the message catalogue, Qt's own translations, the layout
 * direction and the app font, in that order. ToolkitTranslations owns the translator in use and
 * remembers which languages were already reported as lacking one.
 */
#include "l10n/toolkit_locale.h"

#include "base/process_wide.h"
#include "l10n/app_localizations.h"
#include "l10n/ui_font_families.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcL10n, "tw.l10n")

namespace tw {

ToolkitTranslations::ToolkitTranslations() = default;

ToolkitTranslations::~ToolkitTranslations() = default;

// True only the first time a language is passed; the call itself records it.
bool ToolkitTranslations::firstReportFor(const QString &language) {
    if (m_reported.contains(language))
        return false;
    m_reported.insert(language);
    return true;
}

bool ToolkitTranslations::install(const LocaleId &locale) {
    if (!QCoreApplication::instance()) {
        qCWarning(lcL10n) << "no application object: Qt's translations not installed";
        return false;
    }
    // A translator takes itself out of the application when it goes.
    m_installed.reset();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList candidates;
    // The file with the country is tried before the plain language: zh_TW looks for qtbase_zh_TW,
    // then qtbase_zh.
    if (locale.country && !locale.country->isEmpty())
        candidates << QStringLiteral("qtbase_%1_%2").arg(locale.language, *locale.country);
    candidates << QStringLiteral("qtbase_%1").arg(locale.language);
    auto translator = std::make_unique<QTranslator>();
    for (const QString &file : candidates) {
        if (translator->load(file, folder)) {
            QCoreApplication::installTranslator(translator.get());
            // The application does not take ownership of an installed translator, so it has to be
            // kept here for as long as it is in use.
            m_installed = std::move(translator);
            qCDebug(lcL10n) << "installed Qt's translations" << file << "from" << folder;
            return true;
        }
    }
    // Reached only when no candidate loaded. The previous translator is already gone by then, so
    // the controls do not keep the former language.
    if (firstReportFor(locale.textForm()))
        qCInfo(lcL10n).noquote() << "Qt ships no translations for" << locale.textForm() << "in"
                                 << folder << "- its standard controls show English";
    return false;
}

bool installQtTranslations(const LocaleId &locale) {
    return ProcessWide<ToolkitTranslations>::get().install(locale);
}

LocaleId applyToolkitLocale(const std::optional<LocaleId> &chosen) {
    const LocaleId locale = resolveSupportedLocale(chosen);
    // The catalogue first: installing Qt's translations sends LanguageChange,
    // and whoever handles it must already read the new texts.
    AppLocalizationDelegate().load(locale);
    installQtTranslations(locale);
    // Layout direction and font belong to a GUI application; under a plain QCoreApplication, or
    // none, the cast gives null and both are skipped.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setLayoutDirection(layoutDirectionFor(locale));
        // Starts from the current font so that only its families change and its size and weight
        // stay.
        QFont font = QGuiApplication::font();
        font.setFamilies(uiFontFamiliesFor(locale));
        QGuiApplication::setFont(font);
    }
    qCDebug(lcL10n) << "interface language" << locale.textForm();
    return locale;
}

} // namespace tw
