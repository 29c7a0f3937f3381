#include "l10n/toolkit_locale.h"

#include "l10n/app_localizations.h"
#include "l10n/ui_font_families.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcL10n, "tw.l10n")

namespace tw {

namespace {

QPointer<QTranslator> &installedTranslator() {
    static QPointer<QTranslator> translator;
    return translator;
}

// Languages already reported as having no Qt translations, so that switching
// back and forth does not repeat the note.
bool firstReportFor(const QString &language) {
    static QSet<QString> reported;
    if (reported.contains(language))
        return false;
    reported.insert(language);
    return true;
}

} // namespace

bool installQtTranslations(const LocaleId &locale) {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        qCWarning(lcL10n) << "no application object: Qt's translations not installed";
        return false;
    }
    if (QTranslator *old = installedTranslator()) {
        QCoreApplication::removeTranslator(old);
        delete old;
    }
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    QStringList candidates;
    if (locale.country && !locale.country->isEmpty())
        candidates << QStringLiteral("qtbase_%1_%2").arg(locale.language, *locale.country);
    candidates << QStringLiteral("qtbase_%1").arg(locale.language);
    auto *translator = new QTranslator(app);
    for (const QString &file : candidates) {
        if (translator->load(file, folder)) {
            QCoreApplication::installTranslator(translator);
            installedTranslator() = translator;
            qCDebug(lcL10n) << "installed Qt's translations" << file << "from" << folder;
            return true;
        }
    }
    delete translator;
    if (firstReportFor(locale.textForm()))
        qCInfo(lcL10n).noquote() << "Qt ships no translations for" << locale.textForm() << "in"
                                 << folder << "- its standard controls show English";
    return false;
}

LocaleId applyToolkitLocale(const std::optional<LocaleId> &chosen) {
    const LocaleId locale = resolveSupportedLocale(chosen);
    // The catalogue first: installing Qt's translations sends LanguageChange,
    // and whoever handles it must already read the new texts.
    AppLocalizationDelegate().load(locale);
    installQtTranslations(locale);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setLayoutDirection(layoutDirectionFor(locale));
        QFont font = QGuiApplication::font();
        font.setFamilies(uiFontFamiliesFor(locale));
        QGuiApplication::setFont(font);
    }
    qCDebug(lcL10n) << "interface language" << locale.textForm();
    return locale;
}

} // namespace tw
