// Numbers joined with words keep their order in right-to-left text: each
// case lays the screen's own text out as a Persian paragraph and reads where
// its parts land, left to right.

#include "common/bidi_text.h"
#include "common/num_ext.h"
#include "models/panel_shop.h"
#include "pages/shop/payment_rules.h"
#include "pages/shop/plan_rules.h"
#include "tabs/dashboard/dashboard_rules.h"
#include "tabs/profiles/profiles_sort_sheet.h"

#include <QApplication>
#include <QGlyphRun>
#include <QImage>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace tw {
namespace {

const QString kPersianHead = QString::fromUtf8("ترافیک: ");

// The left edge of the glyphs of text[from, from + length) in a right-to-left
// paragraph.
double visualLeft(const QString &text, qsizetype from, qsizetype length) {
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(2000);
    layout.endLayout();
    double left = std::numeric_limits<double>::max();
    for (const QGlyphRun &run : line.glyphRuns(int(from), int(length)))
        for (const QPointF &position : run.positions())
            left = std::min(left, position.x());
    return left;
}

// The parts, found in this order in the text, stand in this order from left
// to right.
void expectLeftToRight(const QString &text, const QStringList &parts) {
    qsizetype from = 0;
    double previous = -1;
    for (const QString &part : parts) {
        const qsizetype at = text.indexOf(part, from);
        ASSERT_GE(at, 0) << part.toStdString() << " in " << text.toStdString();
        const double x = visualLeft(text, at, part.size());
        EXPECT_GT(x, previous) << '"' << part.toStdString() << "\" stands left of what comes "
                               << "before it in " << withoutDirectionMarks(text).toStdString();
        previous = x;
        from = at + part.size();
    }
}

TEST(MixedDirection, FiguresKeepTheirOrderInPersianText) {
    PaymentMethod fee;
    fee.handlingFeePercent = QStringLiteral("2.5");
    fee.handlingFeeFixed = QStringLiteral("100");
    Plan plan;
    plan.transferEnable = 100;
    plan.deviceLimit = 3;
    PriceOption yearly;
    yearly.price = 19900;
    yearly.months = 12;
    const struct {
        QString text;
        QStringList parts; // as they must stand, left to right
    } cases[] = {
        {QString::fromUtf8("پرداخت ") + payment::priceText(20498), {"¥", "204", ".98"}},
        {payment::feeLine(fee), {"2.5", "%", "+", "¥", "1.00"}},
        {kPersianHead + formatTraffic(100LL << 30), {"100", "GB"}},
        {kPersianHead + planTrafficText(100), {"100", "GB"}},
        {kPersianHead + dashboard::usageText(qint64(10.2 * (1LL << 30)), 100LL << 30),
         {"10.20", "GB", "/", "100.00", "GB"}},
        {planDetailHeaderLine(plan), {"100", "GB"}},
        {QString::fromUtf8("ماهانه ") + perMonthText(yearly), {"¥", "16.58"}},
        {kPersianHead + isolated(QString::fromUtf8("套餐 1")), {"套餐", "1"}},
    };
    for (const auto &c : cases)
        expectLeftToRight(c.text, c.parts);
}

TEST(MixedDirection, IsolatesWrapOnlyWhatThereIs) {
    EXPECT_EQ(isolatedLeftToRight(QStringLiteral("1 GB")), QStringLiteral("\u20661 GB\u2069"));
    EXPECT_EQ(isolated(QStringLiteral("a")), QStringLiteral("\u2068a\u2069"));
    EXPECT_EQ(isolatedLeftToRight(QString()), QString());
    EXPECT_EQ(withoutDirectionMarks(QStringLiteral("\u202A1\u202C \u2066¥2\u2069\u200F")),
              QStringLiteral("1 ¥2"));
}

// The sort sheet's row title stands at the start edge, away from the drag
// handle at the end, in either direction and whatever the title's own.
TEST(MixedDirection, SortRowTitleStandsAtTheStartEdge) {
    for (const auto &[direction, title] : {std::pair{Qt::LeftToRight, QStringLiteral("Alpha")},
                                           std::pair{Qt::RightToLeft, QStringLiteral("Alpha")},
                                           std::pair{Qt::LeftToRight, QString::fromUtf8("سرور")},
                                           std::pair{Qt::RightToLeft, QString::fromUtf8("سرور")}}) {
        const auto image = [&](const QString &label) {
            // As in a Persian window: the whole application mirrored.
            QApplication::setLayoutDirection(direction);
            ReorderableProfiles view({Profile::normal(label, QStringLiteral("http://a.test"))});
            view.setLayoutDirection(direction);
            view.resize(320, 120);
            view.show();
            QApplication::processEvents();
            QImage shot = view.grab().toImage();
            QApplication::setLayoutDirection(Qt::LeftToRight);
            return shot;
        };
        const QImage with = image(title);
        const QImage without = image(QString());
        ASSERT_EQ(with.size(), without.size());
        int inkLeft = with.width(), inkRight = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        ASSERT_GE(inkRight, 0);
        const int middle = with.width() / 2;
        if (direction == Qt::RightToLeft)
            EXPECT_GT(inkLeft, middle) << "the title sits beside the handle";
        else
            EXPECT_LT(inkRight, middle) << "the title sits beside the handle";
    }
}

} // namespace
} // namespace tw
