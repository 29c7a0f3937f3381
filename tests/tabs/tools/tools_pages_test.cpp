// The pages of the tools area over the app store and the real engine link:
// the live connections against the engine stand-in (TIDEWELL_STANDIN_CONNECTIONS,
// requests recorded through TIDEWELL_STANDIN_RECORD), failures and time-outs
// over a scripted transport and its clock, the requests and logs pages fed
// through the store, the geo-data rows and the tools menu. Timers are driven
// directly: the throttle window and the poll timer are fired, never waited.

#include "../../clash/clash_test_support.h"
#include "../../controller/controller_fixture.h"
#include "../../controller/harness_screens.h"

#include "clash/clash_message.h"
#include "common/throttler.h"
#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "log/common_print.h"
#include "models/app_state.h"
#include "models/clash_config.h"
#include "models/color_schemes.h"
#include "providers/app_store.h"
#include "shell/placeholder_page.h"
#include "tabs/settings/theme_tab.h"
#include "tabs/tools/connection_rows.h"
#include "tabs/tools/connections_tab.h"
#include "tabs/tools/live_row_delegate.h"
#include "tabs/tools/log_rows.h"
#include "tabs/tools/logs_tab.h"
#include "tabs/tools/oldest_end_anchor.h"
#include "tabs/tools/requests_tab.h"
#include "tabs/tools/resources_tab.h"
#include "tabs/tools/row_extents.h"
#include "tabs/tools/tools_tab.h"
#include "ui_support/measure.h"
#include "ui_support/navigation.h"
#include "widgets/button_busy.h"
#include "widgets/chip.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/input_dialog.h"
#include "widgets/list_item.h"
#include "widgets/modal_route.h"
#include "widgets/navigator.h"
#include "widgets/scaffold.h"
#include "widgets/setting_text_card.h"
#include "widgets/sheets.h"
#include "widgets/theme.h"
#include "widgets/toolkit_texts.h"
#include "widgets/wrapping_line_edit.h"

#include "event_loop.h"
#include "process_wide_environment.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace tw {
namespace {

using namespace std::chrono_literals;

const auto *const kToolsPagesTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme, Throttler,
                                     Navigation>);

// Deferred deletions are not run by processEvents(), so they are sent by hand. The rounds repeat
// because handling one event, such as a closing dialog, can post the next.
void flush() {
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Ends the open throttle window of `key` now, as its timer would.
void fireThrottle(const QString &key) {
    // The active timers of the throttler are restarted with a zero delay, so they fire on the next
    // turn of the loop. This ends the other open windows too, not just the one of the given key.
    for (QTimer *timer : throttler().findChildren<QTimer *>())
        if (timer->isActive())
            timer->start(0);
    // A failed assertion leaves this helper but not the calling test, which goes on to its own
    // checks. A key without an open window passes at once.
    ASSERT_TRUE(test::waitUntil([&] { return !throttler().isOpen(key); }));
    flush();
}

// A page inside a frame on a navigator, in a window of its own.
struct Host {
    // The variable is set before the frame and navigator exist, so routes opened later do not
    // leave a test waiting for an animation. The page itself is built by the caller before this
    // runs. The default size of 360 by 640 is that of a narrow side panel.
    explicit Host(QWidget *page, int width = 360, int height = 640) {
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
        window = std::make_unique<QWidget>();
        window->resize(width, height);
        navigator = new Navigator(window.get());
        // The navigator is placed by hand because no layout follows the window; resize() has to
        // repeat this.
        navigator->setGeometry(window->rect());
        CommonScaffold::Options options;
        options.body = page;
        options.title = QStringLiteral("page");
        frame = new CommonScaffold(options);
        navigator->setInitialPage(frame);
        window->show();
        flush();
    }
    // The window is destroyed and its deferred deletions are run while reduced motion is still in
    // force, then the variable is cleared for the next test. Without the flush, parts of a page
    // could outlive the harness it was built on.
    ~Host() {
        window.reset();
        flush();
        qunsetenv("TIDEWELL_REDUCED_MOTION");
    }
    void resize(int width, int height = 640) {
        window->resize(width, height);
        navigator->setGeometry(window->rect());
        flush();
    }
    // The dialogs open now: title and the texts of their labels.
    QList<AlertDialog *> dialogs() const {
        // A closed dialog can remain a child of the window until its deletion is run, so hidden
        // ones are left out. Tests that expect exactly one dialog depend on this.
        QList<AlertDialog *> out;
        for (AlertDialog *dialog : window->findChildren<AlertDialog *>())
            if (dialog->isVisible())
                out.append(dialog);
        return out;
    }
    // Joins the non-empty labels other than the title with a bar, so two texts "a" and "b" give
    // "a|b". Callers look for a part of the result, because icons, hints or the order of the
    // labels may differ.
    static QString messageOf(AlertDialog *dialog) {
        QStringList texts;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label != dialog->titleLabel() && !label->text().isEmpty())
                texts << label->text();
        return texts.join(QLatin1Char('|'));
    }
    // The loop runs over a list collected beforehand, so closing a route does not disturb the
    // search. The flush completes the closing, and a following count of dialogs starts from none.
    void closeDialogs() {
        for (AlertDialog *dialog : dialogs())
            closeRoute(dialog);
        flush();
    }

    std::unique_ptr<QWidget> window;
    // Both pointers are set in the constructor and are valid as long as the window is.
    Navigator *navigator;
    CommonScaffold *frame;
};

Connection connection(const QString &id, const QString &host, const QStringList &chains,
                      const QString &process = QString(), const QString &ip = QString()) {
    Connection c;
    c.id = id;
    c.start = DateTime::fromLocal(2026, 3, 1, 11, 0, 0);
    c.metadata.network = QStringLiteral("tcp");
    c.metadata.host = host;
    c.metadata.destinationIP = ip;
    c.metadata.destinationPort = QStringLiteral("443");
    c.metadata.process = process;
    c.chains = chains;
    return c;
}

// A reply's data as the engine sends it: JSON text.
Json textJson(const Json &value) {
    // The value is dumped and wrapped as a JSON string, not nested as an object, so the page has
    // to parse it a second time. A plain object here would test another path than the engine's
    // replies take.
    return Json(dumpJson(value).toStdString());
}

// Reads the display role of column 0 from top to bottom, which is the order on screen.
QStringList titles(const QAbstractItemModel &model) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data().toString();
    return out;
}

// ---- connections ----------------------------------------------------------

struct StandinConnections {
    explicit StandinConnections(int count)
        : env(count)
        , harness() {}
    struct Env {
        explicit Env(int count) {
            qputenv("TIDEWELL_STANDIN_CONNECTIONS", QByteArray::number(count));
        }
        ~Env() { qunsetenv("TIDEWELL_STANDIN_CONNECTIONS"); }
    } env;
    test::ControllerHarness harness;
};

TEST(ConnectionsTabTest, PollsCloseOneAndAllAgainstTheEngine) {
    StandinConnections s(5);
    auto *page = new ConnectionsTab(test::screensOf(s.harness));
    Host host(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->rows()->rowCount() == 5; }));
    // The next poll is armed only after the answer.
    EXPECT_TRUE(page->pollTimer()->isActive());
    // Polls do not overlap: while one is under way the timer is idle, and the timer is armed again
    // once the answer is in.
    EXPECT_FALSE(page->isPolling());
    EXPECT_FALSE(page->showsEmpty());

    // The timer's poll asks again and re-arms after the answer.
    page->poll();
    EXPECT_TRUE(page->isPolling());
    EXPECT_FALSE(page->pollTimer()->isActive());
    ASSERT_TRUE(test::waitUntil([&] { return page->pollTimer()->isActive(); }));

    // Delete on the focused row closes that connection, then fetches.
    page->view()->setFocus();
    page->view()->setCurrentIndex(page->rows()->index(0));
    // The id is read before the key press, because afterwards row 0 is another connection.
    const QString first = page->rows()->at(0).id;
    QSignalSpy updates(page, &ConnectionsTab::listUpdated);
    QTest::keyClick(page->view(), Qt::Key_Delete);
    ASSERT_TRUE(test::waitUntil([&] { return page->rows()->rowCount() == 4; }));
    // The count proves that one key press sends one request, and the data of that request must be
    // the id of the focused row.
    const QList<Json> closes = s.harness.engineRequests(QStringLiteral("closeConnection"));
    ASSERT_EQ(closes.size(), 1);
    EXPECT_EQ(QString::fromStdString(closes[0].value("data", "")), first);

    // The sweep action closes all; the empty text follows the fetch.
    ASSERT_EQ(page->actions().size(), 1);
    auto *sweep = qobject_cast<QAbstractButton *>(page->actions()[0]);
    ASSERT_NE(sweep, nullptr);
    EXPECT_TRUE(host.frame->shownActions().contains(sweep));
    EXPECT_FALSE(sweep->accessibleName().isEmpty());
    sweep->click();
    ASSERT_TRUE(test::waitUntil([&] { return page->showsEmpty(); }));
    EXPECT_EQ(page->emptyStatus()->label()->text(), appLocalizations().nullConnectionsDesc());
    EXPECT_EQ(s.harness.engineRequests(QStringLiteral("closeConnections")).size(), 1);

    // Closing all with none open still asks, and still shows the empty text.
    sweep->click();
    // The list was empty before this click, so it cannot tell when the request has gone out. The
    // wait is for the second recorded request instead.
    ASSERT_TRUE(test::waitUntil(
        [&] { return s.harness.engineRequests(QStringLiteral("closeConnections")).size() == 2; }));
    EXPECT_TRUE(page->showsEmpty());
}

