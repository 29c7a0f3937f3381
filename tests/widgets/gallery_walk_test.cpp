#include "common/debouncer.h"
#include "gallery_walk.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "ui_support/navigation.h"

namespace tw {
namespace {
// The kit logs through the app's logger and debounces through the app's one
// debouncer, which the composition root makes in the app.
const auto *const kProcessWide = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::CommonPrint, tw::Debouncer, tw::Navigation>);

TEST(GalleryWalkTest, EveryControlIsReachableByTabAndNamed) {
    test::walkGallery();
}

TEST(GalleryWalkTest, PersianPagesAreRightToLeftAndStillWalkable) {
    gallery::GalleryWindow window;
    window.setLanguage("fa");
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    test::walkGallery();
    window.setLanguage("en");
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}

} // namespace
} // namespace tw
