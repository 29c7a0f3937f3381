// Test entry point: GoogleTest inside a Qt application object, so tests can
// run event loops, timers and sockets. Windows are drawn offscreen.
#include <gtest/gtest.h>

#ifdef TW_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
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
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