TEST(ConnectionsTabTest, ChipsAddTheirKeywordOnceAndFilter) {
    // Declared before the harness, whose reply function holds it by reference, so it outlives any
    // poll still answered.
    QList<Connection> answer = {
        connection(QStringLiteral("1"), QStringLiteral("a.test"),
                   {QStringLiteral("Proxies"), QStringLiteral("HK")}, QStringLiteral("curl")),
        connection(QStringLiteral("2"), QStringLiteral("b.test"), {QStringLiteral("DIRECT")}),
    };
    test::ControllerHarness h(test::HarnessOptions::withoutEngine([&](const Json &request) -> Json {
        if (request.value("method", "") == "getConnections") {
            Json list = Json::array();
            for (const Connection &c : answer)
                list.push_back(toJson(c));
            return textJson(Json{{"connections", list}});
        }
        // Other requests, such as those the controller makes on its own, get a plain true so that
        // they do not wait for an answer.
        return Json(true);
    }));
    auto *page = new ConnectionsTab(test::screensOf(h));
    Host host(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->rows()->rowCount() == 2; }));
    const QModelIndex top = page->rows()->index(0);
    EXPECT_EQ(top.data(LiveRowDelegate::ChipsRole).toStringList(),
              QStringList({QStringLiteral("Proxies"), QStringLiteral("HK")}));
    EXPECT_TRUE(
        top.data(LiveRowDelegate::SubtitleRole).toString().startsWith(QStringLiteral("curl · ")));

    // Sent to the delegate's signal directly, so no mouse position has to hit the chip. The second
    // signal repeats the keyword and must leave one HK in the frame and in the page state, not
    // two. The row stays at index 0 because its chains contain HK.
    emit page->delegate()->chipActivated(top, QStringLiteral("HK"));
    emit page->delegate()->chipActivated(top, QStringLiteral("HK"));
    flush();
    EXPECT_EQ(host.frame->keywords(), QStringList{QStringLiteral("HK")});
    EXPECT_EQ(page->state().keywords, QStringList{QStringLiteral("HK")});
    // The keyword reaches the model without a throttle window: of the two connections, the one
    // through DIRECT is gone.
    EXPECT_EQ(page->rows()->rowCount(), 1);

    // The keyboard menu offers the row's chips and copy.
    QObject owner;
    QStringList menu;
    // The menu lists the chains in their order and then copy. The process name, curl here, is part
    // of the subtitle and not one of the entries.
    for (QAction *action : page->rowActions(page->rows()->index(0), &owner))
        menu << action->text();
    EXPECT_EQ(menu, QStringList({QStringLiteral("Proxies"), QStringLiteral("HK"),
                                 appLocalizations().copy()}));
    page->view()->setFocus();
    page->view()->setCurrentIndex(page->rows()->index(0));
    QTest::keyClick(page->view(), Qt::Key_C, Qt::ControlModifier);
    // The copied text begins with the connection's description; the check leaves open what follows
    // it.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith(answer[0].desc()));
}

// The reply function counts its calls and answers by that count: a list of one, a text that does
// not parse, then nothing. After both kinds of failure the one row must remain and the timer must
// be armed again, or the page would stop updating for good.
TEST(ConnectionsTabTest, AFailedOrLatePollKeepsTheListAndPollsAgain) {
    int calls = 0;
    // First a list, then a text that is no JSON object, then no answer.
    test::ControllerHarness h(test::HarnessOptions::withoutEngine([&](const Json &request) -> Json {
        if (request.value("method", "") != "getConnections")
            return Json(true);
        ++calls;
        if (calls == 1) {
            Json list = Json::array(
                {toJson(connection(QStringLiteral("1"), QStringLiteral("a.test"), {}))});
            return textJson(Json{{"connections", list}});
        }
        if (calls == 2)
            return Json("not json");
        return Json(); // no answer
    }));
    auto *page = new ConnectionsTab(test::screensOf(h));
    Host host(page);
    ASSERT_TRUE(test::waitUntil([&] { return page->rows()->rowCount() == 1; }));

    // A poll under way is not doubled.
    page->poll();
    page->poll();
    // Waiting for the timer as well as the count makes sure that the bad answer has been handled,
    // not merely that the request was sent. The count of 2 afterwards shows that the doubled
    // poll() sent one request.
    ASSERT_TRUE(test::waitUntil([&] { return calls == 2 && page->pollTimer()->isActive(); }));
    flush();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(page->rows()->rowCount(), 1);

    page->poll();
    ASSERT_TRUE(test::waitUntil([&] { return calls == 3; }));
    EXPECT_TRUE(page->isPolling());
    // The scripted clock moves 31 seconds at once, past the time allowed for an answer, so no real
    // time is spent. The poll must count as ended before the timer can be armed.
    h.transport()->advance(31s);
    ASSERT_TRUE(test::waitUntil([&] { return page->pollTimer()->isActive(); }));
    EXPECT_FALSE(page->isPolling());
    EXPECT_EQ(page->rows()->rowCount(), 1);
}

TEST(ConnectionsTabTest, AnAnswerAfterThePageClosedChangesNothing) {
    QList<int> answered;
    test::ControllerHarness h(test::HarnessOptions::withoutEngine([&](const Json &request) -> Json {
        if (request.value("method", "") == "getConnections")
            return Json(); // answered by hand below
        return Json(true);
    }));
    {
        // The page lives in this inner scope and its first poll is left open. The host destroys it
        // at the closing brace, while the harness outside keeps the pending request.
        auto *page = new ConnectionsTab(test::screensOf(h));
        Host host(page);
        ASSERT_TRUE(page->isPolling());
    }
    // The answer must carry the id of the open request, or the transport could not match it to the
    // waiting call and the test would prove nothing.
    const Json request = h.transport()->lastRequest();
    h.transport()->reply(Json{{"id", request.value("id", "")},
                              {"method", "getConnections"},
                              {"data", textJson(Json{{"connections", Json::array()}})}});
    flush(); // nothing left to crash into
    SUCCEED();
}

// ---- requests ---------------------------------------------------------------

TEST(RequestsTabTest, ShowsTheStoredListThenAtMostOneRefreshPerWindow) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    // Stored before the page exists, this request must be on screen at once, without waiting for a
    // throttle window.
    h.store().requests().addRequest(
        connection(QStringLiteral("1"), QStringLiteral("one.test"), {}));
    auto *page = new RequestsTab(test::screensOf(h));
    Host host(page);
    EXPECT_EQ(page->rows()->rowCount(), 1);

    h.store().requests().addRequest(
        connection(QStringLiteral("2"), QStringLiteral("two.test"), {}));
    h.store().requests().addRequest(
        connection(QStringLiteral("3"), QStringLiteral("three.test"), {}));
    // The two additions open one window, and events alone do not end it: the list still has 1 row.
    // When the window is fired, both arrive together and the list has 3.
    flush();
    EXPECT_TRUE(throttler().isOpen(RequestsTab::kThrottleKey));
    EXPECT_EQ(page->rows()->rowCount(), 1);
    fireThrottle(RequestsTab::kThrottleKey);
    // Newest on top.
    EXPECT_EQ(titles(*page->rows()), QStringList({QStringLiteral("tcp://three.test:443"),
                                                  QStringLiteral("tcp://two.test:443"),
                                                  QStringLiteral("tcp://one.test:443")}));
}

