// The program's entry: registrations first, then the application object and its forms,
// then the message loop until the main window closes.
#include <QApplication>
#include <QMainWindow>

#include "editor/WPEditorInit.h"
#include "platform/qt/QtCanvasDevice.h"

int main(int argc, char** argv) {
    WPInitEditor();
    QApplication app(argc, argv);
    QApplication::setApplicationName("The QV Word");
    // Canvases and bitmaps draw through Qt from here on; the screen's resolution is Qt's.
    InstallQtGraphics();
    TakeScreenFromQt();
    QMainWindow mainWindow;
    mainWindow.setWindowTitle("The QV Word");
    mainWindow.resize(800, 600);
    mainWindow.show();
    return app.exec();
}
