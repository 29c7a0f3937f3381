// The main window: size, placement, closing, moves and resizes, the title
// bar's flags and texts, the placeholder page.
#include "base/process_wide.h"
#include "l10n/app_localizations.h"
#include "l10n/toolkit_locale.h"
#include "shell/drawing_surface.h"
#include "shell/mask_file.h"
#include "shell/message_layer.h"
#include "shell/placeholder_page.h"
#include "shell/title_text.h"
#include "shell/window.h"
#include "shell/window_header.h"
#include "shell/window_placement.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/kit_accessibility.h"

#include "shell_test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

using namespace tw;
using Kind = WindowPlacement::Kind;

namespace {

// The stored properties with just size and position set. A nullopt for `left` or `top` means that
// this coordinate was never stored, which is not the same as 0.0; the other fields keep their
// defaults.
WindowProps props(double width, double height, std::optional<double> left,
                  std::optional<double> top) {
    WindowProps p;
    p.width = width;
    p.height = height;
    p.left = left;
    p.top = top;
    return p;
}

// How many of the widget's pixels are in the focus ring's colour.
int ringPixels(QWidget &widget) {
    // Looks the colour up through the widget itself, so the count follows the scheme in force
    // there. The grab renders the widget afresh and does not depend on what is on the screen.
    const QColor ring = colorScheme(&widget).primary;
    const QImage image = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Adds 1 when the three channel differences sum to less than 24, which lets slightly
            // blended edge pixels count. Differences of 5, 5 and 10 make 20 and count; 10, 10 and
            // 10 make 30 and do not.
            count += std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) +
                         std::abs(c.blue() - ring.blue()) <
                     24;
        }
    return count;
}

} // namespace

