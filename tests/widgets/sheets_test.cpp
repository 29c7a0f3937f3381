// Sheets and the extend page: forms by view mode, widths, the slide of the
// side sheet, the barrier, the size callback, and closing.

#include "widgets_test_support.h"

#include "base/process_wide.h"
#include "widgets/base_navigator.h"
#include "widgets/context.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/page_contract.h"
#include "widgets/scaffold.h"
#include "widgets/sheets.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QVariantAnimation>

namespace tw {
namespace {

using namespace std::chrono_literals;

struct SheetFixture : ::testing::Test {
    SheetFixture() {
        home = new QLabel("home");
        window.navigator->setInitialPage(home);
    }
    ModalRoute *top() const { return qobject_cast<ModalRoute *>(window.navigator->topRoute()); }
    void clickBarrier() { QTest::mouseClick(top()->host(), Qt::LeftButton, {}, QPoint(10, 10)); }

    test::NavigatorWindow window{QSize(1000, 700)};
    QLabel *home;
    ViewMode mode = ViewMode::desktop;
    const ProcessWideInstance<ViewModeSource> modes{[this] { return mode; }};
};

TEST_F(SheetFixture, SideSheetWidthsAndItsPlaceAtTheRightEdge) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    for (int width : {320, 380}) {
        test::Pending<std::optional<int>> sheet;
        sheet.start(showSheet<int>(home, new QLabel("body"), "Options", true, width));
        ModalRoute *route = top();
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->content()->geometry(), QRect(1000 - width, 0, width, 700));
        auto *panel = qobject_cast<SideSheetPanel *>(route->content());
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->titleLabel()->text(), "Options");
        panel->closeButton()->click();
        EXPECT_TRUE(sheet.done);
        EXPECT_EQ(sheet.value, test::completedWithNone<int>());
    }
    // The side sheet sits at the right edge in right-to-left layouts too.
    window.window->setLayoutDirection(Qt::RightToLeft);
    test::Pending<std::optional<int>> sheet;
    sheet.start(showSheet<int>(home, new QLabel("body"), "Options"));
    EXPECT_EQ(top()->content()->x(), 1000 - 320);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// A body with its own header gives no title and gets no second bar; its own
