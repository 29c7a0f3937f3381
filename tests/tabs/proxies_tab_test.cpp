// The proxies view over a controller and the engine stand-in: the tabs are
// the current groups, cards leave out DIRECT and REJECT, a tab sets the
// current group after the event cycle, choosing records and sends the choice
// and closes the route, group and single delay tests, saved offsets, the
// keyboard; and over a scripted engine, an unreadable delay reply.

#include "../controller/controller_fixture.h"
#include "../controller/harness_screens.h"

#include "controller/delay_test.h"
#include "l10n/app_localizations.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "providers/delay_data_source.h"
#include "providers/derived_states.h"
#include "providers/state_families.h"
#include "tabs/proxies/proxies_tab.h"
#include "tabs/proxies/proxy_card_look.h"
#include "tabs/proxies/proxy_group_model.h"
#include "tabs/proxies/proxy_group_view.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/navigator.h"
#include "widgets/page_route.h"
#include "widgets/sheets.h"
#include "widgets/theme.h"

#include "process_wide_environment.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tw {
namespace {

const auto *const kProxiesTabTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new test::ProcessWideEnvironment<l10n::MessageLookup, ToolkitTranslations, Theme>);

void flush() {
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A profile with one selector group of `count` proxies.
QByteArray bigProfile(int count) {
    QByteArray text = "mode: rule\nproxies:\n";
    QByteArray members;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = "node-" + QByteArray::number(i);
        text += "  - {name: \"" + name + "\", type: ss, server: n" + QByteArray::number(i) +
                ".test, port: 443, cipher: aes-256-gcm, password: p}\n";
        members += (i ? ", \"" : "\"") + name + "\"";
    }
    text += "proxy-groups:\n  - name: Big\n    type: select\n    proxies: [DIRECT, " + members +
            "]\nrules:\n  - MATCH,Big\n";
    return text;
}

// A profile with `count` selector groups of one proxy each.
QByteArray manyGroups(int count) {
    QByteArray text = "mode: rule\nproxies:\n  - {name: \"n\", type: ss, server: n.test, port: "
                      "443, cipher: aes-256-gcm, password: p}\nproxy-groups:\n";
    for (int i = 0; i < count; ++i)
        text += "  - {name: \"Group " + QByteArray::number(i) + "\", type: select, proxies: [n]}\n";
    return text + "rules:\n  - MATCH,Group 0\n";
}

class ProxiesView : public ::testing::Test {
protected:
    void open(const QByteArray &profile, std::optional<QString> initial = {},
              QSize size = {800, 600}) {
        h = std::make_unique<test::ControllerHarness>();
        h->addCurrentProfile(profile);
        test::runTask(h->controller().applyProfile());
        h->settle();
        h->forgetEngineRequests();
        qputenv("TIDEWELL_REDUCED_MOTION", "1");
        window = std::make_unique<QWidget>();
        window->resize(size);
        navigator = new Navigator(window.get());
        navigator->setGeometry(window->rect());
        tab = new ProxiesTab(test::screensOf(*h), offsets, std::move(initial));
        navigator->setInitialPage(tab);
        window->show();
        flush();
    }
    QStringList cardNames(ProxyGroupView *page) {
        QStringList names;
        for (int row = 0; row < page->groupModel()->rowCount(); ++row)
            names << page->groupModel()->proxyAt(row).name;
        return names;
    }
    QString recorded(const QString &group) {
        const auto profile = h->store().derived().currentProfile().get();
        const QString *choice = profile->selectedMap.find(group);
        return choice ? *choice : QStringLiteral("(none)");
    }
    std::optional<int> delayOf(const QString &name) {
        return h->store().families().getDelay(name)->get();
    }
    // The "Big" group of `count` proxies opened and its page's model filled;
    // the spans of rows it tells as changed go into `spans` from then on.
    ProxyGroupModel *openBigGroup(int count) {
        open(bigProfile(count), QStringLiteral("Big"));
        ProxyGroupView *page = tab->page("Big");
        if (!page)
            return nullptr;
        h->waitFor([&] { return page->groupModel()->rowCount() == count; }, 5000);
        QObject::connect(page->groupModel(), &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &first, const QModelIndex &last) {
                             spans.append({first.row(), last.row()});
                         });
        return page->groupModel();
    }

    std::unique_ptr<test::ControllerHarness> h;
    ProxiesTab::OffsetMap offsets;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    ProxiesTab *tab = nullptr;
    QList<std::pair<int, int>> spans;
};

