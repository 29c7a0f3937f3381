// The engine settings pages over a real store: each row shows and writes
// its own field; checks, dialogs and resets; list and map editors; the
// Network page's rows and resets.

#include "settings_fixture.h"

#include "l10n/app_localizations.h"
#include "l10n/run_time_keys.h"
#include "providers/app_store.h"
#include "tabs/settings/config_tab.h"
#include "tabs/settings/dns_list_view.h"
#include "tabs/settings/elided_line.h"
#include "tabs/settings/general_items.h"
#include "tabs/settings/network_items.h"
#include "tabs/settings/setting_rows.h"
#include "widgets/add_dialog.h"
#include "widgets/buttons.h"
#include "widgets/icons.h"
#include "widgets/input_dialog.h"
#include "widgets/list_page.h"
#include "widgets/list_section.h"
#include "widgets/options_dialog.h"
#include "widgets/setting_text_card.h"
#include "widgets/switch.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace tw {
namespace {

using test::flush;

// Drives the settings pages the way a user would and then reads the store to see what was written.
// Each fixture class builds a new page in SetUp over the harness's context and shows it in the
// fixture's window. A test taps a row by its object name, answers the dialog that arrives on top,
// and compares clash() or network() with the expected value, so row, dialog and store are covered
// in one path. A dialog has to be open before it is answered, and clicks made straight on a
// dialog's widgets are followed by flush(), because queued work must run before the outcome can be
// read.
class GeneralPage : public test::SettingsFixture {
protected:
    void SetUp() override { show(makeGeneralPage(context())); }
    // Gives an empty string both when the row is missing and when its subtitle is not a QLabel, so
    // a comparison with real text fails instead of crashing.
    QString subtitleOf(const QString &name) {
        ListItem *item = row(name);
        auto *label = item ? qobject_cast<QLabel *>(item->tile()->subtitle()) : nullptr;
        return label ? label->text() : QString();
    }
};

// The accepted range is 1024 to 49151 with both ends included: 1023 and 49152 lie one step outside
// it and are refused, just like text that is no number.
TEST_F(GeneralPage, ThePortRowChecksTheTextAndStoresOnlyAPortInRange) {
    const struct {
        const char *typed;
        std::optional<std::int64_t> stored; // none: refused with "Invalid port"
    } cases[] = {{"1023", std::nullopt}, {"49152", std::nullopt}, {"abc", std::nullopt},
                 {"", std::nullopt},     {"1024", 1024},          {"49151", 49151}};
    for (const auto &c : cases) {
        // Read anew for each case, so a refused text is compared with whatever the case before it
        // left in the store.
        const std::int64_t before = clash().mixedPort;
        tap(row("MixedPortItem"));
        submitInput(QString::fromUtf8(c.typed));
        if (c.stored) {
            // An empty message text means that no notice is open, so the accepted port raised no
            // complaint.
            EXPECT_EQ(messageText(), "") << c.typed;
            EXPECT_EQ(clash().mixedPort, *c.stored) << c.typed;
            EXPECT_EQ(subtitleOf("MixedPortItem"), QString::number(*c.stored));
        } else {
            EXPECT_EQ(messageTitle(), appLocalizations().proxyPort()) << c.typed;
            EXPECT_EQ(messageText(), "Invalid port") << c.typed;
            // The notice has to go before the next round; otherwise it would still be on top when
            // submitInput looks for the input dialog.
            acknowledge();
            EXPECT_EQ(clash().mixedPort, before) << c.typed;
        }
    }
}

TEST_F(GeneralPage, TheDialogOffersResetOnlyAwayFromTheResetValueAndResetIsCheckedToo) {
    tap(row("MixedPortItem"));
    ASSERT_NE(dialog<InputDialog>(), nullptr);
    EXPECT_EQ(dialog<InputDialog>()->resetButton(), nullptr); // 7890 is the reset value
    dismiss();
    EXPECT_EQ(clash().mixedPort, 7890);

    // Writes to the store directly, past the dialog, so the port is away from its reset value when
    // the row is tapped again.
    harness.store().patchClashConfig().updateState([](ClashConfig c) {
        return std::optional<ClashConfig>(copyWith(c, [](ClashConfig &x) { x.mixedPort = 8000; }));
    });
    flush();
    // The dialog opened now starts from 8000, which differs from 7890, so this time it carries a
    // Reset button.
    tap(row("MixedPortItem"));
    ASSERT_NE(dialog<InputDialog>()->resetButton(), nullptr);
    dialog<InputDialog>()->resetButton()->click();
    flush();
    // The click on Reset alone stores the value; nothing has to be submitted after it.
    EXPECT_EQ(clash().mixedPort, 7890);

    // Keep-alive: refused texts, the unit, and a reset value of 30.
    for (const char *bad : {"0", "-5"}) {
        tap(row("KeepAliveIntervalItem"));
        submitInput(QString::fromUtf8(bad));
        // The notice of this row is titled with the row's description text, while the port row
        // uses its own name.
        EXPECT_EQ(messageTitle(), appLocalizations().keepAliveIntervalDesc());
        EXPECT_EQ(messageText(), "Invalid keepAliveInterval");
        acknowledge();
    }
    tap(row("KeepAliveIntervalItem"));
    submitInput("1");
    EXPECT_EQ(clash().keepAliveInterval, 1);
    // One takes the singular unit and 30 the plural, so both forms of the subtitle are covered.
    EXPECT_EQ(subtitleOf("KeepAliveIntervalItem"), "1 second");
    tap(row("KeepAliveIntervalItem"));
    submitInput("30");
    EXPECT_EQ(subtitleOf("KeepAliveIntervalItem"), "30 seconds");
}

TEST_F(GeneralPage, TheTestUrlIsCheckedCaseSensitively) {
    const QString before = harness.store().config().appSetting.testUrl;
    tap(row("TestUrlItem"));
    // The scheme must be typed in lower case: this text is refused although URL schemes are by
    // standard case-insensitive, and the stored address stays as it was.
    submitInput("HTTPS://example.com");
    EXPECT_EQ(messageTitle(), appLocalizations().testUrl());
    EXPECT_EQ(messageText(), "Invalid url");
    acknowledge();
    EXPECT_EQ(harness.store().config().appSetting.testUrl, before);
    tap(row("TestUrlItem"));
    submitInput("ftp://files.example");
    // Schemes other than http and https pass as well: ftp is stored just as typed.
    EXPECT_EQ(harness.store().config().appSetting.testUrl, "ftp://files.example");
}

TEST_F(GeneralPage, OptionsAndSwitchRowsWriteTheirOwnValue) {
    // The User-Agent: a dismissed dialog changes nothing.
    tap(row("UaItem"));
    ASSERT_NE(dialog<OptionsDialog>(), nullptr);
    // Choice 0 stands for the default and the named agents come after it, so index 1 is the first
    // real User-Agent.
    dialog<OptionsDialog>()->rows()[1]->tap();
    flush();
    EXPECT_EQ(clash().globalUa, QString("clash-verge/v1.6.6"));
    tap(row("UaItem"));
    dismiss();
    EXPECT_EQ(clash().globalUa, QString("clash-verge/v1.6.6"));
    tap(row("UaItem"));
    dialog<OptionsDialog>()->rows()[0]->tap();
    flush();
    // The default is stored as no value rather than as a text, and the row then shows the default
    // label in place of an agent's name.
    EXPECT_EQ(clash().globalUa, std::nullopt);
    EXPECT_EQ(subtitleOf("UaItem"), appLocalizations().defaultText());

    tap(row("LogLevelItem"));
    dismiss();
    // Silent is the level the page started with, so the dismissed dialog wrote nothing.
    EXPECT_EQ(clash().logLevel, LogLevel::silent);

    // These rows change their value on the tap itself, with no dialog to answer, so the store can
    // be read at once.
    tap(row("FindProcessItem"));
    EXPECT_EQ(clash().findProcessMode, FindProcessMode::always);
    tap(row("GeodataLoaderItem"));
    EXPECT_EQ(clash().geodataLoader, GeodataLoader::standard);
    tap(row("AllowLanItem"));
    EXPECT_TRUE(clash().allowLan);
    // The switch has to follow the stored value, so both are checked after the one tap.
    EXPECT_TRUE(row("AllowLanItem")->switchControl()->isChecked());
}

TEST_F(GeneralPage, TheEngineControllerGetsASecretOnceAndShowsItWhileOn) {
    EXPECT_EQ(clash().secret, "");
    // With the controller off there is no secret to hand out, so the copy button must not exist
    // yet.
    EXPECT_EQ(window->findChild<QWidget *>("copySecret"), nullptr);
    tap(row("ExternalControllerItem"));
    EXPECT_EQ(clash().externalController, ExternalControllerStatus::open);
    const QString secret = clash().secret;
    // Turning the controller on for the first time makes the secret: 32 lower-case hex digits of 4
    // bits each, 128 bits in all.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(secret).hasMatch());
    auto *access = window->findChild<ElidedLine *>("controllerAccess");
    ASSERT_NE(access, nullptr);
    // Compares the full text, because the text on screen may be shortened to fit the width.
    EXPECT_EQ(access->fullText(), "127.0.0.1:9090  secret: " + secret);
    ASSERT_NE(window->findChild<QWidget *>("copySecret"), nullptr);

    tap(row("ExternalControllerItem"));
    EXPECT_EQ(clash().externalController, ExternalControllerStatus::close);
    EXPECT_EQ(clash().secret, secret); // kept while off
    flush();
    // The access line may be either removed or merely hidden once the controller is off; both
    // count as gone.
    const QLabel *left = window->findChild<QLabel *>("controllerAccess");
    EXPECT_TRUE(!left || !left->isVisible());
    tap(row("ExternalControllerItem"));
    EXPECT_EQ(clash().secret, secret); // and used again
}

TEST_F(GeneralPage, TheControllerLineStaysInsideItsPanelWithItsCopyButtonAtEveryWidth) {
    tap(row("ExternalControllerItem"));
    ASSERT_EQ(clash().externalController, ExternalControllerStatus::open);
    // Built once before the loop: every page made below has to show this same secret, so building
    // a page must not make a new one.
    const QString whole = "127.0.0.1:9090  secret: " + clash().secret;
    const struct {
        int width;
        Qt::LayoutDirection direction;
    } cases[] = {{300, Qt::LeftToRight},
                 {360, Qt::LeftToRight},
                 {400, Qt::LeftToRight},
                 {360, Qt::RightToLeft},
                 {400, Qt::RightToLeft}};
    for (const auto &c : cases) {
        // The direction belongs to the whole application and is set before the page is built, so
        // the page is laid out in it from the start.
        qApp->setLayoutDirection(c.direction);
        // A page made anew with the controller already on, as after a restart.
        show(makeGeneralPage(context()), QStringLiteral("General"), c.width);
        const QString at =
            QString::number(c.width) + (c.direction == Qt::RightToLeft ? " rtl" : "");
        auto *list = window->findChild<ScrollingList *>();
        ASSERT_NE(list, nullptr);
        // The part of the window through which the list is seen, in window coordinates, so that
        // widgets at any depth can be compared with it.
        const QRect visible(list->viewport()->mapTo(window.get(), QPoint()),
                            list->viewport()->size());
        // Content no wider than the viewport means that nothing has to be scrolled sideways to be
        // reached.
        EXPECT_LE(list->widget()->width(), list->viewport()->width()) << at.toStdString();
        auto *line = window->findChild<ElidedLine *>("controllerAccess");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->fullText(), whole);
        auto *copy = window->findChild<QWidget *>("copySecret");
        ASSERT_NE(copy, nullptr);
        for (QWidget *w :
             {static_cast<QWidget *>(line), copy,
              static_cast<QWidget *>(row("ExternalControllerItem")->switchControl())}) {
            // Across: the row is the page's last and may sit below the fold.
            const int left = w->mapTo(window.get(), QPoint()).x();
            EXPECT_GE(left, visible.left())
                << at.toStdString() << " " << w->objectName().toStdString();
            // QRect::right() is the last column inside the rectangle, left + width - 1, so the
            // widget's end is worked out in the same way. In a viewport of 360 starting at 0,
            // right() is 359, and a widget 40 wide at 320 ends exactly there.
            EXPECT_LE(left + w->width() - 1, visible.right())
                << at.toStdString() << " " << w->objectName().toStdString();
        }
        // What shows is the start of the line, shortened only when it must be.
        EXPECT_TRUE(line->text() == whole || (line->text().endsWith(QChar(0x2026)) &&
                                              whole.startsWith(line->text().chopped(1))))
            << line->text().toStdString();
    }
    // Put back because the direction outlives this test and would mirror the pages of the tests
    // that follow.
    qApp->setLayoutDirection(Qt::LeftToRight);
    // The copy button hands over the whole secret.
    window->findChild<IconButton *>("copySecret")->click();
    // Compared with the stored secret and not with the line, which may be cut short on screen.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), clash().secret);
}

