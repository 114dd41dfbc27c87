// A user's paths through the main window from a new page to a published one and back:
// pictures, colour and sound beside the page, publishing again, moving, and failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QMenu>
#include <filesystem>
#include <functional>

#include "app/ClipImgFrm.h"
#include "app/ClipLibrary.h"
#include "app/MainORV.h"
#include "app/ORVPublish.h"
#include "app/TmpltDlg.h"
#include "editor/WPEditorInit.h"
#include "editor/WPRich.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmObj.h"
#include "platform/core/Files.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "platform/core/Streams.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"
#include "MainWindowFixture.h"

namespace {

using wptest::writeBmp;

class PublishFlowTest : public wptest::TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        Frm->ORVRichText->HandleNeeded();
    }
    TWPOImage* Picture(int i) const {
        return dynamic_cast<TWPOImage*>(Frm->ORVRichText->ObjectEnv().GetObjectByIndex(i));
    }
    std::string Text() const {
        std::string text;
        Frm->ORVRichText->SelectAll();
        Frm->ORVRichText->GetSelectedText(text);
        return text;
    }
    // Opens the page and checks its first picture came back with the given width.
    void ReopenAndExpectPicture(const std::string& page, int width) {
        dialogs.AnswerOpen(std::vector<std::string>{page});
        ASSERT_TRUE(Frm->ORVOpenFile());
        TWPOImage* img = Picture(0);
        ASSERT_NE(img, nullptr);
        EXPECT_TRUE(img->DataLoaded) << page;
        ASSERT_NE(img->GetPicture(), nullptr);
        EXPECT_EQ(img->GetPicture()->Width(), width);
    }

};

}  // namespace

TEST_F(PublishFlowTest, APublishThatFailsKeepsThePicturesForTheNextOne) {
    CreateDir(app.file("src"));
    writeBmp(app.file("src/pic.bmp"), 40, 20);
    Type("text ");
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("src/pic.bmp")));
    // A folder that is not there: the publish fails and says so.
    dialogs.AnswerSave(app.file("gone/p.htm"));
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(Frm->ORVSaveFile());
    EXPECT_EQ(dialogs.Calls.back().Type, mtError);
    EXPECT_FALSE(Frm->Saved());
    // The next publish into a good folder carries the picture along.
    CreateDir(app.file("site"));
    dialogs.AnswerSave(app.file("site/p.htm"));
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_TRUE(FileExists(app.file("site/pic.bmp")));
    ReopenAndExpectPicture(app.file("site/p.htm"), 40);
}

// Pictures of one name from different folders, or a different file of that name already in
// the page's folder: each picture keeps its own pixels, and the other file stays as it was.
TEST_F(PublishFlowTest, PicturesOfOneNameKeepTheirOwnPixelsBesideThePage) {
    CreateDir(app.file("a"));
    CreateDir(app.file("b"));
    CreateDir(app.file("site"));
    writeBmp(app.file("a/photo.bmp"), 10, 10, Qt::red);
    writeBmp(app.file("b/photo.bmp"), 20, 20, Qt::blue);
    writeBmp(app.file("site/logo.bmp"), 30, 30, Qt::green);   // another page's picture
    writeBmp(app.file("b/logo.bmp"), 40, 40, Qt::yellow);
    const std::string theirs = wptest::readFile(app.file("site/logo.bmp"));
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("a/photo.bmp")));
    Type(" ");
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("b/photo.bmp")));
    Type(" ");
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("a/photo.bmp")));   // the same file twice
    Type(" ");
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("b/logo.bmp")));
    const std::string page = app.file("site/p.htm");
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_EQ(wptest::readFile(app.file("site/logo.bmp")), theirs);

    const int widths[] = {10, 20, 10, 40};
    auto expectPictures = [&] {
        for (int i = 0; i < 4; ++i) {
            TWPOImage* img = Picture(i);
            ASSERT_NE(img, nullptr) << i;
            ASSERT_NE(img->GetPicture(), nullptr) << i;
            EXPECT_EQ(img->GetPicture()->Width(), widths[i]) << i << " " << img->FileName;
        }
    };
    expectPictures();   // in the window right after the save
    Frm->NewClick();
    dialogs.AnswerOpen(std::vector<std::string>{page});
    ASSERT_TRUE(Frm->ORVOpenFile());
    expectPictures();   // and from the page's folder
    // Saved again over itself, the page makes no further copies.
    Type("x");
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_EQ(FindFiles(app.file("site"), "*.bmp").size(), 4u);
    Frm->NewClick();
    dialogs.AnswerOpen(std::vector<std::string>{page});
    ASSERT_TRUE(Frm->ORVOpenFile());
    expectPictures();
}

