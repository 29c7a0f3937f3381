// The plan store against the panel stand-in: its four views, categories,
// cards, colours, columns, the Buy button of each card, what survives a
// reload, and overlapping fetches.

#include "common/bidi_text.h"
#include "plans_fixture.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_id.h"
#include "l10n/toolkit_locale.h"
#include "log/spawn_logged.h"
#include "pages/shop/plan_busy_button.h"
#include "pages/shop/plan_detail_page.h"
#include "providers/app_store.h"
#include "tabs/plans/plan_card.h"
#include "tabs/plans/plan_category_bar.h"
#include "tabs/plans/plans_tab.h"
#include "widgets/button_busy.h"
#include "widgets/buttons.h"
#include "widgets/context.h"
#include "widgets/icons.h"
#include "widgets/load_state_view.h"
#include "widgets/navigator.h"
#include "widgets/transient_message.h"

#include "accessible_walk.h"
#include "log_capture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpontaneKeyEvent>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>

#include <QWheelEvent>
#include <cstdlib>

namespace tw::test {
namespace {

class PlansTabTest : public PlansTest {
protected:
    // The store in a window, its first fetch ended.
    PlansTab *openStore(QSize size = {1000, 700}) {
        auto *tab = new PlansTab(context());
        host(tab, size);
        EXPECT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
        return tab;
    }
    static QStringList names(const PlansTab *tab) {
        QStringList out;
        for (const PlanCard *card : tab->cards())
            out << card->plan().name;
        return out;
    }
    static void spawnFetch(PlansTab *tab) {
        spawnLogged(tab->fetchPlans(), QStringLiteral("catalogue in a test"));
    }
    static void spawnDetail(PlansTab *tab, qint64 id) {
        spawnLogged(tab->fetchAndShowPlanDetail(id), QStringLiteral("detail in a test"));
    }
    static PlanCard *cardOf(const PlansTab *tab, qint64 id) {
        for (PlanCard *card : tab->cards())
            if (card->plan().id == id)
                return card;
        return nullptr;
    }
};

Json plan(qint64 id, const char *name, const Json &month, const Json &onetime) {
    return Json{{"id", id},
                {"name", name},
                {"transfer_enable", 0},
                {"device_limit", nullptr},
                {"month_price", month},
                {"onetime_price", onetime},
                {"content", nullptr}};
}

TEST_F(PlansTabTest, ShowsTheCatalogueByCategory) {
    PlansTab *tab = openStore();
    EXPECT_EQ(tab->stateView()->state(), LoadStateView::State::content);
    ASSERT_EQ(names(tab), (QStringList{"标准套餐", "高级套餐", "流量包"}));
    // Header price and label, limit tiles.
    const PlanCard *standard = tab->cards()[0];
    EXPECT_EQ(withoutDirectionMarks(standard->priceLabel()->text()), QStringLiteral("¥19.90"));
    EXPECT_EQ(withoutDirectionMarks(standard->periodLabel()->text()), QStringLiteral("Monthly"));
    EXPECT_EQ(withoutDirectionMarks(standard->trafficValue()->text()), QStringLiteral("100 GB"));
    EXPECT_EQ(standard->deviceValue()->text(), QStringLiteral("3"));
    const PlanCard *pack = tab->cards()[2];
    EXPECT_EQ(withoutDirectionMarks(pack->priceLabel()->text()), QStringLiteral("¥15.00"));
    EXPECT_EQ(pack->periodLabel()->text(), QStringLiteral("One-time"));
    EXPECT_EQ(pack->deviceValue()->text(), QStringLiteral("Subject to plan details"));
    // Descriptions: HTML and a feature list.
    ASSERT_NE(standard->htmlView(), nullptr);
    EXPECT_TRUE(standard->htmlView()->toPlainText().contains(QStringLiteral("全部节点")));
    const auto rows = tab->cards()[1]->featureRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].second);
    EXPECT_FALSE(rows[2].second);
    EXPECT_EQ(tab->cards()[1]->htmlView(), nullptr);
    // Colours follow the place on the screen, not the plan.
    EXPECT_EQ(tab->cards()[2]->colour(), planCardColor(2));