TEST(WindowPlacement, StoredPositionsAgainstTheDisplays) {
    // Two displays side by side; the first has a 40-pixel task bar on top,
    // so its visible area starts at y 40 but keeps the full size.
    const QList<QRect> displays{QRect(0, 40, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        // Printed by SCOPED_TRACE when the row fails.
        const char *name;
        WindowProps stored;
        WindowPlacement placement;
    };
    // A window is moved to its stored place when its top-left or bottom-right corner is on a
    // display. At (-300, 100) a 900 by 600 window ends at (600, 700), on the first display. At
    // (50, 0.5) the top is rounded to 1, above the visible area's 40, but the lower corner is
    // inside. The displays end at 1920 + 1280 = 3200, which is already outside, while the left
    // edge, -100 + 100 = 0, is inside.
    const Case cases[] = {
        {"nothing stored centres", props(900, 600, std::nullopt, std::nullopt), {Kind::centre, {}}},
        {"(0, 0) centres, even as a real position", props(900, 600, 0.0, 0.0), {Kind::centre, {}}},
        {"on the first display", props(900, 600, 100.0, 200.0), {Kind::move, {100, 200}}},
        {"on the second display", props(900, 600, 2000.0, 10.0), {Kind::move, {2000, 10}}},
        {"top-left off-screen, bottom-right on a display",
         props(900, 600, -300.0, 100.0),
         {Kind::move, {-300, 100}}},
        {"above the first display's visible area, bottom-right inside",
         props(900, 600, 50.0, 0.5),
         {Kind::move, {50, 1}}},
        {"only left stored, top missing counts as 0",
         props(900, 600, 300.0, std::nullopt),
         {Kind::move, {300, 0}}},
        {"outside every display", props(900, 600, 5000.0, 5000.0), {Kind::system, {}}},
        {"a corner on a display's left edge is on it",
         props(100, 100, -100.0, 100.0),
         {Kind::move, {-100, 100}}},
        {"a corner on a display's right edge is not",
         props(100, 100, 3200.0, 100.0),
         {Kind::system, {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(placeWindow(c.stored, displays), c.placement);
    }
    // Half the spare room on each side, counted from the area's own corner: (1920 - 900) / 2 = 510
    // across, and 40 + (1040 - 600) / 2 = 260 down.
    EXPECT_EQ(centredPosition(QSize(900, 600), QRect(0, 40, 1920, 1040)), QPoint(510, 260));
}

TEST(Window, OpensAtTheStoredSizeNoSmallerThan380By500AndHidden) {
    Window window(props(900, 600, std::nullopt, std::nullopt));
    EXPECT_EQ(window.size(), QSize(900, 600));
    EXPECT_EQ(window.minimumSize(), QSize(380, 500));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("潮井加速器"));
    // Centred in the area that task bars leave free, not in the whole screen.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(window.pos(), centredPosition(QSize(900, 600), available));

    // The stored 200 by 300 is raised to the minimum, but the stored position is kept as it is.
    Window small(props(200, 300, 10.0, 20.0));
    EXPECT_EQ(small.size(), QSize(380, 500));
    EXPECT_EQ(small.pos(), QPoint(10, 20));
}

TEST(Window, TheFirstPaintDrawsIntoTheSurfaceMadeBeforeTheWindowShows) {
    Window window(props(900, 600, std::nullopt, std::nullopt));
    // A child goes first: asking for its surface must create nothing, neither for the child nor,
    // as a side effect, for the window.
    auto *child = new QWidget(&window);
    prepareDrawingSurface(child);
    // internalWinId() only reads the handle. winId() would create the native window and so spoil
    // the very thing checked.
    EXPECT_EQ(child->internalWinId(), 0u) << "a child gets no surface of its own";
    EXPECT_EQ(window.internalWinId(), 0u);

    prepareDrawingSurface(&window);
    QBackingStore *store = window.backingStore();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->size(), window.size());
    QPaintDevice *device = store->paintDevice();
    if (!device)
        GTEST_SKIP() << "on a scaled screen the surface is made at the first paint";
    // The cast below is not checked at run time, so the device must be known to be an image first.
    ASSERT_EQ(device->devType(), QInternal::Image);
    const QImage *surface = static_cast<const QImage *>(device);
    EXPECT_EQ(surface->size(), QSize(900, 600));
    // The address of the pixels is what later shows that the first paint used this very buffer.
    // constBits() never detaches the image, so reading it does not move the pixels.
    const uchar *bits = surface->constBits();

    window.showAndActivate();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.windowHandle()->isExposed());
    // Paints at once instead of waiting for the event loop.
    window.repaint();
    EXPECT_EQ(store->size(), window.size());
    // Stops the test on a difference, because `surface` points at the old device and may not be
    // read once that has been replaced.
    ASSERT_EQ(store->paintDevice(), device) << "the surface was made again";
    EXPECT_EQ(surface->constBits(), bits);
    const QImage drawn = window.grab().toImage();
    // The prepared buffer holds what the window draws: one pixel from the middle and one near the
    // corner are compared with a separate rendering.
    EXPECT_EQ(surface->pixel(450, 300), drawn.pixel(450, 300));
    EXPECT_EQ(surface->pixel(10, 10), drawn.pixel(10, 10));
}

TEST(Window, ClosingAsksTheShellAndOnlyAnExitCloses) {
    Window window(props(900, 600, std::nullopt, std::nullopt));
    int asked = 0;
    // The handler only counts and closes nothing, so a window still visible afterwards shows that
    // the close itself was refused.
    window.setCloseHandler([&] { ++asked; });
    window.show();
    window.close();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
    // The title bar's button has to take the same way through the handler as a close from the
    // system.
    window.header()->closeButton()->click();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(window.isVisible());

    // The only close that goes through: the handler is not asked again and the count stays at 2.
    window.closeForExit();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(window.isVisible());
}

TEST(Window, TheEndOfAMoveOrAResizeIsReportedOnce) {
    Window window(props(900, 600, 100.0, 100.0));
    // With no delay the report is due as soon as events run, so draining them is enough and the
    // test need not sleep.
    window.setSettleDelay(0);
    window.show();
    // The moves and resizes that come with showing the window are over before the spies start to
    // count.
    tw::test::drainEvents();
    QSignalSpy moved(&window, &Window::moved);
    QSignalSpy resized(&window, &Window::resized);

    // Two moves with no events in between are one movement: a single report, carrying the last
    // position.
    window.move(150, 160);
    window.move(170, 180);
    tw::test::drainEvents();
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved[0][0].toPoint(), QPoint(170, 180));
    EXPECT_EQ(resized.count(), 0);

    window.resize(1000, 700);
    tw::test::drainEvents();
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized[0][0].toSize(), QSize(1000, 700));
    // Still the one from before: a resize must not be reported as a move as well.
    EXPECT_EQ(moved.count(), 1);
}