// A picture whose file was deleted after it was inserted is still in the window; publishing
// writes it beside the page. A placeholder without pixels keeps naming its file.
TEST_F(PublishFlowTest, APictureWhoseFileIsGoneIsWrittenBesideThePage) {
    CreateDir(app.file("src"));
    CreateDir(app.file("site"));
    writeBmp(app.file("src/pic.bmp"), 40, 20, Qt::blue);
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("src/pic.bmp")));
    Type(" ");
    // A picture the page names but nobody has: it stays a placeholder with its name.
    wptest::writeFile(app.file("site/old.htm"), "<html><p><img src=\"gone.bmp\" width=\"9\" height=\"9\"></p></html>");
    std::filesystem::remove(app.file("src/pic.bmp"));
    const std::string page = app.file("site/p.htm");
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());
    ReopenAndExpectPicture(page, 40);
    const std::string again = wptest::readFile(page);
    EXPECT_EQ(again.find("pic.bmp"), std::string::npos);

    Frm->NewClick();
    dialogs.AnswerOpen(std::vector<std::string>{app.file("site/old.htm")});
    ASSERT_TRUE(Frm->ORVOpenFile());
    Type("x");
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_NE(wptest::readFile(app.file("site/old.htm")).find("SRC=\"gone.bmp\""), std::string::npos);
}

// A different sound of the same name already beside the page stays as it is; the page plays
// its own, copied under the next free name.
TEST_F(PublishFlowTest, ASoundOfATakenNameGoesBesideThePageUnderItsOwnName) {
    CreateDir(app.file("src"));
    CreateDir(app.file("site"));
    wptest::writeFile(app.file("src/bell.wav"), "RIFF mine");
    wptest::writeFile(app.file("site/bell.wav"), "RIFF theirs");
    dialogs.AnswerOpen(std::vector<std::string>{app.file("src/bell.wav")});
    Frm->SoundMnuClick();
    Type("x");
    const std::string page = app.file("site/p.htm");
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_EQ(wptest::readFile(app.file("site/bell.wav")), "RIFF theirs");
    ASSERT_TRUE(FileExists(app.file("site/bell1.wav")));
    EXPECT_EQ(wptest::readFile(app.file("site/bell1.wav")), "RIFF mine");
    EXPECT_NE(wptest::readFile(page).find("SRC=\"bell1.wav\""), std::string::npos);
    // Saved again, the page keeps its copy and makes no other.
    Type("y");
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_FALSE(FileExists(app.file("site/bell2.wav")));
    Frm->NewClick();
    dialogs.AnswerOpen(std::vector<std::string>{page});
    ASSERT_TRUE(Frm->ORVOpenFile());
    EXPECT_EQ(Frm->soundname(), app.file("site/bell1.wav"));
}

TEST_F(PublishFlowTest, APageIsChangedAndPublishedAgainOverItself) {
    CreateDir(app.file("src"));
    CreateDir(app.file("other"));
    writeBmp(app.file("src/a.bmp"), 30, 10);
    writeBmp(app.file("other/b.bmp"), 50, 10);
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("src/a.bmp")));
    Type(" first");
    CreateDir(app.file("site"));
    const std::string page = app.file("site/p.htm");
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());

    ReopenAndExpectPicture(page, 30);
    EXPECT_TRUE(Frm->Saved());
    // The page opens at its start: the second part goes after the first.
    ShowWithTheEditorFocused();
    QTest::keySequence(Frm->ORVRichText, QKeySequence("Ctrl+End"));
    QApplication::processEvents();
    Type(" second ");
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("other/b.bmp")));
    dialogs.AnswerColor(TColor(0x00FF00));
    Frm->BGColorClick();
    const std::size_t asked = dialogs.Calls.size();
    ASSERT_TRUE(Frm->ORVSaveFile());   // over the old page, asking nothing
    EXPECT_EQ(dialogs.Calls.size(), asked);
    EXPECT_TRUE(FileExists(app.file("site/b.bmp")));

    Frm->NewClick();
    dialogs.AnswerOpen(std::vector<std::string>{page});
    ASSERT_TRUE(Frm->ORVOpenFile());
    EXPECT_NE(Text().find("second"), std::string::npos);
    EXPECT_NE(Text().find("first"), std::string::npos);
    EXPECT_EQ(Frm->ORVRichText->Color(), TColor(0x00FF00));
    std::vector<int> widths;
    for (int i = 0; Picture(i); ++i) {
        EXPECT_TRUE(Picture(i)->DataLoaded);
        widths.push_back(Picture(i)->GetPicture() ? Picture(i)->GetPicture()->Width() : 0);
    }
    EXPECT_EQ(widths, (std::vector<int>{30, 50}));
}

