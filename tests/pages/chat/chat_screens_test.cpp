// The chat pages drawn in light, dark and Persian at two window sizes: the
// loading cover, a shown chat, the error with its retry button and the
// runtime prompt. Saved under TIDEWELL_SCREENSHOTS when set (the Xvfb run).
// The web view is a fake: a plain white page with a line of text.

#include "fake_chat_view.h"
#include "screen_look_fixture.h"

#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "log/common_print.h"
#include "process_wide_environment.h"

#include "common/color_scheme.h"
#include "fake_page_clock.h"
#include "pages/chat/customer_service_page.h"
#include "pages/chat/salesmartly_chat_controller.h"
#include "pages/chat/salesmartly_customer_service_page.h"
#include "panel/config_service.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

// Each test case takes one look and, at each window size, walks a customer service page through
// its visible states, taking a picture of each. deps() wires the fixture's config, clock and fake
// runtime into the page, open() shows that page in a fresh navigator, and shoot() grabs the
// navigator. The test plays the web page's side through the last view recorded in the view
// factory. Apart from the pictures, only the retry label and the missing runtime are checked.
const auto *const kChatScreensTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new ProcessWideEnvironment<l10n::MessageLookup, CommonPrint, ToolkitTranslations, Theme>);

using Variant = test::ScreenLook;

class ChatScreens : public test::ScreenLookFixture<::testing::Test, Variant> {
protected:
    // The page holds pointers to the fixture's fakes, and fakeChat, declared after navigator,
    // would otherwise be destroyed before it.
    void TearDown() override {
        navigator.reset();
        ScreenLookFixture::TearDown();
    }
    ScreenContext deps() {
        // Wraps pageFactory() rather than replacing it, so views still records the view and last()
        // can reach it.
        fakeChat.makeView = [this](const ChatViewOptions &o, const ChatViewEvents &e,
                                   QWidget *parent) {
            ChatView *v = views.pageFactory()(o, e, parent);
            QWidget *w = v->widget();
            // A plain child widget paints no background of its own; the fixed colours keep the
            // fake page white in the dark look too.
            w->setAutoFillBackground(true);
            QPalette p = w->palette();
            p.setColor(QPalette::Window, Qt::white);
            p.setColor(QPalette::WindowText, Qt::black);
            w->setPalette(p);
            auto *layout = new QVBoxLayout(w);
            layout->addWidget(new QLabel(QStringLiteral("Hello! How can we help you today?"), w), 0,
                              Qt::AlignTop);
            return v;
        };
        ScreenContext d;
        d.config = &config;
        d.makeClock = [this](QObject *) { return &clock; };
        d.shell.openUrl = [](const QUrl &, const QString &) { return true; };
        d.chat = &fakeChat;
        return d;
    }
    // The caller's new page is already built when the previous navigator is destroyed here.
    template <class Page> Page *open(Page *page, QSize size) {
        navigator = std::make_unique<Navigator>();
        navigator->resize(size);
        navigator->setInitialPage(page);
        navigator->show();
        pump();
        return page;
    }
    // Several rounds, because handling one event can queue work for the next.
    static void pump() {
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }
    void shoot(const QString &what, QSize size) {
        pump();
        saveScreenshot(*navigator, screenshotFolder("TIDEWELL_SCREENSHOTS"),
                       QStringLiteral("chat-%1-%2-%3x%4.png")
                           .arg(what, QString::fromLatin1(GetParam().name))
                           .arg(size.width())
                           .arg(size.height()));
    }

    ConfigService config;
    FakePageClock clock;
    FakeViewFactory views;
    std::unique_ptr<Navigator> navigator;
    FakeChatRuntime fakeChat;
};

TEST_P(ChatScreens, CoverChatErrorAndPrompt) {
    for (const QSize size : {QSize(1280, 800), QSize(400, 760)}) {
        // The previous size's pass left this false.
        fakeChat.runtime = true;
        fakeChat.clearCheck();
        auto *page = open(new SalesmartlyCustomerServicePage(deps(), "https://s.example/"), size);
        shoot(QStringLiteral("cover"), size);
        // Needs the view made during open(); with none made, last() is null.
        views.last()->finishLoad();
        shoot(QStringLiteral("chat"), size);
        // The failure reaches a view that has already finished loading, so the error replaces a
        // shown chat.
        views.last()->failLoad(QStringLiteral("CONNECTION -105"),
                               QStringLiteral("net::ERR_NAME_NOT_RESOLVED"));
        EXPECT_EQ(page->chatController()->retryButtonText(), QStringLiteral("重试 (2/3)"));
        shoot(QStringLiteral("error"), size);

        fakeChat.runtime = false;
        fakeChat.clearCheck();
        auto *prompted =
            open(new SalesmartlyCustomerServicePage(deps(), "https://s.example/"), size);
        pump();
        EXPECT_FALSE(prompted->isRuntimeAvailable());
        shoot(QStringLiteral("prompt"), size);
    }
}

// Three looks, two sizes and four states give 24 pictures. Each name ends up in both the test name
// and the file name, so it must be unique and use only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Variants, ChatScreens,
                         ::testing::Values(Variant{"light", Brightness::light, "en"},
                                           Variant{"dark", Brightness::dark, "en"},
                                           Variant{"persian", Brightness::light, "fa"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tw::test