TEST(Window, TheMaximiseButtonFollowsTheWindowsRealState) {
    Window window(props(900, 600, std::nullopt, std::nullopt));
    window.show();
    WindowHeader *header = window.header();
    EXPECT_FALSE(header->maximized());
    EXPECT_EQ(header->maximizeButton()->iconName(), QStringLiteral("crop_square"));

    // Maximised by the system (a snap to the top edge), not by the button.
    window.setWindowState(Qt::WindowMaximized);
    // The header learns of the new state through events, so it is read only after they have run.
    tw::test::drainEvents();
    EXPECT_TRUE(header->maximized());
    EXPECT_EQ(header->maximizeButton()->iconName(), QStringLiteral("filter_none"));

    // The button now restores rather than maximising again.
    header->maximizeButton()->click();
    tw::test::drainEvents();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(header->maximized());
    header->maximizeButton()->click();
    tw::test::drainEvents();
    EXPECT_TRUE(window.isMaximized());

    // A double click on the title bar turns it over too.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(300, 20), QPointF(300, 20),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent straight to the header, so no button can take the event in its place.
    QCoreApplication::sendEvent(header, &twice);
    tw::test::drainEvents();
    EXPECT_FALSE(window.isMaximized());
    EXPECT_FALSE(header->maximized());
}

TEST(Window, ThePinKeepsTheWindowOnTop) {
    Window window(props(900, 600, std::nullopt, std::nullopt));
    window.show();
    window.header()->pinButton()->click();
    EXPECT_TRUE(window.header()->pinned());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a shown widget when its window flags change, so the window has to be shown again
    // after the pin has set its flag.
    EXPECT_TRUE(window.isVisible());
    window.header()->pinButton()->click();
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// A reader hears the pin as a named toggle and its state as checked or not,
// and toggles it through its own action.
TEST(Window, ThePinIsACheckedToggleForAScreenReader) {
    // Comes before the interface is asked for, as Qt keeps the interface it has once made for an
    // object.
    installKitAccessibility();
    Window window(props(900, 600, std::nullopt, std::nullopt));
    window.show();
    QAccessibleInterface *pin = QAccessible::queryAccessibleInterface(window.header()->pinButton());
    ASSERT_NE(pin, nullptr);
    // Compared with the catalogue and not with an English text, so it holds in any language.
    EXPECT_EQ(pin->text(QAccessible::Name), appLocalizations().windowStayOnTop());
    EXPECT_TRUE(pin->state().checkable);
    for (const bool pinned : {true, false}) {
        // Goes through the reader's action and not a click. After each turn the header, the window
        // flag and the state read out have to agree.
        pin->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(window.header()->pinned(), pinned);
        EXPECT_EQ(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), pinned);
        EXPECT_EQ(pin->state().checked, pinned);
    }
}