    tab->categoryBar()->segment(2)->click();
    EXPECT_EQ(tab->category(), PlanCategory::onetime);
    EXPECT_EQ(names(tab), (QStringList{"流量包"}));
    EXPECT_EQ(tab->cards()[0]->colour(), planCardColor(0));
    tab->categoryBar()->segment(1)->click();
    EXPECT_EQ(names(tab), (QStringList{"标准套餐", "高级套餐"}));
}

TEST_F(PlansTabTest, CatalogueFailuresAndEmptyViews) {
    // No plans: only the message, no selector.
    standin().scriptJson(apiPath("/user/plan/fetch"), 200, Json{{"data", Json::array()}});
    PlansTab *tab = openStore();
    EXPECT_EQ(tab->stateView()->state(), LoadStateView::State::empty);
    EXPECT_EQ(tab->stateView()->emptyText(), QStringLiteral("No available plan"));
    EXPECT_FALSE(tab->categoryBar()->isVisible());

    struct Case {
        const char *what;
        int status;
        QByteArray body;
        QString error;
    };
    const QList<Case> cases = {
        {"panel message", 500, R"({"message":"维护中"})", "Failed to get plan detail维护中"},
        {"no data list", 200, R"({"data":{}})", "Failed to get plan detail获取套餐数据失败: "},
        {"not JSON", 200, "<html>", "Failed to get plan detail获取套餐数据失败: "},
    };
    for (const auto &c : cases) {
        standin().script(apiPath("/user/plan/fetch"), c.status, c.body);
        spawnFetch(tab);
        ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); })) << c.what;
        EXPECT_EQ(tab->stateView()->state(), LoadStateView::State::error) << c.what;
        EXPECT_TRUE(tab->stateView()->errorText().startsWith(c.error))
            << c.what << ": " << tab->stateView()->errorText().toStdString();
    }
    // Retry fetches again: the catalogue shows; all periodic plans leave the
    // one-time category with the search-off panel.
    standin().scriptJson(
        apiPath("/user/plan/fetch"), 200,
        Json{{"data", Json::array({plan(1, "A", 990, nullptr), plan(2, "B", 1990, 500)})}});
    tab->stateView()->retryButton()->click();
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
    EXPECT_EQ(tab->stateView()->state(), LoadStateView::State::content);
    tab->selectCategory(PlanCategory::onetime);
    EXPECT_TRUE(tab->emptyCategoryPanel()->isVisible());
    EXPECT_TRUE(tab->cards().isEmpty());
}

TEST_F(PlansTabTest, BuyDisablesOnlyItsCardAndOpensTheDetail) {
    PlansTab *tab = openStore();
    standin().script(apiPath("/user/plan/fetch"), 0, {}, 1, 400, true, QStringLiteral("GET"));
    cardOf(tab, 1)->buyButton()->click();
    EXPECT_TRUE(tab->isDetailLoading(1));
    EXPECT_TRUE(cardOf(tab, 1)->buyButton()->isBusy());
    EXPECT_TRUE(cardOf(tab, 2)->buyButton()->isEnabled());
    EXPECT_FALSE(cardOf(tab, 2)->buyButton()->isBusy());
    // The busy button refuses a click and Enter; the flag is checked in code
    // too: a second request does nothing.
    QTest::mouseClick(cardOf(tab, 1)->buyButton(), Qt::LeftButton);
    QTest::keyClick(cardOf(tab, 1)->buyButton(), Qt::Key_Return);
    spawnDetail(tab, 1);
    ASSERT_TRUE(waitUntil([this] { return window->findChild<PlanDetailPage *>() != nullptr; }));
    EXPECT_EQ(window->findChild<PlanDetailPage *>()->plan().name, QStringLiteral("标准套餐"));
    EXPECT_FALSE(tab->isDetailLoading(1));
    drainEvents();
    EXPECT_EQ(window->findChildren<PlanDetailPage *>().size(), 1);
    int details = 0;
    for (const Json &r : standin().requests(apiPath("/user/plan/fetch")))
        details += r["params"].contains("id") ? 1 : 0;
    EXPECT_EQ(details, 1);
}

