/*
 * Drives three small windows, the template chooser, the about box and the page preview, through
 * real clicks and shows, and reads their public widgets afterwards. Time and the web view are
 * replaced: a manual timer service moves the credits by exact steps, and a logging browser records
 * what the preview asks of it. Two of the tests also leave a picture in the screenshot directory.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/About.h"
#include "app/Preview.h"
#include "app/TmpltDlg.h"
#include "platform/core/Files.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"
#include "LogBrowser.h"

namespace {

std::string screenshotPath(const char* name) {
    return std::string(WP_SCREENSHOT_DIR) + "/" + name + ".png";
}

void screenshot(QWidget& w, const char* name) {
    // The results of creating the directory and of saving are not checked, so a picture that
    // cannot be written does not fail the test.
    CreateDir(WP_SCREENSHOT_DIR);
    w.grab().save(QString::fromStdString(screenshotPath(name)));
}

}  // namespace

TEST(TemplateDialog, OpensOnTheFirstAndAClickOnATextChoosesItsPanel) {
    wptest::TempDir app;
    TtemplateDlg dlg(app.path() + "/");
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Select Template");
    EXPECT_EQ(dlg.Chosen(), 1);
    EXPECT_EQ(dlg.template1->frameShape(), QFrame::Box);
    EXPECT_EQ(dlg.templatesel(), app.path() + "/ORVTPlate/Template1.htm");

    ASSERT_EQ(dlg.StaticText[7]->text(), "Description2");
    QTest::mouseClick(dlg.StaticText[7], Qt::LeftButton);
    EXPECT_EQ(dlg.Chosen(), 2);
    EXPECT_EQ(dlg.template2->frameShape(), QFrame::Box);
    EXPECT_EQ(dlg.template1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(dlg.template3->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(dlg.templatesel(), app.path() + "/ORVTPlate/Template2.htm");
    screenshot(dlg, "template-dialog");

    // Pairs of a text's index and the template it must choose, taken from each of the three
    // panels; index 7 was clicked above.
    const std::pair<int, int> textToTemplate[] = {{1, 1}, {3, 1}, {4, 2}, {6, 2}, {8, 3}, {11, 3}};
    for (const auto& [t, n] : textToTemplate) {
        QTest::mouseClick(dlg.StaticText[t], Qt::LeftButton);
        EXPECT_EQ(dlg.Chosen(), n) << t;
    }
    QTest::mouseClick(dlg.noBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    // A refused dialog gives no path, although template 3 was the last one clicked.
    EXPECT_EQ(dlg.templatesel(), "");
    dlg.show();   // every showing starts again from the first
    EXPECT_EQ(dlg.Chosen(), 1);
}

TEST(AboutBox, CreditsScrollUpAndStartAgainOnlyWhileActive) {
    // Declared before the box, so it is still there when the box and its timer are destroyed.
    wptest::TManualTimerService timers;
    TaboutBox box;
    EXPECT_EQ(box.windowTitle(), "About");
    EXPECT_FALSE(box.Timer1->Enabled());
    box.show();
    EXPECT_TRUE(box.Timer1->Enabled());
    EXPECT_EQ(box.aboutPanel->pos(), QPoint(2, 200));
    timers.Advance(50);
    // Fifty milliseconds are five ticks of 10 ms, one pixel each: 200 becomes 195.
    EXPECT_EQ(box.aboutPanel->y(), 195);
    // Moved by hand to skip 383 ticks. The panel still steps to -184 and -185, and the tick after
    // -185 puts it back at 200.
    box.aboutPanel->move(2, -183);
    timers.Advance(10);
    EXPECT_EQ(box.aboutPanel->y(), -184);
    timers.Advance(10);
    EXPECT_EQ(box.aboutPanel->y(), -185);
    timers.Advance(10);
    EXPECT_EQ(box.aboutPanel->pos(), QPoint(2, 200));
    box.aboutPanel->move(2, 60);
    screenshot(box, "about-box");
    box.hide();
    EXPECT_FALSE(box.Timer1->Enabled());
    timers.Advance(100);
    EXPECT_EQ(box.aboutPanel->y(), 60);
}

TEST(PreviewWindow, ShowsTheCachePageAndEmptiesTheCacheWhenClosed) {
    wptest::TempDir app;
    ASSERT_TRUE(CreateDir(app.file("Cache")));
    for (const char* f : {"QVPView.htm", "pic.gif", "bell.wav"}) wptest::writeFile(app.file("Cache/") + f, "x");
    // The browser keeps a pointer to this log, so it is declared before the window and outlives
    // it.
    std::vector<std::string> log;
    int made = 0;
    TviewerFrm frm(app.path(), [&](QWidget* parent) {
        ++made;
        return std::make_unique<wptest::TLogBrowser>(parent, &log);
    });
    EXPECT_EQ(frm.windowTitle(), "QV  Html Viewer");
    EXPECT_EQ(made, 0) << "the browser starts with the first showing";
    frm.show();
    EXPECT_EQ(made, 1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "navigate " + app.path() + "/Cache/QVPView.htm");
    EXPECT_EQ(frm.reloadBtn->toolTip(), "Reload");
    EXPECT_EQ(frm.stopBtn->toolTip(), "Stop");
    EXPECT_EQ(frm.closeBtn->toolTip(), "Exit");
    frm.reloadBtn->click();
    frm.stopBtn->click();
    // Index 1 holds the refresh only because the first showing logged a single call, the navigate
    // at index 0.
    EXPECT_EQ(log[1], "refresh");
    EXPECT_EQ(log[2], "stop");
    frm.closeBtn->click();
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(FindFiles(app.file("Cache"), "*.*").empty());
    EXPECT_TRUE(DirectoryExists(app.file("Cache")));
    // A second showing navigates again with the same browser, although closing has emptied the
    // cache meanwhile.
    frm.show();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(log.back(), "navigate " + app.path() + "/Cache/QVPView.htm");
}