// close request still closes the sheet.
TEST_F(SheetFixture, AnEmptyTitleLeavesTheHeaderToTheBody) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    for (const QString &title : {QStringLiteral("Options"), QString()}) {
        test::Pending<std::optional<int>> sheet;
        auto *body = new QLabel("body");
        sheet.start(showSheet<int>(home, body, title));
        auto *panel = qobject_cast<SideSheetPanel *>(top()->content());
        ASSERT_NE(panel, nullptr);
        test::flushEvents();
        EXPECT_EQ(panel->closeButton()->isVisible(), !title.isEmpty()) << title.toStdString();
        EXPECT_EQ(body->y(), title.isEmpty() ? 0 : 56) << title.toStdString();
        closeRoute(body);
        test::flushEvents();
        EXPECT_TRUE(sheet.done);
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(SheetFixture, TheTitleBarMirrorsInRightToLeft) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    // The title's inset from its start edge and the close button's from the
    // end edge, in both directions.
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        window.window->setLayoutDirection(direction);
        test::Pending<std::optional<int>> sheet;
        sheet.start(showSheet<int>(home, new QLabel("body"), "Options"));
        auto *panel = qobject_cast<SideSheetPanel *>(top()->content());
        ASSERT_NE(panel, nullptr);
        test::flushEvents();
        const QRect title = panel->titleLabel()->geometry();
        const QRect close = panel->closeButton()->geometry();
        const int width = panel->titleLabel()->parentWidget()->width();
        const bool rtl = direction == Qt::RightToLeft;
        EXPECT_EQ(rtl ? width - 1 - title.right() : title.left(), 16) << rtl;
        EXPECT_EQ(rtl ? close.left() : width - 1 - close.right(), 0) << rtl;
        panel->closeButton()->click();
        test::flushEvents();
    }
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(SheetFixture, HalfwayASheetShowsItsLeftHalf) {
    EXPECT_DOUBLE_EQ(SideSheetRoute::sheetLeft(1000, 320, 0.0), 1000.0);
    EXPECT_DOUBLE_EQ(SideSheetRoute::sheetLeft(1000, 320, 1.0), 680.0);
    // v = 0.5 after the curve: the left edge 160 from the right.
    const QEasingCurve slide = curves::sheetSlide();
    double t = 0.0;
    while (slide.valueForProgress(t) < 0.5)
        t += 0.0001;
    EXPECT_NEAR(SideSheetRoute::sheetLeft(1000, 320, t), 1000 - 160, 0.2);

    ManualAnimationClock clock;
    test::Pending<std::optional<int>> sheet;
    sheet.start(showSheet<int>(home, new QLabel("body"), "Options"));
    clock.advance(150);
    const double left = SideSheetRoute::sheetLeft(1000, 320, top()->animation()->value());
    EXPECT_NEAR(top()->content()->x(), left, 1.0);
    EXPECT_GT(top()->content()->x(), 680);
    EXPECT_LT(top()->barrierColorNow().alphaF(), 138 / 255.0);
    clock.advance(200);
    EXPECT_EQ(top()->content()->x(), 680);
    EXPECT_EQ(top()->barrierColorNow().alpha(), 138);
    // Out in 200 ms.
    window.navigator->pop(5);
    EXPECT_EQ(sheet.value, std::optional<std::optional<int>>(5));
    clock.advance(190);
    EXPECT_EQ(window.navigator->routes().size(), 2);
    clock.advance(20);
    test::flushEvents();
    EXPECT_EQ(window.navigator->routes().size(), 1);
}

// While it slides the side sheet shows a picture of its content, taken once
// at its first step; a tap on that picture is no tap on the barrier; once in,
// the live content shows again.
TEST_F(SheetFixture, ASlidingSideSheetIsAPictureOfItsContent) {
    ManualAnimationClock clock;
    auto *body = new test::CountedBands({QColor(200, 30, 30)}, nullptr);
    test::Pending<std::optional<int>> sheet;
    sheet.start(showSheet<int>(home, body, "Options"));
    ModalRoute *route = top();
    QWidget *content = route->content();
    test::flushEvents();
    EXPECT_EQ(body->paints, 0) << "nothing of it shows before its first step";
    const auto shownAt = [this](QPoint point) {
        return window.window->grab().toImage().pixelColor(point);
    };
    for (int step : {100, 60}) {
        clock.advance(step);
        test::flushEvents();
        SCOPED_TRACE(content->x());
        EXPECT_FALSE(content->isVisible());
        EXPECT_LT(content->x(), 1000);
        const QColor shown = shownAt(QPoint(content->x() + 20, 400));
        EXPECT_GT(shown.red(), shown.green() + 100) << shown.name().toStdString();
        EXPECT_EQ(body->paints, 1) << "drawn once, for its picture";
    }
    QTest::mouseClick(route->host(), Qt::LeftButton, {}, QPoint(content->x() + 20, 400));
    EXPECT_FALSE(sheet.done) << "a tap on the sliding sheet";
    clock.advance(1000);
    test::flushEvents();
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(content->x(), 1000 - 320);
    const int paints = body->paints;
    EXPECT_EQ(shownAt(QPoint(content->x() + 20, 400)), QColor(200, 30, 30));
    EXPECT_GT(body->paints, paints) << "arrived, the live content draws itself";
    clickBarrier();
    EXPECT_EQ(sheet.value, test::completedWithNone<int>());
}

