// The UI kit at scale 2: logical geometry stays, snapshots keep the device
// pixel ratio, and the gallery walk holds. QT_SCALE_FACTOR must be set before
// the application starts, hence this program's own main.
#include "kit_look.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new tw::test::KitLookEnvironment);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
