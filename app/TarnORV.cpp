// The program's entry: registrations first, then the single-instance guard, the application
// object and its services, the forms in their order, and the message loop until the main
// window closes.
#include <QApplication>

#include "app/About.h"
#include "app/ClipImgFrm.h"
#include "app/MainORV.h"
#include "app/Preview.h"
#include "app/TmpltDlg.h"
#include "editor/WPEditorInit.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtCanvasDevice.h"
#include "platform/qt/QtJustOne.h"
#include "platform/qt/QtPrinter.h"
#include "platform/qt/QtServices.h"

int main(int argc, char** argv) {
    // A save past the user's file-size limit is reported like a full disk, not fatal.
    FailWritesPastTheFileSizeLimit();
    WPInitEditor();
    // The web engine's settings must be in place before the application object exists.
    PrepareWebEngineEnvironment();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("The QV Word");

    TPBJustOne justOne("qvword");
    if (!justOne.Claim()) return 0;   // the running program was asked to come to the front

    // Canvases and bitmaps draw through Qt from here on; the screen's resolution is Qt's.
    InstallQtGraphics();
    TakeScreenFromQt();
    // Before any form: no question may be answered by the cancelling default.
    InstallQtServices();
    // The system's printer, or a PDF in the documents folder when none is set up.
    InstallQtPrinter(DefaultPrintPdfPath());

    const std::string appPath = ProgramDirectory();
    TMainORVFrm MainORVFrm(appPath);
    TviewerFrm viewerFrm(appPath);
    TORVImgDlg ORVImgDlg(appPath, MainORVFrm.OpenImageDlg, &MainORVFrm);
    TaboutBox aboutBox(&MainORVFrm);
    TtemplateDlg templateDlg(appPath, &MainORVFrm);
    MainORVFrm.SetForms(&viewerFrm, &ORVImgDlg, &aboutBox, &templateDlg);
    justOne.OnActivate = [&MainORVFrm] { MainORVFrm.BringToFront(); };

    // The program ends with its main window, whatever other window is open.
    MainORVFrm.OnClosed = [&] {
        viewerFrm.close();
        QApplication::quit();
    };
    MainORVFrm.show();
    return app.exec();
}
