// What the rows send: a burst of changes on the pages reaches the engine
// stand-in as one configuration update with every value the rows set; the
// same value again sends nothing.

#include "harness_engine_manager.h"
#include "settings_fixture.h"

#include "clash/clash_message.h"
#include "manager/clash_manager.h"
#include "providers/app_store.h"
#include "tabs/settings/dns_list_view.h"
#include "tabs/settings/general_items.h"
#include "widgets/options_dialog.h"

#include <QVBoxLayout>

namespace tw {
namespace {

using test::flush;

// With an hour's debounce no delayed work starts by itself during a test. It runs when settleNow()
// fires the timers, so changes made before that call fall into one burst.
test::HarnessOptions longDebounces() {
    test::HarnessOptions options;
    options.debounce = std::chrono::hours(1);
    return options;
}

class SettingsToEngine : public test::SettingsFixture {
protected:
    SettingsToEngine()
        : SettingsFixture(longDebounces()) {}
    void SetUp() override {
        // A current profile is set up and settled before the pages are shown, so this work is not
        // mixed with what the rows cause.
        harness.addCurrentProfile(test::smallProfile());
        settleNow();
        auto *both = new QWidget;
        // Puts the general and the DNS rows into one window, so that a single burst can span both
        // pages.
        auto *column = new QVBoxLayout(both);
        column->addWidget(makeGeneralPage(context()));
        column->addWidget(new DnsListView(context()));
        show(both, "Settings", 1280);
        settleNow();
        // Drops what the setup sent, so updates() counts only what a test causes.
        harness.forgetEngineRequests();
    }
    QList<Json> updates() { return harness.engineRequests(QStringLiteral("updateConfig")); }

    ClashManager engineManager{test::engineManagerParts(harness)};
};

TEST_F(SettingsToEngine, ABurstOfRowChangesIsOneUpdateCarryingEveryValue) {
    tap(row("MixedPortItem"));
    submitInput("7899");
    tap(row("DnsModeItem"));
    dialog<OptionsDialog>()->rows()[2]->tap(); // redirHost
    flush();
    tap(row("OverrideItem"));
    tap(row("ListenItem"));
    submitInput("");
    settleNow();
    const QList<Json> sent = updates();
    // Four rows were changed, and one message must carry them all.
    ASSERT_EQ(sent.size(), 1);
    const Json params = test::requestParams(sent[0]);
    EXPECT_EQ(params["config"]["mixed-port"], 7899);
    EXPECT_EQ(params["config"]["dns"]["enhanced-mode"], "redir-host");
    EXPECT_EQ(params["config"]["dns"]["listen"], "");
    // This flag travels beside the configuration, under "params", and not inside "config" like the
    // other three.
    EXPECT_EQ(params["params"]["override-dns"], true);

    // The same port again: an equal configuration, nothing sent.
    harness.forgetEngineRequests();
    tap(row("MixedPortItem"));
    submitInput("7899");
    settleNow();
    EXPECT_TRUE(updates().isEmpty());
}

TEST_F(SettingsToEngine, TheControllerSecretTravelsWithEveryUpdate) {
    tap(row("ExternalControllerItem"));
    settleNow();
    const QString secret = clash().secret;
    // An empty secret would make the comparisons below pass without proving anything.
    ASSERT_FALSE(secret.isEmpty());
    ASSERT_EQ(updates().size(), 1);
    Json params = test::requestParams(updates()[0]);
    EXPECT_EQ(params["config"]["external-controller"], "127.0.0.1:9090");
    EXPECT_EQ(params["config"]["secret"], secret.toStdString());
    harness.forgetEngineRequests();
    tap(row("AllowLanItem"));
    settleNow();
    ASSERT_EQ(updates().size(), 1);
    params = test::requestParams(updates()[0]);
    // The second update comes from an unrelated row and must still carry the same secret, not
    // leave it out as unchanged.
    EXPECT_EQ(params["config"]["secret"], secret.toStdString());
}

} // namespace
} // namespace tw