TEST_F(PlansTabTest, ABusyBuyKeepsTheFocusAndThePageStaysWhereItWas) {
    // Short enough that the cards below the first Buy are out of sight.
    PlansTab *tab = openStore({1000, 420});
    QAbstractButton *buy = cardOf(tab, 1)->buyButton();
    buy->setFocus(Qt::TabFocusReason);
    auto *scroll = tab->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    const int offset = scroll->verticalScrollBar()->value();
    standin().script(apiPath("/user/plan/fetch"), 0, {}, 1, 400, true, QStringLiteral("GET"));
    QTest::keyClick(buy, Qt::Key_Return);
    ASSERT_TRUE(tab->isDetailLoading(1));
    // Had the button given the focus away, the scroll area would have moved
    // the page under the pointer to the control that took it.
    EXPECT_TRUE(buy->hasFocus());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), offset);
    ASSERT_TRUE(waitUntil([this] { return window->findChild<PlanDetailPage *>() != nullptr; }));
}

TEST_F(PlansTabTest, AFailedDetailShowsARedMessageWithoutTheExceptionPrefix) {
    PlansTab *tab = openStore();
    standin().script(apiPath("/user/plan/fetch"), 500, R"({"message":"Exception: 套餐已下架"})");
    cardOf(tab, 2)->buyButton()->click();
    ASSERT_TRUE(waitUntil([tab] { return !tab->isDetailLoading(2); }));
    EXPECT_EQ(shownMessage(), QStringLiteral("Failed to get plan info:套餐已下架"));
    EXPECT_EQ(TransientMessageView::current()->message().colour, colorScheme(tab).error);
    EXPECT_TRUE(cardOf(tab, 2)->buyButton()->isEnabled());
    EXPECT_EQ(window->findChild<PlanDetailPage *>(), nullptr);
}

TEST_F(PlansTabTest, CategoryAndWaitingCardsSurviveAReload) {
    PlansTab *tab = openStore();
    tab->selectCategory(PlanCategory::periodic);
    standin().script(apiPath("/user/plan/fetch"), 0, {}, 1, 1500, true, QStringLiteral("GET"));
    const int before = arrivals("/user/plan/fetch");
    cardOf(tab, 2)->buyButton()->click();
    // The detail and the catalogue share a path: the reload is sent only once
    // the detail has taken the slow answer.
    ASSERT_TRUE(waitUntil([before] { return arrivals("/user/plan/fetch") == before + 1; }));
    spawnFetch(tab);
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
    EXPECT_EQ(tab->category(), PlanCategory::periodic);
    EXPECT_EQ(tab->categoryBar()->selected(), 1);
    ASSERT_NE(cardOf(tab, 2), nullptr);
    EXPECT_TRUE(cardOf(tab, 2)->buyButton()->isBusy()); // a new card, the same flag
    ASSERT_TRUE(waitUntil([tab] { return !tab->isDetailLoading(2); }));
    EXPECT_FALSE(cardOf(tab, 2)->buyButton()->isBusy());
}

TEST_F(PlansTabTest, TheLastFetchToEndWins) {
    PlansTab *tab = openStore();
    // The first fetch is slow and gives the full catalogue; the second, fast,
    // gives one plan and ends first.
    standin().script(apiPath("/user/plan/fetch"), 0, {}, 1, 500, true);
    spawnFetch(tab);
    // The second answer is scripted once the first request took the slow one.
    ASSERT_TRUE(waitUntil([] { return arrivals("/user/plan/fetch") == 2; }));
    standin().scriptJson(apiPath("/user/plan/fetch"), 200,
                         Json{{"data", Json::array({plan(9, "Solo", 990, nullptr)})}});
    spawnFetch(tab);
    ASSERT_TRUE(waitUntil([tab] { return tab->plans().size() == 1; }));
    ASSERT_TRUE(waitUntil([tab] { return tab->plans().size() == 3; }));
    EXPECT_EQ(names(tab).size(), 3);
}

