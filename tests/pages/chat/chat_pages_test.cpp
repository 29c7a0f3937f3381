// The chat pages offscreen over fake web views: which body shows when, the
// runtime prompt and its re-check, the error panel with its button, the
// keyboard and the names.

#include "fake_chat_view.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"
#include "widgets/theme.h"

#include "event_loop.h"
#include "fake_page_clock.h"
#include "panel_standin_fixture.h"

#include "l10n/app_localizations.h"
#include "pages/chat/chat_entry.h"
#include "pages/chat/chat_layers.h"
#include "pages/chat/chatwoot_chat_controller.h"
#include "pages/chat/chatwoot_customer_service_page.h"
#include "pages/chat/crisp_chat_controller.h"
#include "pages/chat/customer_service_page.h"
#include "pages/chat/salesmartly_chat_controller.h"
#include "pages/chat/salesmartly_customer_service_page.h"
#include "pages/chat/web_runtime_prompt.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "panel/panel_settings.h"
#include "widgets/buttons.h"
#include "widgets/icons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

// As for the controller tests, with the theme added because real widgets are drawn here.
const auto *const kChatPagesTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint, Theme>);

// Labels come first and buttons after them, each in the order findChildren gives; the prompt test
// compares against that order. isVisibleTo the window looks at the widgets below it and so does
// not depend on the window itself being on screen.
QStringList visibleTexts(const QWidget *root) {
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root->window()) && !label->text().isEmpty())
            texts << label->text();
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(root->window()) && !button->text().isEmpty())
            texts << button->text();
    return texts;
}

// Each of the three chat pages, made over `context`.
using PageMaker = std::function<ChatPage *(const ScreenContext &)>;
// The makers return raw pointers without a parent; `show` takes over the ownership.
std::vector<PageMaker> everyChatPage() {
    return {
        [](const ScreenContext &d) {
            return new CustomerServicePage(d, std::nullopt, std::nullopt);
        },
        [](const ScreenContext &d) {
            return new ChatwootCustomerServicePage(d, "https://c.example", "tok", std::nullopt,
                                                   std::nullopt);
        },
        [](const ScreenContext &d) {
            return new SalesmartlyCustomerServicePage(d, "https://s.example/");
        },
    };
}

// Serves a remote configuration whose chat value is `crisp` for the next
// `times` fetches (negative: all), each answer `delayMs` late.
void serveChatValue(const QString &crisp, int times, int delayMs = 0) {
    const QString base = PanelStandin::instance().base();
    const Json config{{"host_source", toStd(base + "/")},
                      {"Customer", ""},
                      {"crisp", toStd(crisp)},
                      {"InviteLink", ""},
                      {"UpdateUrl", toStd(base + "/update.json")},
                      {"notice", 0},
                      {"exchange", 0},
                      {"TrafficDetails", 0},
                      {"OnlineTicket", 0},
                      {"hosts", Json::array({toStd(base)})},
                      {"Carousel", Json::array()},
                      {"Authentication", ""}};
    // The document is served as Base64 of its UTF-8 JSON, the form in which the configuration
    // service reads this path.
    PanelStandin::instance().script(QStringLiteral("/config.b64"), 200,
                                    dumpJsonUtf8(config).toBase64(), times, delayMs);
}

class ChatPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        PanelStandin::instance().reset();
        api = new ApiService;
        config = new ConfigService(api);
        // The two services need each other: the configuration service is built over the API
        // service, which is told about it afterwards.
        api->setConfigService(config);
        PanelSettings s;
        s.configSources = {PanelStandin::instance().base() + QStringLiteral("/config.b64")};
        config->setSettings(s);
    }
    void TearDown() override {
        // The page has to go before the members are destroyed. `fakeChat` is declared after `page`
        // and would otherwise be destroyed first, while a closing page still clears the cache
        // through it.
        page.reset();
        drainEvents();
    }
    // Prepares the fake runtime and returns a context that points into this fixture, so a page
    // made from it must not outlive the test.
    ScreenContext deps() {
        fakeChat.makeView = views.pageFactory();
        fakeChat.chatSettings.crispEmbedOrigin = QUrl("https://embed.example");
        fakeChat.chatSettings.crispClientOrigin = QUrl("https://client.example");
        fakeChat.chatSettings.runtimeDownloadUrl =
            QUrl("https://download.example/zh-cn/microsoft-edge/webview2/");
        ScreenContext c;
        c.config = config;
        // The suggested parent is ignored: each screen gets the fixture's own clock, so one
        // advance() moves the timers of whatever page is open.
        c.makeClock = [this](QObject *) { return &clock; };
        // Links are recorded and reported as opened; no browser is started.
        c.shell.openUrl = [this](const QUrl &url, const QString &) {
            opened << url;
            return true;
        };
        c.chat = &fakeChat;
        return c;
    }
    template <class Page> Page *show(Page *made) {
        // The new page already exists when this deletes the former one, so a pointer to an earlier
        // page is dead after the next call to show.
        page.reset(made);
        page->resize(400, 760);
        page->show();
        drainEvents();
        return made;
    }

    ApiService *api = nullptr;
    ConfigService *config = nullptr;
    FakePageClock clock;
    FakeViewFactory views;
    std::unique_ptr<QWidget> page;
    QList<QUrl> opened;
    FakeChatRuntime fakeChat;
};

TEST_F(ChatPagesTest, CrispPageFetchesItsIdShowsTheChatAndClearsTheCacheOnClosing) {
    auto *crisp = show(new CustomerServicePage(deps(), std::nullopt, std::nullopt));
    // The id comes from a configuration fetch over the local server, so it needs the event loop
    // and is not there right after showing.
    ASSERT_TRUE(waitUntil([&] { return crisp->websiteId().has_value(); }));
    EXPECT_EQ(*crisp->websiteId(), QStringLiteral("00000000-0000-4000-8000-000000000000"));
    ASSERT_NE(crisp->chatController(), nullptr);
    EXPECT_EQ(crisp->chatController()->state(), ChatLoadingState::loading);
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(views.last()->loads, std::vector<QUrl>{QUrl("https://embed.example/chat/embed/")});
    // The two origins allowed to the view are the ones deps() put into the chat settings.
    EXPECT_EQ(views.last()->options.providerOrigins,
              (QList<QUrl>{QUrl("https://embed.example"), QUrl("https://client.example")}));
    EXPECT_LE(crisp->chatView()->layers()->width(), 559);
    EXPECT_TRUE(crisp->chatView()->layers()->cover()->isVisible());

    views.last()->failLoad();
    ChatLayers *layers = crisp->chatView()->layers();
    // Cover and error panel take turns; at no time should the customer see both.
    EXPECT_TRUE(layers->errorPanel()->isVisible());
    EXPECT_FALSE(layers->cover()->isVisible());
    EXPECT_EQ(layers->retryButton()->text(), QStringLiteral("重试 (2/3)"));
    EXPECT_EQ(layers->retryButton()->accessibleName(), QStringLiteral("重试 (2/3)"));
    // The button acts at once: the second view is there without moving the clock.
    layers->retryButton()->click();
    EXPECT_EQ(crisp->chatController()->state(), ChatLoadingState::loading);
    EXPECT_EQ(views.count(), 2);
    // Deleting the page is how it closes. That must clear the cache and take the handlers off the
    // last view.
    page.reset();
    EXPECT_EQ(fakeChat.cacheClears, 1);
    EXPECT_TRUE(views.last()->handlersRemoved);
}

TEST_F(ChatPagesTest, CrispPageWithoutAConfigurationShowsLoadingFailedWithRetry) {
    PanelSettings broken;
    // This source gives no configuration, so the page never learns an id and there is nothing to
    // make a view for.
    broken.configSources = {QStringLiteral("http://127.0.0.1:9/config.b64")};
    config->setSettings(broken);
    auto *crisp = show(new CustomerServicePage(deps(), std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return crisp->errorMessage().has_value(); }));
    EXPECT_TRUE(crisp->errorMessage()->startsWith(QStringLiteral("Loading failed: ")));
    EXPECT_EQ(views.count(), 0);
    const QStringList texts = visibleTexts(crisp);
    EXPECT_TRUE(texts.contains(*crisp->errorMessage()));
    EXPECT_TRUE(texts.contains(appLocalizations().retry()));

    // The source is repaired while the page stays open, to show that its own retry button is
    // enough to recover.
    PanelSettings fixed;
    fixed.configSources = {PanelStandin::instance().base() + QStringLiteral("/config.b64")};
    config->setSettings(fixed);
    // The button is looked for by its visible text, because the page offers no accessor for this
    // one.
    for (QPushButton *b : crisp->findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == appLocalizations().retry())
            b->click();
    // The controller appears only after the new fetch has delivered the id.
    ASSERT_TRUE(waitUntil([&] { return crisp->chatController() != nullptr; }));
    EXPECT_FALSE(crisp->errorMessage());
}

