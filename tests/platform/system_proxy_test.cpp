/*
 * Checks the system proxy layer from plain text up to the Windows settings. The first tests cover
 * how the server address and bypass list are written and read back, and how a result holds either
 * a value or a reason for failure. The back end tests then apply a setting and read it through
 * current(). Where _WIN32 is defined, save() and restore() are also run around an apply(), in the
 * order an app needs: save the user's values, overwrite them, put them back.
 */
#include "platform/system_proxy.h"

#include <gtest/gtest.h>

using namespace tw::platform;

TEST(SystemProxy, InternetSettingsTexts) {
    EXPECT_EQ(internetSettingsServer("127.0.0.1", 7890), "127.0.0.1:7890");
    // Joining drops the empty entry, so four entries give three texts and no doubled semicolon.
    EXPECT_EQ(internetSettingsBypass({"localhost", "", "127.*", "<local>"}),
              "localhost;127.*;<local>");
    EXPECT_EQ(internetSettingsBypass({}), "");
    // Splitting drops empty pieces as well: the doubled and the trailing semicolon add no entries.
    EXPECT_EQ(splitInternetSettingsBypass("localhost;;127.*;<local>;"),
              (std::vector<std::string>{"localhost", "127.*", "<local>"}));
    EXPECT_TRUE(splitInternetSettingsBypass("").empty());
}

// A failure carries its reason; a success carries its value and no reason.
TEST(SystemProxy, ResultCarriesTheValueOrTheReason) {
    const Result<SystemProxySetting> read = SystemProxySetting{true, "h", 1, {}};
    ASSERT_TRUE(read);
    EXPECT_EQ(read->host, "h");
    EXPECT_TRUE(read.error().empty());
    const Result<SystemProxySetting> unread = Failure{"access denied"};
    EXPECT_FALSE(unread);
    EXPECT_EQ(unread.error(), "access denied");
    EXPECT_EQ(unread.valueOr(SystemProxySetting{}), SystemProxySetting{});
    // With no value to carry, a default-made result already means success; only a Failure turns it
    // into an error.
    const Result<> done;
    EXPECT_TRUE(done);
    const Result<> refused = Failure{"locked"};
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), "locked");
}

TEST(SystemProxy, RecordingBackendKeepsTheLastSetting) {
    RecordingProxyBackend backend;
    // Before the first apply(), current() succeeds with a default setting instead of failing.
    EXPECT_EQ(backend.current().value(), SystemProxySetting{});
    ASSERT_TRUE(backend.apply({true, "127.0.0.1", 7890, {"localhost"}}));
    // Empty braces make a default setting, which is switched off. It is recorded as a second
    // entry, so the history grows to 2 and does not start again.
    ASSERT_TRUE(backend.apply({}));
    EXPECT_EQ(backend.history.size(), 2u);
    EXPECT_FALSE(backend.current()->enabled);
}

#ifdef _WIN32
TEST(SystemProxy, InternetSettingsRoundTrip) {
    auto backend = makeInternetSettingsBackend();
    const SystemProxySetting on{true, "127.0.0.1", 7890, {"localhost", "127.*", "<local>"}};
    const Result<> applied = backend->apply(on);
    ASSERT_TRUE(applied) << applied.error();
    const Result<SystemProxySetting> now = backend->current();
    ASSERT_TRUE(now) << now.error();
    EXPECT_EQ(*now, on);
    const Result<> cleared = backend->apply({});
    ASSERT_TRUE(cleared) << cleared.error();
    // Clearing has to remove the host, port and bypass list from the first apply() too, not just
    // turn the proxy off.
    EXPECT_EQ(backend->current().value(), SystemProxySetting{});
}

// The user's own values, written as a user's tools write them, come back
// exactly: the server and bypass list the app overwrote, and a value that
// was missing is missing again.
TEST(SystemProxy, InternetSettingsPutsBackTheUsersValues) {
    struct Case {
        const char *name;
        // Pairs of value name and text. A name that is left out stands for a value that is
        // missing, which differs from one that is present.
        SavedSystemProxy users;
    };
    const Case cases[] = {
        {"a manual proxy",
         {{"ProxyEnable", "1"}, {"ProxyServer", "corp:3128"}, {"ProxyOverride", "*.corp;<local>"}}},
        {"switched off, a server kept", {{"ProxyEnable", "0"}, {"ProxyServer", "corp:3128"}}},
        {"per-protocol servers", {{"ProxyEnable", "1"}, {"ProxyServer", "http=a:1;https=b:2"}}},
        {"nothing set", {}},
    };
    auto backend = makeInternetSettingsBackend();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Seeds the case through restore(), which must also remove names the case leaves out.
        // Without that, the ProxyOverride of the first case would still be there in the second and
        // the comparison after save() would stop the test.
        const Result<> usersOwn = backend->restore(c.users);
        ASSERT_TRUE(usersOwn) << usersOwn.error();
        const Result<SavedSystemProxy> saved = backend->save();
        ASSERT_TRUE(saved) << saved.error();
        ASSERT_EQ(*saved, c.users);
        const Result<> applied = backend->apply({true, "127.0.0.1", 7890, {"localhost"}});
        ASSERT_TRUE(applied) << applied.error();
        EXPECT_EQ(backend->current()->host, "127.0.0.1");
        const Result<> restored = backend->restore(*saved);
        ASSERT_TRUE(restored) << restored.error();
        EXPECT_EQ(backend->save().value(), c.users);
    }
    // A name the back end does not know is not written.
    const Result<> unknown = backend->restore({{"AutoConfigURL", "http://x/"}});
    ASSERT_TRUE(unknown) << unknown.error();
    // The last case ended with nothing set, so the unknown name must neither cause an error nor
    // appear in what save() returns.
    EXPECT_EQ(backend->save().value(), SavedSystemProxy{});
}
#endif