TEST_F(ProxiesView, TabsAreTheCurrentGroupsAndCardsLeaveOutBuiltIns) {
    open(test::smallProfile());
    const QList<QString> groups = h->store().derived().proxiesSelectorState().get().groupNames;
    ASSERT_FALSE(groups.isEmpty());
    ASSERT_EQ(tab->tabBar()->count(), groups.size());
    for (int i = 0; i < groups.size(); ++i) {
        EXPECT_EQ(tab->tabBar()->tabText(i), groups.at(i));
        EXPECT_EQ(tab->tabBar()->accessibleTabName(i), groups.at(i));
    }
    ProxyGroupView *page = tab->page(QStringLiteral("Proxies"));
    if (!page) {
        tab->tabBar()->setCurrentIndex(int(groups.indexOf("Proxies")));
        flush();
        page = tab->page(QStringLiteral("Proxies"));
    }
    ASSERT_NE(page, nullptr);
    const QStringList names = cardNames(page);
    EXPECT_EQ(names.size(), 3);
    EXPECT_FALSE(names.contains("DIRECT"));
    EXPECT_FALSE(names.contains("REJECT"));
    // A card is named by its proxy and delay.
    const QModelIndex first = page->groupModel()->index(0);
    EXPECT_EQ(first.data(Qt::AccessibleTextRole).toString(), names.first());
}

TEST_F(ProxiesView, ATabSetsTheCurrentGroupAfterTheEventCycle) {
    open(test::smallProfile());
    const QList<QString> groups = h->store().derived().proxiesSelectorState().get().groupNames;
    ASSERT_GE(groups.size(), 2);
    const int other = tab->tabBar()->currentIndex() == 0 ? 1 : 0;
    const auto before = h->proxies().getCurrentGroupName();
    tab->tabBar()->setCurrentIndex(other);
    EXPECT_EQ(h->proxies().getCurrentGroupName(), before);
    flush();
    EXPECT_EQ(h->proxies().getCurrentGroupName(), groups.at(other));
    EXPECT_EQ(tab->currentPage()->groupName(), groups.at(other));
    // Ctrl+Tab moves on to the next group, round.
    tab->currentPage()->setFocus();
    QTest::keyClick(tab->currentPage(), Qt::Key_Tab, Qt::ControlModifier);
    flush();
    EXPECT_EQ(tab->tabBar()->currentIndex(), (other + 1) % groups.size());
}

