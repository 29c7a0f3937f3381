// The chat pages' web view with the real engine, offscreen, against the
// provider pages of the panel stand-in. Slow (the engine starts its helper
// processes): these tests carry the ctest label "webengine". That nothing of
// the engine is mapped before the first chat page is checked by the runtime
// check's programs, which do not link it.

#include "event_loop.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "log_capture.h"
#include "panel_standin_fixture.h"
#include "process_wide_environment.h"

#include "common/page_clock.h"
#include "models/panel_records.h"
#include "pages/chat/chat_runtime.h"
#include "pages/chat/chat_scripts.h"
#include "pages/chat/chat_view.h"
#include "pages/chat/chatwoot_chat_controller.h"
#include "pages/chat/crisp_chat_controller.h"
#include "pages/chat/salesmartly_chat_controller.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace tw::test {

// The plugin in the build folder, loaded once for the program (main makes it).
ChatRuntime *theRuntime = nullptr;

namespace {

const auto *const kChatWebengineTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint>);

// The reports the provider pages posted, as JSON objects.
QList<QJsonObject> reports() {
    QList<QJsonObject> out;
    for (const Json &r : PanelStandin::instance().requests(QStringLiteral("/__chat/report")))
        out << QJsonDocument::fromJson(QByteArray::fromStdString(r.value("body", ""))).object();
    return out;
}

QList<QJsonObject> reportsOf(const QString &what) {
    QList<QJsonObject> out;
    for (const QJsonObject &r : reports())
        if (r.value("what").toString() == what)
            out << r;
    return out;
}

class ChatWebEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        PanelStandin::instance().reset();
        origin = QUrl(PanelStandin::instance().base());
        engine = theRuntime->engine();
        ASSERT_NE(engine, nullptr) << "the plugin beside the test";
        host.resize(800, 600);
        host.show();
    }
    void TearDown() override {
        for (ChatView *v : made)
            v->dispose();
        drainEvents();
    }
    ChatController::ViewFactory factory(ChatViewOptions options) {
        return [this, options](const QStringList &handlers, const ChatViewEvents &events) {
            ChatViewOptions o = options;
            o.handlers = handlers;
            ChatView *v = engine->createView(o, events, &host);
            v->widget()->resize(host.size());
            v->widget()->show();
            made << v;
            return v;
        };
    }
    ChatViewOptions options() {
        ChatViewOptions o;
        o.providerOrigins = {origin};
        o.openOutside = [this](const QUrl &url) { outside << url; };
        o.chooseFiles = [this](bool, const QStringList &) {
            ++dialogs;
            return picked;
        };
        return o;
    }
    static QWebEnginePage *pageOf(ChatView *view) {
        return static_cast<QWebEngineView *>(view->widget())->page();
    }
    // The engine's widget that takes the view's input.
    static QWidget *inputOf(ChatView *view) {
        QWidget *widget = view->widget();
        return widget->focusProxy() ? widget->focusProxy() : widget;
    }
    // A click of the customer's on the middle of the page's element.
    void clickElement(ChatView *view, const QString &id) {
        const QVariantList box =
            js(view,
               QStringLiteral("(function () { var r = document.getElementById('") + id +
                   QStringLiteral("').getBoundingClientRect();"
                                  " return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
                .toList();
        ASSERT_EQ(box.size(), 2) << id.toStdString();
        const QPoint at(int(box[0].toDouble()), int(box[1].toDouble()));
        QTest::mouseClick(inputOf(view), Qt::LeftButton, Qt::NoModifier, at);
    }
    static QVariant js(ChatView *view, const QString &script) {
        std::optional<QVariant> result;
        pageOf(view)->runJavaScript(script, [&](const QVariant &v) { result = v; });
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
        return result.value_or(QVariant());
    }

    // Holds the views; keeps the keys that reach it.
    struct Host : QWidget {
        void keyPressEvent(QKeyEvent *event) override {
            keys << event->key();
            event->accept();
        }
        QList<int> keys;
    };

    QUrl origin;
    ChatEngine *engine = nullptr;
    Host host;
    QList<ChatView *> made;
    QList<QUrl> outside;
    QStringList picked;
    int dialogs = 0;
    PageClock clock;
};

TEST_F(ChatWebEngineTest, CrispReceivesAwkwardValuesUnchanged) {
    UserInfo user;
    user.email = QStringLiteral("o\"brien\\x\n'@example.com");
    CrispChatController::Setup setup;
    setup.customer = crispCustomer(QStringLiteral("id\"\\\n</script>"), user, std::nullopt);
    QUrl embed = origin;
    embed.setPath(QStringLiteral("/chat/embed/"));
    QUrl client = origin;
    client.setPath(QStringLiteral("/l.js"));
    setup.embedUrl = embed;
    setup.clientScriptUrl = client;
    CrispChatController chat(setup, &clock, factory(options()));
    chat.start();
    ASSERT_TRUE(waitUntil([&] { return chat.state() == ChatLoadingState::loaded; }, 60000))
        << chatLoadingStateText(chat.state()).toStdString() << " "
        << chat.errorMessage().value_or(QString()).toStdString();
    ASSERT_TRUE(waitUntil([&] { return reportsOf("crisp-command").size() >= 3; }, 20000));
    QList<QJsonObject> commands = reportsOf("crisp-command");
    std::sort(commands.begin(), commands.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value("seq").toInt() < b.value("seq").toInt();
    });
    EXPECT_EQ(commands[0].value("website").toString(), setup.customer.websiteId);
    EXPECT_EQ(commands[0].value("command").toArray(),
              (QJsonArray{"set", "user:email", QJsonArray{user.email}}));
    EXPECT_EQ(commands[1].value("command").toArray(),
              (QJsonArray{"set", "user:nickname", QJsonArray{user.email}}));
    EXPECT_EQ(commands[2].value("command").toArray(),
              (QJsonArray{"set", "session:data",
                          QJsonArray{QJsonArray{QJsonArray{"platform", "Windows"}}}}));
    // The page's own call of UploadInfo gets the same values.
    const QVariant info =
        js(made.last(), QStringLiteral("window.tidewell.callHandler('UploadInfo').then(function "
                                       "(t) { window.uploaded = t; }); 1"));
    ASSERT_TRUE(
        waitUntil([&] { return js(made.last(), "window.uploaded || ''").toString().size() > 0; }));
    EXPECT_EQ(js(made.last(), "window.uploaded").toString(), crispUploadInfo(setup.customer));

    // An attachment gets exactly the file the customer picked.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("picked.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    picked = {file.fileName()};
    QWebEngineView *view = static_cast<QWebEngineView *>(made.last()->widget());
    js(made.last(), QStringLiteral("document.getElementById('attach').focus(); 1"));
    view->activateWindow();
    QWidget *input = view->focusProxy() ? view->focusProxy() : view;
    QTest::keyClick(input, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !reportsOf("attachment").isEmpty(); }, 20000));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(reportsOf("attachment").first().value("files").toArray(),
              (QJsonArray{QJsonObject{{"name", "picked.txt"}, {"size", 5}}}));
}