TEST_F(PublishFlowTest, SaveAsIntoAFolderWithBlanksAndLettersBeyondASCIICarriesPicturesAndSound) {
    CreateDir(app.file("src"));
    writeBmp(app.file("src/my pic \xC3\xA9.bmp"), 44, 10);
    wptest::writeFile(app.file("src/ring tone \xC3\xBC.wav"), "RIFF");
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("src/my pic \xC3\xA9.bmp")));
    dialogs.AnswerOpen(std::vector<std::string>{app.file("src/ring tone \xC3\xBC.wav")});
    Frm->SoundMnuClick();
    CreateDir(app.file("first site"));
    dialogs.AnswerSave(app.file("first site/p.htm"));
    ASSERT_TRUE(Frm->ORVSaveFile());
    ReopenAndExpectPicture(app.file("first site/p.htm"), 44);

    const std::string dir = app.file("new \xE0\xB8\xA0 site");
    CreateDir(dir);
    const std::string page = dir + "/page \xC3\xA4.htm";
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->SaveAsMnuClick());
    EXPECT_TRUE(FileExists(dir + "/my pic \xC3\xA9.bmp"));
    EXPECT_TRUE(FileExists(dir + "/ring tone \xC3\xBC.wav"));
    // The old site goes away; the new one stands alone.
    std::filesystem::remove_all(app.file("first site"));
    std::filesystem::remove_all(app.file("src"));
    Frm->NewClick();
    ReopenAndExpectPicture(page, 44);
    EXPECT_EQ(Frm->soundname(), dir + "/ring tone \xC3\xBC.wav");
    EXPECT_TRUE(Frm->soundOnBtn->isChecked());
}

TEST_F(PublishFlowTest, APageWhosePicturesWereMovedKeepsNamingThemWhenPublishedAgain) {
    CreateDir(app.file("site"));
    writeBmp(app.file("site/a.bmp"), 36, 12);
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("site/a.bmp")));
    Type(" words");
    const std::string page = app.file("site/p.htm");
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());
    std::filesystem::rename(app.file("site/a.bmp"), app.file("a.bmp"));

    dialogs.AnswerOpen(std::vector<std::string>{page});
    ASSERT_TRUE(Frm->ORVOpenFile());
    ASSERT_NE(Picture(0), nullptr);
    EXPECT_FALSE(Picture(0)->DataLoaded);
    Type("more ");
    ASSERT_TRUE(Frm->ORVSaveFile());
    // Put back, the picture shows again.
    std::filesystem::rename(app.file("a.bmp"), app.file("site/a.bmp"));
    ReopenAndExpectPicture(page, 36);
    EXPECT_NE(Text().find("more"), std::string::npos);
}

TEST_F(PublishFlowTest, EachTemplateStartsAnUnnamedPage) {
    const std::string tdir = App + "ORVTPlate";
    CreateDir(tdir);
    for (int n = 1; n <= 3; ++n) {
        const std::string name = "/Template" + std::to_string(n) + ".htm";
        ASSERT_TRUE(CopyFile(std::string(WP_PROGRAM_RESOURCES) + "/ORVTPlate" + name, tdir + name, true));
    }
    TtemplateDlg templates(App);
    Frm->SetForms(nullptr, nullptr, nullptr, &templates);
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const std::string before = wptest::readFile(templates.TemplateFile(n));
        QTimer::singleShot(0, &templates, [&] {
            templates.ActiveTemplate(n);
            templates.yesBtn->click();
        });
        if (!Frm->Saved()) dialogs.AnswerMessage(mrNo);
        Frm->TemplateMnuClick();
        EXPECT_FALSE(Text().empty());
        EXPECT_EQ(Frm->CurrentFileName(), "");
        EXPECT_EQ(Frm->StatusText("stFileName"), "Untitle");
        Type("mine ");
        const std::string page = app.file("t" + std::to_string(n) + ".htm");
        dialogs.AnswerSave(page);
        ASSERT_TRUE(Frm->ORVSaveFile());
        EXPECT_EQ(wptest::readFile(templates.TemplateFile(n)), before);
        const std::string out = wptest::readFile(page);
        EXPECT_NE(out.find("mine"), std::string::npos);
        EXPECT_EQ(out.rfind("<HTML>\r\n", 0), 0u);
    }
}

