// ui-gallery: a developer tool that shows every piece of the UI kit.
//
//   ui-gallery [--dark] [--locale fa] [--page ID] [--shots DIR [--variants all] [--at MS]]
//
// --shots saves each page (and its shots) as DIR/<page>[-<shot>]-<light|dark>-<ltr|rtl>.png
// and exits; --variants all saves light and dark, left-to-right and Persian;
// --at MS saves each shot MS milliseconds into its transition instead of at
// its end (file names get "-at<MS>").
// QT_SCALE_FACTOR and TIDEWELL_REDUCED_MOTION apply as in the app.

#include "base/process_wide.h"
#include "common/debouncer.h"
#include "gallery.h"
#include "log/common_print.h"
#include "ui_support/navigation.h"

#include "l10n/locale_id.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "widgets/motion.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

#include <memory>
#include <optional>

using namespace tw;

namespace {

// Returns 0 when every picture is saved and 1 at the first failure; pictures written before it
// stay in the folder. The buttons page, with its five shots, gives six pictures per variant and 24
// for all four; with a time given, five per variant, since the resting page is skipped.
int saveShots(gallery::GalleryWindow &window, const QString &folder, bool allVariants, bool dark,
              const QString &locale, std::optional<int> atMs) {
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "ui-gallery: can't create " << folder << '\n';
        return 1;
    }
    struct Variant {
        bool dark;
        QString locale;
    };
    // Without allVariants the one variant comes from the caller's theme and language; with it,
    // both are replaced by the four fixed combinations.
    QList<Variant> variants{{dark, locale}};
    if (allVariants)
        variants = {{false, "en"}, {true, "en"}, {false, "fa"}, {true, "fa"}};
    int saved = 0;
    for (const Variant &variant : variants) {
        // The colours come first, so the rebuild that setLanguage triggers already uses them.
        window.setDark(variant.dark);
        window.setLanguage(variant.locale);
        const QString suffix = QStringLiteral("-%1-%2").arg(variant.dark ? "dark" : "light",
                                                            variant.locale == "fa" ? "rtl" : "ltr");
        for (const gallery::Page &page : gallery::pages()) {
            // An unnamed shot without a stage stands for the page at rest, so it passes through
            // the same loop as the real shots.
            QList<gallery::Shot> shots{{QString(), {}}};
            shots += page.shots;
            for (const gallery::Shot &shot : shots) {
                if (atMs && !shot.stage)
                    continue; // a page at rest has no transition
                // Each shot starts from a newly built page, so a dialog or focus left by the
                // previous shot doesn't show in this one. Settling before the stage runs gives it
                // a page that is already laid out.
                window.showPage(page.id);
                gallery::settle(&window);
                // Declared inside the loop so that the clock lasts through the grab below and is
                // gone before the next shot.
                std::unique_ptr<ManualAnimationClock> clock;
                if (atMs && shot.stage) {
                    // main sets this variable so that transitions show their end. It must be gone,
                    // and the manual clock in place, before the stage starts the transition that
                    // is to be caught midway.
                    qunsetenv("TIDEWELL_REDUCED_MOTION");
                    clock = std::make_unique<ManualAnimationClock>();
                }
                if (shot.stage)
                    shot.stage(window.pageWidget());
                if (clock)
                    clock->advance(*atMs);
                gallery::settle(&window);
                // Put back only after settling, so the transition isn't cut short, and before the
                // next page is built.
                if (clock)
                    qputenv("TIDEWELL_REDUCED_MOTION", "1");
                const QString at = atMs ? QStringLiteral("-at%1").arg(*atMs) : QString();
                // For example, the shot "busy" of page "buttons" in dark Persian at 120 ms becomes
                // buttons-busy-dark-rtl-at120.png; the light English page at rest is
                // buttons-light-ltr.png.
                const QString name = page.id + (shot.name.isEmpty() ? QString() : "-" + shot.name) +
                                     suffix + at + QStringLiteral(".png");
                // The picture is of the whole window, page list and switches included.
                if (!window.grab().save(QDir(folder).filePath(name))) {
                    QTextStream(stderr) << "ui-gallery: can't write " << name << '\n';
                    return 1;
                }
                ++saved;
            }
        }
    }
    QTextStream(stdout) << "ui-gallery: saved " << saved << " pictures in " << folder << '\n';
    return 0;
}

} // namespace

