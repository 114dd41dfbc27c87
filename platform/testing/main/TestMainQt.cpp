// Test main for the layers that use Qt: offscreen platform, a private runtime directory and
// the project's own font configuration unless the caller chose otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <unistd.h>

#include "platform/qt/QtCanvasDevice.h"
#include "platform/testing/TestSupport.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    wptest::prepareEnvironment();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("FONTCONFIG_FILE", WP_TEST_FONTCONFIG, 0);
    // The web engine's sandbox refuses to run as root, and the engine wants shared contexts
    // set before the application exists (the program's entry does the same).
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    InstallQtGraphics();
    return RUN_ALL_TESTS();
}
