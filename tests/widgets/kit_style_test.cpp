// No stock Qt looks: the kit's tabs (no frame, no divider, no hover or press
// highlight) and its scrolling tab strip, scroll bars drawn like the kit's
// own in both orientations, nothing drawn where nothing scrolls, and Qt's
// own file dialog readable in light and dark; multi-line fields outlined
// like one-line ones.

#include "widgets_test_support.h"

#include "common/color_scheme.h"
#include "ui_support/color_ext.h"
#include "widgets/list_delegates.h"
#include "widgets/list_item.h"
#include "widgets/scroll.h"
#include "widgets/tab_strip.h"
#include "widgets/theme.h"
#include "widgets/tidewell_style.h"
#include "widgets/wrapping_line_edit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QEnterEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <map>

namespace tw {
namespace {

// QTabBar keeps the making of a tab's style option to itself.
class OpenTabBar : public QTabBar {
public:
    using QTabBar::initStyleOption;
};

QImage transparentImage(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The rows of the picture that hold anything drawn.
std::pair<int, int> paintedRows(const QImage &image) {
    int top = image.height();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return {top, bottom};
}

TEST(KitTabsTest, NoFrameNoDividerNoHoverOrPressOnlyTheCurrentTabsBar) {
    TidewellStyle style;
    OpenTabBar bar;
    bar.setStyle(&style);
    bar.addTab("Proxies");
    bar.addTab("Auto");
    bar.resize(bar.sizeHint());
    bar.show();
    test::flushEvents();

    // The tab at `index` drawn as `element` (the whole tab, or its shape).
    auto draw = [&](QStyle::ControlElement element, int index, QStyle::State extra) {
        QStyleOptionTab option;
        bar.initStyleOption(&option, index);
        option.state |= extra;
        QImage image = transparentImage(option.rect.size() + QSize(option.rect.x(), 0));
        QPainter painter(&image);
        style.drawControl(element, &option, &painter, &bar);
        return image;
    };
    auto shape = [&](int index, QStyle::State extra) {
        return draw(QStyle::CE_TabBarTabShape, index, extra);
    };
    auto tab = [&](int index, QStyle::State extra) {
        return draw(QStyle::CE_TabBarTab, index, extra);
    };
    // Another tab: no shape at all, whatever the pointer does.
    ASSERT_NE(bar.currentIndex(), 1);
    EXPECT_EQ(paintedRows(shape(1, {})).second, -1);
    EXPECT_EQ(tab(1, QStyle::State_MouseOver), tab(1, {}));
    EXPECT_EQ(tab(1, QStyle::State_Sunken), tab(1, {}));
    // The current tab: a short bar along its lower edge, and nothing else.
    const QImage current = shape(0, {});
    const auto [top, bottom] = paintedRows(current);
    ASSERT_GE(bottom, 0);
    EXPECT_EQ(bottom, bar.tabRect(0).bottom());
    EXPECT_LE(bottom - top, 3);
    EXPECT_EQ(tab(0, QStyle::State_MouseOver), tab(0, {}));
    // No divider line under the tabs.
    QStyleOptionTabBarBase base;
    base.initFrom(&bar);
    base.rect = QRect(0, bar.height() - 2, bar.width(), 2);
    base.tabBarRect = bar.rect();
    base.selectedTabRect = bar.tabRect(0);
    QImage line = transparentImage(bar.size());
    {
        QPainter painter(&line);
        style.drawPrimitive(QStyle::PE_FrameTabBarBase, &base, &painter, &bar);
    }
    EXPECT_EQ(paintedRows(line).second, -1);
}

QWheelEvent wheel(QWidget *over, QPoint delta) {
    const QPointF at(over->width() / 2.0, over->height() / 2.0);
    return QWheelEvent(at, over->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

TEST(TabStripTest, TheWheelScrollsTheStripAndNeverChangesTheTab) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        QWidget window;
        window.setLayoutDirection(direction);
        auto *strip = new TabStrip(&window);
        for (int i = 1; i <= 14; ++i)
            strip->tabBar()->addTab(QStringLiteral("Group %1").arg(i));
        strip->setGeometry(0, 0, 300, strip->sizeHint().height());
        window.resize(300, 100);
        window.show();
        test::flushEvents();
        ASSERT_TRUE(strip->overflows());
        QScrollBar *along = strip->horizontalScrollBar();
        ASSERT_GT(along->maximum(), 0);
        const int start = along->value();

        // How far the last tab is from the middle of the strip.
        auto lastTabDistance = [strip] {
            const QRect last = strip->tabBar()->tabRect(strip->tabBar()->count() - 1);
            const QPoint centre = strip->tabBar()->mapTo(strip->viewport(), last.center());
            return std::abs(centre.x() - strip->viewport()->rect().center().x());
        };
        const int far = lastTabDistance();

        // Down goes towards the end of the strip (left in right to left); up
        // comes back; a sideways wheel works too. The tab stays.
        QWheelEvent down = wheel(strip->tabBar(), QPoint(0, -120));
        QApplication::sendEvent(strip->tabBar(), &down);
        EXPECT_NE(along->value(), start);
        EXPECT_LT(lastTabDistance(), far);
        EXPECT_EQ(strip->tabBar()->currentIndex(), 0);
        QWheelEvent up = wheel(strip->tabBar(), QPoint(0, 120));
        QApplication::sendEvent(strip->tabBar(), &up);
        EXPECT_EQ(along->value(), start);
        QWheelEvent sideways = wheel(strip->viewport(), QPoint(-120, 0));
        QApplication::sendEvent(strip->viewport(), &sideways);
        EXPECT_NE(along->value(), start);
        EXPECT_EQ(strip->tabBar()->currentIndex(), 0);

        // A tab chosen by keyboard comes into view.
        along->setValue(start);
        strip->tabBar()->setCurrentIndex(13);
        test::flushEvents();
        const QRect last = strip->tabBar()->tabRect(13);
        const QRect shown(strip->tabBar()->mapTo(strip->viewport(), last.topLeft()), last.size());
        EXPECT_TRUE(strip->viewport()->rect().contains(shown));
    }
}

// A plain scroll bar under the kit's style and the kit's own bar, side by
// side in the same place: the same picture, so no arrows and no bevel.
TEST(KitScrollBarsTest, PlainBarsLookLikeTheKitsOwnInBothOrientations) {
    TidewellStyle style;
    for (const Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        SCOPED_TRACE(orientation == Qt::Horizontal ? "horizontal" : "vertical");
        QScrollBar plain(orientation);
        plain.setStyle(&style);
        CommonScrollBar own(orientation);
        const QSize size = orientation == Qt::Horizontal ? QSize(300, CommonScrollBar::kThickness)
                                                         : QSize(CommonScrollBar::kThickness, 300);
        EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &plain),
                  CommonScrollBar::kThickness);
        for (QScrollBar *bar :
             {static_cast<QScrollBar *>(&plain), static_cast<QScrollBar *>(&own)}) {
            bar->setRange(0, 900);
            bar->setPageStep(300);
            bar->resize(size);
        }
        for (const int value : {0, 450, 900}) {
            plain.setValue(value);
            own.setValue(value);
            EXPECT_EQ(plain.grab().toImage(), own.grab().toImage()) << value;
        }
        QStyleOptionSlider option;
        option.initFrom(&plain);
        option.orientation = orientation;
        option.minimum = 0;
        option.maximum = 900;
        option.pageStep = 300;
        option.rect = QRect(QPoint(), size);
        EXPECT_TRUE(
            style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &plain)
                .isEmpty());
        EXPECT_TRUE(
            style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, &plain)
                .isEmpty());
    }
}