TEST_F(SheetFixture, ABarrierTapClosesWithNothingAlsoWithoutColour) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    test::Pending<std::optional<int>> sheet;
    sheet.start(showSheet<int>(home, new QLabel("body"), "Options"));
    clickBarrier();
    EXPECT_EQ(sheet.value, test::completedWithNone<int>());

    auto route = std::make_unique<SideSheetRoute>(new QLabel("clear"), 300, QColor(0, 0, 0, 0),
                                                  false, QString());
    SideSheetRoute *raw = route.get();
    test::Pending<std::optional<int>> clear;
    clear.start(window.navigator->push<int>(std::move(route)));
    EXPECT_EQ(raw->barrierColorNow().alpha(), 0);
    clickBarrier();
    EXPECT_TRUE(clear.done);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(SheetFixture, TheSizeCallbackFiresOncePerChange) {
    ManualAnimationClock clock;
    auto route =
        std::make_unique<SideSheetRoute>(new QLabel("s"), 320, std::nullopt, false, QString());
    QList<QSize> sizes;
    QObject::connect(route.get(), &SideSheetRoute::sheetSizeChanged,
                     [&](const QSize &s) { sizes << s; });
    SideSheetRoute *raw = route.get();
    test::Pending<std::optional<int>> sheet;
    sheet.start(window.navigator->push<int>(std::move(route)));
    for (int i = 0; i < 10; ++i)
        clock.advance(40); // many layouts while it slides
    EXPECT_EQ(sizes, QList<QSize>{QSize(320, 700)});
    EXPECT_EQ(raw->barrierClip(), QMargins(0, 0, 320, 0));
    EXPECT_FALSE(raw->setBarrierClip(QMargins(0, 0, 320, 0)));
    window.window->resize(1000, 600);
    window.navigator->resize(1000, 600);
    test::flushEvents();
    EXPECT_EQ(sizes, (QList<QSize>{QSize(320, 700), QSize(320, 600)}));
}

