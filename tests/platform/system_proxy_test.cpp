#include "platform/system_proxy.h"

#include <gtest/gtest.h>

using namespace tw::platform;

TEST(SystemProxy, InternetSettingsTexts) {
    EXPECT_EQ(internetSettingsServer("127.0.0.1", 7890), "127.0.0.1:7890");
    EXPECT_EQ(internetSettingsBypass({"localhost", "", "127.*", "<local>"}),
              "localhost;127.*;<local>");
    EXPECT_EQ(internetSettingsBypass({}), "");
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
#endif