TEST_F(GeneralPage, HostsMergeEqualNamesInPlace) {
    tap(row("HostsItem"));
    auto *hosts = window->findChild<ListPage<KeyValueEntry> *>();
    ASSERT_NE(hosts, nullptr);
    // Adds one entry through the page's own dialog. The lambda returns nothing, which ASSERT_NE
    // needs, since a failed assertion leaves the function with a plain return.
    auto add = [&](const QString &key, const QString &value) {
        hosts->addButton()->click();
        flush();
        auto *add = dialog<AddDialog>();
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->titleLabel()->text(), "Hosts");
        add->keyField()->editor()->setPlainText(key);
        add->valueField()->editor()->setPlainText(value);
        add->confirmButton()->click();
        flush();
    };
    add("a.lan", "10.0.0.1");
    add("b.lan", "10.0.0.2");
    add("a.lan", "10.0.0.9");
    EXPECT_EQ(entriesOf(clash().hosts),
              (QList<KeyValueEntry>{{"a.lan", "10.0.0.9"}, {"b.lan", "10.0.0.2"}}));
    EXPECT_EQ(hosts->items(), entriesOf(clash().hosts)); // the page shows what is stored
}

TEST_F(GeneralPage, AChangeRepaintsOnlyTheRowOfThatField) {
    // Holds each binding's count of applied changes before the tap. Only the difference is
    // compared later, so the work done while the page was built does not matter.
    QMap<QString, int> before;
    const QStringList names{"LogLevelItem", "MixedPortItem",          "AllowLanItem",
                            "Ipv6Item",     "ExternalControllerItem", "TestUrlItem"};
    for (const QString &name : names)
        before[name] = rowBinding(row(name))->applied();
    // One field changes in a config that all six rows read: the tapped row must apply once, and
    // the other five not at all.
    tap(row("AllowLanItem"));
    for (const QString &name : names)
        EXPECT_EQ(rowBinding(row(name))->applied() - before[name], name == "AllowLanItem" ? 1 : 0)
            << name.toStdString();
}