// The wheel over the group tabs scrolls them and never changes the group,
// in either direction, in a window narrow enough for the strip to overflow.
TEST_F(ProxiesView, TheWheelOverTheTabsNeverChangesTheGroup) {
    open(test::smallProfile());
    window->resize(220, 600);
    navigator->setGeometry(window->rect());
    flush();
    const int current = tab->tabBar()->currentIndex();
    const auto before = h->proxies().getCurrentGroupName();
    for (const int delta : {-120, 120, -360}) {
        const QPointF at(tab->tabBar()->rect().center());
        QWheelEvent wheel(at, tab->tabBar()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(tab->tabBar(), &wheel);
        flush();
        EXPECT_EQ(tab->tabBar()->currentIndex(), current) << delta;
    }
    EXPECT_EQ(h->proxies().getCurrentGroupName(), before);
}

// In the server sheet the keyboard is often on the sheet's own buttons (its
// test button was just clicked): Ctrl+Tab and Ctrl+Shift+Tab (Backtab on X11
// and Windows) still change the group there.
TEST_F(ProxiesView, GroupKeysWorkFromAnywhereInTheSheetThatShowsTheView) {
    open(test::smallProfile());
    const QList<QString> groups = h->store().derived().proxiesSelectorState().get().groupNames;
    ASSERT_GE(groups.size(), 2);
    auto *sheet = new QWidget;
    auto *column = new QVBoxLayout(sheet);
    auto *header = new QPushButton(QStringLiteral("Test"), sheet);
    column->addWidget(header);
    auto *inSheet = new ProxiesTab(test::screensOf(*h), offsets);
    column->addWidget(inSheet);
    QCoro::Task<std::optional<bool>> shown = showSheet<bool>(tab, sheet, QString(), true, 720);
    flush();
    window->activateWindow();
    header->setFocus();
    flush();
    ASSERT_TRUE(header->hasFocus());
    const int start = inSheet->tabBar()->currentIndex();
    const int count = int(groups.size());
    QTest::keyClick(header, Qt::Key_Tab, Qt::ControlModifier);
    flush();
    EXPECT_EQ(inSheet->tabBar()->currentIndex(), (start + 1) % count);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        header->setFocus();
        QTest::keyClick(header, key, Qt::ControlModifier | Qt::ShiftModifier);
        flush();
        EXPECT_EQ(inSheet->tabBar()->currentIndex(),
                  key == Qt::Key_Tab ? start : (start + count - 1) % count);
    }
    navigator->pop();
    flush();
}

TEST_F(ProxiesView, AnInitialGroupOpensItsTab) {
    open(test::smallProfile(), QStringLiteral("Global Proxy"));
    const QList<QString> groups = h->store().derived().proxiesSelectorState().get().groupNames;
    EXPECT_EQ(tab->tabBar()->currentIndex(), groups.indexOf("Global Proxy"));
    // Only the shown group's page is built: the first tab's waits until it shows.
    ASSERT_NE(groups.indexOf("Global Proxy"), 0);
    EXPECT_NE(tab->page("Global Proxy"), nullptr);
    EXPECT_EQ(tab->page(groups.first()), nullptr);
    flush();
    EXPECT_EQ(h->proxies().getCurrentGroupName(), QString("Global Proxy"));
}

TEST_F(ProxiesView, DirectModeShowsNoProxies) {
    open(test::smallProfile());
    EXPECT_FALSE(tab->isEmptyShown());
    h->controller().changeMode(Mode::direct);
    h->settle();
    flush();
    EXPECT_TRUE(tab->isEmptyShown());
    EXPECT_EQ(tab->tabBar()->count(), 0);
    h->controller().changeMode(Mode::rule);
    h->settle();
    flush();
    EXPECT_FALSE(tab->isEmptyShown());
}

TEST_F(ProxiesView, ChoosingRecordsSendsAndClosesTheRoute) {
    open(test::smallProfile());
    // The view inside a route, as in the server sheet.
    ProxiesTab::OffsetMap sheetOffsets;
    auto *inner = new ProxiesTab(test::screensOf(*h), sheetOffsets, QString("Proxies"));
    auto pushing = navigator->push<bool>(std::make_unique<CommonRoute>(inner));
    flush();
    ASSERT_EQ(navigator->routes().size(), 2);
    ProxyGroupView *page = inner->currentPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->groupName(), "Proxies");
    const int row = page->groupModel()->rowOf("jp-01");
    ASSERT_GE(row, 0);
    QPointer<ProxyGroupView> alive(page);
    page->choose(page->groupModel()->index(row));
    EXPECT_EQ(recorded("Proxies"), "jp-01");
    if (alive) {
        EXPECT_TRUE(page->groupModel()->index(row).data(ProxyGroupModel::SelectedRole).toBool());
    }
    h->settle();
    flush();
    EXPECT_TRUE(h->sentChoices().contains("Proxies=jp-01"))
        << h->sentChoices().join(",").toStdString();
    h->waitFor([&] { return navigator->routes().size() == 1; }, 5000);
    EXPECT_EQ(navigator->routes().size(), 1);
}

