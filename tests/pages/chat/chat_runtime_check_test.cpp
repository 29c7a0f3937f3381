// The runtime check in a program of its own per forced failure (ctest sets
// the environment): it answers what TIDEWELL_EXPECT_RUNTIME says and the
// process lives on. The web engine is not mapped before the check.

#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "pages/chat/chat_runtime.h"
#include "process_wide_environment.h"
#include "run_task.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace tw::test {
namespace {

const auto *const kChatRuntimeCheckTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<l10n::MessageLookup, CommonPrint>);

// The plugin in the build folder, or the one the case names.
QString pluginPath() {
    return qEnvironmentVariableIsSet("TIDEWELL_CHAT_PLUGIN")
               ? qEnvironmentVariable("TIDEWELL_CHAT_PLUGIN")
               : QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR"))
                     .absoluteFilePath(QStringLiteral("libtw_chat_webengine.so"));
}

bool webEngineMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

TEST(ChatRuntimeCheckTest, AnswersAsExpectedAndTheAppLivesOn) {
    EXPECT_FALSE(webEngineMapped()) << "before the first chat page";
    // "root": the sandbox is left on, which only root can have refused.
    if (qgetenv("TIDEWELL_EXPECT_RUNTIME") == "root" && geteuid() != 0)
        GTEST_SKIP() << "only as root";
    const bool expected = qgetenv("TIDEWELL_EXPECT_RUNTIME") == "yes";
    ChatRuntime runtime(pluginPath());
    EXPECT_EQ(runTask(runtime.isAvailable()), expected);
    // Asked again: the stored answer.
    EXPECT_EQ(runTask(runtime.isAvailable()), expected);
}

} // namespace
} // namespace tw::test

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("TIDEWELL_EXPECT_RUNTIME") != "root")
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
