// The route registry over a controller harness: every route of the route
// table and every page of the home frame gets its screen in one call, and
// the views it registers keep what they share for as long as the app runs.

#include "../controller/controller_fixture.h"
#include "../controller/harness_screens.h"

#include "application/route_registry.h"
#include "common/throttler.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "models/navigation_table.h"
#include "providers/app_store.h"
#include "shell/app_routes.h"
#include "tabs/tools/live_list_page.h"
#include "ui_support/navigation.h"
#include "widgets/theme.h"

#include "process_wide_environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace tw {
namespace {

const auto *const kRouteRegistryTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme, Throttler,
                                     AppRoutes, Navigation>);

void flush() {
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A page shown alone in a window of a phone's size.
struct Shown {
    explicit Shown(QWidget *page) {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window->resize(360, 640);
        window->show();
        flush();
    }
    ~Shown() {
        window.reset();
        flush();
    }
    std::unique_ptr<QWidget> window;
};

// Forgets what a test registered: the next test starts from placeholders.
struct RegistryTest : ::testing::Test {
    void TearDown() override {
        for (const AppRoutes::Route &route : AppRoutes::table())
            appRoutes().registerPage(QLatin1String(route.name), {});
        for (const NavigationItem &item : navigationTable(true))
            navigation().registerTab(item.label, PageBuilder());
    }
};

Connection connection(int id) {
    Connection c;
    c.id = QString::number(id);
    c.metadata.network = QStringLiteral("tcp");
    c.metadata.host = QStringLiteral("host%1.test").arg(id);
    c.metadata.destinationPort = QStringLiteral("443");
    return c;
}

// A route or tab the registry forgets shows its placeholder in the app; the
// profiles page is no tab of its own: it opens over the latest home page.
TEST_F(RegistryTest, EveryRouteAndEveryHomeFrameTabGetsItsScreen) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    const std::function<void()> openProfiles = registerRoutes(test::screensOf(h));
    for (const AppRoutes::Route &route : AppRoutes::table())
        EXPECT_TRUE(appRoutes().hasScreen(QLatin1String(route.name))) << route.name;
    for (const NavigationItem &item : navigationTable(true))
        EXPECT_EQ(navigation().hasTab(item.label), item.label != PageLabel::profiles)
            << enumName(item.label).toStdString();
    ASSERT_TRUE(openProfiles);
    openProfiles(); // no home page yet: nothing opens, nothing fails
}

// The views registered for the app share one position per list: a requests
// or logs page opened again shows where the last one was left.
TEST_F(RegistryTest, RegisteredListsReopenWhereTheLastPageWasLeft) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine());
    for (int i = 0; i < 60; ++i) {
        h.store().logs().addLog(Log(LogLevel::info, QStringLiteral("line %1").arg(i)));
        h.store().requests().addRequest(connection(i));
    }
    const std::function<void()> openProfiles = registerRoutes(test::screensOf(h));
    auto open = [](PageLabel label) -> LiveListPage * {
        for (const NavigationItem &item : navigation().getItems(true))
            if (item.label == label && item.fragment)
                return qobject_cast<LiveListPage *>(
                    (*item.fragment)(static_cast<QWidget *>(nullptr)));
        return nullptr;
    };
    for (PageLabel label : {PageLabel::requests, PageLabel::logs}) {
        SCOPED_TRACE(enumName(label).toStdString());
        int left = 0;
        {
            LiveListPage *page = open(label);
            ASSERT_NE(page, nullptr);
            Shown shown(page);
            QScrollBar *bar = page->view()->verticalScrollBar();
            ASSERT_GT(bar->maximum(), 300);
            bar->setValue(200);
            left = bar->maximum() - bar->value();
        }
        LiveListPage *again = open(label);
        ASSERT_NE(again, nullptr);
        Shown shown(again);
        QScrollBar *bar = again->view()->verticalScrollBar();
        EXPECT_EQ(bar->maximum() - bar->value(), left);
    }
}

} // namespace
} // namespace tw