TEST_F(ProxiesView, ChoiceRulesByGroupType) {
    open(test::smallProfile());
    ProxySelection &c = h->proxies();
    // LoadBalance and Relay cannot be chosen in: nothing is recorded.
    for (const GroupType type : {GroupType::LoadBalance, GroupType::Relay}) {
        EXPECT_EQ(chooseProxy(h->store(), c, "Proxies", type, "HK-02"),
                  ChooseOutcome::notSelectable);
        EXPECT_EQ(recorded("Proxies"), "(none)");
    }
    // URLTest: a tap pins, the pinned one again unpins (empty), another moves it.
    ProxyGroupModel model(h->store(), "Auto");
    model.setProxies(
        {{"香港 01", "Shadowsocks", std::nullopt}, {"HK-02", "Shadowsocks", std::nullopt}},
        GroupType::URLTest, ProxyCardType::expand, std::nullopt);
    struct Step {
        QString tapped;
        QString recorded;
        int pinnedRow; // -1: none
    };
    const QList<Step> steps = {
        {"HK-02", "HK-02", 1}, {"HK-02", "", -1}, {"香港 01", "香港 01", 0}, {"HK-02", "HK-02", 1}};
    for (const Step &step : steps) {
        EXPECT_EQ(chooseProxy(h->store(), c, "Auto", GroupType::URLTest, step.tapped),
                  ChooseOutcome::chosen);
        EXPECT_EQ(recorded("Auto"), step.recorded) << step.tapped.toStdString();
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(model.index(row).data(ProxyGroupModel::PinnedRole).toBool(),
                      row == step.pinnedRow)
                << step.tapped.toStdString() << " row " << row;
    }
    h->settle();
    EXPECT_TRUE(h->sentChoices().isEmpty() || h->sentChoices().last().startsWith("Auto="));
}

TEST_F(ProxiesView, AGroupTestMarksThenStoresEveryProxyAndSortsOnce) {
    open(test::smallProfile());
    const int sortBefore = h->store().sortNum().get();
    QList<Proxy> proxies = h->store().families().proxyGroupSelectorState("Proxies")->get().proxies;
    proxies.append(proxies); // repeats are tested once
    auto testing = h->proxies().delayTest(proxies, std::nullopt);
    // Every test is marked as under way before any answer.
    EXPECT_EQ(delayOf("jp-01"), 0);
    test::runTask(std::move(testing));
    for (const QString &name : QStringList{"香港 01", "HK-02", "jp-01"}) {
        const auto delay = delayOf(name);
        ASSERT_TRUE(delay.has_value()) << name.toStdString();
        EXPECT_NE(*delay, 0) << name.toStdString();
    }
    EXPECT_EQ(h->store().sortNum().get(), sortBefore + 1);
    // DIRECT is in the group too: four distinct names, four requests.
    EXPECT_EQ(h->engineRequests("asyncTestDelay").size(), 4);
}