TEST_F(SheetFixture, MobileViewGivesABottomSheetWithAHandleAndNoTitle) {
    mode = ViewMode::mobile;
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    auto *body = new QLabel("choices");
    test::Pending<std::optional<int>> sheet;
    sheet.start(showSheet<int>(home, body, "Options"));
    auto *route = qobject_cast<BottomSheetRoute *>(window.navigator->topRoute());
    ASSERT_NE(route, nullptr);
    QWidget *frame = route->content();
    EXPECT_EQ(frame->geometry().bottom(), 699); // at the bottom edge
    EXPECT_LE(frame->width(), BottomSheetRoute::kMaxWidth);
    EXPECT_TRUE(frame->findChildren<QLabel *>().size() == 1); // the body only: no title
    EXPECT_EQ(route->barrierColorNow(), QColor(0, 0, 0, 138));
    // Dragging it down past half its height closes it.
    const QPoint handle(frame->width() / 2, 20);
    QTest::mousePress(frame, Qt::LeftButton, {}, handle);
    QMouseEvent move(QEvent::MouseMove, QPointF(handle + QPoint(0, frame->height() * 3 / 4)),
                     frame->mapToGlobal(QPointF(handle + QPoint(0, frame->height() * 3 / 4))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    QTest::mouseRelease(frame, Qt::LeftButton, {}, handle + QPoint(0, frame->height() * 3 / 4));
    EXPECT_TRUE(sheet.done);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST_F(SheetFixture, ASnappingBottomSheetTakesItsSharesAndSettlesAtTheNearestStop) {
    mode = ViewMode::mobile;
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    auto *body = new QLabel("servers");
    body->setMinimumHeight(20);
    test::Pending<std::optional<int>> sheet;
    sheet.start(showSheet<int>(home, body, QString(), true, 320, SheetSnaps{}));
    auto *route = qobject_cast<BottomSheetRoute *>(window.navigator->topRoute());
    ASSERT_NE(route, nullptr);
    QWidget *frame = route->content();
    // Opens at 85 % of the height, whatever the body asks for.
    EXPECT_EQ(frame->height(), 595);
    EXPECT_EQ(frame->geometry().bottom(), 699);
    qunsetenv("TIDEWELL_REDUCED_MOTION");

    // Drags of the handle by `dy` pixels, each from where the last left it.
    const auto drag = [&](int dy) {
        const QPoint handle(frame->width() / 2, 20);
        const QPoint to = handle + QPoint(0, dy);
        QTest::mousePress(frame, Qt::LeftButton, {}, handle);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), frame->mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &move);
        return to;
    };
    const auto release = [&](const QPoint &at) {
        QTest::mouseRelease(frame, Qt::LeftButton, {}, at);
        // The settling runs on the animation clock: driven to its end here.
        if (route->snapAnimation()->state() == QAbstractAnimation::Running)
            route->snapAnimation()->setCurrentTime(int(BottomSheetRoute::kSnap.count()));
    };
    struct Step {
        int dy;
        int heightWhileDragged;
        int heightSettled;
    };
    const QList<Step> steps = {
        {-100, 665, 665}, // up past the largest size: held at 95 %
        {200, 465, 350},  // down to 66 %: settles at 50 %, the nearest stop
        {-140, 490, 595}, // up to 70 %: settles at 85 %
    };
    for (const Step &step : steps) {
        const QPoint at = drag(step.dy);
        EXPECT_EQ(frame->height(), step.heightWhileDragged) << step.dy;
        EXPECT_EQ(frame->geometry().bottom(), 699) << step.dy;
        release(at);
        EXPECT_EQ(frame->height(), step.heightSettled) << step.dy;
        EXPECT_EQ(frame->geometry().bottom(), 699) << step.dy;
        EXPECT_FALSE(sheet.done);
    }
    // Below the smallest size it leaves with the pointer; let go past half
    // its height and it closes.
    release(drag(500));
    EXPECT_TRUE(sheet.done);
    EXPECT_EQ(sheet.value, test::completedWithNone<int>());

    const SheetSnaps snaps;
    EXPECT_DOUBLE_EQ(snaps.nearestStop(0.6), 0.5);
    EXPECT_DOUBLE_EQ(snaps.nearestStop(0.7), 0.85);
    EXPECT_DOUBLE_EQ(snaps.nearestStop(1.0), 0.95);
}

// A page that hands the frame an action of its own once it shows.
class ActionsPage : public QLabel, public PageContract {
public:
    ActionsPage()
        : QLabel("page")
        , reset(new IconButton(QStringLiteral("replay"), QStringLiteral("Reset"), this)) {}
    QList<QWidget *> actions() const override { return {reset}; }
    IconButton *reset;

protected:
    void showEvent(QShowEvent *event) override {
        QLabel::showEvent(event);
        initPageState(this);
    }
};

TEST_F(SheetFixture, ExtendPagesAreFixedWidthSheetsOrFullPagesByViewMode) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    struct Case {
        std::optional<int> width;
        bool scaffold;
        int expectedWidth;
    };
    for (const Case &c : {Case{std::nullopt, false, 300}, Case{360, true, 360}}) {
        auto *body = new QLabel("settings");
        showExtendPage(home, body, "Settings", c.width, true, c.scaffold);
        auto *route = qobject_cast<SideSheetRoute *>(window.navigator->topRoute());
        ASSERT_NE(route, nullptr);
        EXPECT_EQ(route->content()->geometry(),
                  QRect(1000 - c.expectedWidth, 0, c.expectedWidth, 700));
        EXPECT_TRUE(route->blurs());
        EXPECT_EQ(route->barrier().color, QColor(0, 0, 0, 97));
        auto *frame = route->content()->findChild<CommonScaffold *>();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isAncestorOf(body));
        if (c.scaffold) {
            EXPECT_TRUE(frame->shownActions().isEmpty()); // no close button
            EXPECT_NE(frame->leadingControl(), nullptr);  // the back button instead
        } else {
            ASSERT_EQ(frame->shownActions().size(), 1);
            EXPECT_EQ(qobject_cast<IconButton *>(frame->shownActions()[0])->iconName(), "close");
            EXPECT_EQ(frame->leadingControl(), nullptr);
        }
        QTest::keyClick(route->content(), Qt::Key_Escape);
        test::flushEvents();
        EXPECT_EQ(window.navigator->routes().size(), 1);
    }
    // A page with actions of its own keeps the close button after them.
    {
        auto *page = new ActionsPage;
        showExtendPage(home, page, "Reset page", 360, true, false);
        test::flushEvents();
        auto *route = qobject_cast<SideSheetRoute *>(window.navigator->topRoute());
        ASSERT_NE(route, nullptr);
        auto *frame = route->content()->findChild<CommonScaffold *>();
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->shownActions().size(), 2);
        EXPECT_EQ(frame->shownActions()[0], page->reset);
        auto *close = qobject_cast<IconButton *>(frame->shownActions()[1]);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->iconName(), "close");
        close->click();
        test::flushEvents();
        EXPECT_EQ(window.navigator->routes().size(), 1);
    }
    showExtendPage(home, new QLabel("plain"), "Plain", std::nullopt, false);
    EXPECT_FALSE(qobject_cast<SideSheetRoute *>(window.navigator->topRoute())->blurs());
    window.navigator->pop();

    mode = ViewMode::mobile; // a full page with the frame's back button
    showExtendPage(home, new QLabel("m"), "Mobile");
    auto *route = qobject_cast<PageRoute *>(window.navigator->topRoute());
    ASSERT_NE(route, nullptr);
    auto *frame = qobject_cast<CommonScaffold *>(route->page());
    ASSERT_NE(frame, nullptr);
    test::flushEvents();
    EXPECT_NE(frame->leadingControl(), nullptr);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// A title read from the catalogue follows a change of language while the