TEST(Window, TheFocusRingShowsOnlyOnceTheKeyboardMovesTheFocus) {
    Window window(props(900, 600, std::nullopt, std::nullopt));
    auto *page = new PlaceholderPage(QStringLiteral("/"));
    window.setContent(page);
    window.show();
    window.activateWindow();
    // Activation comes from the window system and takes time; without it no widget has the focus
    // that the following lines ask about.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    WindowHeader *header = window.header();
    IconButton *pin = header->pinButton();
    // Opening hands the page's first control the focus, not the title bar's
    // (made first), and nobody pressed a key.
    auto *text = page->findChild<QLabel *>();
    ASSERT_EQ(QApplication::focusWidget(), text);
    EXPECT_FALSE(pin->showsFocus());
    EXPECT_EQ(ringPixels(*pin), 0);

    // Tab goes on to every control of the title bar, each drawn with its
    // ring, then comes round to the page's text again.
    const QList<IconButton *> controls{pin, header->minimizeButton(), header->maximizeButton(),
                                       header->closeButton()};
    for (IconButton *expected : controls) {
        // Sent to whatever has the focus at that moment, so each pass starts where the one before
        // arrived.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), expected);
        EXPECT_TRUE(expected->showsFocus());
        EXPECT_GT(ringPixels(*expected), 0);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pin);
    EXPECT_TRUE(pin->showsFocus());
    EXPECT_GT(ringPixels(*pin), 0);
    // Backwards from the pin: the first step reaches the page's text, the second comes round to
    // the last control of the title bar.
    QTest::keyClick(pin, Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), header->closeButton());
    EXPECT_TRUE(header->closeButton()->showsFocus());

    // Leaving the window and coming back keeps the ring; a click drops it
    // (pressed and released off the button, so nothing is toggled).
    QWidget other;
    // A second window takes the activation away, so that the focus returns to the button for a
    // reason other than a key.
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(header->closeButton()->showsFocus());
    QTest::mousePress(header->closeButton(), Qt::LeftButton);
    // The release lies outside the button, so no click comes of it; a click would ask the window
    // to close.
    QTest::mouseRelease(header->closeButton(), Qt::LeftButton, {}, QPoint(-20, -20));
    // Focus and ring are separate states: the button keeps the first and loses the second.
    EXPECT_TRUE(header->closeButton()->hasFocus());
    EXPECT_FALSE(header->closeButton()->showsFocus());
    EXPECT_EQ(ringPixels(*header->closeButton()), 0);
}

TEST(Window, ItsOwnDialogTakingTheFocusIsNoLossOfIt) {
    // A file dialog is a window of its own: while the customer is in it the
    // app is in use, and its drawing (the dialog's too) must not pause.
    Window window(props(900, 600, std::nullopt, std::nullopt));
    window.setContent(new PlaceholderPage(QStringLiteral("/")));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Attached only once the window is active, so its own first activation is not among the
    // reports.
    QSignalSpy reports(&window, &Window::activeChanged);
    // Reads the newest report each time it is called, and needs at least one to be there.
    const auto lastReport = [&reports] { return reports.constLast().constFirst().toBool(); };

    auto *dialog = new QDialog(&window);
    // The dialog deletes itself once closed, so its pointer must not be used after close().
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
    // (Asked of the window system: the offscreen one lets a widget's own
    // activation stop at its owner.)
    dialog->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
    // Without a report the loop below would pass without having checked anything.
    ASSERT_FALSE(reports.isEmpty());
    // More than one report is allowed while the activation passes to the dialog, but none may say
    // that the app was left.
    for (const QList<QVariant> &report : reports)
        EXPECT_TRUE(report.constFirst().toBool());

    // Back from the dialog, then over to a window that is not its own.
    dialog->close();
    window.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }));
    // Not a report of a loss left over from the change of windows: the newest one says active.
    EXPECT_TRUE(lastReport());
    QWidget other;
    other.show();
    other.windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&other] { return QApplication::activeWindow() == &other; }));
    // A window without this one as its owner does count as leaving.
    EXPECT_FALSE(lastReport());
}

TEST(Window, TheTitleBarReadsItsTextsAgainOnALanguageSwitch) {
    // The English names below are fixed texts, so the language is set here and not taken from the
    // machine.
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
    Window window(props(900, 600, std::nullopt, std::nullopt));
    WindowHeader *header = window.header();
    EXPECT_EQ(header->minimizeButton()->accessibleName(), QStringLiteral("Minimize"));
    EXPECT_EQ(header->closeButton()->accessibleName(), QStringLiteral("Close"));

    // Vietnamese too, for which the toolkit ships no translation of its own:
    // the names come from the app's catalogue in every language.
    for (const char *language : {"ru", "vi"}) {
        applyToolkitLocale(LocaleId::fromString(QString::fromLatin1(language)));
        // Qt passes a language change sent to the application on to its windows. The event is
        // posted, so nothing has changed until the events are drained.
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new QEvent(QEvent::LanguageChange));
        tw::test::drainEvents();
        const QList<IconButton *> buttons{header->pinButton(), header->minimizeButton(),
                                          header->closeButton()};
        for (IconButton *button : buttons) {
            // Checked on its own, because an empty name would also differ from every English one.
            EXPECT_FALSE(button->accessibleName().isEmpty()) << language;
            for (const char *english : {"Stay on Top", "Minimize", "Close"})
                EXPECT_NE(button->accessibleName(), QString::fromLatin1(english)) << language;
        }
    }
    // The language belongs to the process, not to this window; the tests that follow find English
    // again.
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
}