TEST_F(PlansTabTest, OneColumnUpTo600AndTwoAbove) {
    PlansTab *tab = openStore({600, 700});
    EXPECT_EQ(tab->columns(), 1);
    EXPECT_TRUE(tab->categoryBar()->isNarrow());
    window->resize(601, 700);
    drainEvents();
    EXPECT_EQ(tab->columns(), 2);
    EXPECT_FALSE(tab->categoryBar()->isNarrow());
    EXPECT_LE(tab->categoryBar()->width(), PlanCategoryBar::kMaxWideWidth);
    // Two cards share a row, top-aligned.
    EXPECT_EQ(tab->cards()[0]->y(), tab->cards()[1]->y());
    EXPECT_GT(tab->cards()[1]->x(), tab->cards()[0]->x());
}

// `count` plans named "Plan 0", "Plan 1"... in this order, each described in
// HTML: the even ones monthly, the odd ones one-time.
Json numberedPlans(int count) {
    Json catalogue = Json::array();
    for (int i = 0; i < count; ++i) {
        const std::string name = "Plan " + std::to_string(i);
        const bool monthly = i % 2 == 0;
        Json entry = plan(100 + i, name.c_str(), monthly ? Json(990 + i) : Json(nullptr),
                          monthly ? Json(nullptr) : Json(1500 + i));
        entry["content"] = "<p>" + name + " <strong>fast</strong></p>";
        catalogue.push_back(entry);
    }
    return catalogue;
}

// The names of numberedPlans(count) whose number leaves `remainder` divided by
// `step`.
QStringList numberedNames(int count, int step = 1, int remainder = 0) {
    QStringList names;
    for (int i = 0; i < count; ++i)
        if (i % step == remainder)
            names << QStringLiteral("Plan %1").arg(i);
    return names;
}

// A large catalogue comes a few cards a turn after the first screen: every
// card in the category's order and place, the Tab order unbroken by what the
// window made in between, and a category chosen or a width crossed while
// cards are still coming applies to all of them.
TEST_F(PlansTabTest, ALargeCatalogueIsBuiltOverSeveralTurns) {
    const Json catalogue = numberedPlans(20);
    const QStringList all = numberedNames(20);
    const QStringList periodic = numberedNames(20, 2, 0);
    const QStringList onetime = numberedNames(20, 2, 1);
    standin().scriptJson(apiPath("/user/plan/fetch"), 200, Json{{"data", catalogue}});
    PlansTab *tab = openStore();
    ASSERT_TRUE(waitUntil([tab] { return !tab->isBuildingCards(); }));
    EXPECT_EQ(names(tab), all);
    const QList<PlanCard *> cards = tab->cards();
    for (int i = 2; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->x(), cards[i - 2]->x()) << i;
        EXPECT_GT(cards[i]->y(), cards[i - 2]->geometry().bottom()) << i;
    }
    // No blank below the last card: the page is as tall as its cards at
    // their width (their minimum heights, at narrower widths, are taller).
    drainEvents();
    EXPECT_LE(cards.last()->parentWidget()->height() - cards.last()->geometry().bottom(), 20);

    // Chosen again, a category starts with its first screen.
    tab->selectCategory(PlanCategory::periodic);
    ASSERT_TRUE(tab->isBuildingCards());
    ASSERT_LT(tab->cards().size(), periodic.size());
    const int firstScreen = int(tab->cards().size());
    // Something the window makes before the rest of the cards.
    auto *made = new QPushButton(QStringLiteral("made in between"), window.get());
    made->show();
    window->resize(500, 700);
    drainEvents();
    ASSERT_TRUE(waitUntil([tab] { return !tab->isBuildingCards(); }));
    EXPECT_EQ(names(tab), periodic);
    EXPECT_EQ(tab->columns(), 1);
    for (int i = 1; i < tab->cards().size(); ++i) {
        EXPECT_EQ(tab->cards()[i]->x(), tab->cards()[0]->x()) << i;
        EXPECT_GT(tab->cards()[i]->y(), tab->cards()[i - 1]->geometry().bottom()) << i;
    }
    QApplication::setActiveWindow(window.get());
    QWidget *lastOfFirstScreen = tab->cards()[firstScreen - 1]->buyButton();
    lastOfFirstScreen->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lastOfFirstScreen, Qt::Key_Tab);
    // The next card's first stop is its description.
    EXPECT_EQ(QApplication::focusWidget(), tab->cards()[firstScreen]->htmlView());

    // Another category while cards of the last are still coming: only its own.
    tab->selectCategory(PlanCategory::all);
    ASSERT_TRUE(tab->isBuildingCards());
    tab->selectCategory(PlanCategory::onetime);
    ASSERT_TRUE(waitUntil([tab] { return !tab->isBuildingCards(); }));
    drainEvents();
    EXPECT_EQ(names(tab), onetime);
    EXPECT_EQ(tab->findChildren<PlanCard *>().size(), onetime.size());
}