// sheet is open, as the page's own texts do; the page keeps what it handed
// to the frame. A fixed title stays as given.
TEST_F(SheetFixture, ATitleThatFollowsTheLanguageIsReadAgainOnALanguageChange) {
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    QString language = QStringLiteral("ToolsSettings");
    const SheetTitle following = [&language] { return language; };
    const auto switchLanguage = [&language](const QString &renamed) {
        language = renamed;
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        test::flushEvents();
    };

    test::Pending<std::optional<int>> sheet;
    sheet.start(showSheet<int>(home, new QLabel("body"), following));
    auto *panel = qobject_cast<SideSheetPanel *>(top()->content());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->titleLabel()->text(), "ToolsSettings");
    switchLanguage(QString::fromUtf8("ابزارهاتنظیمات"));
    EXPECT_EQ(panel->titleLabel()->text(), QString::fromUtf8("ابزارهاتنظیمات"));
    window.navigator->pop();
    test::flushEvents();

    for (const ViewMode viewMode : {ViewMode::desktop, ViewMode::mobile}) {
        mode = viewMode;
        switchLanguage(QStringLiteral("ToolsSettings"));
        auto *body = new QLabel("tools");
        showExtendPage(home, body, following, 360);
        test::flushEvents();
        CommonScaffold *frame = commonScaffoldState(body);
        ASSERT_NE(frame, nullptr);
        auto *action = new IconButton(QStringLiteral("search"), QStringLiteral("Find"), body);
        frame->setActions({action});
        EXPECT_EQ(frame->title(), "ToolsSettings");
        switchLanguage(QString::fromUtf8("ツール設定"));
        EXPECT_EQ(frame->title(), QString::fromUtf8("ツール設定"));
        EXPECT_TRUE(frame->shownActions().contains(action)) << "the page's part stays";
        window.navigator->pop();
        test::flushEvents();
    }

    mode = ViewMode::desktop;
    test::Pending<std::optional<int>> fixed;
    fixed.start(showSheet<int>(home, new QLabel("body"), QStringLiteral("Options")));
    auto *fixedPanel = qobject_cast<SideSheetPanel *>(top()->content());
    ASSERT_NE(fixedPanel, nullptr);
    switchLanguage(QStringLiteral("other"));
    EXPECT_EQ(fixedPanel->titleLabel()->text(), "Options");
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

