// Every text of every message table, laid out with the app font of its locale,
// finds a glyph for each character in the fonts the project installs, and the
// ideographs of the CJK tables come from the language's own face.
#include "l10n_test_support.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_registry.h"
#include "l10n/message_table.h"
#include "l10n/ui_font_families.h"

#include <QFont>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <map>
#include <memory>

using namespace tw;

namespace {

QFont appFontFor(const LocaleId &locale) {
    QFont font;
    font.setFamilies(uiFontFamiliesFor(locale));
    font.setPixelSize(14);
    return font;
}

std::unique_ptr<QTextLayout> laidOut(const QString &text, const QFont &font,
                                     Qt::LayoutDirection direction) {
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine())
        line.setLineWidth(100000);
    layout->endLayout();
    return layout;
}

// The texts of a table as screens show them; the day count is a number.
std::map<QString, QString> textsOf(const l10n::MessageTable &table) {
    std::map<QString, QString> texts;
    for (const QString &key : table.keys())
        texts[key] = table.find(key)->apply({QStringLiteral("7")});
    return texts;
}

bool isHan(char32_t c) {
    return QChar::script(c) == QChar::Script_Han;
}

class GlyphCoverage : public L10nTest {};

} // namespace

TEST_F(GlyphCoverage, TheAppFontsAreInstalled) {
    const QStringList installed = QFontDatabase::families();
    for (const LocaleId &locale : supportedLocales())
        for (const QString &family : uiFontFamiliesFor(locale))
            EXPECT_TRUE(installed.contains(family))
                << family.toStdString() << " is missing: run scripts/install-deps.sh";
}

TEST_F(GlyphCoverage, EveryTextOfEveryTableHasAllItsGlyphs) {
    for (const LocaleId &locale : supportedLocales()) {
        const QString name = locale.textForm();
        SCOPED_TRACE(name.toStdString());
        const l10n::MessageTable *table = l10n::findExact(name);
        ASSERT_NE(table, nullptr);
        const QFont font = appFontFor(locale);
        for (const auto &[key, text] : textsOf(*table)) {
            const auto layout = laidOut(text, font, layoutDirectionFor(locale));
            const QList<QGlyphRun> runs = layout->glyphRuns();
            EXPECT_FALSE(runs.isEmpty()) << key.toStdString();
            for (const QGlyphRun &run : runs) {
                const QList<quint32> glyphs = run.glyphIndexes();
                EXPECT_FALSE(glyphs.contains(0u))
                    << key.toStdString() << ": a character of \"" << text.toStdString()
                    << "\" has no glyph in " << run.rawFont().familyName().toStdString();
            }
        }
    }
}

// Japanese, Korean and the two Chinese scripts draw shared ideographs in
// different forms; the language's own face must draw them.
TEST_F(GlyphCoverage, IdeographsComeFromTheLanguagesOwnFace) {
    const std::pair<const char *, const char *> faces[] = {
        {"ja", "Noto Sans CJK JP"},
        {"ko", "Noto Sans CJK KR"},
        {"zh_CN", "Noto Sans CJK SC"},
        {"zh_TW", "Noto Sans CJK TC"},
    };
    for (const auto &[name, face] : faces) {
        SCOPED_TRACE(name);
        const LocaleId locale = *LocaleId::fromString(QString::fromLatin1(name));
        ASSERT_EQ(uiFontFamiliesFor(locale, FontPlatform::freeDesktop).value(0), face);
        // Every ideograph of the table; the language names bring some to Korean.
        QSet<char32_t> seen;
        QString ideographs;
        for (const auto &[key, text] : textsOf(*l10n::findExact(locale.textForm())))
            for (const char32_t c : text.toUcs4())
                if (isHan(c) && !seen.contains(c)) {
                    seen.insert(c);
                    ideographs += QString::fromUcs4(&c, 1);
                }
        ASSERT_FALSE(ideographs.isEmpty());
        const auto layout = laidOut(ideographs, appFontFor(locale), Qt::LeftToRight);
        for (const QGlyphRun &run : layout->glyphRuns())
            EXPECT_EQ(run.rawFont().familyName(), face);
    }
}
