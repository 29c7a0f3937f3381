// The live lists' row titles are laid out once and drawn from that layout;
// a change of text, font, width or direction lays them out anew.

#include "tabs/tools/live_row_delegate.h"
#include "tabs/tools/row_titles.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>

namespace tw {
namespace {

// Checks how row titles are cached, first in RowTitles alone and then through the delegate that
// places and paints rows. The count of layouts made is the measure: it must rise when something
// that shapes the text changes and stand still otherwise. This title is long enough to wrap at the
// narrow widths used.
const QString kTitle = QStringLiteral("[TCP] 127.0.0.1:40001 --> www.example.com:443 match "
                                      "DomainSuffix(example.com) using Proxy[HK 01]");

TEST(RowTitles, AChangeOfTextFontWidthOrDirectionLaysTheTitleOutAnew) {
    QFont bold;
    bold.setBold(true);
    struct Case {
        const char *name;
        QString text;
        QFont font;
        int width;
        Qt::LayoutDirection direction;
        bool anew;
    };
    // The cases run in order on one cache, so each builds on those before it. The count goes from
    // 1 to 1, 2, 3, 4, 4, 5 and 6: a second text is kept beside the first, while a change of font,
    // width or direction needs a new layout.
    const QList<Case> cases = {
        {"the same title again", kTitle, QFont(), 200, Qt::LeftToRight, false},
        {"another width", kTitle, QFont(), 201, Qt::LeftToRight, true},
        {"another font", kTitle, bold, 201, Qt::LeftToRight, true},
        {"another text", kTitle + QStringLiteral(" (2)"), bold, 201, Qt::LeftToRight, true},
        {"the first text again, kept beside it", kTitle, bold, 201, Qt::LeftToRight, false},
        {"another direction", kTitle, bold, 201, Qt::RightToLeft, true},
        {"back to the first width: forgotten", kTitle, bold, 200, Qt::RightToLeft, true},
    };
    RowTitles titles;
    auto last = titles.get(kTitle, QFont(), 200, Qt::LeftToRight);
    ASSERT_EQ(titles.layoutCount(), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = titles.layoutCount();
        const auto title = titles.get(c.text, c.font, c.width, c.direction);
        EXPECT_EQ(titles.layoutCount(), before + (c.anew ? 1 : 0));
        EXPECT_EQ(title->block.text(), c.text);
        EXPECT_EQ(title->prepared.width, c.width);
        // With the text also unchanged from the last call, the very same object must come back,
        // not merely an equal one.
        if (!c.anew && c.text == last->block.text()) {
            EXPECT_EQ(title, last);
        }
        last = title;
    }
}

TEST(RowTitles, AHeightIsThatOfTheLinesItWrapsInto) {
    RowTitles titles;
    const QFont font;
    const int oneLine = titles.get(QStringLiteral("x"), font, 400, Qt::LeftToRight)->height;
    // At 60 px the title must wrap into more than two lines.
    const int narrow = titles.get(kTitle, font, 60, Qt::LeftToRight)->height;
    EXPECT_GE(oneLine, QFontMetrics(font).height());
    EXPECT_GT(narrow, 2 * oneLine);
    EXPECT_EQ(titles.get(QString(), font, 60, Qt::LeftToRight)->height, oneLine)
        << "an empty title keeps one line";
}

TEST(RowTitles, KeepsAFewScreensOfTitlesThenStartsAgain) {
    RowTitles titles;
    // The bound is inclusive, so kKept + 1 different titles are asked for. The one that no longer
    // fits empties the cache and is then stored alone, which leaves a size of 1.
    for (qsizetype i = 0; i <= RowTitles::kKept; ++i)
        titles.get(QString::number(i), QFont(), 100, Qt::LeftToRight);
    EXPECT_EQ(titles.size(), 1);
}

TEST(LiveRowDelegateTitles, PlacingAndDrawingARowAgainLaysItsTitleOutOnce) {
    QStandardItemModel model;
    model.appendRow(new QStandardItem(kTitle));
    LiveRowDelegate delegate(LiveRowDelegate::Look::log, false,
                             [](const QModelIndex &, int) { return 120; });
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 360, 120);
    option.direction = Qt::LeftToRight;
    const QModelIndex index = model.index(0, 0);
    QImage image(360, 120, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // Placing the row makes the one layout; the two paints that follow must reuse it, so the count
    // stays at 1.
    const QRect placed = delegate.layout(option, index).title;
    delegate.paint(&painter, option, index);
    delegate.paint(&painter, option, index);
    EXPECT_EQ(delegate.titles().layoutCount(), 1);
    EXPECT_EQ(delegate.layout(option, index).title, placed);
    // A narrower list lays it out again, wrapped into more lines.
    option.rect.setWidth(200);
    // The width falls from 360 to 200, which calls for a second layout; the placing in the next
    // lines reuses none of the first.
    EXPECT_GT(delegate.layout(option, index).title.height(), placed.height());
    EXPECT_EQ(delegate.titles().layoutCount(), 2);
}

} // namespace
} // namespace tw