// A sheet opened from a sheet, and a dialog over that: each blurred
// backdrop shows the page at the bottom (dimmed by the barriers), never a
// flat colour where the window's background stood in for the page.
TEST_F(SheetFixture, ASheetOverASheetAndADialogOverItShowThePageBeneath) {
    // With the slides running, as in the app: the page beneath moves aside
    // into a picture of itself while a route slides over it.
    ManualAnimationClock clock;
    const auto settle = [&clock] {
        test::flushEvents();
        clock.advance(1000);
        test::flushEvents();
    };
    home->setAutoFillBackground(true);
    QPalette palette = home->palette();
    palette.setColor(QPalette::Window, QColor(30, 200, 30));
    home->setPalette(palette);
    test::flushEvents();
    const auto leftOf = [](ModalRoute *route) {
        route->finishBackdrop();
        const QImage backdrop = route->backdrop();
        return backdrop.isNull() ? QColor() : backdrop.pixelColor(20, backdrop.height() / 2);
    };
    auto *first = new QLabel("override");
    showExtendPage(home, first, "Override");
    settle();
    auto *outer = top();
    ASSERT_NE(outer, nullptr);
    const QColor underOne = leftOf(outer);
    EXPECT_GT(underOne.green(), underOne.red() + 100) << underOne.name().toStdString();
    // A sheet without a blur of its own: once it has arrived the sheet
    // beneath shows again and pictures what lies under it anew.
    auto *second = new QLabel("dns");
    showExtendPage(first, second, "DNS", std::nullopt, false);
    settle();
    auto *inner = top();
    ASSERT_NE(inner, outer);
    const QImage shown = window.navigator->grab().toImage();
    const QColor underTwo = shown.pixelColor(20, shown.height() / 2);
    EXPECT_GT(underTwo.green(), underTwo.red() + 40) << underTwo.name().toStdString();
    test::Pending<std::optional<bool>> answer;
    answer.start(showMessage(second, "Text", "Tip"));
    settle();
    auto *dialog = top();
    ASSERT_NE(dialog, inner);
    const QColor underDialog = leftOf(dialog);
    EXPECT_GT(underDialog.green(), underDialog.red() + 30) << underDialog.name().toStdString();
    while (window.navigator->routes().size() > 1) {
        window.navigator->pop();
        settle();
    }
}

// A bottom sheet pictures the page beneath from its first frame (the page is
// drawn there anyway), draws that picture while it rises instead of the
// page, shows the live page again once it has arrived and pictures it anew
// from the first frame of its leaving. Under reduced motion it moves at
// once and pictures nothing.
TEST_F(SheetFixture, ASheetPicturesThePageBeneathFromItsFirstFrameWhileItMoves) {
    mode = ViewMode::mobile;
    auto *page = new test::CountedBands({QColor(30, 200, 30)}, home);
    page->setGeometry(home->rect());
    page->show();
    test::flushEvents();
    const auto middleOfWindow = [this] {
        const QImage shown = window.window->grab().toImage();
        return shown.pixelColor(20, 20);
    };
    {
        SCOPED_TRACE("moving");
        ManualAnimationClock clock;
        int paints = page->paints;
        test::Pending<std::optional<int>> sheet;
        sheet.start(showSheet<int>(home, new QLabel("choices"), "Options"));
        ModalRoute *route = top();
        EXPECT_EQ(page->paints, paints) << "opening draws nothing beneath";
        EXPECT_FALSE(route->hidesRoutesBeneath());
        test::flushEvents();
        EXPECT_EQ(page->paints, paints + 1) << "the first frame draws the page once";
        EXPECT_TRUE(route->hidesRoutesBeneath());
        EXPECT_FALSE(home->isVisible());
        clock.advance(100);
        test::flushEvents();
        EXPECT_EQ(page->paints, paints + 1) << "the rising sheet draws the picture";
        const QColor rising = middleOfWindow();
        EXPECT_GT(rising.green(), rising.red() + 40) << rising.name().toStdString();
        clock.advance(1000);
        test::flushEvents();
        EXPECT_TRUE(home->isVisible()) << "arrived, the live page shows again";
        EXPECT_FALSE(route->hidesRoutesBeneath());
        paints = page->paints;
        window.navigator->pop();
        clock.advance(16);
        test::flushEvents();
        EXPECT_EQ(page->paints, paints + 1) << "the first frame of its leaving";
        EXPECT_TRUE(route->hidesRoutesBeneath());
        clock.advance(1000);
        test::flushEvents();
        EXPECT_TRUE(home->isVisible());
        EXPECT_TRUE(sheet.done);
    }
    {
        SCOPED_TRACE("reduced motion");
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
        test::Pending<std::optional<int>> sheet;
        sheet.start(showSheet<int>(home, new QLabel("choices"), "Options"));
        ModalRoute *route = top();
        test::flushEvents();
        EXPECT_FALSE(route->hidesRoutesBeneath());
        EXPECT_TRUE(home->isVisible());
        const QColor shown = middleOfWindow();
        EXPECT_GT(shown.green(), shown.red() + 40) << shown.name().toStdString();
        window.navigator->pop();
        test::flushEvents();
        EXPECT_TRUE(sheet.done);
        qunsetenv("TIDEWELL_REDUCED_MOTION");
    }
}