// A reload from far down a large catalogue leaves the page where it was,
// though the cards further down come in later turns.
TEST_F(PlansTabTest, AReloadOfALargeCatalogueKeepsThePlace) {
    standin().scriptJson(apiPath("/user/plan/fetch"), 200, Json{{"data", numberedPlans(20)}}, 2);
    PlansTab *tab = openStore();
    ASSERT_TRUE(waitUntil([tab] { return !tab->isBuildingCards(); }));
    QScrollBar *bar = tab->findChild<QScrollArea *>()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    ASSERT_GT(place, 0);
    spawnFetch(tab);
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
    drainEvents();
    EXPECT_EQ(bar->value(), place);
    ASSERT_TRUE(waitUntil([tab] { return !tab->isBuildingCards(); }));
    drainEvents();
    EXPECT_EQ(bar->value(), place);
    EXPECT_EQ(names(tab), numberedNames(20));
}

// Crossing 600 px lays out again only the cards in sight (and the one with
// the focus); the rest come back in later turns, in the new width's style
// and place.
TEST_F(PlansTabTest, CrossingTheLineLaysOutTheCardsInSightFirst) {
    standin().scriptJson(apiPath("/user/plan/fetch"), 200, Json{{"data", numberedPlans(20)}});
    PlansTab *tab = openStore();
    ASSERT_TRUE(waitUntil([tab] { return !tab->isBuildingCards(); }));
    const QList<PlanCard *> cards = tab->cards();
    QApplication::setActiveWindow(window.get());
    cards[12]->buyButton()->setFocus(Qt::TabFocusReason);
    QScrollBar *bar = tab->findChild<QScrollArea *>()->verticalScrollBar();
    bar->setValue(0);
    const auto shown = [&cards, this] {
        int count = 0;
        for (const PlanCard *card : cards)
            count += card->isVisibleTo(window.get()) ? 1 : 0;
        return count;
    };

    window->resize(500, 700);
    ASSERT_EQ(tab->columns(), 1);
    EXPECT_TRUE(tab->isBuildingCards());
    EXPECT_LT(shown(), 20);
    EXPECT_TRUE(cards[12]->isVisibleTo(window.get()));
    EXPECT_TRUE(cards[12]->buyButton()->hasFocus());
    ASSERT_TRUE(waitUntil([tab] { return !tab->isBuildingCards(); }));
    drainEvents();
    EXPECT_EQ(shown(), 20);
    for (int i = 1; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->x(), cards[0]->x()) << i;
        EXPECT_GT(cards[i]->y(), cards[i - 1]->geometry().bottom()) << i;
    }
    EXPECT_TRUE(cards[12]->buyButton()->hasFocus());
    EXPECT_EQ(tab->cards(), cards);
    // The page ends below the last card, in one column as in two.
    EXPECT_LE(cards.last()->parentWidget()->height() - cards.last()->geometry().bottom(), 20);
    // Every description in the narrow style, those shown again later too.
    for (const PlanCard *card : cards)
        EXPECT_EQ(card->htmlView()->document()->defaultFont().pixelSize(), 13)
            << card->plan().name.toStdString();
}

TEST_F(PlansTabTest, ArrowsMoveTheCategoryMirroredRightToLeft) {
    PlansTab *tab = openStore();
    tab->categoryBar()->segment(0)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tab->categoryBar()->segment(0), Qt::Key_Right);
    EXPECT_EQ(tab->category(), PlanCategory::periodic);
    QTest::keyClick(tab->categoryBar()->segment(1), Qt::Key_Left);
    EXPECT_EQ(tab->category(), PlanCategory::all);
    window->setLayoutDirection(Qt::RightToLeft);
    QTest::keyClick(tab->categoryBar()->segment(0), Qt::Key_Left);
    EXPECT_EQ(tab->category(), PlanCategory::periodic);
    EXPECT_EQ(tab->categoryBar()->segment(1)->accessibleName(), QStringLiteral("Periodic"));
    EXPECT_EQ(tab->cards()[0]->buyButton()->accessibleName(), QStringLiteral("Buy 标准套餐"));
}

