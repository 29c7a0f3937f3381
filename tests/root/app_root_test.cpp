// The composition root makes every process-wide object, in layer order, and
// takes them away again; making them reads and writes nothing.
#include "root/app_root.h"

#include "clash/clash_core.h"
#include "clash/clash_message.h"
#include "clash/clash_service.h"
#include "common/debouncer.h"
#include "common/throttler.h"
#include "l10n/message_lookup.h"
#include "l10n/toolkit_locale.h"
#include "log/common_print.h"
#include "panel/api_service.h"
#include "panel/config_service.h"
#include "root/helper_service_link.h"
#include "run_task.h"
#include "shell/app_routes.h"
#include "shell/title_text.h"
#include "system/app_path.h"
#include "system/http_settings.h"
#include "system/pinyin.h"
#include "system/preferences.h"
#include "system/proxy_plugin.h"
#include "system/request.h"
#include "system/single_instance_lock.h"
#include "system/system.h"
#include "system/windows.h"
#include "ui_support/navigation.h"
#include "ui_support/picker.h"
#include "ui_support/render.h"
#include "widgets/base_navigator.h"
#include "widgets/theme.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace tw;

namespace {

// Points the per-user folders and the engine at a scratch folder while alive.
class ScratchUser {
public:
    // Has to run before the objects under test are made, so that they see the changed variables.
    // HOME, for example, becomes a path ending in /HOME inside the scratch folder. The paths are
    // only named and not created, so whatever appears there was made by the code under test.
    ScratchUser() {
        for (const char *name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                 "USERPROFILE", "TIDEWELL_ENGINE_PATH"}) {
            // qgetenv gives an empty array both for an unset variable and for an empty one, so
            // whether it was set is kept separately. The old value has to be read before the next
            // line replaces it.
            m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, m_dir.filePath(QString::fromLatin1(name)).toUtf8());
        }
    }
    // Puts back the old values, and removes variables that were not set before instead of leaving
    // them empty. The body runs before m_dir is destroyed, so the environment no longer names the
    // scratch folder when it is deleted.
    ~ScratchUser() {
        for (const auto &s : m_saved) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // Every file and folder that appeared in the scratch folder.
    QStringList written() const {
        QStringList out;
        // Hidden entries are included so that dot files count as well. Without NoDotAndDotDot the
        // folder's own . and .. would be listed and the result could never be empty.
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }

private:
    struct Saved {
        // A plain pointer is enough, as the names are string literals and live as long as the
        // program.
        const char *name;
        QByteArray value;
        bool wasSet;
    };
    QTemporaryDir m_dir;
    QList<Saved> m_saved;
};

} // namespace