TEST_F(ChatPagesTest, EveryPageShowsTheSamePromptAndTheRecheckShowsTheChatInPlace) {
    fakeChat.runtime = false;
    const AppLocalizations &l = appLocalizations();
    for (const PageMaker &make : everyChatPage()) {
        fakeChat.runtime = false;
        // The round before ended with a stored yes. Without forgetting it, this page would never
        // show its prompt.
        fakeChat.clearCheck();
        ChatPage *chat = show(make(deps()));
        ASSERT_TRUE(waitUntil([&] { return !chat->isRuntimeAvailable(); }));
        drainEvents();
        EXPECT_TRUE(chat->prompt()->isVisible());
        const QStringList texts = visibleTexts(chat->prompt());
        // The full list is compared, so an extra or missing text fails as well; title and
        // description come first because visibleTexts lists labels before buttons.
        EXPECT_EQ(texts, (QStringList{l.webView2NotInstalled(), l.webView2NotInstalledDesc(),
                                      l.downloadWebView2(), l.iHaveInstalledRetry()}));
        // A view may have been made all the same, but it must stay hidden. The widget is null once
        // the view's widget has been deleted.
        for (const auto &v : views.made) {
            if (v->widget()) {
                EXPECT_FALSE(v->widget()->isVisible()) << "never its web view";
            }
        }

        static_cast<QPushButton *>(chat->prompt()->downloadButton())->click();
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last().path(), QStringLiteral("/zh-cn/microsoft-edge/webview2/"));

        // The recheck button must not take the stored no: each press has to probe again, even when
        // the answer stays the same.
        const int asked = fakeChat.probes;
        static_cast<QPushButton *>(chat->prompt()->recheckButton())->click();
        drainEvents();
        EXPECT_EQ(fakeChat.probes, asked + 1) << "asked again on every press";
        EXPECT_TRUE(chat->prompt()->isVisible());

        // The engine turns up while the page is open; the same button now leads to the chat
        // without leaving the page.
        fakeChat.runtime = true;
        const int made = views.count();
        static_cast<QPushButton *>(chat->prompt()->recheckButton())->click();
        ASSERT_TRUE(waitUntil([&] { return chat->isRuntimeAvailable(); }));
        drainEvents();
        EXPECT_FALSE(chat->prompt()->isVisible());
        // The Crisp page may still be waiting for its id from the configuration, so its view can
        // come later than that of the others.
        if (dynamic_cast<CustomerServicePage *>(chat)) {
            ASSERT_TRUE(waitUntil([&] { return views.count() > made; }));
        }
        EXPECT_GT(views.count(), made) << "a new web view in place";
    }
}

TEST_F(ChatPagesTest, EveryPageShowsItsLoadingStateUntilTheEngineHasLoaded) {
    for (const PageMaker &make : everyChatPage()) {
        for (const bool runs : {true, false}) {
            SCOPED_TRACE(runs ? "the engine runs" : "the engine does not run");
            fakeChat.clearCheck();
            // While `held` is set, the runtime's answer stays open, which freezes the page in its
            // checking state for as long as the test needs.
            fakeChat.held = Completer<bool>();
            const int made = views.count();
            ChatPage *chat = show(make(deps()));
            // The Crisp page's id arrives meanwhile; still no view.
            drainEvents();
            EXPECT_FALSE(chat->isRuntimeChecked());
            EXPECT_TRUE(chat->checkingView()->isVisible());
            EXPECT_FALSE(chat->prompt()->isVisible());
            EXPECT_EQ(views.count(), made) << "no web view while the engine loads";

            // The copy stands for the same pending answer. `held` is cleared before completing it,
            // so that a check made in response is answered normally and does not hang.
            Completer<bool> answering = *fakeChat.held;
            fakeChat.held.reset();
            answering.complete(runs);
            // No event loop runs in between: the page takes the answer as soon as it is given.
            EXPECT_TRUE(chat->isRuntimeChecked());
            if (runs) {
                ASSERT_TRUE(waitUntil([&] { return views.count() > made; }));
                drainEvents();
                EXPECT_TRUE(views.last()->widget()->isVisible());
            } else {
                // The engine does not run: the prompt replaces the checking view and still no web
                // view has been made.
                drainEvents();
                EXPECT_TRUE(chat->prompt()->isVisible());
                EXPECT_EQ(views.count(), made);
            }
            EXPECT_FALSE(chat->checkingView()->isVisible());
        }
    }
}