TEST_F(ChatWebEngineTest, TheHostilePageGetsNothingAndLeavesOnlyWhereTheCustomerClicked) {
    LogCapture log;
    QUrl hostile = origin;
    hostile.setPath(QStringLiteral("/chat/hostile"));
    std::optional<QUrl> loaded;
    ChatViewEvents events;
    events.loadFinished = [&](const QUrl &url) { loaded = url; };
    ChatViewOptions o = options();
    ChatView *view = engine->createView(o, events, &host);
    made << view;
    view->widget()->resize(host.size());
    view->widget()->show();
    view->load(hostile);
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, 60000));
    js(view, QStringLiteral("window.standinAsk(); 1"));
    ASSERT_TRUE(waitUntil([&] { return !reportsOf("asked-all").isEmpty(); }, 30000));
    const QList<QJsonObject> asked = reportsOf("permission");
    EXPECT_EQ(asked.size(), 8);
    for (const QJsonObject &p : asked) {
        // The page gets a window to hold, which goes nowhere (below).
        if (p.value("name").toString() == QLatin1String("window-open"))
            continue;
        EXPECT_FALSE(p.value("granted").toBool()) << p.value("name").toString().toStdString();
    }

    // The page's own tries to leave, without a click: its script clicks its
    // links, opens windows, goes elsewhere directly, through the stand-in's
    // redirect and through a refresh; one at a time, each until refused.
    struct Try {
        const char *script;
        const char *refused; // the log's words
    };
    const Try tries[] = {
        {"document.getElementById('other').click()",
         "refused to open https://other.example.org/ (no click led to it)"},
        {"document.getElementById('blank').click()",
         "refused a window for https://other.example.org/new (no click opened it)"},
        {"for (var i = 0; i < 5; i++) window.open('https://other.example.org/script' + i)",
         "refused a window for https://other.example.org/script4 (no click opened it)"},
        {"setTimeout(function () { location.href = 'https://other.example.org/later'; }, 0)",
         "refused to open https://other.example.org/later (no click led to it)"},
        {"location.href = '/chat/away'",
         "refused to open https://other.example.org/away (no click led to it)"},
        {"var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
         "m.content = '0;url=https://other.example.org/refresh'; document.head.appendChild(m)",
         "refused to open https://other.example.org/refresh (no click led to it)"},
    };
    for (const Try &t : tries) {
        SCOPED_TRACE(t.script);
        js(view, QString::fromLatin1(t.script) + QStringLiteral("; 1"));
        ASSERT_TRUE(waitUntil([&] { return log.contains(QString::fromLatin1(t.refused)); }, 20000))
            << log.lines.join('\n').toStdString();
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.first().toString().toStdString();

    // The customer's clicks: a link, a link to a new window, a link the
    // server sends elsewhere, and one click whose page opens five windows,
    // which opens one.
    struct Click {
        const char *element;
        QUrl opens;
    };
    const Click clicks[] = {
        {"other", QUrl("https://other.example.org/")},
        {"blank", QUrl("https://other.example.org/new")},
        {"away", QUrl("https://other.example.org/away")},
        {"burst", QUrl("https://other.example.org/burst0")},
    };
    for (const Click &click : clicks) {
        SCOPED_TRACE(click.element);
        outside.clear();
        clickElement(view, QString::fromLatin1(click.element));
        ASSERT_TRUE(waitUntil([&] { return !outside.isEmpty(); }, 20000));
        EXPECT_EQ(outside.first(), click.opens);
    }
    ASSERT_TRUE(waitUntil(
        [&] { return log.contains("refused a window for https://other.example.org/burst4"); },
        20000));
    EXPECT_EQ(outside.size(), 1) << outside.last().toString().toStdString();
    // A file link stays shut even to a click (the next click shows it went
    // nowhere).
    outside.clear();
    clickElement(view, QStringLiteral("file"));
    clickElement(view, QStringLiteral("other"));
    ASSERT_TRUE(waitUntil([&] { return !outside.isEmpty(); }, 20000));
    EXPECT_EQ(outside, QList<QUrl>{QUrl("https://other.example.org/")});
    drainEvents();
    EXPECT_EQ(pageOf(view)->url(), hostile) << "nothing replaced the page";
}

