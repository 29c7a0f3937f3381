#include "l10n/toolkit_locale.h"

#include "l10n/app_localizations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcL10n, "tw.l10n")

namespace tw {

namespace {

QPointer<QTranslator> &installedTranslator() {
    static QPointer<QTranslator> translator;
    return translator;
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
    qCDebug(lcL10n) << "Qt ships no translations for" << locale.textForm() << "in" << folder;
    return false;
}

void applyToolkitLocale(const LocaleId &locale) {
    AppLocalizationDelegate delegate;
    if (delegate.isSupported(locale))
        delegate.load(locale);
    installQtTranslations(locale);
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(layoutDirectionFor(locale));
}

} // namespace tw