// The order of the locals matters: they are destroyed in reverse, so the window goes first, while
// the process-wide instances still exist, and the application object goes last. The exit code is 2
// for an unknown page, and 1 when a picture or its folder can't be written.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // What the app's composition root makes and the kit reaches.
    tw::ProcessWideInstance<tw::l10n::MessageLookup> messages;
    tw::ProcessWideInstance<tw::ToolkitTranslations> toolkitTranslations;
    tw::ProcessWideInstance<tw::CommonPrint> print;
    tw::ProcessWideInstance<tw::Debouncer> debouncer;
    tw::ProcessWideInstance<tw::Navigation> navigation;
    tw::ProcessWideInstance<tw::Theme> appTheme;
    QApplication::setApplicationName(QStringLiteral("ui-gallery"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Every piece of the Tidewell UI kit"));
    parser.addHelpOption();
    const QCommandLineOption darkOption(QStringLiteral("dark"), QStringLiteral("Dark theme"));
    const QCommandLineOption localeOption(QStringLiteral("locale"),
                                          QStringLiteral("Interface language (fa: Persian)"),
                                          QStringLiteral("locale"), QStringLiteral("en"));
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Page to show"),
                                        QStringLiteral("id"));
    const QCommandLineOption shotsOption(QStringLiteral("shots"),
                                         QStringLiteral("Save every page as PNG and exit"),
                                         QStringLiteral("dir"));
    const QCommandLineOption variantsOption(
        QStringLiteral("variants"), QStringLiteral("With --shots: \"all\" saves every variant"),
        QStringLiteral("which"));
    const QCommandLineOption atOption(
        QStringLiteral("at"),
        QStringLiteral("With --shots: save shots this far into their transition"),
        QStringLiteral("ms"));
    parser.addOptions(
        {darkOption, localeOption, pageOption, shotsOption, variantsOption, atOption});
    // Prints the help or an error and ends the process itself for --help or an unknown option.
    parser.process(app);

    if (parser.isSet(shotsOption))
        qputenv("TIDEWELL_REDUCED_MOTION", "1"); // shots show the end of every transition
    theme().install();
    // Theme and language are set before the window exists, because a page reads its texts while it
    // is built.
    const bool dark = parser.isSet(darkOption);
    const QString locale = parser.value(localeOption);
    gallery::applyBrightness(dark);
    applyToolkitLocale(
        LocaleId::fromString(locale).value_or(LocaleId{QStringLiteral("en"), {}, {}}));

    gallery::GalleryWindow window;
    // Registration ran before main, so the list is complete here. Its first page, by order then
    // id, is the default; with no pages at all the id stays empty and the window opens without
    // one.
    const QList<gallery::Page> all = gallery::pages();
    const QString first = parser.isSet(pageOption) ? parser.value(pageOption)
                                                   : (all.isEmpty() ? QString() : all.first().id);
    window.show();
    if (!first.isEmpty() && !window.showPage(first)) {
        QTextStream(stderr) << "ui-gallery: no page " << first << '\n';
        return 2;
    }
    // Saving goes through all pages, so --page doesn't narrow it. A --variants value other than
    // "all" saves just the variant given by --dark and --locale.
    if (parser.isSet(shotsOption))
        return saveShots(window, parser.value(shotsOption),
                         parser.value(variantsOption) == QLatin1String("all"), dark, locale,
                         parser.isSet(atOption) ? std::optional<int>(parser.value(atOption).toInt())
                                                : std::nullopt);
    return app.exec();
}