// Shows that the host and the address are matched differently, and that several keywords narrow
// the list together.
TEST(RequestsTabTest, QueryAndKeywordsFilterTheList) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    h.store().requests().addRequest(connection(QStringLiteral("1"), QStringLiteral("alpha.test"),
                                               {QStringLiteral("HK")}, QStringLiteral("curl")));
    h.store().requests().addRequest(connection(QStringLiteral("2"), QString(),
                                               {QStringLiteral("JP")}, QString(),
                                               QStringLiteral("10.0.0.9")));
    auto *page = new RequestsTab(test::screensOf(h));
    Host host(page);
    struct Case {
        const char *name;
        QString query;
        QStringList keywords;
        int rows;
    };
    // The query loses its outer blanks and its case for the host, so "ALPHA " finds alpha.test.
    // For the address it is taken as typed, so "10.0.0 " finds nothing where "10.0.0" finds one.
    // Keywords must hold together: HK and curl belong to the first request, while no request has
    // both HK and JP.
    const QList<Case> cases = {
        {"everything", {}, {}, 2},
        {"host, trimmed", QStringLiteral("ALPHA "), {}, 1},
        {"destination address", QStringLiteral("10.0.0"), {}, 1},
        {"a trailing blank stops an address match", QStringLiteral("10.0.0 "), {}, 0},
        {"chain and process as keywords", {}, {QStringLiteral("HK"), QStringLiteral("curl")}, 1},
        {"a keyword that is neither", {}, {QStringLiteral("HK"), QStringLiteral("JP")}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Query and keywords are both set in each round, so no filter is left over from the case
        // before. The model is read straight after, which shows that a filter change does not wait
        // for the throttle.
        page->setQuery(c.query);
        page->setKeywords(c.keywords);
        EXPECT_EQ(page->rows()->rowCount(), c.rows);
        EXPECT_EQ(page->showsEmpty(), c.rows == 0);
    }
    EXPECT_EQ(page->emptyStatus()->label()->text(), appLocalizations().nullRequestsDesc());
}

// Heights are kept by request id for one width at a time. The test checks the cached width against
// the viewport, the height of a row against the formula, and then that a resize replaces the width
// and fills the cache again.
TEST(RequestsTabTest, HeightsAreMeasuredOncePerRequestAndWidth) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    for (int i = 0; i < 30; ++i)
        h.store().requests().addRequest(
            connection(QString::number(i), QStringLiteral("host%1.test").arg(i),
                       {QStringLiteral("Proxies"), QStringLiteral("HK 01")}));
    auto *page = new RequestsTab(test::screensOf(h));
    Host host(page, 360);
    const double width = page->heights().width();
    // The text does not get the whole viewport; the space at the sides is taken off first.
    // Comparing with the viewport and not with the 360 of the window leaves room for a scroll bar.
    EXPECT_EQ(width, page->view()->viewport()->width() - rowExtent::kSideSpace);
    const qsizetype measured = page->heights().size();
    EXPECT_GT(measured, 0);

    // The row's extent is the measured content plus the process line and 32.
    const Measure &m = page->measure();
    const Connection &top = page->rows()->at(0);
    const double content = rowExtent::connectionContentHeight(m, top, width);
    // Text heights are fractional and row heights whole, so the sum is rounded up and no text is
    // cut. For a content of 70.5 and a process line of 20, the sum is 122.5 and the row is 123
    // high.
    EXPECT_EQ(page->view()->visualRect(page->rows()->index(0)).height(),
              int(std::ceil(content + m.bodyMediumHeight() + 32)));

    // A new width forgets every height and measures again at it.
    host.resize(600);
    EXPECT_NE(page->heights().width(), width);
    EXPECT_EQ(page->heights().width(), page->view()->viewport()->width() - rowExtent::kSideSpace);
    EXPECT_TRUE(page->heights().contains(top.id));
}

// Checks the height formulas without a page, against texts measured with the same fonts and width.
// Expected values are built from those measurements, so the test holds on systems whose fonts
// differ.
TEST(RowExtentTest, ConnectionAndLogContentHeights) {
    const Measure m(theme().textTheme());
    const double width = 320;
    // An empty text still measures one line, so a connection without chains keeps that height
    // instead of falling to zero.
    const double emptyMedium =
        m.computeTextSize(QString(), m.textTheme().bodyMedium, std::nullopt, Qt::LeftToRight, width)
            .height();
    const double emptyLarge =
        m.computeTextSize(QString(), m.textTheme().bodyLarge, std::nullopt, Qt::LeftToRight, width)
            .height();
    const Connection bare = connection(QStringLiteral("1"), QStringLiteral("a.test"), {});
    const double a = m.computeTextSize(bare.desc(), m.textTheme().bodyLarge, std::nullopt,
                                       Qt::LeftToRight, width)
                         .height();
    // No chains: a + b + 24, b the height of an empty body-medium text.
    EXPECT_DOUBLE_EQ(rowExtent::connectionContentHeight(m, bare, width), a + emptyMedium + 24);
    // Chains that fill two lines add a chip line.
    Connection chained = bare;
    // Two long names without a blank between them are sure to pass the width of one line, whatever
    // font is found.
    chained.chains = {QString(60, QLatin1Char('x')), QString(60, QLatin1Char('y'))};
    // Chains are measured in a narrower space than the title: 320 - 6 - 48 leaves 266.
    const double chainWidth = width - 6 - 2 * 24;
    const double b = m.computeTextSize(chained.chains.join(QString()), m.textTheme().bodyMedium,
                                       std::nullopt, Qt::LeftToRight, chainWidth)
                         .height();
    // Dividing the height by that of one line and rounding gives a whole number of lines, even
    // when the two heights do not divide evenly.
    const double lines = std::round(b / m.bodyMediumHeight());
    // With a single line the last term of the formula would be zero and the check below would
    // prove nothing about it.
    ASSERT_GE(lines, 2);
    // Each line after the first adds 24 for a row of chips. With two lines the height is a + b +
    // 48, with three a + b + 72.
    EXPECT_DOUBLE_EQ(rowExtent::connectionContentHeight(m, chained, width),
                     a + b + 24 + (lines - 1) * 24);
    // A log without payload measures an empty body-large text.
    EXPECT_DOUBLE_EQ(rowExtent::logContentHeight(m, QString(), width), emptyLarge);
    // Around a content of 10 stand the small line, a gap of 8, the medium line and 40 of padding.
    EXPECT_DOUBLE_EQ(rowExtent::logExtent(m, 10),
                     10 + m.bodySmallHeight() + 8 + m.bodyMediumHeight() + 40);
}

// ---- logs ---------------------------------------------------------------------

TEST(LogsTabTest, LevelKeywordsAndQueryFilter) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    h.store().logs().addLog(Log(LogLevel::info, QStringLiteral("hello")));
    h.store().logs().addLog(Log(LogLevel::warning, QStringLiteral("disk low")));
    // The last line added has no payload; it must still get a row, at the top, with its level as
    // the chip.
    h.store().logs().addLog(Log(LogLevel::error, std::nullopt));
    auto *page = new LogsTab(test::screensOf(h));
    Host host(page);
    EXPECT_EQ(page->rows()->rowCount(), 3);
    // Newest first; a line without payload has an empty title.
    EXPECT_EQ(page->rows()->index(0).data().toString(), QString());
    EXPECT_EQ(page->rows()->index(0).data(LiveRowDelegate::ChipsRole).toStringList(),
              QStringList{QStringLiteral("error")});
    struct Case {
        const char *name;
        QString query;
        QStringList keywords;
        int rows;
    };
    // A log has one level, so two different levels as keywords cannot both hold and hide the whole
    // list. A query matches part of the level name as well as the payload and ignores case, but a
    // trailing blank counts: "hello " does not match "hello".
    const QList<Case> cases = {
        {"a level keeps its own", {}, {QStringLiteral("info")}, 1},
        {"two levels hide all", {}, {QStringLiteral("info"), QStringLiteral("warning")}, 0},
        {"part of a level name", QStringLiteral("warn"), {}, 1},
        {"payload, any case", QStringLiteral("HELLO"), {}, 1},
        {"an untrimmed query", QStringLiteral("hello "), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page->setQuery(c.query);
        page->setKeywords(c.keywords);
        // Read without a flush, since a filter takes effect at once.
        EXPECT_EQ(page->rows()->rowCount(), c.rows);
    }
    EXPECT_EQ(page->emptyStatus()->label()->text(), appLocalizations().nullLogsDesc());
}