TEST(Window, ContentFillsTheAreaBelowTheHeaderUnderTheMessageLayer) {
    Window window(props(900, 600, std::nullopt, std::nullopt));
    auto *page = new PlaceholderPage(QStringLiteral("/tickets"));
    window.setContent(page);
    window.show();
    tw::test::drainEvents();
    // The header takes the top 40 pixels, which leaves 600 - 40 = 560 for the page and for the
    // message layer over it.
    EXPECT_EQ(page->mapTo(&window, QPoint(0, 0)), QPoint(0, 40));
    EXPECT_EQ(page->size(), QSize(900, 560));
    EXPECT_EQ(window.messageLayer()->size(), QSize(900, 560));
    EXPECT_EQ(window.header()->height(), 40);

    // showNotifier from inside a page reaches the window's message layer.
    showNotifier(page, QStringLiteral("saved"));
    // Has to hold before the first message is read in the next line.
    ASSERT_EQ(window.messageLayer()->messages().size(), 1);
    EXPECT_EQ(window.messageLayer()->messages()[0].text, QStringLiteral("saved"));
}

TEST(Window, APointerMovingOverAnyPartIsReported) {
    Window window(props(900, 600, std::nullopt, std::nullopt));
    auto *page = new PlaceholderPage(QStringLiteral("/"));
    window.setContent(page);
    window.show();
    QSignalSpy moved(&window, &Window::pointerMoved);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // The event goes to the page and not to the window, which has to notice it all the same, and
    // count it once.
    QCoreApplication::sendEvent(page, &move);
    EXPECT_EQ(moved.count(), 1);
    // A widget outside the window gets the same event; the count must not move.
    QWidget elsewhere;
    QCoreApplication::sendEvent(&elsewhere, &move);
    EXPECT_EQ(moved.count(), 1);
}

TEST(PlaceholderPage, SaysPlainlyThatTheScreenIsNotBuilt) {
    PlaceholderPage page(QStringLiteral("/ticket_detail"));
    EXPECT_EQ(PlaceholderPage::textFor(QStringLiteral("/ticket_detail")),
              QStringLiteral("/ticket_detail: this screen is not built yet"));
    const QLabel *label = page.findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("/ticket_detail: this screen is not built yet"));
    // A route is shown letter for letter, even if it should contain something that looks like
    // markup.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(page.accessibleName().isEmpty());
}

namespace {

// The columns of `image` that hold ink (any dark pixel).
std::pair<int, int> inkColumns(const QImage &image) {
    // Starting from the width and -1, a picture without ink gives a first column greater than the
    // last, which is how the caller tells that nothing was drawn.
    int first = image.width();
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) < 128) {
                // Every row can widen the range, so it covers the outermost ink of the whole
                // picture and not that of one line.
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST(TitleText, DrawsItsGlyphsAtTheStartEdgeAndAgainForANewFont) {
    QWidget host;
    host.resize(400, 40);
    // Fills the host with the white set below. Otherwise a dark background could be taken for ink.
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    host.setPalette(palette);
    auto *title = new TitleText(QStringLiteral("潮井加速器"), host.font(), &host);
    title->setGeometry(0, 0, 400, 40);
    // Completes the drawing before the mask is read; the title may still be at work on it after
    // its construction.
    title->finishDrawing();
    const QImage mask = title->mask();
    ASSERT_FALSE(mask.isNull());
    EXPECT_EQ(title->accessibleName(), QStringLiteral("潮井加速器"));
    EXPECT_GT(title->sizeHint().width(), 0);

    // The start edge changes sides with the direction. In a picture 400 wide the ink has to begin
    // before column 100 from left to right, and end after column 300 from right to left.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        title->setLayoutDirection(direction);
        const QImage drawn = host.grab().toImage();
        const auto [first, last] = inkColumns(drawn);
        ASSERT_GE(last, first) << "the glyphs are drawn";
        if (direction == Qt::LeftToRight)
            EXPECT_LT(first, drawn.width() / 4);
        else
            EXPECT_GT(last, drawn.width() * 3 / 4);
    }

    QFont larger = title->font();
    larger.setPixelSize(30);
    title->setFont(larger);
    // The new font needs a mask of its own, which has to be complete before its height is compared
    // with the old copy.
    title->finishDrawing();
    EXPECT_GT(title->mask().height(), mask.height()) << "drawn again in the new font";
}

