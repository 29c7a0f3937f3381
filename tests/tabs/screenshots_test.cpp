// Screenshots for the eye (build/screenshots): the proxies view with cards of
// the three types, the profiles page, the edit page and the editor; light,
// dark and Persian, 1280 and 400 px wide.

#include "../controller/controller_fixture.h"
#include "../controller/harness_screens.h"
#include "screen_look.h"

#include "l10n/locale_id.h"
#include "pages/editor/editor_page.h"
#include "providers/derived_states.h"
#include "tabs/profiles/edit_profile.h"
#include "tabs/profiles/profiles_tab.h"
#include "tabs/proxies/proxies_tab.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"
#include "widgets/theme.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

namespace tw {
namespace {

// Renders the app's main pages in a bare window and saves each as a PNG. The test fills a harness
// store once, then for each look and width builds a fresh window and navigator, shows the proxies
// page in its card types and pushes the profiles, edit and editor pages on top of one another.
// Every grab is preceded by settleUi, which runs several rounds because handling one event can
// post more, and which flushes deferred deletes explicitly since processEvents alone may leave
// them queued.
void settleUi() {
    for (int i = 0; i < 6; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(ProxiesProfilesScreenshots, Saved) {
    // The variable is process-wide, so it is removed again at the end of the test.
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    theme().install();
    const QString folder = test::binScreenshotFolder();
    QDir().mkpath(folder);
    test::ControllerHarness h;
    const ScreenContext context = test::screensOf(h);
    h.addCurrentProfile(test::smallProfile());
    test::runTask(h.controller().applyProfile());
    h.settle();
    Profile remote = Profile::normal(QString("Remote 🌊"), "http://127.0.0.1:9/sub");
    remote.id = "u1";
    // The LL suffix keeps the shifts in 64 bits: 5LL << 30 is 5368709120, which a 32-bit int
    // cannot hold.
    remote.subscriptionInfo = SubscriptionInfo{1LL << 30, 5LL << 30, 100LL << 30, 1893456000};
    remote.lastUpdateDate = DateTime::now();
    h.writeProfile("u1", test::otherProfile());
    h.store().profiles().setProfile(remote);
    // A delay of every look: none, under test, time-out, fast, slow.
    h.proxies().setDelay(Delay{"HK-02", h.proxies().getRealTestUrl(std::nullopt), 0});
    h.proxies().setDelay(Delay{"jp-01", h.proxies().getRealTestUrl(std::nullopt), -1});

    for (const test::ScreenLook &look : test::kScreenLooks) {
        test::applyScreenLook(look);
        for (const int width : {1280, 400}) {
            // Look and width both go into the file name, so the six images of one pass don't
            // overwrite those of another.
            const QString suffix = QStringLiteral("%1_%2").arg(look.name).arg(width);
            // The store's width is set apart from the window's own size, so both must take the
            // same value.
            h.store().viewWidth().set(width);
            QWidget window;
            window.resize(width, 640);
            auto *navigator = new Navigator(&window);
            navigator->setGeometry(window.rect());
            ProxiesTab::OffsetMap offsets;
            auto *proxies = new ProxiesTab(context, offsets, QString("Proxies"));
            navigator->setInitialPage(proxies);
            window.show();
            for (const ProxyCardType type :
                 {ProxyCardType::expand, ProxyCardType::shrink, ProxyCardType::min}) {
                // Changing a copy of the current style leaves its other settings as they were.
                ProxiesStyle style = h.store().config().proxiesStyle;
                style.cardType = type;
                h.store().proxiesStyleSetting().set(style);
                settleUi();
                window.grab().save(
                    folder + QStringLiteral("/proxies_%1_%2.png").arg(enumName(type), suffix));
            }
            // The page is never popped, so the result is only held, not awaited; waiting here
            // would stall the test.
            auto profilesPushing =
                navigator->push<bool>(std::make_unique<CommonRoute>(new ProfilesTab(context)));
            settleUi();
            window.grab().save(folder + QStringLiteral("/profiles_%1.png").arg(suffix));
            auto editPushing = navigator->push<bool>(
                std::make_unique<CommonRoute>(new EditProfile(context, remote)));
            settleUi();
            window.grab().save(folder + QStringLiteral("/edit_profile_%1.png").arg(suffix));
            EditorPage::Options options;
            options.title = "Remote";
            options.content = QString::fromUtf8(test::smallProfile());
            // The co_return makes this lambda a coroutine that finishes without saving anything.
            options.onSave = [](QWidget *, QString) -> QCoro::Task<void> { co_return; };
            auto editorPushing = navigator->push<QString>(
                std::make_unique<CommonRoute>(new EditorPage(context, options)));
            settleUi();
            window.grab().save(folder + QStringLiteral("/editor_%1.png").arg(suffix));
        }
    }
    test::resetScreenLook();
    qunsetenv("TIDEWELL_REDUCED_MOTION");
}

} // namespace
} // namespace tw