// Keeps a pointer to the page beside showing it, because the reset test needs the page's own Reset
// button.
class DnsPage : public test::SettingsFixture {
protected:
    void SetUp() override {
        page = new DnsListView(context());
        show(page, "DNS");
    }
    // Returns a copy taken at the moment of the call, so it has to be called again after each
    // change.
    Dns dns() { return clash().dns; }
    DnsListView *page = nullptr;
};

// The text rows store what was typed without trimming or checking it: surrounding blanks survive
// and an empty text is a valid value.
TEST_F(DnsPage, TextRowsStoreWhatWasTypedAndDismissalKeepsTheValue) {
    const struct {
        const char *row;
        // A pointer to member lets one loop read the field that belongs to each row.
        QString Dns::*field;
    } rows[] = {{"ListenItem", &Dns::listen}, {"FakeIpRangeItem", &Dns::fakeIpRange}};
    for (const auto &r : rows) {
        const QString before = dns().*r.field;
        tap(row(r.row));
        dismiss();
        EXPECT_EQ(dns().*r.field, before) << r.row;
        tap(row(r.row));
        submitInput("  spaced  ");
        EXPECT_EQ(dns().*r.field, "  spaced  ") << r.row;
        tap(row(r.row));
        submitInput("");
        EXPECT_EQ(dns().*r.field, "") << r.row;
    }
    // Checked apart from the loop because its field sits inside fallbackFilter, where a pointer to
    // a member of Dns does not reach.
    tap(row("GeoipCodeItem"));
    submitInput("");
    EXPECT_EQ(dns().fallbackFilter.geoipCode, "");
}

