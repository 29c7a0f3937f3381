// Every download a screen makes has its cap, kept while the answer arrives:
// an address that answers without a length and would go on for 64 MiB is
// cut off once past the cap, and nothing is shown. The payment channel's
// icon (256 KiB), the notice's image (10 MiB) and the dashboard's banner
// (8 MiB).

#include "pages/shop/channel_icon_cache.h"
#include "pages/support/notice_card.h"
#include "tabs/dashboard/banner_carousel.h"

#include "shop_fixture.h"

#include "fake_page_clock.h"
#include "log_capture.h"
#include "loopback_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace tw {
namespace {

constexpr size_t kEndless = size_t(64) * 1024 * 1024;

// Serves "/endless.png": chunks of 64 KiB, no length, up to 64 MiB; counts
// how far it got.
struct EndlessServer {
    EndlessServer() {
        loopback.server.Get("/endless.png",
                            [this](const httplib::Request &, httplib::Response &res) {
                                res.set_chunked_content_provider(
                                    "image/png", [this](size_t offset, httplib::DataSink &sink) {
                                        const std::string block(64 * 1024, 'x');
                                        if (offset >= kEndless) {
                                            sink.done();
                                            return true;
                                        }
                                        streamed = offset;
                                        return sink.write(block.data(), block.size());
                                    });
                            });
        loopback.start();
    }
    ~EndlessServer() { loopback.stop(); }
    QString address() const {
        return QStringLiteral("http://127.0.0.1:%1/endless.png").arg(loopback.port);
    }
    test::LoopbackServer loopback;
    std::atomic<size_t> streamed{0};
};

TEST(ScreenDownloads, AnEndlessAnswerIsCutOffAtTheCap) {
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::ShopFixture f;
        test::LogCapture log;
        EndlessServer server;
        const Download download = c.start(f, server.address(), log);
        ASSERT_TRUE(f.waitFor(download.ended));
        EXPECT_FALSE(download.shown());
        // Not the whole answer. What the server got to send beyond the cap is
        // what the sockets' buffers took before the download ended, and on
        // loopback the kernel may grow those to tens of MiB (32 MiB for
        // receiving on the test machine), so it says nothing about how soon
        // the download ended; a download that went on would take all 64 MiB.
        EXPECT_LT(server.streamed.load(), kEndless - size_t(8) * 1024 * 1024);
    }
}

} // namespace
} // namespace tw