TEST_F(ChatWebEngineTest, EscGoesToTheViewsHoldersAndNotToThePage) {
    QUrl hostile = origin;
    hostile.setPath(QStringLiteral("/chat/hostile"));
    std::optional<QUrl> loaded;
    ChatViewEvents events;
    events.loadFinished = [&](const QUrl &url) { loaded = url; };
    ChatView *view = engine->createView(options(), events, &host);
    made << view;
    view->widget()->resize(host.size());
    view->widget()->show();
    view->load(hostile);
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, 60000));
    // A page that keeps every key to itself, as a chat's text box does.
    js(view, QStringLiteral("window.seenKeys = [];"
                            "document.addEventListener('keydown', function (e) {"
                            "  window.seenKeys.push(e.key); e.preventDefault(); }); 1"));
    QWidget *input = inputOf(view);
    host.activateWindow();
    input->setFocus();
    ASSERT_TRUE(waitUntil([&] { return input->hasFocus(); }));
    QTest::keyClick(input, Qt::Key_Escape);
    QTest::keyClick(input, Qt::Key_A);
    ASSERT_TRUE(waitUntil([&] { return js(view, "window.seenKeys.length").toInt() > 0; }, 20000));
    EXPECT_EQ(js(view, "window.seenKeys.join(',')").toString(), QStringLiteral("a"));
    EXPECT_EQ(host.keys, QList<int>{Qt::Key_Escape});
}

TEST_F(ChatWebEngineTest, BridgeCallsFromAnotherPageDoNothing) {
    // The same stand-in under a second name: a provider origin, but not the
    // page the app opened.
    QUrl other = origin;
    other.setHost(QStringLiteral("localhost"));
    ChatViewOptions o = options();
    o.providerOrigins = {origin, other};
    o.handlers = {QStringLiteral("onLoad")};
    int calls = 0;
    std::optional<QUrl> loaded;
    ChatViewEvents events;
    events.loadFinished = [&](const QUrl &url) { loaded = url; };
    events.handlerCalled = [&](const QString &, const QJsonArray &) {
        ++calls;
        return QJsonValue(true);
    };
    ChatView *view = engine->createView(o, events, &host);
    made << view;
    QUrl embed = origin;
    embed.setPath(QStringLiteral("/chat/embed/"));
    view->load(embed);
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, 60000));
    js(view,
       QStringLiteral(
           "window.tidewell.callHandler('onLoad').then(function (v) { window.answer = v; }); 1"));
    ASSERT_TRUE(waitUntil([&] { return calls == 1; }, 20000));
    EXPECT_TRUE(js(view, "window.answer").toBool());

    loaded.reset();
    QUrl away = other;
    away.setPath(QStringLiteral("/salesmartly/chat"));
    js(view, QStringLiteral("location.href = ") + QStringLiteral("'") + away.toString() +
                 QStringLiteral("'; 1"));
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, 60000));
    js(view, QStringLiteral("window.tidewell.callHandler('onLoad').then(function (v) { window.done "
                            "= true; window.answer = v; }); 1"));
    ASSERT_TRUE(waitUntil([&] { return js(view, "window.done === true").toBool(); }, 20000));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(js(view, "window.answer === true").toBool());
}

TEST_F(ChatWebEngineTest, ChatwootGetsItsTokenAndTheCustomerRecordUnchanged) {
    UserInfo user;
    user.email = QStringLiteral("li\"\\\n@example.com");
    const QString token = QStringLiteral("to\"k\\en\nx");
    const OrderedTexts record = chatwootCustomer(user, std::nullopt, QDateTime::currentDateTime());
    ChatViewOptions o = options();
    o.fixedZoom = true;
    ChatwootChatController chat({origin.toString(), token, record}, &clock, factory(o));
    QStringList pageErrors;
    QObject::connect(&chat, &ChatwootChatController::pageError,
                     [&](const QString &m) { pageErrors << m; });
    chat.start();
    ASSERT_TRUE(waitUntil([&] { return !chat.isLoading(); }, 60000))
        << chat.errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(pageErrors.isEmpty()) << pageErrors.join(", ").toStdString();
    EXPECT_FALSE(chat.errorMessage().has_value());
    // Each report is its own request: wait for all three, in whatever order.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !reportsOf("chatwoot-run").isEmpty() && !reportsOf("chatwoot-user").isEmpty() &&
                   !reportsOf("chatwoot-toggle").isEmpty();
        },
        20000));
    const QJsonObject run = reportsOf("chatwoot-run").first();
    EXPECT_EQ(run.value("websiteToken").toString(), token);
    EXPECT_EQ(run.value("baseUrl").toString(), origin.toString());
    const QJsonObject sent = reportsOf("chatwoot-user").first();
    EXPECT_EQ(sent.value("identifier").toString(), user.email);
    EXPECT_EQ(sent.value("user").toObject().value("email").toString(), user.email);
    EXPECT_EQ(reportsOf("chatwoot-toggle").first().value("state").toString(), "open");
}