// A burst of results in one turn of the event loop (a group test of
// thousands) reaches the page's model whole and in order, told to the view
// as one span of rows; the spinners turn exactly while some card is marked.
TEST_F(ProxiesView, ABurstOfResultsReachesTheModelAsOneSpan) {
    ProxyGroupModel *model = openBigGroup(300);
    ASSERT_NE(model, nullptr);
    const QString url = h->proxies().getRealTestUrl(model->testUrl());
    QList<bool> underTest;
    QObject::connect(model, &ProxyGroupModel::underTestChanged,
                     [&](bool any) { underTest.append(any); });

    // Rows 10 to 209 marked, then each answered twice in the same turn: the
    // later answer is the one that stays.
    QList<Delay> marks;
    QList<Delay> results;
    for (int row = 10; row < 210; ++row) {
        const QString name = model->proxyAt(row).name;
        marks.append(Delay{name, url, 0});
        results.append(Delay{name, url, 1000});
        results.append(Delay{name, url, 100 + row});
    }
    h->proxies().setDelays(marks);
    EXPECT_TRUE(spans.isEmpty()) << "told once the turn ends";
    flush();
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans.first(), std::pair(10, 209));
    EXPECT_TRUE(model->anyUnderTest());
    for (const Delay &result : results)
        h->proxies().setDelay(result);
    flush();
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans.last(), std::pair(10, 209));
    for (int row = 0; row < 300; ++row) {
        const std::optional<int> expected =
            row >= 10 && row < 210 ? DelayDataSource::storedDelay(100 + row) : std::nullopt;
        ASSERT_EQ(model->delayAt(row), expected) << "row " << row;
    }
    EXPECT_FALSE(model->anyUnderTest());
    EXPECT_EQ(underTest, (QList<bool>{true, false}));
}

// The model reads only the rows the store says changed: a result under
// another test URL touches none; after more results than the store keeps
// (the model did not look in between) it reads every row and misses none.
TEST_F(ProxiesView, TheModelReadsTheChangedRowsAndEverythingWhenTheStoreLostCount) {
    ProxyGroupModel *model = openBigGroup(300);
    ASSERT_NE(model, nullptr);
    const QString url = h->proxies().getRealTestUrl(model->testUrl());

    h->proxies().setDelays({Delay{model->proxyAt(40).name, QStringLiteral("http://elsewhere"), 90},
                            Delay{model->proxyAt(7).name, url, 120},
                            Delay{model->proxyAt(250).name, url, 300}});
    flush();
    ASSERT_EQ(spans.size(), 1);
    EXPECT_EQ(spans.first(), std::pair(7, 250));
    EXPECT_EQ(model->delayAt(40), std::nullopt);
    EXPECT_EQ(model->delayAt(7), DelayDataSource::storedDelay(120));

    // In one turn: a flood under another URL around three results of ours.
    h->proxies().setDelay(Delay{model->proxyAt(3).name, url, 50});
    for (int i = 0; i < 1200; ++i)
        h->proxies().setDelay(
            Delay{QStringLiteral("far %1").arg(i), QStringLiteral("http://elsewhere"), i + 1});
    h->proxies().setDelays(
        {Delay{model->proxyAt(120).name, url, 60}, Delay{model->proxyAt(299).name, url, 70}});
    flush();
    ASSERT_EQ(spans.size(), 2);
    EXPECT_EQ(spans.last(), std::pair(3, 299));
    for (const auto &[row, measured] : {std::pair(3, 50), std::pair(120, 60), std::pair(299, 70)})
        EXPECT_EQ(model->delayAt(row), DelayDataSource::storedDelay(measured)) << "row " << row;
}

// A group that lists a proxy twice shows its result on both cards.
TEST_F(ProxiesView, AProxyListedTwiceGetsItsResultOnBothCards) {
    open("mode: rule\nproxies:\n"
         "  - {name: a, type: ss, server: a.test, port: 443, cipher: aes-256-gcm, password: p}\n"
         "  - {name: b, type: ss, server: b.test, port: 443, cipher: aes-256-gcm, password: p}\n"
         "proxy-groups:\n  - {name: Twice, type: select, proxies: [a, b, a]}\n"
         "rules:\n  - MATCH,Twice\n",
         QStringLiteral("Twice"));
    ProxyGroupView *page = tab->page("Twice");
    ASSERT_NE(page, nullptr);
    ProxyGroupModel *model = page->groupModel();
    h->waitFor([&] { return model->rowCount() == 3; }, 5000);
    ASSERT_EQ(model->rowCount(), 3);
    const QString url = h->proxies().getRealTestUrl(model->testUrl());
    h->proxies().setDelays({Delay{QStringLiteral("a"), url, 100}});
    flush();
    EXPECT_EQ(model->delayAt(0), DelayDataSource::storedDelay(100));
    EXPECT_EQ(model->delayAt(1), std::nullopt);
    EXPECT_EQ(model->delayAt(2), DelayDataSource::storedDelay(100));
}