TEST_F(PlansTabTest, TheChosenCategoryShowsItsRingOverTheIndicator) {
    PlansTab *tab = openStore();
    QApplication::setActiveWindow(window.get());
    QWidget *chosen = tab->categoryBar()->segment(0);
    const QColor primary = colorScheme(chosen).primary;
    const auto onRing = [&] {
        drainEvents();
        const QImage image =
            window->grab(QRect(chosen->mapTo(window.get(), QPoint(0, 0)), chosen->size()))
                .toImage();
        return image.pixelColor(2, image.height() / 2);
    };
    const auto far = [](const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue()) >
               120;
    };
    chosen->setFocus(Qt::MouseFocusReason);
    const QColor unringed = onRing();
    QTest::keyClick(chosen, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_TRUE(chosen->hasFocus());
    const QColor ringed = onRing();
    // Drawn in the indicator's own colour, the ring would not show at all.
    EXPECT_TRUE(far(ringed, unringed))
        << ringed.name().toStdString() << " " << unringed.name().toStdString();
    EXPECT_TRUE(far(ringed, primary)) << ringed.name().toStdString();
}

TEST_F(PlansTabTest, TheRefreshActionGoesToTheFrameWhenShownAndAfterFetches) {
    // The first fetch is still under way when the page becomes current.
    standin().script(apiPath("/user/plan/fetch"), 0, {}, 1, 300, true);
    auto *tab = new PlansTab(context());
    host(tab);
    // While the first fetch runs the action shows its ring.
    ASSERT_TRUE(tab->isLoading());
    store->currentPageLabel().set(PageLabel::plans);
    QList<QWidget *> actions = tab->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(ButtonBusy::isBusy(tab->refreshButton()));
    EXPECT_TRUE(tab->refreshButton()->isEnabled()); // keeps the focus
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
    tab->actions();
    EXPECT_FALSE(ButtonBusy::isBusy(tab->refreshButton()));
    tab->refreshButton()->click();
    EXPECT_TRUE(tab->isLoading());
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
    EXPECT_EQ(arrivals("/user/plan/fetch"), 2);
}

TEST_F(PlansTabTest, TheBarsRefreshComesBeforeTheCategoriesInTheTabOrder) {
    PlansTab *tab = openStore();
    // The home frame lends the page's action to its bar, in the same window.
    auto *bar = new QWidget(window.get());
    for (QWidget *action : tab->actions()) {
        action->setParent(bar);
        action->show();
    }
    bar->show();
    QApplication::setActiveWindow(window.get());
    tab->refreshButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tab->refreshButton(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), tab->categoryBar()->segment(0));
}

TEST_F(PlansTabTest, TabReachesTheSegmentsAndEveryBuyButton) {
    PlansTab *tab = openStore();
    QApplication::setActiveWindow(window.get());
    tab->categoryBar()->segment(0)->setFocus(Qt::TabFocusReason);
    QSet<QWidget *> reached;
    for (int i = 0; i < 20; ++i) {
        reached.insert(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(reached.contains(tab->categoryBar()->segment(i))) << i;
    for (PlanCard *card : tab->cards())
        EXPECT_TRUE(reached.contains(card->buyButton())) << card->plan().name.toStdString();
    // F5 refreshes.
    QTest::keyClick(tab->cards()[0]->buyButton(), Qt::Key_F5);
    EXPECT_TRUE(tab->isLoading());
    ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
}

TEST_F(PlansTabTest, DescriptionsLoadNothingAndOpenOnlyWebLinks) {
    LogCapture log;
    Json risky = plan(4, "Risky", 990, nullptr);
    risky["content"] = "<p><img src=\"http://127.0.0.1:1/pixel.png\">"
                       "<a href=\"file:///etc/passwd\">local</a></p>";
    standin().scriptJson(apiPath("/user/plan/fetch"), 200, Json{{"data", Json::array({risky})}});
    PlansTab *tab = openStore();
    ASSERT_EQ(tab->cards().size(), 1);
    PlanHtmlView *view = tab->cards()[0]->htmlView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("plan description: not loading")));
    emit view->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(log.contains(QStringLiteral("refused to open a non-web address")));
    emit view->anchorClicked(QUrl());
    EXPECT_TRUE(log.contains(QStringLiteral("a link without a usable address")));
    EXPECT_FALSE(view->openLinks());
    EXPECT_FALSE(view->openExternalLinks());
}

