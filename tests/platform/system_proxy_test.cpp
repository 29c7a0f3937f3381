#include "platform/system_proxy.h"

#include <gtest/gtest.h>

using namespace tw::platform;

TEST(SystemProxy, InternetSettingsTexts) {
    EXPECT_EQ(internetSettingsServer("127.0.0.1", 7890), "127.0.0.1:7890");
    EXPECT_EQ(internetSettingsBypass({"localhost", "", "127.*", "<local>"}),
              "localhost;127.*;<local>");
    EXPECT_EQ(internetSettingsBypass({}), "");
    EXPECT_EQ(splitInternetSettingsBypass("localhost;;127.*;<local>;"),
              (std::vector<std::string>{"localhost", "127.*", "<local>"}));
    EXPECT_TRUE(splitInternetSettingsBypass("").empty());
}

TEST(SystemProxy, RecordingBackendKeepsTheLastSetting) {
    RecordingProxyBackend backend;
    std::string error;
    EXPECT_EQ(backend.current(), SystemProxySetting{});
    ASSERT_TRUE(backend.apply({true, "127.0.0.1", 7890, {"localhost"}}, error));
    ASSERT_TRUE(backend.apply({}, error));
    EXPECT_EQ(backend.history.size(), 2u);
    EXPECT_FALSE(backend.current()->enabled);
}

#ifdef _WIN32
TEST(SystemProxy, InternetSettingsRoundTrip) {
    auto backend = makeInternetSettingsBackend();
    std::string error;
    const SystemProxySetting on{true, "127.0.0.1", 7890, {"localhost", "127.*", "<local>"}};
    ASSERT_TRUE(backend->apply(on, error)) << error;
    EXPECT_EQ(backend->current(), on);
    ASSERT_TRUE(backend->apply({}, error)) << error;
    EXPECT_EQ(backend->current(), SystemProxySetting{});
}

// The user's own values, written as a user's tools write them, come back
// exactly: the server and bypass list the app overwrote, and a value that
// was missing is missing again.
TEST(SystemProxy, InternetSettingsPutsBackTheUsersValues) {
    struct Case {
        const char *name;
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
        std::string error;
        ASSERT_TRUE(backend->restore(c.users, error)) << error; // the user's own
        ASSERT_EQ(backend->save(), c.users);
        const auto saved = backend->save();
        ASSERT_TRUE(saved);
        ASSERT_TRUE(backend->apply({true, "127.0.0.1", 7890, {"localhost"}}, error)) << error;
        EXPECT_EQ(backend->current()->host, "127.0.0.1");
        ASSERT_TRUE(backend->restore(*saved, error)) << error;
        EXPECT_EQ(backend->save(), c.users);
    }
    // A name the back end does not know is not written.
    std::string error;
    ASSERT_TRUE(backend->restore({{"AutoConfigURL", "http://x/"}}, error)) << error;
    EXPECT_EQ(backend->save(), SavedSystemProxy{});
}
#endif