TEST_F(DnsPage, ModesShowTheirNamesAndTheOverrideSwitchChangesOnlyItsFlag) {
    tap(row("DnsModeItem"));
    auto *options = dialog<OptionsDialog>();
    ASSERT_NE(options, nullptr);
    QStringList names;
    for (ListItem *choice : options->rows())
        names << choice->tile()->accessibleName();
    // The dialog lists the modes by these names in this order, so index 2 below picks redirHost.
    // In JSON the same mode is spelled redir-host.
    EXPECT_EQ(names, (QStringList{"normal", "fakeIp", "redirHost", "hosts"}));
    options->rows()[2]->tap();
    flush();
    EXPECT_EQ(dns().enhancedMode, DnsMode::redirHost);
    EXPECT_EQ(clash().toJson()["dns"]["enhanced-mode"], "redir-host");

    // A copy of the whole engine config: it must still be equal after the tap, since the override
    // flag is kept outside it.
    const ClashConfig before = clash();
    tap(row("OverrideItem"));
    EXPECT_TRUE(harness.store().config().overrideDns);
    EXPECT_EQ(clash(), before);
    // Off, every row still writes.
    tap(row("IPv6Item"));
    EXPECT_TRUE(dns().ipv6);
}

TEST_F(DnsPage, ListEditorsAddEditAndDeleteThePressedEntry) {
    tap(row("NameserverItem"));
    auto *list = window->findChild<ListPage<QString> *>();
    ASSERT_NE(list, nullptr);
    const QList<QString> defaults = dns().nameserver;
    // The add dialog keeps its Chinese title whatever the language.
    list->addButton()->click();
    flush();
    auto *add = dialog<AddDialog>();
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->titleLabel()->text(), QString::fromUtf8("域名服务器"));
    // An empty entry is refused and the dialog stays; blanks are text.
    add->confirmButton()->click();
    flush();
    // The same pointer shows that the first dialog stayed open, not that a new one took its place.
    EXPECT_EQ(dialog<AddDialog>(), add);
    EXPECT_EQ(add->valueField()->error(), appLocalizations().notEmpty());
    add->valueField()->editor()->setPlainText("   ");
    add->confirmButton()->click();
    flush();
    // Three blanks are not empty, so they are accepted and appended after the defaults.
    EXPECT_EQ(dns().nameserver, defaults + QList<QString>{"   "});

    // A second copy of an entry, then the pressed copy edited.
    list->addButton()->click();
    flush();
    dialog<AddDialog>()->valueField()->editor()->setPlainText(defaults[0]);
    dialog<AddDialog>()->confirmButton()->click();
    flush();
    // The two extra entries are the blanks and the second copy of the first default; the list does
    // not drop duplicates.
    ASSERT_EQ(dns().nameserver.size(), defaults.size() + 2);
    // The last card is the copy just added. The edit must go by position: a search by value would
    // find the equal entry at index 0 and change that one.
    list->cards().last()->click();
    flush();
    dialog<AddDialog>()->valueField()->editor()->setPlainText("tls://1.1.1.1");
    dialog<AddDialog>()->confirmButton()->click();
    flush();
    EXPECT_EQ(dns().nameserver.first(), defaults[0]);
    EXPECT_EQ(dns().nameserver.last(), "tls://1.1.1.1");

    // Deleting every entry stores an empty list and shows "No data".
    while (!list->items().isEmpty()) {
        // Deletes from the front, so the list shrinks by one each time and the loop ends once it
        // is empty.
        list->handleDelete(0);
        flush();
    }
    EXPECT_TRUE(dns().nameserver.isEmpty());
    EXPECT_TRUE(list->nullStatus()->isVisible());
}