// What a bar draws into a transparent picture.
QImage drawnBy(QWidget *bar) {
    QImage image = transparentImage(bar->size());
    bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST(KitScrollBarsTest, NothingIsDrawnWhereNothingScrolls) {
    TidewellStyle style;
    QScrollBar plain(Qt::Vertical);
    plain.setStyle(&style);
    CommonScrollBar own(Qt::Vertical);
    for (QScrollBar *bar : {static_cast<QScrollBar *>(&plain), static_cast<QScrollBar *>(&own)}) {
        bar->resize(CommonScrollBar::kThickness, 300);
        bar->setRange(0, 0);
        bar->setPageStep(300);
        EXPECT_EQ(paintedRows(drawnBy(bar)).second, -1) << bar->metaObject()->className();
        bar->setRange(0, 10);
        EXPECT_GE(paintedRows(drawnBy(bar)).second, 0) << bar->metaObject()->className();
    }
}

// Along the middle of a combo box, where its text runs: the colour most
// pixels have, and of the rest the one that stands out most from it.
std::pair<QColor, QColor> groundAndText(const QImage &picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRect band(image.width() / 10, image.height() / 2 - 5, image.width() * 8 / 10, 10);
    std::map<QRgb, int> counts;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb ground =
        std::max_element(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
            return a.second < b.second;
        })->first;
    QColor text = QColor(ground);
    double best = 1;
    for (const auto &[colour, count] : counts) {
        const double ratio = contrastRatio(QColor(colour), QColor(ground));
        if (ratio > best) {
            best = ratio;
            text = QColor(colour);
        }
    }
    return {QColor(ground), text};
}

