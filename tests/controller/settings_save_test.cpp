// A settings change the disk refuses: the customer is told why, once for a
// run of failed saves and again after one that succeeded; every change
// still tries to save.
#include "controller_fixture.h"
#include "run_task.h"

#include "common/atomic_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace tw::test {
namespace {

TEST(SettingsSave, ARefusedSaveIsToldOnceUntilASaveSucceeds) {
    const QString noSpace = QStringLiteral("No space left on device");
    auto full = std::make_shared<std::atomic<bool>>(false);
    auto tries = std::make_shared<std::atomic<int>>(0);
    HarnessOptions options = HarnessOptions::withoutEngine();
    options.preferencesCommit = [full, tries, noSpace](const QString &path,
                                                       const QByteArray &bytes) {
        ++*tries;
        return *full ? noSpace : writeFileAtomically(path, bytes);
    };
    ControllerHarness h(options);
    // A change no earlier save held (the mode alone would come back to the
    // stored one), then a save point.
    int port = 20000;
    const auto changeAndSave = [&h, &port] {
        const int next = ++port;
        h.store().patchClashConfig().updateState([next](const ClashConfig &config) {
            ClashConfig changed = config;
            changed.mixedPort = next;
            return std::optional<ClashConfig>(changed);
        });
        return runTask(h.saver().savePreferences());
    };
    const QString told = QStringLiteral("Settings could not be saved: ") + noSpace;

    struct Step {
        const char *what;
        bool full;
        bool saved;
        QStringList notifiers; // every transient message so far
    };
    const Step steps[] = {
        {"the first refusal is told", true, false, {told}},
        {"the next change tries again, quietly", true, false, {told}},
        {"room again: saved", false, true, {told}},
        {"a refusal after a success is told again", true, false, {told, told}},
    };
    int expectedTries = *tries;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        *full = step.full;
        EXPECT_EQ(changeAndSave(), step.saved);
        EXPECT_EQ(*tries, ++expectedTries);
        EXPECT_EQ(h.ui.notifiers, step.notifiers);
    }
}

} // namespace
} // namespace tw::test