TEST(AppRoot, MakesEveryProcessWideObjectAndTakesThemAwayAgain) {
    // Declared outside the inner block, so the scratch folders outlive both roots made in this
    // test.
    const ScratchUser user;
    {
        const AppRoot root;
        EXPECT_NE(ProcessWide<l10n::MessageLookup>::find(), nullptr);
        EXPECT_NE(ProcessWide<ToolkitTranslations>::find(), nullptr);
        EXPECT_NE(ProcessWide<Debouncer>::find(), nullptr);
        EXPECT_NE(ProcessWide<Throttler>::find(), nullptr);
        EXPECT_NE(ProcessWide<CommonPrint>::find(), nullptr);
        EXPECT_NE(ProcessWide<AppPath>::find(), nullptr);
        EXPECT_NE(ProcessWide<Preferences>::find(), nullptr);
        EXPECT_NE(ProcessWide<SingleInstanceLock>::find(), nullptr);
        EXPECT_NE(ProcessWide<ProxyRuleSource>::find(), nullptr);
        EXPECT_NE(ProcessWide<Request>::find(), nullptr);
        EXPECT_NE(ProcessWide<System>::find(), nullptr);
        EXPECT_NE(ProcessWide<other::PinyinConverter>::find(), nullptr);
        EXPECT_NE(ProcessWide<ProxyPlugin>::find(), nullptr);
        EXPECT_NE(ProcessWide<ClashMessage>::find(), nullptr);
        EXPECT_NE(ProcessWide<ClashService>::find(), nullptr);
        EXPECT_NE(ProcessWide<ClashCore>::find(), nullptr);
        EXPECT_NE(ProcessWide<ApiService>::find(), nullptr);
        EXPECT_NE(ProcessWide<ConfigService>::find(), nullptr);
        EXPECT_NE(ProcessWide<Theme>::find(), nullptr);
        EXPECT_NE(ProcessWide<Navigation>::find(), nullptr);
        EXPECT_NE(ProcessWide<AppRoutes>::find(), nullptr);
        // An ASSERT and not an EXPECT, because the pointer is dereferenced below and the test has
        // to stop if it is null.
        ASSERT_NE(ProcessWide<ViewModeSource>::find(), nullptr);
        // Until the session has it follow its state, the width decides.
        EXPECT_EQ(ProcessWide<ViewModeSource>::find()->viewMode(), std::nullopt);
        ASSERT_NE(ProcessWide<TitleMasks>::find(), nullptr);
        EXPECT_EQ(ProcessWide<TitleMasks>::find()->folder(), appPath().titleMaskCachePath());
        EXPECT_NE(ProcessWide<Render>::find(), nullptr);
        EXPECT_NE(ProcessWide<Picker>::find(), nullptr);
#ifdef Q_OS_WIN
        EXPECT_NE(windows(), nullptr);
#else
        EXPECT_EQ(windows(), nullptr);
#endif
        // The accessors answer what the root made.
        EXPECT_EQ(&commonPrint(), ProcessWide<CommonPrint>::find());
        EXPECT_EQ(&clashCore(), ProcessWide<ClashCore>::find());
        EXPECT_EQ(clashServiceIfMade(), &clashService());
        EXPECT_EQ(&configService(), ProcessWide<ConfigService>::find());
        EXPECT_EQ(&theme(), ProcessWide<Theme>::find());
        EXPECT_EQ(&l10n::MessageLookup::instance(), ProcessWide<l10n::MessageLookup>::find());
        // Making them touched no file: the preferences are read, and the lock
        // taken, when the app shell asks.
        EXPECT_EQ(user.written(), QStringList());
    }
    // The root is gone, so find() has to answer null and not a stale address. The pointers are
    // only compared and never followed.
    EXPECT_EQ(ProcessWide<Debouncer>::find(), nullptr);
    EXPECT_EQ(ProcessWide<CommonPrint>::find(), nullptr);
    EXPECT_EQ(ProcessWide<Preferences>::find(), nullptr);
    EXPECT_EQ(ProcessWide<ClashService>::find(), nullptr);
    EXPECT_EQ(ProcessWide<ClashCore>::find(), nullptr);
    EXPECT_EQ(ProcessWide<ConfigService>::find(), nullptr);
    EXPECT_EQ(ProcessWide<Render>::find(), nullptr);
    EXPECT_EQ(ProcessWide<TitleMasks>::find(), nullptr);
    EXPECT_EQ(ProcessWide<ViewModeSource>::find(), nullptr);
    EXPECT_EQ(ProcessWide<Theme>::find(), nullptr);
    EXPECT_EQ(ProcessWide<l10n::MessageLookup>::find(), nullptr);
    // A second root can be made once the first is gone.
    const AppRoot again;
    EXPECT_NE(ProcessWide<ApiService>::find(), nullptr);
}

TEST(AppRoot, TheEngineLinkReachesTheHelperServiceThroughRequest) {
    // No AppRoot is made in this test, so it supplies the log object itself. Being declared first,
    // it is also destroyed last, after the request and the link.
    const ProcessWideInstance<CommonPrint> log;
    // Used to get a port with nobody behind it: listening without naming a port lets the system
    // choose a free one, and closing the server leaves it unused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Has to be read before close(), since a server that is not listening reports port 0.
    const quint16 port = closed.serverPort();
    closed.close();
    Request request;
    request.setHelperEndpoint(QStringLiteral("127.0.0.1"), port);
    // The lambda captures nothing, so the coroutine does not depend on the closure still being
    // there when it runs.
    request.setServiceCheck([]() -> QCoro::Task<bool> { co_return false; });
    // The link works on the request given here, so it is declared after it and destroyed before
    // it.
    HelperServiceLink link(request);
    // The calls go through the interface type, the way a caller that knows only
    // HelperServiceClient would make them.
    HelperServiceClient &client = link;
    // With nothing listening on the port, each call has to finish with false, and neither throw
    // nor wait forever. runTask runs the coroutine to its end and hands back the result.
    EXPECT_FALSE(tw::test::runTask(client.ping()));
    EXPECT_FALSE(tw::test::runTask(client.start(QStringLiteral("/x/TidewellCore"), "1")));
    EXPECT_FALSE(tw::test::runTask(client.stop()));
}
