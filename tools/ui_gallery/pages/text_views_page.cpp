// Text views: a text that offers a tooltip when cut, and texts whose emoji
// are drawn with the emoji font (flags, joined sequences, keycaps), clipped
// or with an ellipsis at their line limit.

#include "gallery.h"

#include "widgets/buttons.h"
#include "widgets/emoji_text.h"
#include "widgets/theme.h"
#include "widgets/tooltip_text.h"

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
    items << new TextButton(QStringLiteral("OK"));
    return gallery::framed(QStringLiteral("Text views"), gallery::column(items), parent);
}

TW_GALLERY_PAGE(text_views, 125, "Text views",
                [](tw::gallery::PageContext &context) { return textViewsPage(context.parent); });

} // namespace
