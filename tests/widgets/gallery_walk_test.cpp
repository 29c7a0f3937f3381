#include "common/debouncer.h"
#include "gallery_walk.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "ui_support/navigation.h"
#include "widgets/theme.h"

namespace tw {
namespace {
// The kit logs through the app's logger and debounces through the app's one
// debouncer, which the composition root makes in the app.
const auto *const kGalleryWalkTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::ToolkitTranslations,
                                         tw::CommonPrint, tw::Debouncer, tw::Navigation,
                                         tw::Theme>);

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