// Light, dark and right to left, at the size the picker gives it in a
// 400 px window; with TIDEWELL_KIT_SCREENSHOTS=<folder> the pictures are
// saved there.
TEST(KitFileDialogTest, QtsOwnDialogHasReadableComboBoxesInLightAndDark) {
    const ColorScheme before = theme().colorScheme();
    theme().install();
    const QString folder = qEnvironmentVariable("TIDEWELL_KIT_SCREENSHOTS");
    struct Look {
        const char *name;
        Brightness brightness;
        Qt::LayoutDirection direction;
    };
    for (const Look &look : {Look{"light", Brightness::light, Qt::LeftToRight},
                             Look{"dark", Brightness::dark, Qt::LeftToRight},
                             Look{"rtl", Brightness::light, Qt::RightToLeft}}) {
        SCOPED_TRACE(look.name);
        theme().setColorScheme(ColorScheme::fromSeed(QColor(0xFF8B4513), look.brightness));
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setLayoutDirection(look.direction);
        dialog.resize(368, 560);
        dialog.show();
        test::flushEvents();
        if (!folder.isEmpty())
            dialog.grab().save(QStringLiteral("%1/file-dialog-%2.png").arg(folder, look.name));
        const QList<QComboBox *> combos = dialog.findChildren<QComboBox *>();
        ASSERT_FALSE(combos.isEmpty());
        for (QComboBox *combo : combos) {
            if (!combo->isVisible())
                continue;
            ASSERT_FALSE(combo->currentText().isEmpty()) << combo->objectName().toStdString();
            const auto [ground, text] = groundAndText(combo->grab().toImage());
            EXPECT_GE(contrastRatio(text, ground), 4.5)
                << combo->objectName().toStdString() << " " << text.name().toStdString() << " on "
                << ground.name().toStdString();
        }
    }
    theme().setColorScheme(before);
}

// How far apart two colours are, channel by channel.
int colourDistance(const QColor &a, const QColor &b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

// A wrapping (multi-line) field carries the same outline as a one-line one
// in every scheme, dark ones included; read-only text views keep theirs.
TEST(KitFieldsTest, MultiLineFieldsAreOutlinedLikeOneLineFields) {
    const ColorScheme before = theme().colorScheme();
    theme().install();
    const QString folder = qEnvironmentVariable("TIDEWELL_KIT_SCREENSHOTS");
    const ColorScheme dark = ColorScheme::fromSeed(QColor(0xFF8B4513), Brightness::dark);
    const struct {
        const char *name;
        ColorScheme scheme;
    } looks[] = {
        {"light", ColorScheme::fromSeed(QColor(0xFF8B4513), Brightness::light)},
        {"dark", dark},
        {"pure-black", toPureBlack(dark, true)},
    };
    for (const auto &look : looks) {
        SCOPED_TRACE(look.name);
        theme().setColorScheme(look.scheme);
        QWidget window;
        window.resize(360, 200);
        auto *line = new QLineEdit(QStringLiteral("Name"), &window);
        line->setGeometry(16, 16, 328, 40);
        auto *wrapping =
            new WrappingLineEdit(QStringLiteral("https://example.com/subscribe"), &window);
        wrapping->setGeometry(16, 72, 328, 56);
        // Neither field holds the focus: the resting outline.
        window.setFocusPolicy(Qt::StrongFocus);
        window.show();
        window.setFocus();
        test::flushEvents();
        if (!folder.isEmpty())
            window.grab().save(QStringLiteral("%1/fields-%2.png").arg(folder, look.name));
        const QImage image = window.grab().toImage();
        const QColor ground = image.pixelColor(8, 8);
        // The middle of each side (both rows of the smoothed line) matches the
        // one-line field's, and that is the outline against the ground.
        const auto edges = [](const QRect &r) {
            return QList<QPoint>{{r.left(), r.center().y()},   {r.left() + 1, r.center().y()},
                                 {r.right(), r.center().y()},  {r.right() - 1, r.center().y()},
                                 {r.center().x(), r.top()},    {r.center().x(), r.top() + 1},
                                 {r.center().x(), r.bottom()}, {r.center().x(), r.bottom() - 1}};
        };
        const QList<QPoint> lineEdges = edges(line->geometry());
        const QList<QPoint> wrappingEdges = edges(wrapping->geometry());
        bool outlineSeen = false;
        for (qsizetype i = 0; i < lineEdges.size(); ++i) {
            const QColor one = image.pixelColor(lineEdges[i]);
            const QColor multi = image.pixelColor(wrappingEdges[i]);
            EXPECT_LE(colourDistance(one, multi), 2)
                << i << ": " << one.name().toStdString() << " / " << multi.name().toStdString();
            // Smoothed over two rows, the line shows at least 40 % of the
            // outline's contrast with the ground.
            outlineSeen = outlineSeen || colourDistance(multi, ground) * 10 >=
                                             colourDistance(look.scheme.outline, ground) * 4;
        }
        EXPECT_TRUE(outlineSeen);
        // The text area keeps clear of the rounded corners.
        EXPECT_GE(wrapping->viewport()->geometry().left(), 4);
    }
    // A read-only view is no field: no outline of its own.
    QPlainTextEdit view;
    view.setReadOnly(true);
    TidewellStyle style;
    EXPECT_LT(style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &view), 4);
    theme().setColorScheme(before);
}