TEST_F(ChatWebEngineTest, SalesmartlyPageSeesThePhoneIdentity) {
    QUrl page = origin;
    page.setPath(QStringLiteral("/salesmartly/chat"));
    SalesmartlyChatController chat(
        page, [] {}, &clock,
        [this](const QStringList &h, const ChatViewEvents &e) {
            ChatViewOptions o = options();
            o.identity = ChatViewOptions::Identity::mobile;
            o.mobileUserAgent = QString::fromLatin1(SalesmartlyChatController::kMobileUserAgent);
            return factory(o)(h, e);
        });
    chat.start();
    ASSERT_TRUE(waitUntil([&] { return chat.state() == ChatLoadingState::loaded; }, 60000));
    ASSERT_TRUE(waitUntil([&] { return !reportsOf("salesmartly").isEmpty(); }, 20000));
    EXPECT_EQ(reportsOf("salesmartly").first().value("userAgent").toString(),
              QString::fromLatin1(SalesmartlyChatController::kMobileUserAgent));
}

// A view can go with the widgets that hold it (its page was left) while the
// engine has not yet answered a script's start: the engine answers such
// calls as the view's page goes. Neither the process nor the script's
// caller may see anything of it. Before the page's load, during it and after.
// Reading a view's part that is already gone does not fail reliably, so the
// test also checks when those answers come: a script of its own on the
// view's page notes what the view still is when answered, and a view whose
// own part is gone answers as its engine base or less.
TEST_F(ChatWebEngineTest, AViewDestroyedWithScriptsUnansweredEndsQuietly) {
    QUrl page = origin;
    page.setPath(QStringLiteral("/salesmartly/chat"));
    enum class When { beforeTheLoad, whileLoading, afterTheLoad };
    for (const When when : {When::beforeTheLoad, When::whileLoading, When::afterTheLoad}) {
        SCOPED_TRACE(int(when));
        int answered = 0;
        std::vector<std::string> viewWhenAnswered;
        std::string madeAs;
        {
            bool started = false;
            std::optional<QUrl> loaded;
            ChatViewEvents events;
            events.loadStarted = [&] { started = true; };
            events.loadFinished = [&](const QUrl &url) { loaded = url; };
            QWidget holder(&host);
            ChatView *view = engine->createView(options(), events, &holder);
            view->widget()->resize(host.size());
            holder.show();
            view->load(page);
            if (when == When::whileLoading) {
                ASSERT_TRUE(waitUntil([&] { return started; }, 60000));
            }
            if (when == When::afterTheLoad) {
                ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, 60000));
            }
            for (int i = 0; i < 3; ++i)
                view->runScript(QStringLiteral("return 1;"),
                                [&](const ScriptResult &) { ++answered; });
            // While an object is destroyed its class is the one whose
            // destructor runs: asked from the answer, it says which part of
            // the view is still there.
            const QWidget *widget = view->widget();
            madeAs = widget->metaObject()->className();
            pageOf(view)->runJavaScript(QStringLiteral("1"), [&, widget](const QVariant &) {
                viewWhenAnswered.emplace_back(widget->metaObject()->className());
            });
            // Not disposed: the holder takes the view with it.
        }
        drainEvents();
        EXPECT_EQ(answered, 0);
        ASSERT_EQ(viewWhenAnswered.size(), 1);
        EXPECT_EQ(viewWhenAnswered.front(), madeAs);
    }
}

