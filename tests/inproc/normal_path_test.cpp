// The app's normal path never maps an engine library: with the usual
// engine-link objects made and started, and the second entry point asked
// with an ordinary command line, no such library is in the process.
#include "clash/clash_message.h"
#include "inproc/engine_host_root.h"
#include "inproc/service_entry.h"
#include "l10n/message_lookup.h"
#include "log/common_print.h"
#include "process_wide_environment.h"

#include "clash/clash_core.h"
#include "clash/clash_message.h"
#include "clash/clash_service.h"
#include "log/process_role.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace tw {
namespace {
// The code under test logs and fans engine events out through the app's
// process-wide objects.
const auto *const kNormalPathTestEnvironment = ::testing::AddGlobalTestEnvironment(
    new tw::test::ProcessWideEnvironment<tw::l10n::MessageLookup, tw::CommonPrint,
                                         tw::ClashMessage>);

QString binPath(const QString &file) {
    return QDir(qEnvironmentVariable("TIDEWELL_TEST_BIN_DIR")).filePath(file);
}

QStringList mappedFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(maps.readAll()).split(u'\n');
}

TEST(NormalPathTest, MapsNoEngineLibrary) {
    char program[] = "Tidewell";
    char *argv[] = {program, nullptr};
    bool asked = false;
    EXPECT_EQ(runSecondEntryIfAsked(1, argv,
                                    [&asked] {
                                        asked = true;
                                        return std::make_unique<EngineHostRoot>();
                                    }),
              std::nullopt);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(isServiceIsolate());

    ClashServiceOptions options;
    options.enginePath = binPath(QStringLiteral("TidewellCore"));
    ClashService service(options);
    ClashCore core(service);
    clashMessage();
    EXPECT_TRUE(test::runTask(core.preload()));

    const QString library = binPath(QStringLiteral("libclash.so"));
    ASSERT_TRUE(QFile::exists(library)) << "the stand-in library is built beside the tests";
    for (const QString &line : mappedFiles())
        EXPECT_FALSE(line.contains(QStringLiteral("libclash"))) << line.toStdString();
    EXPECT_EQ(dlopen(library.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD), nullptr);

    test::runTask(service.shutdown());
}

} // namespace
} // namespace tw
