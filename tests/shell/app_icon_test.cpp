// The app icon is drawn when a size is asked for: each size must come out as
// sharp as a badge drawn at that size, and the window system must still see
// every size it can ask for.
#include "shell/app_icon.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace tw;

TEST(AppIconTest, EachSizeIsDrawnAtThatSizeWhenAskedFor) {
    const QIcon icon = appIcon();
    const QList<QSize> sizes = icon.availableSizes();
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(256, 256)));

    struct Case {
        int side;
        qreal ratio;
    };
    for (const Case &c : {Case{16, 1.0}, Case{48, 1.0}, Case{30, 1.0}, Case{32, 2.0}}) {
        SCOPED_TRACE(testing::Message() << c.side << " at " << c.ratio);
        const QPixmap drawn = icon.pixmap(QSize(c.side, c.side), c.ratio);
        EXPECT_EQ(drawn.deviceIndependentSize().toSize(), QSize(c.side, c.side));
        const QImage expected = appIconPixmap(qRound(c.side * c.ratio)).toImage();
        EXPECT_EQ(drawn.toImage().convertToFormat(expected.format()), expected);
    }
}

TEST(AppIconTest, ADisabledIconKeepsItsSizeAndLooksDifferent) {
    const QIcon icon = appIcon();
    const QImage normal = icon.pixmap(QSize(32, 32), 1.0, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(QSize(32, 32), 1.0, QIcon::Disabled).toImage();
    EXPECT_EQ(disabled.size(), normal.size());
    EXPECT_NE(disabled.convertToFormat(normal.format()), normal);
}