TEST_F(ChatPagesTest, ALaterPageTakesTheStoredAnswerWithoutAsking) {
    fakeChat.runtime = false;
    fakeChat.clearCheck();
    auto *first = show(new SalesmartlyCustomerServicePage(deps(), "https://s.example/"));
    ASSERT_TRUE(waitUntil([&] { return !first->isRuntimeAvailable(); }));
    const int asked = fakeChat.probes;
    // This deletes the first page, so `first` is not used again. The stored no belongs to the
    // runtime and not to the page, which is why the number of probes stays the same.
    auto *second = show(new SalesmartlyCustomerServicePage(deps(), "https://s.example/"));
    ASSERT_TRUE(waitUntil([&] { return !second->isRuntimeAvailable(); }));
    EXPECT_EQ(fakeChat.probes, asked);
}

TEST_F(ChatPagesTest, ChatwootPageErrorReplacesTheChatAndRetryBuildsANewOne) {
    UserInfo user;
    user.email = QStringLiteral("jo@example.com");
    auto *chat = show(
        new ChatwootCustomerServicePage(deps(), "https://c.example", "tok", user, std::nullopt));
    // The address and token are given to the constructor, so unlike the Crisp page this one has
    // its view without waiting for a fetch.
    ASSERT_EQ(views.count(), 1);
    EXPECT_TRUE(views.last()->options.fixedZoom);
    EXPECT_TRUE(chat->chatLayers()->cover()->isVisible());
    EXPECT_TRUE(visibleTexts(chat).contains(QStringLiteral("正在加载客服...")));
    // An error from inside the page goes further than a load error: the page drops the controller
    // together with the view and shows the text itself.
    views.last()->call("onError", QJsonArray{"Chatwoot SDK 脚本加载失败"});
    drainEvents();
    EXPECT_EQ(chat->errorMessage(), QStringLiteral("Chatwoot SDK 脚本加载失败"));
    EXPECT_EQ(chat->chatController(), nullptr);
    // Objects released with deleteLater go only when this event is delivered, so it is sent
    // explicitly before checking that the widget is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(views.last()->widget(), nullptr) << "the chat view went with its web view";
    EXPECT_TRUE(visibleTexts(chat).contains(QStringLiteral("Chatwoot SDK 脚本加载失败")));
    clock.advance(2000); // the dropped view's retry finds nothing
    // Retrying builds a new controller instead of reviving the old one, so the count begins at 0
    // and a second view is made.
    chat->retryPage();
    ASSERT_NE(chat->chatController(), nullptr);
    EXPECT_EQ(chat->chatController()->retryCount(), 0);
    EXPECT_EQ(views.count(), 2);
    EXPECT_EQ(fakeChat.cacheClears, 0) << "the Chatwoot page keeps the cache";
}

TEST_F(ChatPagesTest, SalesmartlyPageUsesThePhoneIdentityAndANamedReloadAction) {
    auto *chat = show(new SalesmartlyCustomerServicePage(deps(), "https://s.example/chat"));
    ASSERT_EQ(views.count(), 1);
    EXPECT_EQ(views.last()->options.identity, ChatViewOptions::Identity::mobile);
    EXPECT_TRUE(views.last()->options.mobileUserAgent.contains("iPhone OS 14_0"));
    // The page registers no handlers for scripts to call, so the end of the page load is the only
    // sign of a started chat.
    EXPECT_TRUE(views.last()->options.handlers.isEmpty());
    EXPECT_EQ(chat->reloadButton()->accessibleName(), appLocalizations().refresh());
    EXPECT_TRUE(chat->reloadButton()->isVisible());
    // The reload is tried on a loaded chat, since in the error state there is no view left to
    // reload.
    views.last()->finishLoad();
    chat->reloadButton()->click();
    EXPECT_EQ(views.last()->reloads, 1);
    page.reset();
    EXPECT_EQ(fakeChat.cacheClears, 1);
}

