// Text views: a text that offers a tooltip when cut, texts whose emoji are
// drawn with the emoji font (flags, joined sequences, keycaps), clipped or
// with an ellipsis at their line limit, and Han text in each CJK language's
// text style.

#include "gallery.h"

#include "widgets/buttons.h"
#include "widgets/emoji_text.h"
#include "widgets/theme.h"
#include "widgets/tooltip_text.h"

#include <QLabel>

namespace {

using namespace tw;

QWidget *textViewsPage(QWidget *parent) {
    const TextTheme &texts = theme().textTheme();
    auto *fits = new TooltipText(QStringLiteral("A short label"), texts.titleSmall);
    auto *cut = new TooltipText(
        QStringLiteral("A label far too long for the room it is given, so it is cut"),
        texts.titleSmall);
    cut->setFixedWidth(220);
    QList<QWidget *> items{gallery::heading(QStringLiteral("Tooltip text")), fits, cut,
                           gallery::heading(QStringLiteral("Emoji text"))};
    for (const char *name :
         {"🇭🇰 香港 01 · HK", "🇯🇵 日本 Tokyo ⚡ 0.5x", "🇮🇷 ایران ۲",
          "👨‍👩‍👧 family, 👍🏽 tone, 1️⃣ keycap",
          "keycaps 1️⃣ 2️⃣ #️⃣ *️⃣ 🔟",
          "🏴󠁧󠁢󠁳󠁣󠁴󠁿 tag flag and ❤️ heart", "no emoji at all"})
        items.append(new EmojiText(QString::fromUtf8(name), texts.bodyLarge));
    auto *clipped = new EmojiText(
        QString::fromUtf8("🇺🇸 United States 01 · a long description that does not fit on one line"),
        texts.bodyMedium, 1);
    clipped->setFixedWidth(260);
    auto *ellipsis = new EmojiText(
        QString::fromUtf8("🇸🇬 Singapore 02 · a long description that does not fit on one line"),
        texts.bodyMedium, 1, TextOverflow::ellipsis);
    ellipsis->setFixedWidth(260);
    items << gallery::heading(QStringLiteral("One line: clipped, ellipsis")) << clipped << ellipsis;
    // Han characters take each language's regional forms (直 骨 海 differ).
    items << gallery::heading(QStringLiteral("Han forms per language"));
    for (const char *locale : {"zh_CN", "ja", "ko", "zh_TW"}) {
        auto *label =
            new QLabel(QString::fromLatin1(locale) + QString::fromUtf8("  直 骨 海 角 说"));
        label->setFont(TextTheme::standard(QString::fromLatin1(locale)).titleLarge.font);
        items << label;
    }
    items << new TextButton(QStringLiteral("OK"));
    return gallery::framed(QStringLiteral("Text views"), gallery::column(items), parent);
}

TW_GALLERY_PAGE(text_views, 125, "Text views",
                [](tw::gallery::PageContext &context) { return textViewsPage(context.parent); });

} // namespace