TEST_F(PublishFlowTest, ClosingTheTemplateDialogWithoutYesKeepsTheDocument) {
    const std::string tdir = App + "ORVTPlate";
    CreateDir(tdir);
    ASSERT_TRUE(CopyFile(std::string(WP_PROGRAM_RESOURCES) + "/ORVTPlate/Template1.htm", tdir + "/Template1.htm", true));
    TtemplateDlg templates(App);
    Frm->SetForms(nullptr, nullptr, nullptr, &templates);
    Type("my own page");
    // Each way out of the dialog but Yes: No, Esc, and the window's close button.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"No", [&] { templates.noBtn->click(); }},
        {"Esc", [&] { QTest::keyClick(&templates, Qt::Key_Escape); }},
        {"close", [&] { templates.close(); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        QTimer::singleShot(0, &templates, leave);
        dialogs.AnswerMessage(mrNo);   // the save question: the page is not saved
        Frm->TemplateMnuClick();
        EXPECT_FALSE(templates.isVisible());
        EXPECT_EQ(Text(), "my own page");
        EXPECT_FALSE(Frm->Saved());
    }
}

TEST_F(PublishFlowTest, APictureFromTheClipLibraryLiesBesideThePublishedPage) {
    {
        TClipLibrary setup(App);
        ASSERT_TRUE(setup.createNewCategory("Birds"));
    }
    writeBmp(App + "QVImage/Birds/owl.bmp", 33, 11);
    TORVImgDlg clips(App, Frm->OpenImageDlg);
    Frm->SetForms(nullptr, &clips, nullptr, nullptr);
    QTimer::singleShot(0, &clips, [&] {
        clips.clipSubjectList->setCurrentRow(0);
        clips.imgListBox->setCurrentRow(0);
        clips.yesBtn->click();
    });
    Frm->addORVImgClick();
    ASSERT_NE(Picture(0), nullptr);
    CreateDir(app.file("site"));
    dialogs.AnswerSave(app.file("site/p.htm"));
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_TRUE(FileExists(app.file("site/owl.bmp")));
    EXPECT_TRUE(FileExists(App + "QVImage/Birds/owl.bmp"));
    ReopenAndExpectPicture(app.file("site/p.htm"), 33);
}

TEST_F(PublishFlowTest, TheSaveQuestionComesOnlyAfterAChange) {
    CreateDir(app.file("site"));
    writeBmp(app.file("site/a.bmp"), 36, 12);
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("site/a.bmp")));
    dialogs.AnswerSave(app.file("site/p.htm"));
    ASSERT_TRUE(Frm->ORVSaveFile());
    dialogs.AnswerOpen(std::vector<std::string>{app.file("site/p.htm")});
    ASSERT_TRUE(Frm->ORVOpenFile());
    Frm->show();
    QApplication::processEvents();
    EXPECT_TRUE(Frm->Saved());
    const std::size_t n = dialogs.Calls.size();
    Frm->NewClick();
    dialogs.AnswerOpen(std::vector<std::string>{app.file("site/p.htm")});
    Frm->OpenMnuClick();
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Calls.size(), n + 1);   // only the open dialog
    EXPECT_TRUE(Frm->close());
    EXPECT_EQ(dialogs.Calls.size(), n + 1);
}

TEST_F(PublishFlowTest, AWordSavedFromTheSelectionIsThereAfterARestart) {
    Type("hello world");
    Frm->ORVRichText->RtfText()->SetSelection(6, 5);
    Frm->SaveWordClick();
    ASSERT_EQ(Frm->Words().Count(), 1);
    EXPECT_EQ(Frm->Words().Word(0), "world");
    dialogs.AnswerMessage(mrNo);
    Frm->show();
    ASSERT_TRUE(Frm->close());
    Frm = std::make_unique<TMainORVFrm>(App);
    Frm->ORVRichText->HandleNeeded();
    ASSERT_EQ(Frm->Words().Count(), 1);
    EXPECT_EQ(Frm->Words().Word(0), "world");
    Frm->WordPopupPopup();
    Frm->SelectWord->actions()[0]->trigger();
    EXPECT_EQ(Text().substr(0, 5), "world");
}