TEST_F(ChatPagesTest, TabReachesTheBackArrowAndTheRetryButton) {
    auto *chat = show(new SalesmartlyCustomerServicePage(deps(), "https://s.example/chat"));
    views.last()->failLoad();
    drainEvents();
    QPushButton *retry = chat->chatLayers()->retryButton();
    ASSERT_TRUE(retry->isVisible());
    chat->activateWindow();
    QSet<QWidget *> reached;
    QWidget *start = chat->nextInFocusChain();
    QWidget *w = start;
    // The focus chain is a ring, so the walk ends on returning to its start; the bound of 50 keeps
    // a broken chain from looping for ever.
    for (int i = 0; i < 50; ++i) {
        // Only visible widgets that accept Tab count, as the chain also holds hidden ones and
        // plain containers.
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus))
            reached.insert(w);
        w = w->nextInFocusChain();
        if (w == start)
            break;
    }
    EXPECT_TRUE(reached.contains(retry));
    EXPECT_TRUE(reached.contains(chat->reloadButton()));
    // Whatever the keyboard can reach must have a name for screen readers; the class name in the
    // message tells which widget lacks it.
    for (QWidget *named : reached)
        EXPECT_FALSE(named->accessibleName().isEmpty()) << named->metaObject()->className();
}

// The entry picks the page from the configuration as it is when the
// customer asks, not as the app found it at its start; a configuration
// source that has not answered 2 s later leaves the last configuration in
// charge, and a second tap meanwhile opens nothing more.
TEST_F(ChatPagesTest, TheEntryChoosesFromTheConfigurationAsItIsWhenAsked) {
    const QString base = PanelStandin::instance().base();
    // Scripted for one fetch only, and fetched at once, so that this value becomes the kept
    // configuration before the entry is asked.
    serveChatValue(QStringLiteral("site-at-start"), 1);
    run(config->fetchConfig());
    ChatEntry entry(config, [this](QObject *) { return &clock; });
    struct Case {
        QString value;
        ChatChoice::Kind kind;
    };
    const Case changes[] = {
        {QStringLiteral("chatwoot://") + base + QStringLiteral("/tok"), ChatChoice::Kind::chatwoot},
        {QStringLiteral("salesmartly://") + base + QStringLiteral("/chat"),
         ChatChoice::Kind::salesmartly},
        {QStringLiteral("site-now"), ChatChoice::Kind::crisp},
        {QString(), ChatChoice::Kind::failed},
    };
    for (const Case &change : changes) {
        SCOPED_TRACE(change.value.toStdString());
        serveChatValue(change.value, 1);
        // Each round serves a new value before asking, so a choice made from the kept
        // configuration would give the answer of the round before.
        const ChatChoice choice = run(entry.choose());
        EXPECT_EQ(choice.kind, change.kind);
        if (change.kind == ChatChoice::Kind::crisp) {
            EXPECT_EQ(choice.websiteId, change.value);
        }
    }

    serveChatValue(QStringLiteral("site-at-start"), 1);
    run(config->fetchConfig());
    // The server holds this answer back for 3 s of real time, while the entry's limit runs on the
    // fake clock. The limit can therefore be reached long before the answer arrives.
    serveChatValue(QStringLiteral("salesmartly://") + base + QStringLiteral("/chat"), 1, 3000);
    std::optional<ChatChoice> chosen;
    int opened = 0;
    ASSERT_TRUE(entry.open([&](const ChatChoice &c) {
        chosen = c;
        ++opened;
    }));
    // The refused call must not run its callback either, which the final count of one opening
    // confirms.
    EXPECT_FALSE(entry.open([&](const ChatChoice &) { ++opened; })) << "one choice at a time";
    drainEvents();
    // At 1999 ms the entry still waits; at 2000 ms it settles for what it has.
    clock.advance(1999);
    EXPECT_FALSE(chosen.has_value());
    clock.advance(1);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->kind, ChatChoice::Kind::crisp);
    // The late Salesmartly value is not used; the id kept from the earlier fetch decides.
    EXPECT_EQ(chosen->websiteId, QStringLiteral("site-at-start"));
    EXPECT_EQ(opened, 1);
    // Once its choice has been delivered, the entry is free for the next tap.
    EXPECT_FALSE(entry.isChoosing());
}

