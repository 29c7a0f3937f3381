// Every download a screen makes has its cap, kept while the answer arrives,
// and the whole-download limit: an address that answers without end is cut
// off once past the cap (or, trickling, once past the limit), and nothing is
// shown. The payment channel's icon (256 KiB), the notice's image (10 MiB)
// and the dashboard's banner (8 MiB).

#include "pages/shop/channel_icon_cache.h"
#include "pages/support/notice_card.h"
#include "tabs/dashboard/banner_carousel.h"

#include "shop_fixture.h"

#include "endless_server.h"
#include "fake_page_clock.h"
#include "log_capture.h"
#include "system/request.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tw {
namespace {

TEST(ScreenDownloads, AnEndlessAnswerIsCutOffAtTheCapOrTheWholeLimit) {
    // Starts the screen's download of `address`; answers whether it has
    // ended, and whether something is shown after all.
    struct Download {
        std::function<bool()> ended;
        std::function<bool()> shown;
    };
    const struct {
        const char *what;
        qint64 cap;
        std::function<Download(test::ShopFixture &, const QString &, test::LogCapture &)> start;
    } cases[] = {
        {"a payment channel's icon", ChannelIconCache::kMaxIconBytes,
         [](test::ShopFixture &f, const QString &address, test::LogCapture &) {
             EXPECT_FALSE(f.icons.icon(address).has_value()) << "fetching";
             return Download{[&f, address] { return f.icons.icon(address).has_value(); },
                             [&f, address] { return !f.icons.icon(address)->isNull(); }};
         }},
        {"a notice's image", NoticeImage::kMaxBytes,
         [](test::ShopFixture &f, const QString &address, test::LogCapture &) {
             auto *image = new NoticeImage(address, f.root);
             return Download{[image] { return image->failed() || image->hasImage(); },
                             [image] { return image->hasImage(); }};
         }},
        {"a dashboard banner", BannerCarousel::kMaxImageBytes,
         [](test::ShopFixture &f, const QString &address, test::LogCapture &log) {
             auto *clock = new test::FakePageClock(f.root);
             auto *banners = new BannerCarousel(f.context, *clock, f.root);
             banners->setItems({Carousel{address, QStringLiteral("https://example.com/")}});
             return Download{[banners, &log, address] {
                                 return banners->hasImage(address) ||
                                        log.contains(
                                            QStringLiteral("A banner image could not be loaded"));
                             },
                             [banners, address] { return banners->hasImage(address); }};
         }},
    };
    for (const auto pace : {test::EndlessServer::Pace::flood, test::EndlessServer::Pace::trickle})
        for (const auto &c : cases) {
            // A trickle meets the whole-download limit, shortened here.
            request().setDownloadTimeouts(
                Request::kDownloadSendTimeout, Request::kDownloadReceiveTimeout,
                pace == test::EndlessServer::Pace::flood ? Request::kDownloadWholeTimeout
                                                         : std::chrono::milliseconds(400));
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(pace == test::EndlessServer::Pace::flood ? "flood" : "trickle");
            test::ShopFixture f;
            test::LogCapture log;
            request().forgetLargestHeldAnswer();
            test::EndlessServer server(pace);
            const Download download = c.start(f, server.url(QStringLiteral("/endless.png")), log);
            ASSERT_TRUE(f.waitFor(download.ended));
            EXPECT_FALSE(download.shown());
            EXPECT_TRUE(log.contains(pace == test::EndlessServer::Pace::flood
                                         ? QStringLiteral("ended: larger than")
                                         : QStringLiteral("ended: not finished within 400 ms")));
            // Never more than the cap and the network layer's buffer in
            // memory. (What the server got to send says little: on loopback
            // the kernel's socket buffers take tens of MiB.)
            EXPECT_LE(request().largestHeldAnswer(), c.cap + test::kHeldSlack);
        }
    request().setDownloadTimeouts(Request::kDownloadSendTimeout, Request::kDownloadReceiveTimeout);
}

} // namespace
} // namespace tw