TEST_F(ProxiesView, ASingleTestNeitherMarksNorSorts) {
    open(test::smallProfile());
    const int sortBefore = h->store().sortNum().get();
    auto testing = h->proxies().proxyDelayTest("jp-01", std::nullopt);
    EXPECT_EQ(delayOf("jp-01"), std::nullopt);
    test::runTask(std::move(testing));
    EXPECT_TRUE(delayOf("jp-01").has_value());
    EXPECT_EQ(h->store().sortNum().get(), sortBefore);
}

TEST_F(ProxiesView, KeyboardChoosesAndTests) {
    open(test::smallProfile(), QStringLiteral("Proxies"));
    ProxyGroupView *page = tab->currentPage();
    ASSERT_NE(page, nullptr);
    page->setFocus();
    flush();
    const int row = page->groupModel()->rowOf("HK-02");
    page->setCurrentIndex(page->groupModel()->index(row));
    QTest::keyClick(page, Qt::Key_Return, Qt::ShiftModifier);
    h->waitFor([&] { return delayOf("HK-02").has_value(); }, 5000);
    EXPECT_TRUE(delayOf("HK-02").has_value());
    EXPECT_EQ(recorded("Proxies"), "(none)");
    QTest::keyClick(page, Qt::Key_Space);
    EXPECT_EQ(recorded("Proxies"), "HK-02");
}

// A reader hears the proxy in use as checked, and only that one; the check
// follows a new choice.
TEST_F(ProxiesView, AReaderHearsWhichProxyIsInUse) {
    open(test::smallProfile(), QStringLiteral("Proxies"));
    ProxyGroupView *page = tab->currentPage();
    ASSERT_NE(page, nullptr);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    const auto checkedRows = [&] {
        QList<int> rows;
        for (int row = 0; row < page->groupModel()->rowCount(); ++row) {
            QAccessibleInterface *cell = list->tableInterface()->cellAt(row, 0);
            if (cell && cell->state().checked)
                rows << row;
        }
        return rows;
    };
    for (const char *name : {"HK-02", "jp-01"}) {
        SCOPED_TRACE(name);
        const int row = page->groupModel()->rowOf(QString::fromLatin1(name));
        ASSERT_GE(row, 0);
        page->choose(page->groupModel()->index(row));
        flush();
        EXPECT_EQ(checkedRows(), QList<int>{row});
    }
}

TEST_F(ProxiesView, SavedOffsetsComeBackOnceAndClamped) {
    offsets.insert("Big", 1e9);
    open(bigProfile(300));
    ProxyGroupView *page = tab->page("Big");
    ASSERT_NE(page, nullptr);
    h->waitFor([&] { return page->restored(); }, 5000);
    flush();
    QScrollBar *bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Scrolling writes the offset into the creator's map.
    bar->setValue(bar->maximum() / 2);
    EXPECT_EQ(offsets.value("Big"), double(bar->maximum() / 2));

    // An offset of 0 restores nothing.
    offsets.insert("Big", 0);
    ProxiesTab::OffsetMap zero{{"Big", 0}};
    auto *second = new ProxiesTab(test::screensOf(*h), zero);
    second->resize(800, 600);
    second->show();
    flush();
    ASSERT_NE(second->page("Big"), nullptr);
    EXPECT_FALSE(second->page("Big")->restored());
    EXPECT_EQ(second->page("Big")->verticalScrollBar()->value(), 0);
    delete second;
}