// The keyboard stops at a description (for its links): it reads as the
// box's heading and shows the kit's ring there, and only for the keyboard.
TEST_F(PlansTabTest, ADescriptionTheKeyboardStopsAtIsNamedAndRinged) {
    PlansTab *tab = openStore();
    ASSERT_FALSE(tab->cards().isEmpty());
    PlanHtmlView *view = tab->cards()[0]->htmlView();
    ASSERT_NE(view, nullptr);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(QAccessible::Name), appLocalizations().planContent());
    QApplication::setActiveWindow(window.get());
    const QColor primary = colorScheme(view).primary;
    const auto ringAtStartEdge = [&] {
        const QImage image =
            window->grab(QRect(view->mapTo(window.get(), QPoint(0, 0)), view->size())).toImage();
        const QColor edge = image.pixelColor(1, image.height() / 2);
        return std::abs(edge.red() - primary.red()) + std::abs(edge.green() - primary.green()) +
                   std::abs(edge.blue() - primary.blue()) <
               60;
    };
    view->setFocus(Qt::MouseFocusReason);
    drainEvents();
    EXPECT_FALSE(ringAtStartEdge());
    tab->cards()[0]->buyButton()->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(tab->cards()[0]->buyButton(), Qt::Key_Backtab);
    drainEvents();
    ASSERT_TRUE(view->hasFocus());
    EXPECT_TRUE(ringAtStartEdge());
}

// A long description is read by scrolling the page: the wheel over the
// description moves the page on instead of stopping at the description.
TEST_F(PlansTabTest, TheWheelOverADescriptionScrollsThePage) {
    QString longHtml = QStringLiteral("<ul>");
    for (int i = 0; i < 60; ++i)
        longHtml += QStringLiteral("<li>Feature line %1</li>").arg(i);
    longHtml += QStringLiteral("</ul>");
    Json a = plan(1, "Long", 990, nullptr);
    a["content"] = longHtml.toStdString();
    standin().scriptJson(apiPath("/user/plan/fetch"), 200, Json{{"data", Json::array({a})}});
    PlansTab *tab = openStore({500, 600});
    ASSERT_EQ(tab->cards().size(), 1);
    PlanHtmlView *view = tab->cards()[0]->htmlView();
    ASSERT_NE(view, nullptr);
    auto *scroll = tab->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    const int before = scroll->verticalScrollBar()->value();
    const QPoint at = view->viewport()->rect().center();
    QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::sendEvent(view->viewport(), &wheel);
    drainEvents();
    EXPECT_GT(scroll->verticalScrollBar()->value(), before);
}

// The store and a plan's page name every control a screen reader can act on,
// in every language, after a switch of language too.
TEST_F(PlansTabTest, EveryActionableControlIsNamedInEveryLanguage) {
    const auto walk = [this](const char *what) {
        for (const LocaleId &locale : supportedLocales()) {
            applyToolkitLocale(locale);
            QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
            QApplication::processEvents();
            QApplication::processEvents();
            EXPECT_EQ(unnamedActionableControls(window.get()), QStringList())
                << what << " " << locale.textForm().toStdString();
        }
        applyToolkitLocale(LocaleId::fromString(QStringLiteral("en")));
        QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange));
        QApplication::processEvents();
    };
    openStore();
    walk("store");
    auto *page = new PlanDetailPage(context(), run(api->fetchPlanDetail(1)));
    host(page, {1000, 700});
    walk("plan");
}

} // namespace
} // namespace tw::test