TEST(LogsTabTest, SamePayloadSharesOneHeightAndPauseHoldsTheList) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    h.store().logs().addLog(Log(LogLevel::info, QStringLiteral("same")));
    h.store().logs().addLog(Log(LogLevel::info, QStringLiteral("same")));
    auto *page = new LogsTab(test::screensOf(h));
    Host host(page);
    EXPECT_EQ(page->rows()->rowCount(), 2);
    // Heights of logs are kept by payload, not by line, so two equal texts need one measurement
    // and one entry.
    EXPECT_EQ(page->heights().size(), 1);

    for (QWidget *action : page->actions())
        EXPECT_TRUE(host.frame->shownActions().contains(action));
    EXPECT_EQ(page->pauseButton()->toolTip(), appLocalizations().stop());
    // The button shows what a press would do next: stop while lines run, start while they are
    // held.
    page->pauseButton()->click();
    EXPECT_TRUE(page->isPaused());
    EXPECT_EQ(page->pauseButton()->toolTip(), appLocalizations().start());
    h.store().logs().addLog(Log(LogLevel::info, QStringLiteral("later")));
    flush();
    // The window is ended on purpose while paused. The store has 3 lines by now, but the page must
    // go on showing 2.
    fireThrottle(LogsTab::kThrottleKey);
    EXPECT_EQ(page->rows()->rowCount(), 2);
    // Resuming takes over what the store gathered in the meantime, without a new line having to
    // arrive and without a throttle window.
    page->pauseButton()->click();
    EXPECT_EQ(page->rows()->rowCount(), 3);
    EXPECT_EQ(page->rows()->index(0).data().toString(), QStringLiteral("later"));
}

// The turns of the event loop the page's measuring slices still need.
void runSlices(const std::function<qsizetype()> &pending) {
    // The slices run from the event loop, so each turn may do one. The limit of 1000 turns keeps a
    // page that makes no progress from hanging the test; the checks after the call then fail
    // instead.
    for (int turn = 0; turn < 1000 && pending() > 0; ++turn)
        QApplication::processEvents();
}

TEST(LogsTabTest, AFloodIsMeasuredInSlicesThenShownAsTheFilterShowsIt) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    auto *page = new LogsTab(test::screensOf(h));
    Host host(page);
    // The filter is set before the flood, so the hidden lines pass through the slices too and must
    // not reach the model.
    page->setKeywords({QStringLiteral("info")});
    // More lines than the store keeps and than a slice measures, two levels.
    const int lines = int(AppState::kMaxLogs) + 200;
    // Every fourth line is a warning and is hidden by the keyword. The title check further down
    // expects the newest line on top, so the index lines - 1 must not be a multiple of four.
    for (int i = 0; i < lines; ++i)
        h.store().logs().addLog(
            Log(i % 4 == 0 ? LogLevel::warning : LogLevel::info, QStringLiteral("line %1").arg(i)));
    flush();
    fireThrottle(LogsTab::kThrottleKey);
    // Ending the window starts the first slice but does not finish the work; without this check a
    // page that measured the flood in one go would pass as well.
    EXPECT_GT(page->pendingCount(), 0);
    runSlices([page] { return page->pendingCount(); });
    // The page state gives its filtered list oldest first while the rows run newest first, so it
    // is turned round before the two are compared.
    QList<Log> expected = page->state().list();
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(page->rows()->rows(), expected);
    EXPECT_EQ(page->rows()->index(0).data().toString(), QStringLiteral("line %1").arg(lines - 1));
    // Every shown row was measured before it was shown: laying them all out
    // again lays no text out.
    const int measured = page->measure().layoutCount();
    // This asks for the size of the rows anew. Had any row been shown unmeasured, the count of
    // text layouts would rise here, and scrolling would pay for it later.
    page->view()->doItemsLayout();
    EXPECT_EQ(page->measure().layoutCount(), measured);
}

TEST(RequestsTabTest, ASizeAskedWithoutAWidthMeasuresNothingAgain) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    auto *page = new RequestsTab(test::screensOf(h));
    Host host(page);
    // Added after the page opened, the requests go through the throttle and the slices, not
    // through the first fill of the list.
    for (int i = 0; i < 40; ++i)
        h.store().requests().addRequest(
            connection(QString::number(i), QStringLiteral("host%1.test").arg(i),
                       {QStringLiteral("Proxies"), QStringLiteral("HK 01")}));
    flush();
    fireThrottle(RequestsTab::kThrottleKey);
    runSlices([page] { return page->pendingCount(); });
    ASSERT_EQ(page->rows()->rowCount(), 40);
    const int measured = page->measure().layoutCount();
    const QModelIndex top = page->rows()->index(0);
    // A default style option has an empty rectangle, so the delegate gets no width from it. Taking
    // that as the row width would wrap the text differently and drop the heights kept for the real
    // one. The answer must equal the height on screen, and the layout count must not move.
    const QSize asked = page->view()->itemDelegate()->sizeHint(QStyleOptionViewItem(), top);
    EXPECT_EQ(asked.height(), page->view()->visualRect(top).height());
    page->view()->doItemsLayout();
    EXPECT_EQ(page->measure().layoutCount(), measured);
}

TEST(LogsTabTest, ExportReportsSuccessFailureAndNothingWhenCancelled) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    struct Case {
        const char *name;
        bool written;    // the save dialog's answer
        QString failure; // non-empty: the save fails with it
        QString title;   // of the dialog; empty: none
        QString text;
    };
    // Success is announced under the general tip title, a failure under the title of the export
    // with the reason as its text. A cancelled save dialog is no failure and shows nothing, which
    // the empty title stands for.
    const QList<Case> cases = {
        {"written", true, QString(), appLocalizations().tip(), appLocalizations().exportSuccess()},
        {"cancelled", false, QString(), QString(), QString()},
        {"failed", true, QStringLiteral("disk full"), appLocalizations().exportLogs(),
         QStringLiteral("disk full")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        h.ui.exportAnswer = c.written;
        h.ui.exportFailure = c.failure;
        // A new page and window for each case keep a dialog or a busy state from reaching the next
        // one.
        auto *page = new LogsTab(test::screensOf(h));
        Host host(page);
        page->exportButton()->click();
        flush();
        const QList<AlertDialog *> dialogs = host.dialogs();
        if (c.title.isEmpty()) {
            EXPECT_TRUE(dialogs.isEmpty());
        } else {
            ASSERT_EQ(dialogs.size(), 1);
            EXPECT_EQ(dialogs[0]->titleLabel()->text(), c.title);
            EXPECT_TRUE(Host::messageOf(dialogs[0]).contains(c.text));
            // A notice: nothing to decide, one OK.
            QStringList buttons;
            // Buttons without text, such as an icon in the frame of the dialog, are passed over;
            // what remains must be the single OK.
            for (const QAbstractButton *button : dialogs[0]->findChildren<QAbstractButton *>())
                if (!button->text().isEmpty())
                    buttons << button->text();
            EXPECT_EQ(buttons, QStringList{toolkitText(ToolkitText::ok)});
        }
        // The loading sign must go away on all three ways out, the failed one included.
        EXPECT_FALSE(host.frame->isLoading());
        host.closeDialogs();
    }
}