TEST_F(DnsPage, ThePolicyMapIsRebuiltInListOrderOneEntryPerKey) {
    tap(row("NameserverPolicyItem"));
    auto *policy = window->findChild<ListPage<KeyValueEntry> *>();
    ASSERT_NE(policy, nullptr);
    const QList<KeyValueEntry> before = entriesOf(dns().nameserverPolicy);
    // The steps below use the entries at 0, 1 and 2, so the default map must hold exactly three.
    ASSERT_EQ(before.size(), 3);
    // Editing the second key into the first merges them at the first's place.
    policy->cards()[1]->click();
    flush();
    dialog<AddDialog>()->keyField()->editor()->setPlainText(before[0].first);
    dialog<AddDialog>()->valueField()->editor()->setPlainText("9.9.9.9");
    dialog<AddDialog>()->confirmButton()->click();
    flush();
    EXPECT_EQ(entriesOf(dns().nameserverPolicy),
              (QList<KeyValueEntry>{{before[0].first, "9.9.9.9"}, before[2]}));
}

TEST_F(DnsPage, ResetRestoresTheDefaultDnsOnlyWhenConfirmed) {
    // Switched on so that the end of the test can show that the reset leaves this flag alone.
    harness.store().overrideDns().set(true);
    harness.store().patchClashConfig().updateState([](ClashConfig c) {
        // The port lies outside the DNS part and serves as a control: it must still be 9000 after
        // the reset.
        c.mixedPort = 9000;
        c.dns.listen = "x";
        c.dns.fallbackFilter.geoip = false;
        c.dns.nameserver = {};
        return std::optional<ClashConfig>(c);
    });
    flush();
    ASSERT_NE(page->resetButton(), nullptr);
    // The frame shows the page's Reset.
    EXPECT_TRUE(page->resetButton()->isVisible());
    EXPECT_EQ(page->resetButton()->toolTip(), appLocalizations().reset());
    const ClashConfig changed = clash();
    // False presses cancel and none dismisses the dialog; either way the config must equal the
    // copy taken above.
    for (std::optional<bool> refusal : {std::optional<bool>(false), std::optional<bool>()}) {
        page->resetButton()->click();
        flush();
        EXPECT_EQ(messageTitle(), appLocalizations().reset());
        EXPECT_EQ(messageText(), appLocalizations().resetTip());
        answer(refusal);
        EXPECT_EQ(clash(), changed);
    }
    page->resetButton()->click();
    flush();
    answer(true);
    // Comparing with a default-constructed Dns covers every field at once, including those the
    // test never changed.
    EXPECT_EQ(dns(), Dns{});
    EXPECT_EQ(clash().mixedPort, 9000);
    EXPECT_TRUE(harness.store().config().overrideDns);
}

