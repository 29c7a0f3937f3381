// A message as the running app shows it: the window with its title bar and
// the first page, the message handed to the message manager, which holds it
// back until the home page gives the layer a safe offset. With
// TIDEWELL_SCREENSHOTS=<folder> the window is saved there as
// "message-card.png" (the Xvfb run of this test does so into the build's
// screenshots folder). Animations run on the manual clock.
#include "event_loop.h"
#include "l10n/message_lookup.h"
#include "manager/message_manager.h"
#include "process_wide_environment.h"
#include "shell/message_layer.h"
#include "shell/placeholder_page.h"
#include "shell/window.h"
#include "widgets/motion.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace tw {
namespace {

const auto *const kMessageScreenTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, Theme>);

using test::drainEvents;

// The share of pixels in `area` that differ from the page's own colour.
double markedShare(const QImage &image, const QRect &area, const QColor &page) {
    int marked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            marked += image.pixelColor(x, y) != page;
    return double(marked) / double(area.width() * area.height());
}

TEST(MessageScreenTest, AMessageWaitsForTheSafeOffsetThenShowsAsACard) {
    theme().install();
    ManualAnimationClock clock;
    WindowProps props;
    props.width = 900;
    props.height = 600;
    Window window(props);
    window.setContent(new PlaceholderPage(QStringLiteral("/")));
    window.show();
    MessageManager messages(window);

    messages.message(QStringLiteral("The configuration was saved"));
    clock.advance(MessageLayer::kAnimationMs);
    EXPECT_TRUE(window.messageLayer()->cards().isEmpty()); // no safe offset yet

    // Beside a navigation rail 80 wide, as the home page reports it.
    messages.setSafeMessageOffset(QPointF(80, 0));
    clock.advance(MessageLayer::kAnimationMs + 50);
    drainEvents();
    ASSERT_EQ(window.messageLayer()->cards().size(), 1);
    const MessageCard *card = window.messageLayer()->cards().first();
    EXPECT_DOUBLE_EQ(card->progress(), 1.0);
    // At the bottom start corner, moved clear of the rail.
    const QRect onWindow(card->mapTo(&window, QPoint(0, 0)), card->size());
    EXPECT_GE(onWindow.left(), 80);
    EXPECT_LE(onWindow.left(), 80 + 16);
    EXPECT_GE(onWindow.bottom(), props.height - 16 - 8);

    const QImage image = window.grab().toImage();
    const qreal ratio = window.devicePixelRatioF();
    const QColor page = image.pixelColor(QPoint(450, 300) * ratio);
    const QRect scaled(onWindow.topLeft() * ratio, onWindow.size() * ratio);
    // The card is drawn: its surface differs from the page behind it.
    EXPECT_GT(markedShare(image, scaled.adjusted(4, 4, -4, -4), page), 0.5);

    const QString folder = qEnvironmentVariable("TIDEWELL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("message-card.png"))));
    }

    // Gone 3 s after it appeared (and slid out).
    clock.advance(MessageLayer::kLifetimeMs);
    clock.advance(MessageLayer::kAnimationMs);
    drainEvents();
    EXPECT_TRUE(window.messageLayer()->messages().isEmpty());
}

} // namespace
} // namespace tw