TEST(LogsTabTest, ASecondExportCannotStartWhileOneIsUnderWay) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    h.store().logs().addLog(Log(LogLevel::info, QStringLiteral("a line")));
    auto *page = new LogsTab(test::screensOf(h));
    Host host(page);
    for (const bool written : {true, false}) {
        SCOPED_TRACE(written ? "written" : "cancelled");
        h.ui.events.clear();
        // This holds the save dialog open until complete() is called, so the states during an
        // export can be looked at.
        h.ui.exportWaits.emplace();
        page->exportButton()->click();
        flush();
        EXPECT_TRUE(page->isExporting());
        EXPECT_TRUE(ButtonBusy::isBusy(page->exportButton()));
        EXPECT_TRUE(host.frame->isLoading());
        // Neither the page nor anyone else asking the controller starts another.
        QCoro::Task<void> fromThePage = page->exportAll();
        // Starts as true, so the false expected below can only have come from the controller's
        // answer.
        bool answer = true;
        // The lambda is a coroutine and its captures live in the lambda object, not in the
        // coroutine's frame. It therefore has to be a named local that outlasts the wait; called
        // as a temporary it would leave dangling captures.
        auto asking = [&]() -> QCoro::Task<void> {
            QCoro::Task<bool> exporting = h.controller().exportLogs();
            answer = co_await exporting;
        };
        QCoro::Task<void> fromElsewhere = asking();
        flush();
        EXPECT_FALSE(answer);
        // Three attempts were made, by the button, the page and the controller, and the user
        // interface was asked once.
        EXPECT_EQ(h.ui.events.count(QStringLiteral("exportLogs")), 1);

        h.ui.exportWaits->complete(written);
        flush();
        EXPECT_FALSE(page->isExporting());
        EXPECT_FALSE(ButtonBusy::isBusy(page->exportButton()));
        EXPECT_FALSE(host.frame->isLoading());
        // Completing with true brings the success notice, with false nothing. Either way the busy
        // state has ended, so the next round of the loop can export again.
        EXPECT_EQ(host.dialogs().size(), written ? 1 : 0);
        host.closeDialogs();
    }
    // The button keeps the focus while busy and after, so a keyboard user
    // who cancelled the save dialog is where they were.
    QApplication::setActiveWindow(host.window.get());
    // A widget has the focus only in the active window, which is why the window is activated
    // first.
    page->exportButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(page->exportButton()->hasFocus());
    h.ui.exportWaits.emplace();
    page->exportButton()->click();
    flush();
    // Qt takes the focus from a widget that is disabled, so this also shows that a busy button
    // refuses presses in another way.
    EXPECT_TRUE(page->exportButton()->hasFocus());
    h.ui.exportWaits->complete(false);
    flush();
    EXPECT_TRUE(page->exportButton()->hasFocus());

    // Once ended, the next export starts as usual.
    h.ui.exportWaits.reset();
    h.ui.events.clear();
    page->exportButton()->click();
    flush();
    EXPECT_EQ(h.ui.events.count(QStringLiteral("exportLogs")), 1);
    host.closeDialogs();
}

TEST(LogsTabTest, PositionCountsFromTheOldestEndAndIsRemembered) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    for (int i = 0; i < 60; ++i)
        h.store().logs().addLog(Log(LogLevel::info, QStringLiteral("line %1").arg(i)));
    // Shared by the three pages below and held here, so the value outlives the page that wrote it.
    // Zero is the starting value and opens the list at the newest line.
    const RememberedPosition position = std::make_shared<double>(0);
    int remembered = 0;
    {
        auto *page = new LogsTab(test::screensOf(h), position);
        Host host(page);
        QScrollBar *bar = page->view()->verticalScrollBar();
        // There must be room to scroll: with a shorter range the bar would clamp the 200 set below
        // and the distances would mean nothing.
        ASSERT_GT(bar->maximum(), 300);
        EXPECT_EQ(bar->value(), 0); // opens at the newest
        // Arriving lines keep a list at the top showing the newest.
        h.store().logs().addLog(Log(LogLevel::info, QStringLiteral("newest")));
        flush();
        fireThrottle(LogsTab::kThrottleKey);
        EXPECT_EQ(bar->value(), 0);
        // Scrolled down, arriving lines do not move what is read.
        bar->setValue(200);
        // The distance to the oldest end is what must stay the same. With a maximum of 1500 and a
        // value of 200 it is 1300; a new row of 80 on top makes the maximum 1580, so the value has
        // to become 280.
        const int fromOldest = bar->maximum() - bar->value();
        h.store().logs().addLog(Log(LogLevel::info, QStringLiteral("newer still")));
        flush();
        fireThrottle(LogsTab::kThrottleKey);
        EXPECT_EQ(bar->maximum() - bar->value(), fromOldest);
        remembered = fromOldest;
        // The position is written while the page is open, not when it closes, so it is there
        // however the page goes away.
        EXPECT_EQ(*position, fromOldest);
    }
    {
        auto *page = new LogsTab(test::screensOf(h), position);
        Host host(page);
        QScrollBar *bar = page->view()->verticalScrollBar();
        // The second page has the same lines, so the same distance from the oldest end puts the
        // same line in view.
        EXPECT_EQ(bar->maximum() - bar->value(), remembered);
        // At the very top the stored value is 0 and not the distance to the oldest end. That is
        // how a list left at the newest line opens at the newest again, even if lines have arrived
        // since.
        bar->setValue(0);
        EXPECT_EQ(*position, 0);
    }
    {
        auto *page = new LogsTab(test::screensOf(h), position);
        Host host(page);
        EXPECT_EQ(page->view()->verticalScrollBar()->value(), 0);
    }
}

// ---- geo data -------------------------------------------------------------------

struct GeoFixture {
    // The addresses are stored before the page is built, so its rows start with them. The order of
    // the members matters as well: the harness is declared first and so outlives the host with its
    // page.
    explicit GeoFixture(test::HarnessOptions options = {})
        : harness(std::move(options)) {
        // The build may carry no default addresses: every row gets one.
        for (const GeoItem &item : geoItems())
            setUrl(item.key, QStringLiteral("https://geo.test/") + item.fileName);
        // The page looks for its files in the harness's home folder, which lets the tests write
        // and remove them there.
        ScreenContext context = test::screensOf(harness);
        context.shell.homeDir = harness.homeDir();
        page = new Resources(context);
        host = std::make_unique<Host>(page, 360, 900);
    }
    GeoDataRow *row(int i) { return page->rows().at(i); }
    GeoXUrl urls() { return harness.store().config().patchClashConfig.geoXUrl; }
    void setUrl(const QString &key, const QString &url) {
        // The update works on a copy and hands back the whole config with one address replaced, so
        // the other three stay as they were. The flush lets open rows follow the change.
        harness.store().patchClashConfig().updateState(
            [&](const ClashConfig &c) -> std::optional<ClashConfig> {
                ClashConfig next = c;
                next.geoXUrl = withGeoUrl(next.geoXUrl, key, url);
                return next;
            });
        flush();
    }
    test::ControllerHarness harness;
    Resources *page;
    std::unique_ptr<Host> host;
};

