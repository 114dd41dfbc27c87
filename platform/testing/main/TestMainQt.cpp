// Test main for the layers that use Qt: offscreen platform, a private runtime directory and
// the project's own font configuration unless the caller chose otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/qt/QtCanvasDevice.h"
#include "platform/testing/TestSupport.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wptest::prepareEnvironment();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("FONTCONFIG_FILE", WP_TEST_FONTCONFIG, 0);
    QApplication app(argc, argv);
    InstallQtGraphics();
    return RUN_ALL_TESTS();
}