// With 50 groups the "Proxy group" sheet scrolls to every name, as a side
// sheet and as the bottom sheet of a narrow window (9/16 of its height).
TEST_F(ProxiesView, TheGroupSheetReachesEveryGroup) {
    for (const QSize size : {QSize(800, 600), QSize(400, 760)}) {
        SCOPED_TRACE(size.width());
        open(manyGroups(50), {}, size);
        const QList<QString> names = h->store().derived().proxiesSelectorState().get().groupNames;
        ASSERT_GE(names.size(), 50);
        tab->showGroupSheet();
        flush();
        QScrollArea *scroll = nullptr;
        for (QScrollArea *area : window->findChildren<QScrollArea *>())
            if (area->accessibleName() == appLocalizations().proxyGroup())
                scroll = area;
        ASSERT_NE(scroll, nullptr) << "the sheet's wrap scrolls";
        EXPECT_LE(scroll->mapTo(window.get(), QPoint(0, scroll->height())).y(), size.height());
        QList<QAbstractButton *> cards;
        for (QAbstractButton *card : scroll->widget()->findChildren<QAbstractButton *>())
            cards << card;
        ASSERT_EQ(cards.size(), names.size());
        QAbstractButton *last = cards.last();
        scroll->ensureWidgetVisible(last, 0, 0);
        flush();
        const QRect shown(QPoint(0, 0), scroll->viewport()->size());
        const QRect card(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(shown.contains(card)) << card.y() << " in " << shown.height();
        last->click();
        flush();
        EXPECT_EQ(tab->tabBar()->currentIndex(), names.size() - 1);
        window.reset();
        flush();
    }
}

// The last row of a group page has 96 px of the page below it once scrolled
// to the end.
// A group page built while hidden (a sheet being put together) draws its
// cards in its first frame, laid out at the width it shows at.
TEST_F(ProxiesView, AGroupBuiltHiddenDrawsItsCardsInItsFirstFrame) {
    h = std::make_unique<test::ControllerHarness>();
    h->addCurrentProfile(bigProfile(300));
    test::runTask(h->controller().applyProfile());
    h->settle();
    qputenv("TIDEWELL_REDUCED_MOTION", "1");
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    tab = new ProxiesTab(test::screensOf(*h), offsets, QStringLiteral("Big"), window.get());
    tab->setGeometry(window->rect());
    ProxyGroupView *page = tab->page("Big");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->groupModel()->rowCount(), 300) << "the sort is expected to end at once";
    window->show();
    // No event is handled between the show and this frame.
    QImage frame(page->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    page->viewport()->render(&frame);
    const QRgb background = frame.pixel(frame.width() - 1, frame.height() - 1);
    int marked = 0;
    for (int y = 0; y < frame.height(); y += 2)
        for (int x = 0; x < frame.width(); x += 2)
            marked += frame.pixel(x, y) != background;
    EXPECT_GT(marked, frame.width() * frame.height() / 40) << "cards in the first frame";
    const QRect first = page->visualRect(page->groupModel()->index(0));
    EXPECT_GT(first.width(), page->viewport()->width() / 4) << "laid out at the shown width";
}

TEST_F(ProxiesView, TheLastRowHasRoomBelowIt) {
    open(bigProfile(300));
    ProxyGroupView *page = tab->page("Big");
    ASSERT_NE(page, nullptr);
    flush();
    QScrollBar *bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    flush();
    const QModelIndex last = page->groupModel()->index(page->groupModel()->rowCount() - 1);
    const QRect cell = page->visualRect(last);
    EXPECT_GE(page->viewport()->height() - cell.bottom(), ProxyGroupView::kBottomPadding)
        << cell.bottom() << " in " << page->viewport()->height();
    EXPECT_LT(page->viewport()->height() - cell.bottom(), ProxyGroupView::kBottomPadding + 16);
}

// While the strip overflows, the tabs fade out over a ramp of some 32 px
// before the more button, not at a sharp edge: drawn over black, the fade is
// half see-through midway along the ramp and opaque under the button.
TEST_F(ProxiesView, TheStripFadesOutBeforeTheMoreButton) {
    open(manyGroups(30));
    flush();
    ASSERT_TRUE(tab->moreButton()->isVisible());
    auto *fade = tab->findChild<QWidget *>(QStringLiteral("stripFade"));
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(fade->isVisible());
    const QRect button = tab->moreButton()->geometry();
    EXPECT_GE(button.left() - fade->geometry().left(), 28) << "the ramp lies before the button";
    QImage picture(fade->size(), QImage::Format_ARGB32);
    picture.fill(Qt::black);
    fade->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor surface = colorScheme(fade).surface;
    const int y = fade->height() / 2;
    const int rampEnd = button.left() - fade->geometry().left();
    const QColor start = picture.pixelColor(1, y);
    const QColor middle = picture.pixelColor(rampEnd / 2, y);
    const QColor solid = picture.pixelColor(fade->width() - 2, y);
    EXPECT_LT(start.lightness(), surface.lightness() / 4);
    EXPECT_GT(middle.lightness(), surface.lightness() / 4);
    EXPECT_LT(middle.lightness(), surface.lightness() * 3 / 4);
    EXPECT_NEAR(solid.lightness(), surface.lightness(), 2);
}

// A group chosen away from the strip's start (from the group sheet, or the
// last one) is scrolled fully clear of the fade and the more button, in
// either direction.
TEST_F(ProxiesView, AChosenGroupStandsClearOfTheStripFade) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        open(manyGroups(30));
        window->setLayoutDirection(direction);
        flush();
        ASSERT_TRUE(tab->moreButton()->isVisible());
        auto *fade = tab->findChild<QWidget *>(QStringLiteral("stripFade"));
        ASSERT_NE(fade, nullptr);
        for (const int index : {12, 20, 29}) {
            tab->tabBar()->setCurrentIndex(index);
            flush();
            const QRect tabRect = tab->tabBar()->tabRect(index);
            const QRect shown(tab->tabBar()->mapTo(tab, tabRect.topLeft()), tabRect.size());
            const QRect covered(fade->parentWidget()->mapTo(tab, fade->geometry().topLeft()),
                                fade->size());
            EXPECT_FALSE(shown.intersects(covered))
                << "group " << index << (direction == Qt::RightToLeft ? " right to left" : "")
                << ": tab " << shown.left() << ".." << shown.right() << ", fade " << covered.left()
                << ".." << covered.right();
            const QRect strip(tab->tabBar()->parentWidget()->parentWidget()->mapTo(tab, QPoint()),
                              tab->tabBar()->parentWidget()->parentWidget()->size());
            EXPECT_GE(shown.left(), strip.left()) << "group " << index;
            EXPECT_LE(shown.right(), strip.right()) << "group " << index;
        }
    }
}