// The engine's start, the check's page, its going and the answer (after
// which a page makes its first chat view) each hold the UI thread in a turn
// of their own, and so does a view's first load after the view is made:
// the window draws between them. Nothing comes once the context is gone.
TEST_F(ChatWebEngineTest, TheEnginesFirstStepsTakeATurnEach) {
    const auto pagesUnder = [](const QObject &context) {
        return context.findChildren<QWebEnginePage *>().size();
    };
    QObject context;
    std::optional<bool> answer;
    qsizetype pagesAtAnswer = -1;
    engine->probe(&context, [&](bool loaded) {
        answer = loaded;
        pagesAtAnswer = pagesUnder(context);
    });
    EXPECT_EQ(pagesUnder(context), 0) << "the check's page waits for a later turn";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(pagesUnder(context), 0) << "not in a posted call that runs before due timers";
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 60000));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(pagesAtAnswer, 0) << "the check's page went in a turn before the answer";

    // A context that goes before the page is made: no page, no answer.
    std::optional<QObject> gone(std::in_place);
    bool answered = false;
    engine->probe(&*gone, [&](bool) { answered = true; });
    gone.reset();
    drainEvents();
    EXPECT_FALSE(answered);

    // A view's first load: the latest address asked for, in a later turn.
    int started = 0;
    std::optional<QUrl> loaded;
    ChatViewEvents events;
    events.loadStarted = [&] { ++started; };
    events.loadFinished = [&](const QUrl &url) { loaded = url; };
    ChatView *view = factory(options())({}, events);
    QUrl first = origin;
    first.setPath(QStringLiteral("/salesmartly/first"));
    QUrl latest = origin;
    latest.setPath(QStringLiteral("/salesmartly/chat"));
    view->load(first);
    view->load(latest);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(pageOf(view)->requestedUrl().isEmpty()) << "no load asked of the engine yet";
    EXPECT_EQ(started, 0);
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, 60000));
    EXPECT_EQ(*loaded, latest);
    EXPECT_EQ(started, 1);
}

// The profiles (and with them the engine's page processes) last as long as
// a chat view does; the next view gets fresh ones.
TEST_F(ChatWebEngineTest, ClosingTheLastViewReleasesTheProfiles) {
    const auto profiles = [this] {
        return dynamic_cast<QObject *>(engine)->findChildren<QWebEngineProfile *>().size();
    };
    const auto closeView = [this](ChatView *view) {
        made.removeOne(view);
        view->dispose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        drainEvents();
    };
    ChatViewOptions phone = options();
    phone.identity = ChatViewOptions::Identity::mobile;
    ChatView *desktop = factory(options())({}, {});
    ChatView *mobile = factory(phone)({}, {});
    EXPECT_EQ(profiles(), 2);
    closeView(desktop);
    EXPECT_EQ(profiles(), 2) << "a view still uses them";
    closeView(mobile);
    EXPECT_EQ(profiles(), 0);

    std::optional<bool> loaded;
    ChatViewEvents events;
    events.loadFinished = [&](const QUrl &) { loaded = true; };
    events.loadError = [&](const QString &, const QString &) { loaded = false; };
    ChatView *again = factory(options())({}, events);
    EXPECT_EQ(profiles(), 1);
    QUrl page = origin;
    page.setPath(QStringLiteral("/salesmartly/chat"));
    again->load(page);
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, 60000));
    EXPECT_TRUE(*loaded) << "a view on the fresh profile loads";
}

} // namespace
} // namespace tw::test

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fixture, not the app, turns the sandbox off (the tests run as root).
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    tw::ChatRuntime runtime(QDir(QString::fromLocal8Bit(qgetenv("TIDEWELL_TEST_BIN_DIR")))
                                .absoluteFilePath(QStringLiteral("libtw_chat_webengine.so")));
    tw::test::theRuntime = &runtime;
    return RUN_ALL_TESTS();
}