// The Crisp page shows the id the entry chose without asking again; the
// route's page (no choice) reads the current configuration, not the one
// kept from before.
TEST_F(ChatPagesTest, CrispPageTakesTheChosenIdOrTheCurrentOne) {
    serveChatValue(QStringLiteral("site-at-start"), 1);
    run(config->fetchConfig());
    // The requests made so far are the baseline, so the check below sees only what the chosen page
    // itself asks for.
    const int fetched =
        int(PanelStandin::instance().requests(QStringLiteral("/config.b64")).size());
    auto *chosen = show(
        new CustomerServicePage(deps(), std::nullopt, std::nullopt, QStringLiteral("site-chosen")));
    // There is no waiting here: the id handed to the constructor is in place at once, and the
    // count of fetches does not move.
    EXPECT_EQ(chosen->websiteId(), QStringLiteral("site-chosen"));
    EXPECT_EQ(int(PanelStandin::instance().requests(QStringLiteral("/config.b64")).size()),
              fetched);

    serveChatValue(QStringLiteral("site-now"), 1);
    auto *route = show(new CustomerServicePage(deps(), std::nullopt, std::nullopt));
    ASSERT_TRUE(waitUntil([&] { return route->websiteId().has_value(); }));
    EXPECT_EQ(route->websiteId(), QStringLiteral("site-now"));
    // The page's fetch also replaces the kept configuration, so later readers see the new id too.
    EXPECT_EQ(config->cachedConfig()->crisp, QStringLiteral("site-now"));
}

// Whatever the provider, a chat that has not started within 30 s shows the
// error panel with its retry button, whose press makes a new web view.
TEST_F(ChatPagesTest, EveryPageShowsTheRetryViewWhenItsChatDoesNotStart) {
    for (const PageMaker &make : everyChatPage()) {
        ChatPage *chat = show(make(deps()));
        ChatLayers *layers = nullptr;
        // The layers and the view come at different times for the different pages, the Crisp page
        // having to fetch its id first. The 30 s must not be counted before a view is showing.
        ASSERT_TRUE(waitUntil([&] {
            layers = chat->findChild<ChatLayers *>();
            return layers && views.count() > 0 && views.last()->widget()->isVisible();
        }));
        SCOPED_TRACE(chat->metaObject()->className());
        const int made = views.count();
        EXPECT_TRUE(layers->cover()->isVisible());
        // One jump is enough, since the limit began when the view was made and the clock has not
        // moved since.
        clock.advance(30000);
        drainEvents();
        EXPECT_FALSE(layers->cover()->isVisible());
        ASSERT_TRUE(layers->errorPanel()->isVisible());
        EXPECT_EQ(layers->errorLabel()->text(), QStringLiteral("加载失败: 客服在 30 秒内没有启动"));
        ASSERT_TRUE(layers->retryButton()->isVisible());
        EXPECT_EQ(layers->retryButton()->text(), QStringLiteral("重试 (2/3)"));
        EXPECT_TRUE(views.last()->disposed) << "the hung view went";
        layers->retryButton()->click();
        drainEvents();
        // Exactly one more view: the press starts a single attempt, with the cover back in place
        // of the error panel.
        EXPECT_EQ(views.count(), made + 1);
        EXPECT_TRUE(layers->cover()->isVisible());
        EXPECT_FALSE(layers->errorPanel()->isVisible());
        // The page is closed first and the shared clock then runs a full minute, so its leftover
        // timers fall due now, with the page gone, and not in the middle of the next page's turn.
        page.reset();
        clock.advance(60000);
    }
}

} // namespace
} // namespace tw::test
