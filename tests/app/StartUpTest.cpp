// The main window as it first appears on screens of different sizes: the window itself and
// the start screen over the page must both be wholly visible.
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/MainORV.h"
#include "editor/WPRich.h"
#include "engine/WPDefs.h"
#include "editor/WPEditorInit.h"
#include "platform/core/Files.h"
#include "platform/core/Screen.h"
#include "platform/qt/QtJustOne.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"

namespace {

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        WPInitEditor();
        saved = Screen();
        App = app.path() + "/";
        CreateDir(App + "Cache");
    }
    void TearDown() override { Screen() = saved; }
    std::unique_ptr<TMainORVFrm> StartOn(int width, int height) {
        Screen().Width = width;
        Screen().Height = height;
        return std::make_unique<TMainORVFrm>(App);
    }

    TScreen saved;
    wptest::TempDir app;
    wptest::TScriptedDialogs dialogs;
    wptest::TRecordingSoundPlayer sounds;
    std::string App;
};

}  // namespace

// On the screen the window was laid out for, the start screen stands where the screen's centre
// is; on a larger one that place lies beyond the window's edge, so it is centred in the window.
TEST_F(StartUpTest, TheStartScreenLiesWhollyInsideTheWindowOnEveryScreen) {
    struct Case {
        int w, h;
        QPoint at;   // expected top-left of the 360 x 180 panel
    };
    const Case cases[] = {
        {800, 600, {220, 210}},     // the screen's centre
        {1024, 768, {332, 294}},    // still the screen's centre: it fits
        {1920, 1080, {218, 206}},   // centred in the 795 x 592 window
        {2560, 1440, {218, 206}},
        {3840, 2160, {218, 206}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        auto frm = StartOn(c.w, c.h);
        const QRect panel = frm->ORVTitle->geometry();
        EXPECT_EQ(panel.topLeft(), c.at);
        EXPECT_TRUE(frm->rect().contains(panel)) << panel.x() << "," << panel.y();
        EXPECT_FALSE(frm->ORVTitle->isHidden());
    }
}

// What a person sees on a common wide screen: the raised start panel in the middle of the
// window, over the page.
TEST_F(StartUpTest, ScreenshotOfTheStartOnAWideScreen) {
    auto frm = StartOn(1920, 1080);
    frm->show();
    QApplication::processEvents();
    const QImage shot = frm->grab().toImage();
    CreateDir(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QString(WP_SCREENSHOT_DIR) + "/main-window-start-wide-screen.png"));
    const QRect panel = frm->ORVTitle->geometry();
    // The panel's face is drawn where it stands, and the page shows beside it.
    EXPECT_LT(QColor(shot.pixel(panel.center())).lightness(), 255);
    const QPoint page(panel.left() - 20, panel.center().y());
    EXPECT_EQ(QColor(shot.pixel(page)).lightness(), 255);
    EXPECT_EQ(frm->childAt(panel.center()), static_cast<QWidget*>(frm->Image1));
}

// A second start of the program asks the running one to come forward: a minimised window
// comes back as it was before, and a maximised or full-screen one keeps its size.
TEST_F(StartUpTest, ASecondStartBringsTheWindowForwardAsItWas) {
    const QByteArray runtimeDir = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(app.path()));
    struct Case {
        const char* name;
        Qt::WindowStates before, after;
    };
    const Case cases[] = {
        {"normal", Qt::WindowNoState, Qt::WindowNoState},
        {"maximised", Qt::WindowMaximized, Qt::WindowMaximized},
        {"full screen", Qt::WindowFullScreen, Qt::WindowFullScreen},
        {"minimised", Qt::WindowMinimized, Qt::WindowNoState},
        {"minimised from maximised", Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMaximized},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frm = StartOn(1024, 768);
        TPBJustOne running("qvword-startup-test");
        int asked = 0;
        running.OnActivate = [&] {
            ++asked;
            frm->BringToFront();
        };
        ASSERT_TRUE(running.Claim());
        frm->show();
        frm->setWindowState(c.before);
        QApplication::processEvents();
        TPBJustOne second("qvword-startup-test");
        EXPECT_FALSE(second.Claim());
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 3000));
        EXPECT_EQ(frm->windowState(), c.after);
        EXPECT_TRUE(frm->isVisible());
    }
    qputenv("XDG_RUNTIME_DIR", runtimeDir);
}

// The page program's editor starts with the window's own edit options, not the control's
// defaults: among them, Insert never switches to overwriting what is typed over.
TEST_F(StartUpTest, TheEditorStartsWithTheWindowsEditOptions) {
    auto frm = StartOn(1024, 768);
    TWPRichText* ed = frm->ORVRichText;
    const TWPEditOptions expected = wpTableResizing | wpTableColumnResizing | wpTableOneCellResizing | wpObjectMoving |
                                    wpObjectResizingWidth | wpObjectResizingHeight | wpObjectResizingKeepRatio |
                                    wpObjectSelecting | wpObjectDeletion | wpSpreadsheetCursorMovement |
                                    wpActivateUndo | wpActivateUndoHotkey | wpAlwaysInsert;
    EXPECT_EQ(ed->EditOptions(), expected);
    EXPECT_EQ(ed->RtfText()->EditOptions, expected);

    frm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    frm->ORVTitle->hide();
    frm->activateWindow();
    ed->setFocus();
    if (!ed->hasFocus()) ed->ForceFocus = true;
    QTest::keyClicks(ed, "abc");
    QTest::keyClick(ed, Qt::Key_Home);
    QTest::keyClick(ed, Qt::Key_Insert);
    QTest::keyClick(ed, Qt::Key_Insert);
    QTest::keyClick(ed, Qt::Key_Insert);
    QTest::keyClicks(ed, "X");
    EXPECT_TRUE(ed->Inserting());
    std::string text;
    ed->SelectAll();
    ed->GetSelectedText(text);
    EXPECT_EQ(text, "Xabc");
}
