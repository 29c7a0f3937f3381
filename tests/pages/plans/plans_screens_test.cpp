// The plan store and the plan detail page as a person sees them, in light,
// dark and Persian, wide (1000x700) and narrow (480x800): the store with all
// plans, an empty category and a failure; the detail with a coupon applied
// and with the reset option still checking, also at 400x800 (the narrowest
// option cards). Each is drawn and checked; with
// TIDEWELL_PLANS_SCREENSHOTS=<folder> it is saved there as PNG. Under Xvfb:
//   tests/support/with-xvfb.sh env QT_QPA_PLATFORM=xcb
//     TIDEWELL_PLANS_SCREENSHOTS=build/screenshots build/bin/tw_plans_test
//     --gtest_filter='*PlansScreens*'

#include "plans_fixture.h"
#include "screen_look_fixture.h"

#include "common/color_scheme.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "log/spawn_logged.h"
#include "models/color_schemes.h"
#include "pages/shop/payment_dialogs.h"
#include "pages/shop/plan_detail_page.h"
#include "panel/api_service.h"
#include "tabs/plans/plans_tab.h"
#include "ui_support/color_ext.h"
#include "widgets/navigator.h"
#include "widgets/theme.h"

#include "process_wide_environment.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <optional>
#include <utility>

namespace tw::test {
namespace {

const auto *const kPlansScreensTestEnvironment =
    ::testing::AddGlobalTestEnvironment(new ProcessWideEnvironment<ToolkitTranslations, Theme>);

using Variant = test::ScreenLook;

class PlansScreens : public test::ScreenLookFixture<PlansTest, Variant> {
protected:
    void shoot(const QString &what, QSize size) {
        drainEvents();
        saveScreenshot(*window, screenshotFolder("TIDEWELL_PLANS_SCREENSHOTS"),
                       QStringLiteral("plans_%1-%2-%3x%4.png")
                           .arg(what, QString::fromLatin1(GetParam().name))
                           .arg(size.width())
                           .arg(size.height()));
    }
};

TEST_P(PlansScreens, Store) {
    for (const QSize size : {QSize(1000, 700), QSize(480, 800)}) {
        auto *tab = new PlansTab(context());
        host(tab, size);
        ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
        shoot(QStringLiteral("store-all"), size);
        standin().scriptJson(apiPath("/user/plan/fetch"), 200,
                             Json{{"data", Json::array({Json{{"id", 5},
                                                             {"name", "Periodic only"},
                                                             {"month_price", 990},
                                                             {"transfer_enable", 0}}})}});
        spawnLogged(tab->fetchPlans(), QStringLiteral("screens"));
        ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
        tab->selectCategory(PlanCategory::onetime);
        shoot(QStringLiteral("store-empty-category"), size);
        standin().script(apiPath("/user/plan/fetch"), 500, R"({"message":"服务维护中"})");
        spawnLogged(tab->fetchPlans(), QStringLiteral("screens"));
        ASSERT_TRUE(waitUntil([tab] { return !tab->isLoading(); }));
        shoot(QStringLiteral("store-error"), size);
    }
}

TEST_P(PlansScreens, Detail) {
    for (const QSize size : {QSize(1000, 700), QSize(480, 800), QSize(400, 800)}) {
        standin().script(apiPath("/user/getSubscribe"), 500, R"({"message":"x"})", -1);
        auto *page = new PlanDetailPage(context(), run(api->fetchPlanDetail(1)));
        host(page, size);
        shoot(QStringLiteral("detail-reset-checking"), size);
        page->couponField()->setText(QStringLiteral("MINUS5"));
        spawnLogged(page->checkCoupon(), QStringLiteral("screens"));
        ASSERT_TRUE(waitUntil([page] { return !page->isChecking(); }));
        shoot(QStringLiteral("detail-coupon"), size);
    }
}

// A page built in one scheme and then switched looks like the same page built
// in the new one: colours read once while a page is built would stay in the
// old theme.
class PlansLiveTheme : public PlansTest {
protected:
    void SetUp() override {
        PlansTest::SetUp();
        applyScreenLook(Brightness::light, "en");
    }
    void TearDown() override {
        resetScreenLook();
        PlansTest::TearDown();
    }
    QImage shoot(const std::function<QWidget *()> &make, const std::function<bool()> &ready,
                 const ColorScheme &built, const std::optional<ColorScheme> &switchedTo) {
        theme().setColorScheme(built);
        host(make(), {480, 800});
        EXPECT_TRUE(waitUntil(ready));
        drainEvents();
        if (switchedTo) {
            theme().setColorScheme(*switchedTo);
            drainEvents();
        }
        return window->grab().toImage();
    }
    void expectFollows(const char *name, const std::function<QWidget *()> &make,
                       const std::function<bool()> &ready) {
        const QColor seed = QColor::fromRgba(ColorSchemes::kDefaultSeed);
        const ColorScheme light = ColorScheme::fromSeed(seed, Brightness::light);
        const ColorScheme dark = ColorScheme::fromSeed(seed, Brightness::dark);
        const ColorScheme black = toPureBlack(dark, true);
        for (const auto &[from, to] : {std::pair{light, dark}, std::pair{dark, black}}) {
            const QImage switched = shoot(make, ready, from, to);
            const QImage fresh = shoot(make, ready, to, std::nullopt);
            EXPECT_LT(differingShare(switched, fresh), 0.002)
                << name << (to == black ? ", dark to pure black" : ", light to dark");
        }
    }
};

TEST_F(PlansLiveTheme, TheStoreAndAPlansDetailFollowASwitch) {
    PlansTab *tab = nullptr;
    expectFollows(
        "store", [&] { return tab = new PlansTab(context()); }, [&] { return !tab->isLoading(); });
    PlanDetailPage *page = nullptr;
    const Plan plan = run(api->fetchPlanDetail(1));
    expectFollows(
        "plan detail", [&] { return page = new PlanDetailPage(context(), plan); },
        [&] { return !page->isChecking() && !page->controller()->state().resetLoading; });
}

// The payment dialogs and the warning question: their bands, notice boxes
// and rows take the new theme's colours too.
TEST_F(PlansLiveTheme, ThePaymentDialogsFollowASwitch) {
    const auto always = [] { return true; };
    expectFollows(
        "payment dialog", [] { return new PaymentDialog(); }, always);
    expectFollows(
        "QR dialog", [] { return new PaymentDialog(QStringLiteral("weixin://pay?o=1")); }, always);
    const WarningQuestion question{QStringLiteral("Change plan?"),
                                   QStringLiteral("The plan you have now ends at once."),
                                   QStringLiteral("Continue"), QStringLiteral("Cancel")};
    expectFollows(
        "warning", [&] { return makeWarningDialog(question); }, always);
}

INSTANTIATE_TEST_SUITE_P(Variants, PlansScreens,
                         ::testing::Values(Variant{"light", Brightness::light, "en"},
                                           Variant{"dark", Brightness::dark, "en"},
                                           Variant{"fa", Brightness::light, "fa"}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tw::test
