// The main window on a fresh program folder (with its Cache), scripted dialogs and a
// recording sound player: the set-up the app tests that drive the window share.
#pragma once

#include <QAction>
#include <QFrame>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <memory>
#include <string>

#include "app/MainORV.h"
#include "editor/WPEditorInit.h"
#include "editor/WPRich.h"
#include "platform/core/Files.h"
#include "platform/core/Screen.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"

namespace wptest {

// A w x h BMP of one colour.
inline void writeBmp(const std::string& path, int w, int h, Qt::GlobalColor color = Qt::red) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(QString::fromStdString(path), "BMP"));
}

class TMainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        WPInitEditor();
        Screen().PixelsPerInch = 96;
        App = app.path() + "/";
        CreateDir(App + "Cache");
        Frm = std::make_unique<TMainORVFrm>(App);
    }
    void TearDown() override {
        if (Frm) {
            Frm->setAttribute(Qt::WA_DeleteOnClose, false);
            Frm.reset();
        }
        EXPECT_TRUE(dialogs.AllAnswered());
    }
    // Shows the window with the keys going to the editor, as after a click on the page.
    void ShowWithTheEditorFocused() {
        Frm->ORVRichText->HandleNeeded();
        Frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frm.get()));
        Frm->ORVTitle->hide();
        Frm->activateWindow();
        Frm->ORVRichText->setFocus();
        if (!Frm->ORVRichText->hasFocus()) Frm->ORVRichText->ForceFocus = true;
    }
    void Type(const std::string& s) {
        Frm->ORVRichText->HandleNeeded();
        Frm->ORVRichText->InputString(s);
    }
    // Clicks a button of the window's toolbars, which must be there.
    void Click(QToolButton* b) {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Runs a menu command by its name, which must be there.
    void Run(const char* menu) {
        QAction* a = Frm->MenuAction(menu);
        ASSERT_NE(a, nullptr) << menu;
        a->trigger();
    }

    TempDir app;
    TScriptedDialogs dialogs;
    TRecordingSoundPlayer sounds;
    std::string App;
    std::unique_ptr<TMainORVFrm> Frm;
};

}  // namespace wptest