TEST(ProxiesDelayReplies, AnUnreadableReplyFailsTheWaitButOthersAreStored) {
    test::ControllerHarness h(test::HarnessOptions::withoutEngine([](const Json &request) -> Json {
        if (request.value("method", "") != "asyncTestDelay")
            return Json();
        const Json params = test::requestParams(request);
        const std::string name = params.value("proxy-name", "");
        if (name == "bad")
            return Json("not a delay");
        return Json(
            Json{{"name", name}, {"url", params.value("test-url", "")}, {"value", 300}}.dump());
    }));
    const int sortBefore = h.store().sortNum().get();
    const QList<Proxy> proxies{{"good", "Vmess", std::nullopt},
                               {"bad", "Vmess", std::nullopt},
                               {"fine", "Vmess", std::nullopt}};
    EXPECT_ANY_THROW(test::runTask(h.proxies().delayTest(proxies, std::nullopt)));
    h.settle();
    EXPECT_EQ(h.store().sortNum().get(), sortBefore);
    EXPECT_TRUE(h.store().families().getDelay("good")->get().has_value());
    EXPECT_TRUE(h.store().families().getDelay("fine")->get().has_value());
    EXPECT_NE(h.store().families().getDelay("fine")->get(), 0);
}

} // namespace
} // namespace tw