class NetworkPage : public test::SettingsFixture {
protected:
    void SetUp() override {
        page = new NetworkListView(context());
        show(page, "Network");
    }
    // A copy as of the call; the tests that need an earlier state keep it in a variable.
    NetworkProps network() { return harness.store().config().networkProps; }
    NetworkListView *page = nullptr;
};

TEST_F(NetworkPage, TheRouteAddressRowShowsOnlyInConfigModeAndKeepsItsList) {
    // The row exists from the start and is only hidden. The pointer is used until the end of the
    // test, so changing the mode has to show and hide this same widget.
    QWidget *routes = window->findChild<QWidget *>("RouteAddressItem");
    ASSERT_NE(routes, nullptr);
    EXPECT_FALSE(routes->isVisible());
    // Stores the routes while the row is still hidden, to show that the list does not depend on
    // the mode.
    harness.store().patchClashConfig().updateState([](ClashConfig c) {
        c.tun.routeAddress = {"10.0.0.0/8"};
        return std::optional<ClashConfig>(c);
    });
    tap(row("RouteModeItem"));
    QStringList labels;
    for (ListItem *choice : dialog<OptionsDialog>()->rows())
        labels << choice->tile()->accessibleName();
    EXPECT_EQ(labels, (QStringList{routeModeLabel(RouteMode::bypassPrivate),
                                   routeModeLabel(RouteMode::config)}));
    dialog<OptionsDialog>()->rows()[1]->tap();
    flush();
    EXPECT_EQ(network().routeMode, RouteMode::config);
    EXPECT_TRUE(routes->isVisible());
    tap(row("RouteAddressItem"));
    auto *list = window->findChild<ListPage<QString> *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items(), (QList<QString>{"10.0.0.0/8"}));
    // A dismissed dialog keeps the mode.
    navigator->pop();
    flush();
    tap(row("RouteModeItem"));
    dismiss();
    EXPECT_EQ(network().routeMode, RouteMode::config);
    tap(row("RouteModeItem"));
    dialog<OptionsDialog>()->rows()[0]->tap();
    flush();
    EXPECT_FALSE(routes->isVisible());
    // Going back to the first mode hides the row but does not clear its addresses.
    EXPECT_EQ(clash().tun.routeAddress, (QList<QString>{"10.0.0.0/8"}));
}