// A plain line frame, a screen's divider or one in Qt's own dialogs, is the
// kit's soft one-pixel line in every scheme, not Fusion's dark etched pair.
TEST(KitDividersTest, LineFramesAreOneSoftPixel) {
    const ColorScheme before = theme().colorScheme();
    theme().install();
    const ColorScheme dark = ColorScheme::fromSeed(QColor(0xFF8B4513), Brightness::dark);
    for (const ColorScheme &scheme : {ColorScheme::fromSeed(QColor(0xFF8B4513), Brightness::light),
                                      dark, toPureBlack(dark, true)}) {
        theme().setColorScheme(scheme);
        for (const QFrame::Shape shape : {QFrame::HLine, QFrame::VLine}) {
            QFrame frame;
            frame.setFrameShape(shape);
            frame.resize(40, 40);
            frame.show();
            test::flushEvents();
            const QImage image = frame.grab().toImage();
            const QColor ground = frame.palette().color(QPalette::Window);
            int lit = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (colourDistance(pixel, ground) <= 2)
                        continue;
                    ++lit;
                    EXPECT_LE(colourDistance(pixel, scheme.outlineVariant), 2)
                        << x << "," << y << ": " << pixel.name().toStdString();
                }
            EXPECT_EQ(lit, 40) << shape;
        }
    }
    theme().setColorScheme(before);
}

// A push button drawn by a style sheet (a card's header, the dashboard's
// mode pills) still shows the kit's ring when the keyboard brings the focus,
// and none when the pointer does.
TEST(KitFocusTest, AStyleSheetButtonShowsTheRingOnlyForTheKeyboard) {
    theme().install();
    const ColorScheme &scheme = theme().colorScheme();
    QWidget window;
    window.resize(240, 120);
    auto *first = new QPushButton(QStringLiteral("First"), &window);
    first->setGeometry(10, 10, 200, 40);
    auto *styled = new QPushButton(QStringLiteral("Styled"), &window);
    styled->setGeometry(10, 60, 200, 40);
    styled->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; border: none; border-radius: 20px; }"));
    window.show();
    QApplication::setActiveWindow(&window);
    test::flushEvents();
    const auto ringAtLeftEdge = [&] {
        const QImage image = styled->grab().toImage();
        const QColor edge = image.pixelColor(1, image.height() / 2);
        return colourDistance(edge, scheme.primary) <= 40;
    };
    styled->setFocus(Qt::MouseFocusReason);
    test::flushEvents();
    EXPECT_FALSE(ringAtLeftEdge());
    first->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    test::flushEvents();
    ASSERT_TRUE(styled->hasFocus());
    EXPECT_TRUE(ringAtLeftEdge());
}

