/*
 * Checks the widget kit in a process whose device pixel ratio is 2. The first test compares widget
 * sizes, which are in logical pixels, with a grabbed pixmap, which counts device pixels, and then
 * places a side sheet. The second hands over to the shared gallery walk. Both rely on process-wide
 * services from a global environment that is registered during static initialisation, so it stands
 * before any test runs.
 */
#include "base/process_wide.h"
#include "common/debouncer.h"
#include "gallery_walk.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "ui_support/navigation.h"
#include "widgets/base_navigator.h"
#include "widgets/theme.h"

#include "widgets/icons.h"
#include "widgets/page_route.h"
#include "widgets/sheets.h"

#include <QLabel>

namespace tw {
namespace {
// The kit logs through the app's logger and debounces through the app's one
// debouncer, which the composition root makes in the app.
const auto *const kScaleTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::ToolkitTranslations,
                                         tw::CommonPrint, tw::Debouncer, tw::Navigation,
                                         tw::Theme>);

TEST(ScaleTwoTest, LogicalGeometryStaysAndSnapshotsKeepThePixelRatio) {
    test::NavigatorWindow window({800, 600});
    ASSERT_DOUBLE_EQ(window.window->devicePixelRatioF(), 2.0);
    window.navigator->setInitialPage(new QLabel("home"));
    IconButton button("close", "Close");
    EXPECT_EQ(button.sizeHint(), QSize(40, 40));
    const QPixmap snapshot = window.navigator->grab();
    EXPECT_DOUBLE_EQ(snapshot.devicePixelRatio(), 2.0);
    EXPECT_EQ(snapshot.size(), QSize(1600, 1200));

    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    // Desktop mode makes showSheet build a side sheet. With reduced motion it is at its final
    // place at once: 800 - 320 = 480 from the left, in logical pixels.
    const ProcessWideInstance<ViewModeSource> desktop([] { return ViewMode::desktop; });
    test::Pending<std::optional<int>> sheet;
    sheet.start(showSheet<int>(window.navigator, new QLabel("body"), "Options"));
    auto *route = qobject_cast<ModalRoute *>(window.navigator->topRoute());
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->content()->geometry(), QRect(800 - 320, 0, 320, 600));
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

TEST(ScaleTwoTest, TheGalleryWalkHolds) {
    test::walkGallery();
}

} // namespace
} // namespace tw