TEST_F(PublishFlowTest, APageThatNamesItsPicturesInASubfolderKeepsThemWhenPublished) {
    // A page made elsewhere, its pictures in a folder of their own beside it.
    CreateDir(app.file("site"));
    CreateDir(app.file("site/img"));
    writeBmp(app.file("site/img/a.bmp"), 26, 10);
    const std::string page = app.file("site/p.htm");
    wptest::writeFile(page, "<HTML><BODY><P>see <IMG SRC=\"img/a.bmp\"></P></BODY></HTML>");
    struct {
        const char* name;
        bool saveAs;
        const char* target;
    } cases[] = {{"published again", false, "site/p.htm"}, {"saved as elsewhere", true, "other/q.htm"}};
    CreateDir(app.file("other"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReopenAndExpectPicture(page, 26);
        if (c.saveAs) {
            dialogs.AnswerSave(app.file(c.target));
            ASSERT_TRUE(Frm->SaveAsMnuClick());
        } else {
            ASSERT_TRUE(Frm->ORVSaveFile());
        }
        ReopenAndExpectPicture(app.file(c.target), 26);
        // Written back as it was for the second case.
        wptest::writeFile(page, "<HTML><BODY><P>see <IMG SRC=\"img/a.bmp\"></P></BODY></HTML>");
    }
}

TEST_F(PublishFlowTest, APageSavedAsRichTextInAnotherFolderStillFindsItsPictures) {
    CreateDir(app.file("site"));
    CreateDir(app.file("other"));
    writeBmp(app.file("site/a.bmp"), 36, 12);
    ASSERT_TRUE(Frm->InsertPictureFile(app.file("site/a.bmp")));
    Type(" words");
    dialogs.AnswerSave(app.file("site/p.htm"));
    ASSERT_TRUE(Frm->ORVSaveFile());
    ReopenAndExpectPicture(app.file("site/p.htm"), 36);   // the picture now goes by its bare name

    dialogs.AnswerSave(app.file("other/r.rtf"));
    ASSERT_TRUE(Frm->SaveAsMnuClick());
    EXPECT_FALSE(FileExists(app.file("other/a.bmp")));   // not copied beside a text file
    ReopenAndExpectPicture(app.file("other/r.rtf"), 36);
    // From there, published again as a page of its own.
    dialogs.AnswerSave(app.file("other/q.htm"));
    ASSERT_TRUE(Frm->SaveAsMnuClick());
    EXPECT_TRUE(FileExists(app.file("other/a.bmp")));
    ReopenAndExpectPicture(app.file("other/q.htm"), 36);
}

TEST_F(PublishFlowTest, APicturesOwnSizeAppliesWhenThePageGivesNone) {
    // Pages made elsewhere often leave out WIDTH and HEIGHT; the picture then shows at its
    // own size, while a size the page gives is kept.
    CreateDir(app.file("site"));
    writeBmp(app.file("site/a.bmp"), 40, 20);
    const std::string page = app.file("site/p.htm");
    wptest::writeFile(page, "<HTML><BODY><P>see <IMG SRC=\"a.bmp\"> and <IMG SRC=\"a.bmp\" WIDTH=10 HEIGHT=6>"
                            " after</P></BODY></HTML>");
    ReopenAndExpectPicture(page, 40);
    const std::int32_t ppi = Screen().PixelsPerInch;
    struct {
        int index, widthPx, heightPx;
    } cases[] = {{0, 40, 20}, {1, 10, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        TWPOImage* img = Picture(c.index);
        ASSERT_NE(img, nullptr);
        const PTTextObj rec = img->TextObj;
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->WidthTW, MulDiv(c.widthPx, 1440, ppi));
        EXPECT_EQ(rec->HeightTW, MulDiv(c.heightPx, 1440, ppi));
        EXPECT_GT(rec->WidthPx, 0);
        EXPECT_GT(rec->HeightPx, 1);
    }
    // Published again, the page names the size it showed.
    ASSERT_TRUE(Frm->ORVSaveFile());
    const std::string written = wptest::readFile(page);
    EXPECT_NE(written.find("SRC=\"a.bmp\" WIDTH=\"40\" HEIGHT=\"20\""), std::string::npos) << written;
}