// The order of the rows is fixed, and other tests count on it: 0 is GeoIp, 1 GeoSite, 2 MMDB and 3
// ASN.
TEST(ResourcesTest, FourRowsInOrderWithFileAndAddress) {
    GeoFixture f;
    ASSERT_EQ(f.page->rows().size(), 4);
    const QStringList labels = {QStringLiteral("GeoIp"), QStringLiteral("GeoSite"),
                                QStringLiteral("MMDB"), QStringLiteral("ASN")};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(labels[i].toStdString());
        EXPECT_EQ(f.row(i)->item().label, labels[i]);
        EXPECT_EQ(f.row(i)->addressLine()->text(),
                  QStringLiteral("https://geo.test/") + f.row(i)->item().fileName);
        EXPECT_EQ(f.row(i)->editChip()->accessibleName(), appLocalizations().edit());
    }
    // A missing file shows the spinner; a present one its size and age.
    QFile::remove(QDir(f.harness.homeDir()).filePath(QStringLiteral("ASN.mmdb")));
    QFile file(QDir(f.harness.homeDir()).filePath(QStringLiteral("GeoIP.dat")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
    file.close();
    // The files changed behind the page's back, so the two rows are told to read them again. One
    // then finds 2048 bytes and shows size and age with a dot between them; the other finds no
    // file and keeps its spinner.
    f.row(0)->readFileInfo();
    f.row(3)->readFileInfo();
    EXPECT_FALSE(f.row(0)->showsFileSpinner());
    EXPECT_TRUE(f.row(0)->fileLine()->text().contains(QStringLiteral("·")));
    EXPECT_TRUE(f.row(3)->showsFileSpinner());
}

TEST(ResourcesTest, SyncAsksTheEngineAndReadsTheFileAgain) {
    GeoFixture f;
    // Requests made while the fixture was built are dropped, so the count below covers the sync
    // alone.
    f.harness.forgetEngineRequests();
    GeoDataRow *row = f.row(1);
    const QFileInfo file(QDir(f.harness.homeDir()).filePath(QStringLiteral("GeoSite.dat")));
    // A missing file counts as -1, so even an empty file written by the sync would be seen as a
    // change.
    const qint64 sizeBefore = file.exists() ? file.size() : -1;
    // The coroutine runs until its first wait before control comes back, so the busy state can be
    // checked on the next line. The task is kept in a local for as long as the sync lasts.
    QCoro::Task<void> syncing = row->sync();
    EXPECT_TRUE(row->isUpdating());
    EXPECT_TRUE(ButtonBusy::refusesPresses(row->syncChip()));
    ASSERT_TRUE(test::waitUntil([&] { return !row->isUpdating(); }));
    EXPECT_FALSE(ButtonBusy::refusesPresses(row->syncChip()));
    EXPECT_TRUE(f.host->dialogs().isEmpty());
    const QList<Json> sent = f.harness.engineRequests(QStringLiteral("updateGeoData"));
    ASSERT_EQ(sent.size(), 1);
    const Json params = test::requestParams(sent[0]);
    EXPECT_EQ(params.value("geo-type", ""), "GeoSite");
    EXPECT_EQ(params.value("geo-name", ""), "GeoSite.dat");
    // The stand-in wrote the file: the row read it again.
    EXPECT_GT(QFileInfo(file.filePath()).size(), sizeBefore);
    EXPECT_FALSE(row->showsFileSpinner());

    // A row without an address refuses, says that no download address is
    // set (the customer typed nothing invalid) and sends nothing.
    f.setUrl(QStringLiteral("mmdb"), QString());
    // Forgotten again, so that the empty list at the end proves the refusal happened before
    // anything was sent.
    f.harness.forgetEngineRequests();
    QCoro::Task<void> refused = f.row(2)->sync();
    flush();
    ASSERT_EQ(f.host->dialogs().size(), 1);
    EXPECT_EQ(f.host->dialogs()[0]->titleLabel()->text(), QStringLiteral("MMDB"));
    EXPECT_TRUE(Host::messageOf(f.host->dialogs()[0])
                    .contains(QStringLiteral("No download address is set")));
    EXPECT_TRUE(f.harness.engineRequests(QStringLiteral("updateGeoData")).isEmpty());
}

TEST(ResourcesTest, EngineErrorsAndTimeOutsShowInATipDialog) {
    // The reply depends on the file asked for: GeoIP.dat gets an error text at once, and the
    // others get no answer, which leaves their time-out to run.
    GeoFixture f(test::HarnessOptions::withoutEngine([](const Json &request) -> Json {
        if (request.value("method", "") != "updateGeoData")
            return Json(true);
        const Json params = test::requestParams(request);
        if (params.dump().find("GeoIP.dat") != std::string::npos)
            return Json("download refused");
        return Json(); // no answer
    }));
    struct Case {
        int row;
        QString text;
    };
    for (const Case &c :
         {Case{0, QStringLiteral("download refused")}, Case{1, QStringLiteral("did not answer")}}) {
        SCOPED_TRACE(c.text.toStdString());
        GeoDataRow *row = f.row(c.row);
        QCoro::Task<void> syncing = row->sync();
        // The flush comes before the clock moves, so the request is already waiting when its time
        // runs out. 61 seconds on the scripted clock pass the limit without real waiting.
        if (c.row == 1) {
            flush();
            EXPECT_TRUE(row->isUpdating());
            f.harness.transport()->advance(61s);
        }
        ASSERT_TRUE(test::waitUntil([&] { return !row->isUpdating(); }));
        flush();
        ASSERT_EQ(f.host->dialogs().size(), 1);
        EXPECT_EQ(f.host->dialogs()[0]->titleLabel()->text(), appLocalizations().tip());
        EXPECT_TRUE(Host::messageOf(f.host->dialogs()[0]).contains(c.text));
        // Closed here because the next round expects exactly one dialog of its own.
        f.host->closeDialogs();
    }
}

TEST(ResourcesTest, ResetIsOfferedOnlyOffTheDefault) {
    struct Case {
        const char *name;
        QString url;
        std::optional<QString> byDefault;
        bool reset;
    };
    const QString a = QStringLiteral("https://a.test/geo.dat");
    const QString b = QStringLiteral("https://b.test/geo.dat");
    // Reset needs a default that differs from the present text. At the default there is nothing to
    // go back to, and without a default there is nowhere to go, so neither case has a button.
    for (const Case &c : {Case{"at the default", a, a, false}, Case{"off the default", b, a, true},
                          Case{"no default", b, std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        InputDialog dialog(QStringLiteral("GeoIp"), c.url,
                           InputDialogOptions{.resetValue = c.byDefault, .wraps = true});
        EXPECT_EQ(dialog.resetButton() != nullptr, c.reset);
        EXPECT_EQ(dialog.wrappingField()->toPlainText(), c.url);
    }
}

// The address is one value: Return submits it instead of breaking the line.
TEST(ResourcesTest, ReturnInTheAddressDialogSubmits) {
    GeoFixture f;
    GeoDataRow *row = f.row(0);
    // The coroutine waits for the dialog's answer; the flush lets the dialog appear before it is
    // searched for.
    QCoro::Task<void> editing = row->editAddress();
    flush();
    InputDialog *dialog = nullptr;
    for (InputDialog *d : f.host->window->findChildren<InputDialog *>())
        if (d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    dialog->wrappingField()->setPlainText(QStringLiteral("https://mirror.test/geoip.dat"));
    // With the cursor at the end, a Return taken as a line break would add to the address, and the
    // stored value would differ from the one expected.
    dialog->wrappingField()->moveCursor(QTextCursor::End);
    QTest::keyClick(dialog->wrappingField(), Qt::Key_Return);
    flush();
    EXPECT_EQ(f.urls().geoip, QStringLiteral("https://mirror.test/geoip.dat"));
    EXPECT_TRUE(f.host->dialogs().isEmpty());
}

TEST(ResourcesTest, TheAddressDialogStoresOnlyANewUrl) {
    GeoFixture f;
    GeoDataRow *row = f.row(0);
    const QString start = QStringLiteral("https://geo.test/GeoIP.dat");
    // The address in a default-made value is the one the build carries; it may be empty, which the
    // last part of the test allows for.
    const QString byDefault = geoUrlFor(GeoXUrl{}, QStringLiteral("geoip"));
    // Opens the dialog and gives back the visible one, or null. The task ends with the lambda
    // while the dialog is still open; the edit goes on without it, and the later submit() calls
    // rely on that.
    auto open = [&] {
        QCoro::Task<void> editing = row->editAddress();
        flush();
        InputDialog *shown = nullptr;
        for (InputDialog *d : f.host->window->findChildren<InputDialog *>())
            if (d->isVisible())
                shown = d;
        return shown;
    };

    // An empty field does not submit; the unchanged text stores and sends nothing.
    f.harness.forgetEngineRequests();
    InputDialog *dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->wrappingField()->setPlainText(QString());
    dialog->submit();
    flush();
    EXPECT_TRUE(dialog->isVisible());
    dialog->wrappingField()->setPlainText(start);
    // The whole config is compared, so storing the same address again may not alter any other
    // setting either.
    const ClashConfig before = f.harness.store().config().patchClashConfig;
    dialog->submit();
    flush();
    EXPECT_TRUE(f.host->dialogs().isEmpty());
    EXPECT_EQ(f.harness.store().config().patchClashConfig, before);

    // A leading blank is no URL.
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->wrappingField()->setPlainText(QStringLiteral(" https://mirror.test/geoip.dat"));
    dialog->submit();
    flush();
    // The dialog is titled with the row's label, and the address in the store is still the one
    // from the start.
    ASSERT_EQ(f.host->dialogs().size(), 1);
    EXPECT_EQ(f.host->dialogs()[0]->titleLabel()->text(), QStringLiteral("GeoIp"));
    EXPECT_TRUE(Host::messageOf(f.host->dialogs()[0]).contains(QStringLiteral("Invalid url")));
    f.host->closeDialogs();
    EXPECT_EQ(f.urls().geoip, start);

    // A URL is stored and shown.
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    dialog->wrappingField()->setPlainText(QStringLiteral("https://mirror.test/geoip.dat"));
    dialog->submit();
    flush();
    EXPECT_EQ(f.urls().geoip, QStringLiteral("https://mirror.test/geoip.dat"));
    EXPECT_EQ(row->addressLine()->text(), QStringLiteral("https://mirror.test/geoip.dat"));

    // Reset brings the build's default back (a build without one offers none).
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Both kinds of build pass: without a default the button must be missing, with one a press on
    // it must store the default.
    if (byDefault.isEmpty()) {
        EXPECT_EQ(dialog->resetButton(), nullptr);
        f.host->closeDialogs();
    } else {
        ASSERT_NE(dialog->resetButton(), nullptr);
        dialog->resetButton()->click();
        flush();
        EXPECT_EQ(f.urls().geoip, byDefault);
    }
}

// ---- tools ----------------------------------------------------------------------

struct ToolsFixture {
    explicit ToolsFixture(int width)
        : harness(test::HarnessOptions::withoutEngine()) {
        // The view width is set before the page is built because the list of further pages depends
        // on it; the host gets the same width, so store and window agree.
        harness.store().viewWidth().set(width);
        ScreenContext context = test::screensOf(harness);
        // Instead of starting anything, the command is noted in started. The function holds a
        // pointer to this fixture, so the fixture must stay where it was made.
        context.shell.runElevated = [this](const QString &path) { started << path; };
        context.shell.executableDir = QStringLiteral("/opt/tidewell");
        page = new ToolsTab(context);
        host = std::make_unique<Host>(page, width, 800);
    }
    QStringList moreTitles() const {
        QStringList out;
        for (ListItem *row : page->moreRows())
            out << row->tile()->accessibleName();
        return out;
    }
    test::ControllerHarness harness;
    ToolsTab *page;
    std::unique_ptr<Host> host;
    QStringList started;
};

TEST(ToolsTabTest, TheMoreListFollowsViewModeAndLogs) {
    const QStringList three = {QStringLiteral("Requests"), QStringLiteral("Connections"),
                               QStringLiteral("Resources")};
    struct Case {
        int width;
        bool openLogs;
        QStringList titles;
    };
    // The width counts as well as the setting: with logs on, the entry is missing at 1280 and
    // present at 400. With logs off it is missing at 600 too.
    const QList<Case> cases = {
        {1280, false, three},
        {1280, true, three},
        {600, false, three},
        {400, true, three + QStringList{QStringLiteral("Logs")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + (c.openLogs ? " logs on" : " logs off"));
        ToolsFixture f(c.width);
        f.harness.store().appSetting().updateState([&](AppSettingProps p) {
            p.openLogs = c.openLogs;
            return p;
        });
        flush();
        EXPECT_EQ(f.moreTitles(), c.titles);
        EXPECT_EQ(f.page->headers(),
                  QStringList({QStringLiteral("More"), QStringLiteral("Settings"),
                               QStringLiteral("Other")}));
        for (ListItem *row : f.page->moreRows()) {
            const auto *open = row->delegate().as<OpenDelegate>();
            ASSERT_NE(open, nullptr);
            // Each of these rows asks for a side panel 360 wide where the window has room for one.
            EXPECT_EQ(open->extendPageWidth, std::optional<int>(360));
        }
    }
}

// Turning logs on or off on a sub-page changes the more list while the tools
// page stays open: the other rows stay where they are and the list keeps its
// place, so the next tap hits the row under the finger.
TEST(ToolsTabTest, AMoreListChangeKeepsTheOtherRowsAndTheScrollPosition) {
    ToolsFixture f(400);
    // A low window makes the menu taller than the view, so there is something to scroll.
    f.host->resize(400, 320);
    const auto setLogs = [&](bool on) {
        f.harness.store().appSetting().updateState([on](AppSettingProps p) {
            p.openLogs = on;
            return p;
        });
        flush();
    };
    setLogs(true);
    ASSERT_EQ(f.page->moreRows().size(), 4);
    auto *list = f.page->findChild<QScrollArea *>();
    ASSERT_NE(list, nullptr);
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 120);
    bar->setValue(120);
    // Rows are remembered by pointer. Equal pointers later mean that the same widgets are still
    // there, which equal titles alone would not show.
    const QList<ListItem *> settings = f.page->settingsRows();
    ListItem *about = f.page->aboutRow();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "logs on again" : "logs off");
        setLogs(on);
        EXPECT_EQ(f.page->moreRows().size(), on ? 4 : 3);
        EXPECT_EQ(f.page->settingsRows(), settings);
        EXPECT_EQ(f.page->aboutRow(), about);
        EXPECT_EQ(bar, list->verticalScrollBar());
        EXPECT_EQ(f.page->findChild<QScrollArea *>(), list);
        // Taking out or putting back a row above could shift the list or send it to the top; the
        // value must stay at 120 in both directions.
        EXPECT_EQ(bar->value(), 120);
        EXPECT_EQ(f.page->headers(),
                  QStringList({QStringLiteral("More"), QStringLiteral("Settings"),
                               QStringLiteral("Other")}));
    }
    // A width that keeps the same more list changes nothing at all.
    const QList<ListItem *> more = f.page->moreRows();
    // 390 and 400 lead to the same entries, so the row widgets must be the very same ones and not
    // rebuilt copies.
    f.harness.store().viewWidth().set(390);
    flush();
    EXPECT_EQ(f.page->moreRows(), more);
}

// The more rows open the views registered with the app's navigation table
// (the state's items carry none): in the app they showed placeholders.
TEST(ToolsTabTest, TheMoreRowsOpenTheRegisteredViews) {
    // Stands in simple labels for the real views and names each after its page. The label is
    // captured by value because the builders run after the loop has ended.
    for (PageLabel label : {PageLabel::requests, PageLabel::connections, PageLabel::resources})
        navigation().registerTab(label, [label](QWidget *parent) -> QWidget * {
            auto *view = new QLabel(parent);
            view->setObjectName(enumName(label));
            return view;
        });
    ToolsFixture f(1280);
    QStringList opened;
    for (ListItem *row : f.page->moreRows()) {
        const auto *open = row->delegate().as<OpenDelegate>();
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->content);
        // The content is built here without a parent, so the test owns it and deletes it at the
        // end of the round.
        std::unique_ptr<QWidget> view(open->content());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(qobject_cast<PlaceholderPage *>(view.get()), nullptr);
        opened << view->objectName();
    }
    EXPECT_EQ(opened, QStringList({"requests", "connections", "resources"}));
    // The navigation table belongs to the whole process; empty builders take the labels out again
    // before other tests use it.
    for (PageLabel label : {PageLabel::requests, PageLabel::connections, PageLabel::resources})
        navigation().registerTab(label, PageBuilder());
}

TEST(ToolsTabTest, SettingsRowsInOrder) {
    ToolsFixture f(1280);
    QStringList titles;
    for (ListItem *row : f.page->settingsRows())
        titles << row->tile()->accessibleName();
    EXPECT_EQ(titles, QStringList({QStringLiteral("Language"), QStringLiteral("Theme"),
                                   QStringLiteral("Hotkey Management"),
                                   QStringLiteral("Loopback unlock tool"),
                                   QStringLiteral("Override"), QStringLiteral("Application")}));
    EXPECT_EQ(f.page->aboutRow()->tile()->accessibleName(), QStringLiteral("About"));
    // Index 1 is the theme row in the order just checked. Its content is built to show that the
    // row leads to the real page.
    const auto *theme = f.page->settingsRows()[1]->delegate().as<OpenDelegate>();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->extendPageWidth, std::optional<int>(360));
    ASSERT_TRUE(theme->content);
    std::unique_ptr<QWidget> page(theme->content());
    EXPECT_NE(qobject_cast<ThemeTab *>(page.get()), nullptr);
}