// The bottom sheet draws its barrier only where its surface leaves it
// visible and fills its surface plainly below the rounded corners: the
// window must look as when the barrier covered everything and the whole
// surface was one smooth shape, at whole and fractional scales.
TEST_F(SheetFixture, TheBottomSheetLooksTheSameWithItsBarrierLeftOutBeneathIt) {
    mode = ViewMode::mobile;
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    const QColor green(30, 200, 30);
    auto *page = new test::CountedBands({green}, home);
    page->setGeometry(home->rect());
    page->show();
    test::Pending<std::optional<int>> sheet;
    sheet.start(showBottomSheet<int>(home, new QWidget));
    test::flushEvents();
    auto *route = qobject_cast<BottomSheetRoute *>(window.navigator->topRoute());
    ASSERT_NE(route, nullptr);
    QWidget *frame = route->content();
    const ColorScheme &scheme = colorScheme(frame);
    ASSERT_EQ(scheme.surfaceContainerLow.alpha(), 255);
    for (double ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const QSize size = (QSizeF(window.navigator->size()) * ratio).toSize();
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::white);
        window.navigator->render(&drawn);

        // The same window as one barrier over the page and one shape.
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(ratio);
        {
            QPainter painter(&expected);
            painter.fillRect(window.navigator->rect(), green);
            painter.fillRect(window.navigator->rect(), QColor(0, 0, 0, 138));
            painter.translate(frame->pos());
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF r(frame->rect());
            const qreal radius = 28;
            QPainterPath path;
            path.moveTo(r.left(), r.bottom());
            path.lineTo(r.left(), r.top() + radius);
            path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
            path.lineTo(r.right() - radius, r.top());
            path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
            path.lineTo(r.right(), r.bottom());
            path.closeSubpath();
            painter.fillPath(path, scheme.surfaceContainerLow);
            QColor handle = scheme.onSurfaceVariant;
            handle.setAlphaF(0.4f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(handle);
            painter.drawRoundedRect(QRectF((r.width() - 32) / 2.0, 22, 32, 4), 2, 2);
        }
        int worst = 0;
        QPoint at;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = expected.pixel(x, y);
                const int diff =
                    std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
                if (diff > worst) {
                    worst = diff;
                    at = QPoint(x, y);
                }
            }
        EXPECT_LE(worst, 2) << "at " << at.x() << "," << at.y();
    }
    window.navigator->pop();
    test::flushEvents();
    EXPECT_TRUE(sheet.done);
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

} // namespace
} // namespace tw
