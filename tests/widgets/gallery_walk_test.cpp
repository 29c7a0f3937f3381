#include "gallery_walk.h"

namespace tw {
namespace {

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