TEST(ToolsTabTest, LanguageChoiceIsStoredAndShown) {
    ToolsFixture f(1280);
    // Looks the row up at each call, because a change of language builds the rows anew and would
    // leave a stored pointer behind.
    auto languageRow = [&] { return f.page->settingsRows().at(0); };
    const auto *options = languageRow()->delegate().as<OptionsRow>();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(
        options->texts,
        QStringList({appLocalizations().defaultText(), QStringLiteral("English"),
                     QStringLiteral("فارسی"), QStringLiteral("日本語"), QStringLiteral("한국인"),
                     QStringLiteral("Русский"), QStringLiteral("Tiếng Việt"),
                     QStringLiteral("中文简体"), QStringLiteral("中文繁體")}));
    EXPECT_EQ(options->selectedIndex, 0);

    // Index 7 counts from the default entry at 0, which makes it simplified Chinese, stored as
    // zh_CN. The index, the stored locale and the subtitle must all agree afterwards.
    options->onChanged(7);
    flush();
    EXPECT_EQ(f.harness.store().appSetting().get().locale,
              std::optional<QString>(QStringLiteral("zh_CN")));
    const auto *after = languageRow()->delegate().as<OptionsRow>();
    EXPECT_EQ(after->selectedIndex, 7);
    auto *subtitle = qobject_cast<QLabel *>(languageRow()->tile()->subtitle());
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(), QStringLiteral("中文简体"));

    // The open page redraws in the new language.
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("zh_CN")));
    QCoreApplication::sendEvent(f.page, new QEvent(QEvent::LanguageChange));
    flush();
    EXPECT_EQ(f.page->settingsRows().at(0)->tile()->accessibleName(),
              appLocalizations().language());
    // Makes sure that the language did change; if both texts were English, the comparison above
    // would pass without a redraw.
    EXPECT_NE(appLocalizations().language(), QStringLiteral("Language"));
    // The locale is shared by the process, so it goes back to English, which the last subtitle
    // check also needs.
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));

    // The rows were built anew in the new language: ask the new one.
    languageRow()->delegate().as<OptionsRow>()->onChanged(0);
    flush();
    // The default entry is stored as no locale at all, not as the name of a language.
    EXPECT_EQ(f.harness.store().appSetting().get().locale, std::nullopt);
    subtitle = qobject_cast<QLabel *>(languageRow()->tile()->subtitle());
    EXPECT_EQ(subtitle->text(), QStringLiteral("Default"));
}

