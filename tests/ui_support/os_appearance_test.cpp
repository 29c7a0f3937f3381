// The operating system's appearance behind its interface: the registry
// reader's results (through an injected reader) and gsettings on Linux.

// The system tests' fakes: a scripted command runner and the log lines.
#include "../system/system_fakes.h"

#include "platform/os_appearance.h"
#include "run_task.h"
#include "ui_support/os_appearance.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(RegistryOsAppearanceTest, ReadsDarkModeAndSeedsTheSchemesFromTheAccent) {
    platform::AppearanceReading reading;
    reading.darkMode = true;
    reading.accentColor = 0xFF0078D4;
    reading.animationsEnabled = false;
    // The reader captures the local by reference, so editing `reading` and calling refresh() plays
    // the part of a system setting that changed.
    RegistryOsAppearance appearance([&] { return reading; });
    EXPECT_EQ(appearance.brightness(), Brightness::dark);
    EXPECT_EQ(appearance.animationsEnabled(), false);
    const ColorSchemes schemes = appearance.systemColorSchemes();
    // Both optionals must be filled before the next check dereferences the light one.
    ASSERT_TRUE(schemes.lightColorScheme && schemes.darkColorScheme);
    EXPECT_EQ(*schemes.lightColorScheme,
              ColorScheme::fromSeed(QColor(0xFF0078D4), Brightness::light));

    int changes = 0;
    QObject::connect(&appearance, &OsAppearance::changed, [&] { ++changes; });
    appearance.refresh(); // nothing new
    EXPECT_EQ(changes, 0);
    reading.darkMode = false;
    appearance.refresh();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(appearance.brightness(), Brightness::light);
    // A default reading clears every field at once, yet the count rises only from 1 to 2: one
    // refresh announces one change, however many values differ. Without an accent colour there are
    // no schemes either.
    reading = {}; // the system says nothing
    appearance.refresh();
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(appearance.brightness().has_value());
    EXPECT_FALSE(appearance.systemColorSchemes().lightColorScheme.has_value());
}

TEST(RegistryOsAppearanceTest, DwmColoursAreReadAsAbgr) {
    // Red and blue swap places while green stays: the bytes FF D4 78 00 become FF 00 78 D4.
    EXPECT_EQ(platform::argbFromDwmColor(0xFFD47800), 0xFF0078D4u);
    // Here 11 and 33 swap to give 332211, and the alpha byte 00 is replaced by FF.
    EXPECT_EQ(platform::argbFromDwmColor(0x00112233), 0xFF332211u); // always opaque
}

CommandOutput output(const QString &text, int exitCode = 0) {
    return CommandOutput{exitCode, text};
}

// These command lines are the keys under which the fake runner finds its scripted answers.
const QString kColorScheme = "gsettings get org.gnome.desktop.interface color-scheme";
const QString kAnimations = "gsettings get org.gnome.desktop.interface enable-animations";

TEST(GsettingsOsAppearanceTest, ReadsTheColourSchemeAndAnimations) {
    struct Case {
        const char *scheme;
        int exitCode;
        std::optional<Brightness> expected;
    };
    // The texts keep the quotes and the line end that gsettings prints, so the parser has to cope
    // with both. 'default' counts as light, and exit code 1 gives no brightness.
    for (const Case &c :
         {Case{"'prefer-dark'\n", 0, Brightness::dark}, Case{"'default'\n", 0, Brightness::light},
          Case{"'prefer-light'\n", 0, Brightness::light},
          Case{"No such key \"color-scheme\"\n", 1, std::nullopt}}) {
        // A new runner and a new appearance for each case, so no value carries over from the case
        // before.
        test::FakeCommandRunner runner;
        runner.script[kColorScheme] = output(c.scheme, c.exitCode);
        runner.script[kAnimations] = output("false\n");
        GsettingsOsAppearance appearance(runner);
        // refresh() is a task here, unlike the registry reader's plain call; it has to run to its
        // end before the values are checked.
        test::runTask(appearance.refresh());
        EXPECT_EQ(appearance.brightness(), c.expected) << c.scheme;
        EXPECT_EQ(appearance.animationsEnabled(), false);
        EXPECT_FALSE(appearance.systemColorSchemes().lightColorScheme.has_value());
    }
}

TEST(GsettingsOsAppearanceTest, ChangesAreAnnouncedAndAMissingProgramIsLoggedOnce) {
    // Declared before the appearance, which goes on using this same runner: later edits to its
    // script show up in the next refresh.
    test::FakeCommandRunner runner;
    runner.script[kColorScheme] = output("'default'\n");
    GsettingsOsAppearance appearance(runner);
    int changes = 0;
    QObject::connect(&appearance, &OsAppearance::changed, [&] { ++changes; });
    // Going from unknown to light is already a change, so the first refresh announces one.
    test::runTask(appearance.refresh());
    EXPECT_EQ(changes, 1);
    test::runTask(appearance.refresh());
    EXPECT_EQ(changes, 1);
    runner.script[kColorScheme] = output("'prefer-dark'\n");
    test::runTask(appearance.refresh());
    EXPECT_EQ(changes, 2);

    test::LogCapture log;
    // Now the program itself can't be run, which is a different case from a command that runs and
    // returns a non-zero exit code.
    runner.failing << "gsettings";
    // The first of these goes from dark to unknown, which is change 3 and one log line. The second
    // finds the same state and must add neither.
    test::runTask(appearance.refresh());
    test::runTask(appearance.refresh());
    EXPECT_EQ(changes, 3); // unknown now
    EXPECT_FALSE(appearance.brightness().has_value());
    EXPECT_EQ(int(log.lines.filter("gsettings can't run").size()), 1);
}

} // namespace
} // namespace tw
