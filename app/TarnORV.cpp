// The program's entry: registrations first, then the application object and its forms,
// then the message loop until the main window closes.
#include <QApplication>
#include <QMainWindow>

#include "editor/WPEditorInit.h"

int main(int argc, char** argv) {
    WPInitEditor();
    QApplication app(argc, argv);
    QApplication::setApplicationName("The QV Word");
    QMainWindow mainWindow;
    mainWindow.setWindowTitle("The QV Word");
    mainWindow.resize(800, 600);
    mainWindow.show();
    return app.exec();
}
