// Test entry point: GoogleTest inside a Qt application object, so tests can
// run event loops, timers and sockets. Windows are drawn offscreen. The
// widget tests' main puts the kit's looks on the application as the app does.
#include <gtest/gtest.h>

#ifdef TW_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#ifdef TW_TEST_KIT
#include "kit_look.h"
#endif

#include <cstdlib>

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("TIDEWELL_TEST_BIN_DIR"))
        qputenv("TIDEWELL_TEST_BIN_DIR", TIDEWELL_TEST_BIN_DIR_DEFAULT);
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    ::testing::InitGoogleTest(&argc, argv);
#ifdef TW_TEST_KIT
    // Registered last, so it runs after the environments the test files
    // registered (one of them may make the theme).
    ::testing::AddGlobalTestEnvironment(new tw::test::KitLookEnvironment);
#endif
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