TEST_F(NetworkPage, ThePageResetWritesOnlyTheDefaultVpnAndTunParts) {
    // Moves several network fields away from their defaults; the reset must leave them as they are
    // here.
    harness.store().networkSetting().updateState([](NetworkProps n) {
        n.systemProxy = false;
        n.bypassDomain = {"only.example"};
        n.routeMode = RouteMode::config;
        return n;
    });
    harness.store().vpnSetting().updateState([](VpnProps v) {
        v.ipv6 = false;
        return v;
    });
    tap(row("TUNItem"));
    tap(row("TunStackItem"));
    // The third choice is the mixed stack, as the assertion below confirms.
    dialog<OptionsDialog>()->rows()[2]->tap();
    flush();
    harness.store().patchClashConfig().updateState([](ClashConfig c) {
        // The route addresses are part of Tun, so this reset clears them, while the port next to
        // them has to stay at 9001.
        c.tun.routeAddress = {"10.0.0.0/8"};
        c.mixedPort = 9001;
        return std::optional<ClashConfig>(c);
    });
    ASSERT_TRUE(clash().tun.enable);
    ASSERT_EQ(clash().tun.stack, TunStack::mixed);
    // Taken after all the changes, so that the later comparison covers everything the reset must
    // not touch.
    const NetworkProps networkBefore = network();
    page->resetButton()->click();
    flush();
    answer(false);
    EXPECT_TRUE(clash().tun.enable);
    page->resetButton()->click();
    flush();
    answer(true);
    EXPECT_EQ(clash().tun, Tun{});
    EXPECT_EQ(clash().mixedPort, 9001);
    EXPECT_EQ(harness.store().config().vpnProps, VpnProps{});
    EXPECT_EQ(network(), networkBefore);
    // The reset writes to the store, and the switch must follow without being tapped.
    EXPECT_FALSE(row("TUNItem")->switchControl()->isChecked());
}

TEST_F(NetworkPage, TheBypassResetRestoresTheSeventeenDefaultsInOrder) {
    tap(row("BypassDomainItem"));
    auto *bypass = qobject_cast<SettingPage *>(window->findChild<QWidget *>("bypassDomainPage"));
    ASSERT_NE(bypass, nullptr);
    auto *list = bypass->findChild<ListPage<QString> *>();
    // One default is removed here and one entry added below, so the length is 17 - 1 + 1 = 17
    // again, and only the contents tell the changed list from the default one.
    list->handleDelete(0);
    flush();
    list->addButton()->click();
    flush();
    dialog<AddDialog>()->valueField()->editor()->setPlainText("localhost"); // a second copy
    dialog<AddDialog>()->confirmButton()->click();
    flush();
    // This list keeps duplicates, unlike the maps, where an equal key replaces the earlier entry.
    EXPECT_EQ(network().bypassDomain.count("localhost"), 2);
    ASSERT_NE(bypass->resetButton(), nullptr);
    bypass->resetButton()->click();
    flush();
    answer(std::nullopt);
    EXPECT_NE(network().bypassDomain, NetworkProps::defaultBypassDomain());
    bypass->resetButton()->click();
    flush();
    answer(true);
    EXPECT_EQ(network().bypassDomain, NetworkProps::defaultBypassDomain());
    EXPECT_EQ(network().bypassDomain.size(), 17);
    // The open list page must follow the reset as well, not only the store.
    EXPECT_EQ(list->items(), NetworkProps::defaultBypassDomain());
    EXPECT_TRUE(network().systemProxy);
}

TEST_F(NetworkPage, TheQuickControlRowsWorkOnTheirOwn) {
    // A plain widget that is neither shown nor part of the page, so the two items have to work
    // without a settings page around them. It has no parent, so the test deletes it itself.
    auto *box = new QWidget;
    auto *proxy = new SystemProxyItem(context(), box);
    auto *tun = new TUNItem(context(), box);
    proxy->row()->tap();
    tun->row()->tap();
    // The system proxy starts on and TUN off, so one tap each reverses them. Both are read before
    // flush(), so the taps have to write at once.
    EXPECT_FALSE(network().systemProxy);
    EXPECT_TRUE(clash().tun.enable);
    flush();
    // Both pages' rows follow the same state.
    EXPECT_FALSE(row("SystemProxyItem")->switchControl()->isChecked());
    EXPECT_TRUE(row("TUNItem")->switchControl()->isChecked());
    delete box;
}

TEST_F(NetworkPage, TheEngineSettingsOpenEachPageBesideTheList) {
    auto *config = new ConfigTab(context());
    // Replaces the page shown by SetUp; from here on the test works only with the config tab and
    // its entries.
    show(config, "Override");
    const struct {
        ListItem *entry;
        const char *page;
    } entries[] = {{config->networkEntry(), "networkList"},
                   {config->generalEntry(), "generalPage"},
                   {config->dnsEntry(), "dnsList"}};
    for (const auto &e : entries) {
        tap(e.entry);
        EXPECT_NE(window->findChild<QWidget *>(e.page), nullptr) << e.page;
        // Goes back to the tab, so that the next entry is tapped from the same starting point.
        navigator->pop();
        flush();
    }
}

} // namespace
} // namespace tw