TEST(MaskFile, KeepsTheAlphaAndRefusesAnythingButAWholeMask) {
    // Width and height differ and two opposite corners are marked, so rows and columns mixed up
    // would show in the comparison.
    QImage mask(7, 3, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    mask.setPixelColor(0, 0, QColor(0, 0, 0, 255));
    // Neither clear nor opaque, so the alpha has to survive as a value and not just as on or off.
    mask.setPixelColor(6, 2, QColor(0, 0, 0, 90));
    const QByteArray bytes = encodeMask(mask);
    EXPECT_EQ(decodeMask(bytes), mask);

    QByteArray wrongMagic = bytes;
    wrongMagic[0] = 'X';
    QByteArray tooLarge = bytes;
    // Changes only the high byte of the width; the low byte stays 7, which makes 0x7f07 = 32519.
    tooLarge[5] = char(0x7f); // width 0x7f07
    // Each row departs from a good mask in one way. The two that are off by a byte show that the
    // length has to match the size in the header exactly.
    const struct {
        const char *what;
        QByteArray bytes;
    } refused[] = {
        {"empty", {}},
        {"header only", bytes.left(12)},
        {"one byte short", bytes.chopped(1)},
        {"one byte over", bytes + '\0'},
        {"another file", wrongMagic},
        {"a size past the limit", tooLarge},
        {"a PNG", QByteArray("\x89PNG\r\n\x1a\n0000000000000000", 24)},
    };
    for (const auto &c : refused)
        EXPECT_TRUE(decodeMask(c.bytes).isNull()) << c.what;
    // A null image becomes no bytes at all, and no bytes are read back as a null image.
    EXPECT_TRUE(encodeMask(QImage()).isEmpty());
}

TEST(TitleText, AMaskKeptInTheCacheIsReadBackWithoutDrawing) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    // The app's root keeps one; here the test does, for its own life.
    const ProcessWideInstance<TitleMasks> masks(cache.path());
    const QString text = QStringLiteral("潮井加速器");
    QFont font = QApplication::font();
    // A fixed size, so the same text and font can be asked for again further down.
    font.setPixelSize(22);

    // The first title draws its mask and keeps it.
    QImage drawn;
    {
        // Lives in a scope of its own, so nothing but the file can hand the picture on to the next
        // title.
        TitleText first(text, font);
        EXPECT_TRUE(first.isDrawing());
        first.finishDrawing();
        drawn = first.mask();
    }
    const QStringList kept = QDir(cache.path()).entryList({QStringLiteral("*.mask")}, QDir::Files);
    // One title leaves exactly one file, whose name is used again below.
    ASSERT_EQ(kept.size(), 1);

    // Another start: the same text in the same font is ready at once, the
    // same picture; another font is drawn.
    TitleText again(text, font);
    // Ready from the constructor on: the kept picture was found, and finishDrawing() is not
    // needed.
    EXPECT_FALSE(again.isDrawing());
    // QImage takes pictures in different formats for different, so both are brought to one format
    // before they are compared.
    EXPECT_EQ(again.mask().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QFont other = font;
    other.setPixelSize(30);
    TitleText larger(text, other);
    // The font size is part of what a picture is kept under, so the one of 22 pixels is not used
    // for 30.
    EXPECT_TRUE(larger.isDrawing());
    larger.finishDrawing();

    // A damaged picture is drawn again, and kept anew.
    QFile damaged(QDir(cache.path()).filePath(kept.first()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write("not a picture");
    // Closed before the next title is made, so that it finds the damaged bytes in the file and not
    // an empty one.
    damaged.close();
    TitleText repaired(text, font);
    // A file that cannot be decoded counts as no file, and the title falls back to drawing.
    EXPECT_TRUE(repaired.isDrawing());
    repaired.finishDrawing();
    // Read from the same path: the new picture has replaced the damaged one under its old name.
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(decodeMask(damaged.readAll()),
              repaired.mask().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

} // namespace