// A page's scroll area takes the keyboard (a long text can be read with the
// arrow keys): a keyboard user sees a ring around it while it holds the
// focus, a pointer user does not, and a screen reader hears the page's name
// (as it is now: a language switch renames the page).
TEST(KitFocusTest, APageScrollAreaShowsTheRingForTheKeyboardAndIsNamedAfterItsPage) {
    theme().install();
    const ColorScheme &scheme = theme().colorScheme();
    QWidget window;
    window.resize(240, 200);
    auto *first = new QPushButton(QStringLiteral("First"), &window);
    first->setGeometry(10, 10, 200, 40);
    auto *page = new QWidget(&window);
    page->setGeometry(0, 60, 240, 140);
    page->setAccessibleName(QStringLiteral("Notice"));
    auto *area = new QScrollArea(page);
    area->setFrameShape(QFrame::NoFrame);
    area->setGeometry(10, 0, 200, 120);
    auto *text = new QLabel(QStringLiteral("A long text\n\n\n\n\n\n\n\n\nend"));
    text->setAutoFillBackground(true);
    area->setWidget(text);
    window.show();
    QApplication::setActiveWindow(&window);
    test::flushEvents();
    const auto ringAtStartEdge = [&] {
        const QImage image = window.grab(area->geometry().translated(page->pos())).toImage();
        const QColor edge = image.pixelColor(1, image.height() / 2);
        return colourDistance(edge, scheme.primary) <= 40;
    };
    EXPECT_FALSE(ringAtStartEdge());
    first->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(first, Qt::Key_Tab);
    test::flushEvents();
    ASSERT_TRUE(area->hasFocus());
    EXPECT_TRUE(ringAtStartEdge());
    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(50, 20));
    test::flushEvents();
    EXPECT_TRUE(area->hasFocus());
    EXPECT_FALSE(ringAtStartEdge());
    first->setFocus(Qt::MouseFocusReason);
    test::flushEvents();
    EXPECT_FALSE(ringAtStartEdge());

    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(area);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Notice"));
    // Its viewport shares its focus, and so its name.
    QAccessibleInterface *viewport = QAccessible::queryAccessibleInterface(area->viewport());
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->text(QAccessible::Name), QStringLiteral("Notice"));
    page->setAccessibleName(QStringLiteral("Avis"));
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Avis"));
    EXPECT_EQ(viewport->text(QAccessible::Name), QStringLiteral("Avis"));
    area->setAccessibleName(QStringLiteral("Message"));
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Message"));
}

// A settings row the keyboard is on carries a ring that stands out from the
// row and from the page around it (3:1) and looks unlike a hovered row; the
// state layer alone differed by about 1.2:1, as hover does.
TEST(KitFocusTest, AFocusedRowHasARingThatStandsOutAndDiffersFromHover) {
    theme().install();
    const ColorScheme before = theme().colorScheme();
    for (const QRgb seed : {0xFF8B4513u, 0xFF2196F3u, 0xFF4CAF50u})
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            SCOPED_TRACE(QColor(seed).name().toStdString() +
                         (brightness == Brightness::dark ? " dark" : " light"));
            theme().setColorScheme(ColorScheme::fromSeed(QColor(seed), brightness));
            QWidget window;
            window.resize(320, 200);
            window.setAutoFillBackground(true);
            auto *first = new QPushButton(QStringLiteral("First"), &window);
            first->setGeometry(10, 10, 200, 40);
            ListItemOptions options;
            options.title = listText(QStringLiteral("Allow LAN"));
            options.onTap = [] {};
            auto *item = new ListItem(options, Delegate{}, &window);
            item->setGeometry(0, 80, 320, 56);
            window.show();
            QApplication::setActiveWindow(&window);
            test::flushEvents();
            ListRow *row = item->tile();
            const QPoint inRow = row->mapTo(&window, QPoint(row->width() / 2, 2));
            const auto picture = [&] { return window.grab().toImage(); };

            QTest::mouseMove(row, QPoint(row->width() / 2, row->height() / 2));
            QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
            QApplication::sendEvent(row, &enter);
            test::flushEvents();
            ASSERT_TRUE(row->underMouse());
            const QImage hovered = picture();
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(row, &leave);
            QTest::mouseMove(&window, QPoint(5, 190));
            test::flushEvents();

            first->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(first, Qt::Key_Tab);
            test::flushEvents();
            ASSERT_TRUE(row->hasFocus());
            ASSERT_TRUE(row->showsFocus());
            const QImage focused = picture();

            // The ring along the row's top edge, against the row's inside,
            // the page just above the row, and the hovered row's same pixel.
            const QColor ring = focused.pixelColor(inRow + QPoint(0, -1));
            const QColor inside = focused.pixelColor(inRow + QPoint(0, 8));
            const QColor above = focused.pixelColor(inRow + QPoint(0, -4));
            const QColor hover = hovered.pixelColor(inRow + QPoint(0, -1));
            EXPECT_GE(contrastRatio(ring, inside), 3.0) << ring.name().toStdString();
            EXPECT_GE(contrastRatio(ring, above), 3.0) << ring.name().toStdString();
            EXPECT_GE(contrastRatio(ring, hover), 3.0) << hover.name().toStdString();
        }
    theme().setColorScheme(before);
}

} // namespace
} // namespace tw