TEST(ToolsTabTest, LoopbackStartsTheToolElevatedOnlyWhereItCan) {
    ToolsFixture f(1280);
    f.page->settingsRows().at(3)->tap();
    ASSERT_EQ(f.started.size(), 1);
    // The path is put in quotation marks, so a folder with blanks in its name would still be read
    // as one path.
    EXPECT_EQ(f.started[0],
              QLatin1Char('"') +
                  QDir::toNativeSeparators(QStringLiteral("/opt/tidewell/EnableLoopback.exe")) +
                  QLatin1Char('"'));
    // Where nothing exists to start it with, the row does nothing.
    auto *bare = new ToolsTab(test::screensOf(f.harness));
    Host host(bare);
    bare->settingsRows().at(3)->tap();
    // The second page has a context without the starting function, so its tap must add nothing to
    // the one command noted before.
    EXPECT_EQ(f.started.size(), 1);
}

// ---- screenshots ------------------------------------------------------------------

// Each page for the eye (build/screenshots/tools_*.png): as a 360 px side
// panel in a 1280 px window and as a full page at 400 px, in light, dark and
// Persian.
TEST(ToolsScreenshots, Saved) {
    theme().install();
    const QString folder =
        QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR", QStringLiteral("bin")))
            .absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(folder);
    // The three records differ on purpose: one has every part, one lacks the address, and one has
    // neither host nor process but a longer chain.
    const QList<Connection> live = {
        connection(QStringLiteral("1"), QStringLiteral("www.example.test"),
                   {QStringLiteral("Proxies"), QStringLiteral("香港 01")},
                   QStringLiteral("firefox"), QStringLiteral("93.184.216.34")),
        connection(QStringLiteral("2"), QStringLiteral("api.service.test"),
                   {QStringLiteral("DIRECT")}, QStringLiteral("curl")),
        connection(
            QStringLiteral("3"), QString(),
            {QStringLiteral("Global Proxy"), QStringLiteral("Auto"), QStringLiteral("jp-01")},
            QString(), QStringLiteral("10.0.0.9")),
    };
    test::ControllerHarness h(test::HarnessOptions::withoutEngine([&](const Json &request) -> Json {
        if (request.value("method", "") == "getConnections") {
            Json list = Json::array();
            for (const Connection &c : live)
                list.push_back(toJson(c));
            return textJson(Json{{"connections", list}});
        }
        return Json(true);
    }));
    for (const Connection &c : live)
        h.store().requests().addRequest(c);
    h.store().logs().addLog(
        Log(LogLevel::info, QStringLiteral("[TCP] 127.0.0.1:53012 --> www.example.test:443 match "
                                           "DomainSuffix(example.test) using Proxies[香港 01]")));
    h.store().logs().addLog(
        Log(LogLevel::warning, QStringLiteral("dns resolve failed: i/o timeout")));
    h.store().logs().addLog(
        Log(LogLevel::error, QStringLiteral("dial tcp 10.0.0.9:443: connection refused")));
    for (const GeoItem &item : geoItems())
        h.store().patchClashConfig().updateState(
            [&](const ClashConfig &c) -> std::optional<ClashConfig> {
                ClashConfig next = c;
                next.geoXUrl = withGeoUrl(next.geoXUrl, item.key,
                                          QStringLiteral("https://geo.example.test/releases/") +
                                              item.fileName);
                return next;
            });
    // A file of 4 MiB gives one row a size and age to show, beside rows whose files may be
    // missing.
    QFile geo(QDir(h.homeDir()).filePath(QStringLiteral("GeoIP.dat")));
    if (geo.open(QIODevice::WriteOnly))
        geo.write(QByteArray(4 * 1024 * 1024, 'x'));
    geo.close();

    struct Look {
        const char *name;
        bool dark;
        const char *locale;
    };
    struct Page {
        const char *name;
        std::function<QWidget *()> make;
        QString title;
    };
    // Pages are made by functions, not once, because each picture needs a new one built in the
    // current look. Three looks, five pages and two widths come to 30 pictures.
    const QList<Page> pages = {
        {"tools", [&]() -> QWidget * { return new ToolsTab(test::screensOf(h)); },
         QStringLiteral("Tools")},
        {"connections", [&]() -> QWidget * { return new ConnectionsTab(test::screensOf(h)); },
         QStringLiteral("Connections")},
        {"requests", [&]() -> QWidget * { return new RequestsTab(test::screensOf(h)); },
         QStringLiteral("Requests")},
        {"logs", [&]() -> QWidget * { return new LogsTab(test::screensOf(h)); },
         QStringLiteral("Logs")},
        {"resources",
         [&]() -> QWidget * {
             ScreenContext context = test::screensOf(h);
             context.shell.homeDir = h.homeDir();
             return new Resources(context);
         },
         QStringLiteral("Resources")},
    };
    for (const Look look :
         {Look{"light", false, "en"}, Look{"dark", true, "en"}, Look{"fa", false, "fa"}}) {
        // Colours and locale are set before the pages of this look are built.
        theme().setColorScheme(
            ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed),
                                  look.dark ? Brightness::dark : Brightness::light));
        applyToolkitLocale(LocaleId::fromString(QString::fromLatin1(look.locale)));
        for (const Page &page : pages)
            for (const int width : {1280, 400}) {
                const int wide = width > 600;
                h.store().viewWidth().set(width);
                Host host(new QWidget, width, 800);
                // The page opens over an empty one: as a panel 360 wide in the wide window, and
                // over the full width when no panel width is given.
                showExtendPage(host.frame, page.make(), page.title,
                               wide ? std::optional<int>(360) : std::nullopt);
                flush();
                // The backdrop is brought to its final state by hand, so the picture does not
                // catch it half drawn.
                for (Route *route : host.navigator->routes())
                    if (auto *modal = qobject_cast<ModalRoute *>(route))
                        modal->finishBackdrop();
                flush();
                // Files are named by page, width and look, as in tools_logs_400_fa.png; a later
                // run overwrites them.
                host.window->grab().save(folder + QStringLiteral("/tools_%1_%2_%3.png")
                                                      .arg(QString::fromLatin1(page.name))
                                                      .arg(width)
                                                      .arg(QString::fromLatin1(look.name)));
            }
    }
    // Locale and colours are shared by the process, and the last look was Persian, so both go back
    // to the English and light state that other tests expect.
    applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
    theme().setColorScheme(
        ColorScheme::fromSeed(QColor::fromRgba(ColorSchemes::kDefaultSeed), Brightness::light));
}

} // namespace
} // namespace tw
