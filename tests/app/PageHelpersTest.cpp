// The page program's helpers as a user meets them: the word menu, the preview window and the
// clip-image library, driven through the main window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/ClipImgFrm.h"
#include "app/MainORV.h"
#include "app/Preview.h"
#include "editor/WPRich.h"
#include "engine/WPObjEnv.h"
#include "platform/core/CodePage.h"
#include "platform/core/Files.h"
#include "platform/qt/QtStatusBar.h"
#include "platform/qt/QtText.h"
#include "MainWindowFixture.h"
#include "LogBrowser.h"

namespace {

class PageHelpers : public wptest::TMainWindowFixture {
protected:
    std::string AllText() {
        std::string text;
        Frm->ORVRichText->SelectAll();
        Frm->ORVRichText->GetSelectedText(text);
        return text;
    }
    int Pictures() {
        int n = 0;
        while (Frm->ORVRichText->ObjectEnv().GetObjectByIndex(n)) ++n;
        return n;
    }
};

}  // namespace

TEST_F(PageHelpers, TheWordMenuShowsEachWordAsItIsAndTypesItsLetters) {
    struct Case {
        std::string word;   // as the list holds it: code-page bytes
        QString shown;      // the item's text ("&&" is one "&" on screen)
    };
    const Case cases[] = {
        {Utf8ToCodePage("ภาพ สวย"), QString::fromUtf8("ภาพ สวย")},
        {"R&D", "R&&D"},
        {"it's", "it's"},
        {"tab\there", "tab here"},
    };
    Frm->ORVRichText->HandleNeeded();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        Frm->Words().DeleteWordAt(0);
        ASSERT_TRUE(Frm->Words().SaveWord(c.word));
        Frm->WordPopupPopup();
        ASSERT_EQ(Frm->SelectWord->actions().size(), 1);
        ASSERT_EQ(Frm->DeleteWord->actions().size(), 1);
        EXPECT_EQ(Frm->SelectWord->actions()[0]->text(), c.shown);
        EXPECT_EQ(Frm->DeleteWord->actions()[0]->text(), c.shown);
        // Choosing it types the word's own letters.
        Frm->ORVRichText->Clear();
        Frm->SelectWord->actions()[0]->trigger();
        EXPECT_EQ(AllText(), c.word);
    }
    // Each opening leaves only the submenus it built.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frm->WordPopup->findChildren<QMenu*>().size(), 2);
    // All of them in one menu, as the user sees it.
    Frm->Words().DeleteWordAt(0);
    for (const Case& c : cases) ASSERT_TRUE(Frm->Words().SaveWord(c.word));
    Frm->WordPopupPopup();
    Frm->SelectWord->ensurePolished();
    const QImage shot = Frm->SelectWord->grab().toImage();
    CreateDir(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(WP_SCREENSHOT_DIR "/word-menu.png"));
    // Each of the four rows carries dark text pixels.
    const int rows = 4, rowHeight = shot.height() / rows;
    for (int r = 0; r < rows; ++r) {
        int dark = 0;
        for (int y = r * rowHeight; y < (r + 1) * rowHeight; ++y)
            for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 100;
        EXPECT_GT(dark, 10) << "row " << r;
    }
}

TEST_F(PageHelpers, ASecondPreviewWhileTheViewerIsOpenLoadsTheNewPage) {
    std::vector<std::string> log;
    TviewerFrm viewer(App, [&](QWidget* p) { return std::make_unique<wptest::TLogBrowser>(p, &log); });
    Frm->SetForms(&viewer, nullptr, nullptr, nullptr);
    const std::string loaded = "navigate " + viewer.PageFile();
    Type("first");
    Frm->previewBtnClick();
    ASSERT_TRUE(viewer.isVisible());
    EXPECT_EQ(std::count(log.begin(), log.end(), loaded), 1);
    // Back in the editor with the viewer still open: the next preview shows the new text.
    Type(" second");
    Frm->previewBtnClick();
    EXPECT_EQ(std::count(log.begin(), log.end(), loaded), 2);
    EXPECT_NE(wptest::readFile(viewer.PageFile()).find("first&nbsp;second"), std::string::npos);
    viewer.close();
}

TEST_F(PageHelpers, ACategoryWithThaiLettersGivesItsPictureToThePublishedPage) {
    const std::string typed = Utf8ToCodePage("ภาพ สวย");   // as the input box answers
    const std::string dir = App + "QVImage/" + "ภาพ สวย";
    {
        TORVImgDlg clips(App, Frm->OpenImageDlg);
        clips.show();
        dialogs.AnswerInput(typed);
        clips.newcatBtn->click();
        ASSERT_TRUE(DirectoryExists(dir));
        clips.close();
    }
    wptest::writeBmp(dir + "/my owl ä.bmp", 12, 7);
    // The next run lists it and hands its picture to the page.
    TORVImgDlg clips(App, Frm->OpenImageDlg);
    Frm->SetForms(nullptr, &clips, nullptr, nullptr);
    QTimer::singleShot(0, &clips, [&] {
        ASSERT_EQ(clips.clipSubjectList->count(), 1);
        EXPECT_EQ(clips.clipSubjectList->item(0)->text(), QString::fromUtf8("ภาพ สวย"));
        clips.clipSubjectList->setCurrentRow(0);
        clips.imgListBox->setCurrentRow(0);
        clips.yesBtn->click();
    });
    Frm->addORVImgClick();
    ASSERT_EQ(Pictures(), 1);
    CreateDir(app.file("out"));
    dialogs.AnswerSave(app.file("out/p.htm"));
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_TRUE(FileExists(app.file("out/my owl ä.bmp")));
    EXPECT_NE(wptest::readFile(app.file("out/p.htm")).find("my%20owl%20%C3%A4.bmp"), std::string::npos);
}

// The status bar and the message boxes show code-page text; file names come as UTF-8.
TEST_F(PageHelpers, FileNamesWithThaiLettersShowAsTheyAreInTheStatusBarAndMessages) {
    const std::string dir = app.file("งาน ä");
    const QString shownDir = QString::fromUtf8(app.file("งาน ?").c_str());   // "ä" is no letter of the code page
    ASSERT_TRUE(CreateDir(dir));
    wptest::writeFile(dir + "/เสียง.wav", "RIFF");
    dialogs.AnswerOpen(std::vector<std::string>{dir + "/เสียง.wav"});
    Frm->SoundMnuClick();
    EXPECT_EQ(cpToQString(Frm->StatusText("stIndex")), "Sound : " + shownDir + QString::fromUtf8("/เสียง.wav"));

    Type("x");
    const std::string page = dir + "/หน้า.htm";
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_EQ(cpToQString(Frm->StatusText("stFileName")), shownDir.toUpper() + QString::fromUtf8("/หน้า.HTM"));

    dialogs.AnswerSave(page);
    dialogs.AnswerMessage(mrNo);
    EXPECT_FALSE(Frm->SaveAsMnuClick());
    EXPECT_EQ(cpToQString(dialogs.Calls.back().Text),
              "File " + shownDir.toUpper() + QString::fromUtf8("/หน้า.HTM already exists. Do you want to overwrite?"));

    dialogs.AnswerOpen(std::vector<std::string>{dir + "/ไม่มี.bmp"});
    dialogs.AnswerMessage(mrOk);
    Frm->addImgClick();
    Frm->resize(900, 400);
    const QImage bar = Frm->statusbar->grab().toImage();
    CreateDir(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(bar.save(WP_SCREENSHOT_DIR "/status-bar-thai-names.png"));
    const QString error = cpToQString(dialogs.Calls.back().Text);
    EXPECT_TRUE(error.startsWith("Cannot use file " + shownDir + QString::fromUtf8("/ไม่มี.bmp"))) << error.toStdString();
}
