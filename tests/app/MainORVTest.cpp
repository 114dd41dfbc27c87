/*
 * Runs the main window through its commands and checks what a user would notice: saved state,
 * status bar, files on disk, questions asked and sounds played. The fixture supplies the window, a
 * temporary directory and scripted dialogs. Answers are queued before the command that will ask
 * for them, and the calls are read back from dialogs.Calls afterwards, so a test has to queue just
 * what its path asks for. Several tests write a page and open it again, to show that saving and
 * loading agree. The last ones show the window and look at its pixels, line widths and toolbar
 * lists.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <array>
#include <QToolButton>

#include "app/MainORV.h"
#include "app/ORVPublish.h"
#include "editor/WPEditorInit.h"
#include "editor/WPRich.h"
#include "editor/WPToolBar.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmObj.h"
#include "platform/core/Files.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "platform/core/Streams.h"
#include "platform/qt/QtStatusBar.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"
#include "MainWindowFixture.h"

namespace {

std::string readAll(const std::string& path) {
    TFileStream f(path, fmOpenRead);
    std::string s(static_cast<std::size_t>(f.Size()), '\0');
    // An empty file skips the read, as there is nothing to fetch.
    if (!s.empty()) f.ReadBuffer(s.data(), static_cast<std::int64_t>(s.size()));
    return s;
}

using wptest::writeBmp;

class MainWindowTest : public wptest::TMainWindowFixture {
protected:
    // Takes an item's name, such as "stLine", and gives the text now shown there.
    std::string Status(const char* item) const { return Frm->StatusText(item); }
};

}  // namespace

TEST_F(MainWindowTest, StartsWithItsCaptionGeometryStatusAndSettings) {
    EXPECT_EQ(Frm->windowTitle(), "The QV word processor");
    EXPECT_EQ(Frm->geometry(), QRect(2, 0, 795, 592));
    EXPECT_TRUE(Frm->Saved());
    // An unmodified document shows a single space here, not an empty string.
    EXPECT_EQ(Status("stChanged"), " ");
    EXPECT_EQ(Status("stLine"), "Line: 1");
    EXPECT_EQ(Status("stXPos"), "Col: 1");
    EXPECT_EQ(Status("stFileName"), "Untitle");
    EXPECT_EQ(Frm->statusbar->Hint(), "Click here! if string longer than statusbar.");
    EXPECT_TRUE(Frm->soundOffBtn->isChecked());
    EXPECT_FALSE(Frm->soundOnBtn->isChecked());
    EXPECT_EQ(Frm->statusbar->ItemCount(), 5);
    const TTextHeader& h = Frm->ORVRichText->Header();
    // Sizes are in twips, 1440 to the inch: 12240 by 15840 is 8.5 by 11 inches. The side margins
    // leave 12240 - 2 * 1880 = 8480 for the text.
    EXPECT_EQ(h.PageWidth(), 12240);
    EXPECT_EQ(h.PageHeight(), 15840);
    EXPECT_EQ(h.LeftMargin(), 1880);
    EXPECT_EQ(h.RightMargin(), 1880);
    EXPECT_EQ(h.TopMargin(), 1440);
    EXPECT_EQ(h.BottomMargin(), 1440);
    EXPECT_EQ(Frm->ORVRichText->TextSaveFormat(), "AUTO");
    EXPECT_EQ(Frm->ORVRichText->Zooming(), 100);
    EXPECT_EQ(Frm->ORVRichText->Font().Name(), "Arial");
    EXPECT_EQ(Frm->ORVRichText->Font().Size(), 10);
    EXPECT_EQ(Frm->OpenImageDlg->Title, "Insert Image");
    EXPECT_EQ(Frm->OpenSoundDlg->Filter, "Wav File (*.wav)|*.wav|MIDI File (*.mid)|*.mid|All File (*.wav, *.mid)|*.wav; *.mid");
    EXPECT_EQ(Frm->FileSaveDlg->DefaultExt, "htm");
    // No word-list file: an empty list, and no message.
    EXPECT_EQ(Frm->Words().Count(), 0);
    EXPECT_TRUE(dialogs.Calls.empty());
}

TEST_F(MainWindowTest, MenusCarryTheirShortcuts) {
    // Select All is listed with an empty sequence because Ctrl+A belongs to Actual Size. Save As
    // takes the platform's standard key, so its expected value is asked from Qt instead of being
    // spelled out.
    struct {
        const char* path;
        QKeySequence keys;
    } cases[] = {
        {"File/New", QKeySequence("Ctrl+N")},       {"File/Open...", QKeySequence("Ctrl+O")},
        {"File/Save...", QKeySequence("Ctrl+S")},   {"File/Close", QKeySequence("Ctrl+L")},
        {"File/Template...", QKeySequence("Ctrl+T")}, {"File/Print", QKeySequence("Ctrl+P")},
        {"File/Exit", QKeySequence("Ctrl+E")},      {"Edit/Undo", QKeySequence("Ctrl+Z")},
        {"Edit/Select All", QKeySequence()},        {"View/Actual Size", QKeySequence("Ctrl+A")},
        {"View/Preview...", QKeySequence("Ctrl+W")}, {"Insert/Image from file...", QKeySequence("Ctrl+I")},
        {"Insert/Image from libraly...", QKeySequence("Ctrl+B")},
        {"Insert/Set background color...", QKeySequence("Ctrl+G")},
        {"File/Save As...", QKeySequence(QKeySequence::SaveAs)},
    };
    for (const auto& c : cases) {
        QAction* a = Frm->MenuAction(c.path);
        // Stops here on a wrong path, before the null action would be used.
        ASSERT_NE(a, nullptr) << c.path;
        EXPECT_EQ(a->shortcut(), c.keys) << c.path;
    }
}

TEST_F(MainWindowTest, AnEditMarksModifiedAndASaveShowsTheFileInCapitals) {
    Type("Hello");
    EXPECT_FALSE(Frm->Saved());
    EXPECT_EQ(Status("stChanged"), "Modified");
    const std::string target = app.file("page.htm");
    dialogs.AnswerSave(target);
    EXPECT_TRUE(Frm->ORVSaveFile());
    EXPECT_TRUE(Frm->Saved());
    EXPECT_EQ(Status("stChanged"), " ");
    // The capitals are for display; CurrentFileName keeps the spelling that was chosen.
    EXPECT_EQ(Status("stFileName"), UpperCase(target));
    EXPECT_EQ(Frm->CurrentFileName(), target);
    const std::string page = readAll(target);
    // rfind with position 0 can match at the very start or not at all, so this tests how the page
    // begins.
    EXPECT_EQ(page.rfind("<HTML>\r\n", 0), 0u);
    EXPECT_NE(page.find("<BODY BGCOLOR=#FFFFFF>"), std::string::npos);
    EXPECT_NE(page.find("Hello"), std::string::npos);
    // The temporary file used while saving must be gone from the program's directory afterwards.
    EXPECT_FALSE(FileExists(App + "QVTMP.HTM"));
    // The second save goes to the same file without a dialog.
    Type("!");
    EXPECT_TRUE(Frm->ORVSaveFile());
    EXPECT_NE(readAll(target).find("Hello!"), std::string::npos);
}

TEST_F(MainWindowTest, SaveRefusesTheProgramsDirectoriesAndAsksBeforeOverwriting) {
    Type("x");
    // A folder below Cache is refused as well, not just Cache itself.
    dialogs.AnswerSave(App + "Cache/sub/a.htm");
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(Frm->ORVSaveFile());
    EXPECT_EQ(dialogs.Calls.back().Text, "Can not save to ORVImage or Cache or ORVTplate directories.");
    EXPECT_FALSE(Frm->Saved());

    const std::string existing = app.file("old.htm");
    { TFileStream f(existing, fmCreate); f.WriteBuffer("old", 3); }
    dialogs.AnswerSave(existing);
    // Answering No ends the save: the old content stays and the document remains modified.
    dialogs.AnswerMessage(mrNo);
    EXPECT_FALSE(Frm->ORVSaveFile());
    EXPECT_EQ(dialogs.Calls.back().Text, "File " + UpperCase(existing) + " already exists. Do you want to overwrite?");
    EXPECT_EQ(readAll(existing), "old");
    EXPECT_FALSE(Frm->Saved());
}

TEST_F(MainWindowTest, ASaveThatFailsReportsAndLeavesTheDocumentModified) {
    Type("x");
    // The folder does not exist, so the failure comes when the file is written, after the dialog
    // was confirmed.
    dialogs.AnswerSave(app.file("missing-dir/a.htm"));
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(Frm->ORVSaveFile());
    EXPECT_EQ(dialogs.Calls.back().Type, mtError);
    EXPECT_FALSE(Frm->Saved());
    EXPECT_EQ(Status("stChanged"), "Modified");
    // The failed name is not adopted; otherwise the next save would go to it without a dialog.
    EXPECT_EQ(Frm->CurrentFileName(), "");
}

TEST_F(MainWindowTest, TheSaveQuestionStopsNewWhenTheSaveDoesNotComplete) {
    // Each row gives the answer to the question, whether the save dialog is then confirmed, and
    // whether New may clear the text.
    struct {
        int answer;
        bool saveConfirmed;
        bool cleared;
    } cases[] = {
        {mrNo, false, true},    // discard
        {mrYes, false, false},  // Yes, then the save dialog cancelled: the document stays
        {mrYes, true, true},    // Yes and saved
    };
    int n = 0;
    for (const auto& c : cases) {
        // The second row leaves a modified document behind, so the cleanup before the third is
        // asked about and needs its own No. An unmodified document asks nothing, and an answer
        // queued for it would be left for a later question.
        if (!Frm->Saved()) dialogs.AnswerMessage(mrNo);
        Frm->NewClick();
        Type("text");
        dialogs.AnswerMessage(c.answer);
        // Each round has its own file name, so the check for the file at the end cannot be met by
        // an earlier round.
        const std::string target = app.file("n" + std::to_string(n++) + ".htm");
        // An empty optional stands for a cancelled dialog. With the answer No the save dialog does
        // not come up, so nothing is queued for it.
        if (c.answer == mrYes) dialogs.AnswerSave(c.saveConfirmed ? std::optional<std::string>(target) : std::nullopt);
        // Remembers where this round's calls begin. After a Yes the save dialog is logged too, so
        // the question is at this index and not at the back.
        const std::size_t before = dialogs.Calls.size();
        Frm->NewClick();
        ASSERT_GT(dialogs.Calls.size(), before);
        EXPECT_EQ(dialogs.Calls[before].Text, "Do you want to save?");
        EXPECT_EQ(dialogs.Calls[before].Type, mtConfirmation);
        EXPECT_EQ(dialogs.Calls[before].Buttons, mbYes | mbNo);
        std::string text;
        Frm->ORVRichText->SelectAll();
        Frm->ORVRichText->GetSelectedText(text);
        EXPECT_EQ(text.empty(), c.cleared) << c.answer << c.saveConfirmed;
        // A cancelled save leaves the document both uncleared and modified; the other two rows end
        // with an empty, unmodified one.
        EXPECT_EQ(Frm->Saved(), c.cleared);
        EXPECT_EQ(FileExists(target), c.saveConfirmed);
    }
}

TEST_F(MainWindowTest, ExitOnAModifiedDocumentAsksOnceAndStaysOpenWhenTheSaveIsCancelled) {
    Type("x");
    dialogs.AnswerMessage(mrYes);
    dialogs.AnswerSave(std::nullopt);
    Frm->show();
    EXPECT_FALSE(Frm->close());
    EXPECT_TRUE(Frm->isVisible());
    int asked = 0;
    // Adds 1 for each matching call. A close that asked again after the cancelled save would make
    // it 2.
    for (const auto& c : dialogs.Calls) asked += c.Text == "Do you want to save?";
    EXPECT_EQ(asked, 1);
    // The exit sound belongs to a close that really happens, so the refused one must not have
    // played it.
    EXPECT_TRUE(sounds.Played.empty());

    dialogs.AnswerMessage(mrNo);
    EXPECT_TRUE(Frm->close());
    ASSERT_EQ(sounds.Played.size(), 1u);
    EXPECT_EQ(sounds.Played[0], App + "Exit.wav");
    // The word list is written back at the close.
    EXPECT_TRUE(FileExists(App + "QVWORDS.QVW"));
}

TEST_F(MainWindowTest, OpenThenCancelKeepsTheDocumentAndAPageComesBackWithColourAndSound) {
    Type("x");
    // The question about the changes comes before the file dialog. Answering No must not discard
    // anything yet, because the file dialog can still be cancelled.
    dialogs.AnswerMessage(mrNo);
    dialogs.AnswerOpen(std::nullopt);
    Frm->OpenMnuClick();
    EXPECT_FALSE(Frm->Saved());

    // A page with a colour and a sound, written and read back.
    const std::string sound = app.file("bell.wav");
    { TFileStream f(sound, fmCreate); f.WriteBuffer("RIFF", 4); }
    // The low byte of a TColor is red, so 255 is written to the page as #FF0000.
    dialogs.AnswerColor(TColor(255));
    Frm->BGColorClick();
    dialogs.AnswerOpen(std::vector<std::string>{sound});
    Frm->SoundMnuClick();
    EXPECT_EQ(Status("stIndex"), "Sound : " + sound);
    EXPECT_TRUE(Frm->soundOnBtn->isChecked());
    CreateDir(app.file("site"));
    const std::string page = app.file("site/p.htm");
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_TRUE(FileExists(app.file("site/bell.wav")));   // the sound lies beside the page
    EXPECT_NE(readAll(page).find("<BODY BGCOLOR=#FF0000>"), std::string::npos);

    // Colour and sound are reset first, so what is found after opening can have come only from the
    // page. No question is scripted, as the document was just saved.
    Frm->NewClick();
    Frm->soundOffBtnClick();
    EXPECT_EQ(Frm->ORVRichText->Color(), TColor(0xFFFFFF));
    dialogs.AnswerOpen(std::vector<std::string>{page});
    ASSERT_TRUE(Frm->ORVOpenFile());
    EXPECT_EQ(Frm->ORVRichText->Color(), TColor(255));
    // The name now points to the copy beside the page, not to the file first chosen.
    EXPECT_EQ(Frm->soundname(), app.file("site/bell.wav"));
    EXPECT_EQ(Status("stIndex"), "Sound : " + app.file("site/bell.wav"));
    EXPECT_TRUE(Frm->soundOnBtn->isChecked());
    EXPECT_EQ(Status("stFileName"), UpperCase(page));
    EXPECT_TRUE(Frm->Saved());
}

TEST_F(MainWindowTest, AFileThatCannotBeOpenedIsReportedAndTheDocumentStaysEmpty) {
    dialogs.AnswerOpen(std::vector<std::string>{app.file("nothing.htm")});
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(Frm->ORVOpenFile());
    EXPECT_EQ(dialogs.Calls.back().Type, mtError);
    // The name that failed is not kept, so the document still counts as untitled.
    EXPECT_EQ(Frm->CurrentFileName(), "");
    EXPECT_EQ(Status("stFileName"), "Untitle");
}

TEST_F(MainWindowTest, ToolbarIconsRunTheirCommandsAndTheRestGoesToTheEditor) {
    std::vector<std::array<int, 3>> deselected;
    // Records each request to release an icon; the counts below show which selections the window
    // took for itself.
    Frm->OnDeselectIcon = [&](int i, int g, int n) { deselected.push_back({i, g, n}); };
    Frm->SetStatus("stIndex", "Sound : x");
    Frm->soundOnBtn->setChecked(true);
    Frm->soundOffBtn->setChecked(false);
    // The type is passed by reference and tells who acts: the window sets it to 0 when it has run
    // the command and leaves it alone when the editor should. Here icon 5 of group 1024 takes the
    // sound away.
    std::uint8_t typ = 6;
    Frm->ORVToolBarIconSelection(nullptr, typ, "", 1024, 5, 0);
    EXPECT_EQ(typ, 0);
    EXPECT_EQ(Status("stIndex"), " ");
    EXPECT_TRUE(Frm->soundOffBtn->isChecked());
    ASSERT_EQ(deselected.size(), 1u);
    EXPECT_EQ(deselected[0], (std::array<int, 3>{0, 1024, 5}));

    struct {
        std::uint8_t typ;
        int group, num;
    } others[] = {{5, 1024, 2}, {6, 512, 2}, {6, 1024, 6}, {6, 1024, 0}};
    for (auto o : others) {
        std::uint8_t t = o.typ;
        Frm->ORVToolBarIconSelection(nullptr, t, "", o.group, o.num, 0);
        EXPECT_EQ(t, o.typ);
    }
    // Still one entry, so none of the selections passed on has released an icon.
    EXPECT_EQ(deselected.size(), 1u);
    typ = 6;
    Frm->ORVToolBarIconSelection(nullptr, typ, "", 1024, 2, 0);
    EXPECT_EQ(typ, 0);
    EXPECT_EQ(deselected.back(), (std::array<int, 3>{0, 1024, 2}));
    // A click on the toolbar's own New icon reaches the window first.
    QAction* newIcon = Frm->ORVToolBar->IconAction(1024, 2);
    ASSERT_NE(newIcon, nullptr);
    Type("x");
    // The typed text makes New ask, which shows that the click reached the window's command and
    // not just the editor's.
    dialogs.AnswerMessage(mrNo);
    newIcon->trigger();
    EXPECT_TRUE(Frm->Saved());
    EXPECT_EQ(dialogs.Calls.back().Text, "Do you want to save?");
    // Exit closes the window later, with Typ unchanged.
    Frm->show();
    typ = 6;
    Frm->ORVToolBarIconSelection(nullptr, typ, "", 1024, 1, 0);
    EXPECT_EQ(typ, 6);
    EXPECT_TRUE(Frm->isVisible());
    // The close waits in the event queue, so the window is still visible until events are
    // processed.
    QApplication::processEvents();
    EXPECT_FALSE(Frm->isVisible());
}

TEST_F(MainWindowTest, TextSizeButtonsStepTheSelectionByOnePoint) {
    EXPECT_EQ(Frm->IncFSize->toolTip(), "Increase Text Size");
    EXPECT_EQ(Frm->DecFSize->toolTip(), "Decrease Text Size");
    Type("Hello");
    TWPRTFTextInput& t = *Frm->ORVRichText->RtfText();
    // Reads the size of one character from the first line's attributes, so single positions inside
    // and outside the selection can be compared.
    auto size = [&](int pos) { return int(t.ParagraphAt(0)->FirstLine->Attrs[std::size_t(pos)].Size); };
    const int base = size(4);
    // The size has to stay above zero through the steps below, which end one point under where it
    // began.
    ASSERT_GT(base, 3);
    t.SetSelection(0, 3);
    Frm->IncFSize->click();
    Frm->IncFSize->click();
    EXPECT_EQ(size(0), base + 2);
    EXPECT_EQ(size(2), base + 2);
    EXPECT_EQ(size(3), base);   // outside the selection
    for (int i = 0; i < 3; ++i) Frm->DecFSize->click();
    // Two steps up and three down: base + 2 - 3 is base - 1. Position 4 was never selected and
    // keeps its size.
    EXPECT_EQ(size(0), base - 1);
    EXPECT_EQ(size(4), base);
}

TEST_F(MainWindowTest, TheTitlePanelIsCentredOnTheScreenPlaysItsSoundAndAClickHidesIt) {
    ASSERT_NE(Frm->ORVTitle, nullptr);
    EXPECT_FALSE(Frm->ORVTitle->isHidden());
    EXPECT_EQ(Frm->Image1->toolTip(), "Click here to start");
    const QRect r = Frm->ORVTitle->geometry();
    // Equal space on both sides means twice the left edge plus the width is the screen's width.
    // Written this way the test needs no division.
    EXPECT_EQ(r.left() * 2 + r.width(), Screen().Width);
    EXPECT_EQ(r.top() * 2 + r.height(), Screen().Height);
    Frm->show();
    // Qt gives a widget the focus only inside the active window, and the title sound is expected
    // once the panel has it.
    QApplication::setActiveWindow(Frm.get());
    Frm->ORVTitle->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_FALSE(sounds.Played.empty());
    EXPECT_EQ(sounds.Played.back(), App + "ORVtitle.wav");
    QTest::mouseClick(Frm->Image1, Qt::LeftButton);
    EXPECT_TRUE(Frm->ORVTitle->isHidden());
}

TEST_F(MainWindowTest, ZoomStepsByAThirdWithinItsLimits) {
    struct {
        int from;
        bool in;
        int to;
    } cases[] = {{999, true, 1332}, {100, true, 133}, {133, true, 177}, {1000, true, 1000},
                 {100, false, 67},  {10, false, 10},
                 {11, false, 10}};   // 8, raised to the edit control's least zoom
    for (auto c : cases) {
        Frm->ORVRichText->SetZooming(c.from);
        if (c.in) Frm->ZoomIn();
        else Frm->ZoomOut();
        EXPECT_EQ(Frm->ORVRichText->Zooming(), c.to) << c.from << c.in;
    }
    Frm->ActualSize();
    EXPECT_EQ(Frm->ORVRichText->Zooming(), 100);
}

TEST_F(MainWindowTest, SoundChoiceCancelRestoresTheButtonsAndDeleteSaysNoSound) {
    // Cancelling must leave the pair of buttons showing that there is no sound, whatever the click
    // did to them first.
    dialogs.AnswerOpen(std::nullopt);
    Frm->SoundMnuClick();
    EXPECT_FALSE(Frm->soundOnBtn->isChecked());
    EXPECT_TRUE(Frm->soundOffBtn->isChecked());
    // A name that cannot stand in a page is refused.
    dialogs.AnswerOpen(std::vector<std::string>{app.file("a:b.wav")});
    dialogs.AnswerMessage(mrOk);
    Frm->SoundMnuClick();
    EXPECT_EQ(Frm->soundname(), "");
    EXPECT_TRUE(Frm->soundOffBtn->isChecked());

    // This file is never written: choosing a sound takes its name without needing its content.
    dialogs.AnswerOpen(std::vector<std::string>{app.file("s.wav")});
    Frm->SoundMnuClick();
    EXPECT_EQ(Frm->soundname(), app.file("s.wav"));
    Frm->soundOffBtnClick();
    EXPECT_EQ(Frm->soundname(), "");
    EXPECT_EQ(Status("stIndex"), "No Sound");
    EXPECT_TRUE(Frm->soundOffBtn->isChecked());
    EXPECT_FALSE(Frm->soundOnBtn->isChecked());
}

TEST_F(MainWindowTest, APictureFromAFileIsInsertedWithItsSizeAndUniqueNames) {
    const std::string bmp = app.file("pic.bmp");
    writeBmp(bmp, 96, 48);
    Frm->ORVRichText->HandleNeeded();
    dialogs.AnswerOpen(std::vector<std::string>{bmp});
    Frm->addImgClick();
    auto* img = dynamic_cast<TWPOImage*>(Frm->ORVRichText->ObjectEnv().GetObjectByIndex(0));
    ASSERT_NE(img, nullptr);
    // At 96 pixels to the inch a pixel is 15 twips, so 96 by 48 pixels become 1440 by 720.
    EXPECT_EQ(img->WidthTW, 1440);
    EXPECT_EQ(img->HeightTW, 720);
    EXPECT_EQ(img->FileName, bmp);
    EXPECT_EQ(img->StreamName, "pic.bmp");
    EXPECT_FALSE(Frm->Saved());
    EXPECT_TRUE(Frm->InsertPictureFile(bmp));
    auto* second = Frm->ORVRichText->ObjectEnv().GetObjectByIndex(1);
    ASSERT_NE(second, nullptr);
    // The same file inserted twice gives two objects, which must be told apart by name.
    EXPECT_NE(second->Name(), img->Name());

    // An undecodable file inserts nothing.
    const std::string bad = app.file("bad.gif");
    { TFileStream f(bad, fmCreate); f.WriteBuffer("nope", 4); }
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(Frm->InsertPictureFile(bad));
    // Index 2 would be the third object; the two good pictures are still the only ones.
    EXPECT_EQ(Frm->ORVRichText->ObjectEnv().GetObjectByIndex(2), nullptr);

    // Publishing copies the picture beside the page under its bare name.
    CreateDir(app.file("out"));
    dialogs.AnswerSave(app.file("out/p.htm"));
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_TRUE(FileExists(app.file("out/pic.bmp")));
    // The object now names the published copy, relative to the page, where it held the full path
    // before.
    EXPECT_EQ(img->FileName, "pic.bmp");
    EXPECT_NE(readAll(app.file("out/p.htm")).find("pic.bmp"), std::string::npos);
}

TEST_F(MainWindowTest, APagesPicturesAreFoundBesideItWhateverTheCurrentDirectory) {
    // The page's picture, and a different one of the same name in the current directory.
    CreateDir(app.file("site"));
    CreateDir(app.file("elsewhere"));
    writeBmp(app.file("site/a.bmp"), 96, 48);
    // Another width than the page's own picture, so the width alone tells which of the two was
    // loaded.
    writeBmp(app.file("elsewhere/a.bmp"), 20, 10);
    const std::string page = app.file("site/p.htm");
    {
        const std::string html =
            "<HTML><BODY><P>start <IMG SRC=\"a.bmp\" WIDTH=96 HEIGHT=48> <IMG SRC=\"b.gif\"> end</P></BODY></HTML>";
        TFileStream f(page, fmCreate);
        f.WriteBuffer(html.data(), static_cast<std::int64_t>(html.size()));
    }
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(app.file("elsewhere"))));
    dialogs.AnswerOpen(std::vector<std::string>{page});
    const bool opened = Frm->ORVOpenFile();
    // Put back before the assertion, because a failed one leaves the test at once and would strand
    // later tests in a directory that is about to be removed.
    QDir::setCurrent(cwd);
    ASSERT_TRUE(opened);

    auto* a = dynamic_cast<TWPOImage*>(Frm->ORVRichText->ObjectEnv().GetObjectByIndex(0));
    auto* b = dynamic_cast<TWPOImage*>(Frm->ORVRichText->ObjectEnv().GetObjectByIndex(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);   // the missing picture did not stop the load
    EXPECT_TRUE(a->DataLoaded);
    ASSERT_NE(a->GetPicture(), nullptr);
    EXPECT_EQ(a->GetPicture()->Width(), 96);   // the page's, not the current directory's
    EXPECT_FALSE(b->DataLoaded);
    // A missing picture may have no picture object or an empty one; both count as width 0.
    EXPECT_EQ(b->GetPicture() ? b->GetPicture()->Width() : 0, 0);
    EXPECT_TRUE(Frm->Saved());

    // A double click on the placeholder asks for a file: cancelled, an undecodable one,
    // then a good one.
    dialogs.AnswerOpen(std::nullopt);
    b->DblClick();
    EXPECT_FALSE(b->DataLoaded);
    const std::string bad = app.file("bad.gif");
    { TFileStream f(bad, fmCreate); f.WriteBuffer("nope", 4); }
    dialogs.AnswerOpen(std::vector<std::string>{bad});
    dialogs.AnswerMessage(mrOk);
    b->DblClick();
    EXPECT_FALSE(b->DataLoaded);
    // The failed try keeps the name from the page, so the reference is not lost, and the document
    // does not count as changed.
    EXPECT_EQ(b->FileName, "b.gif");
    EXPECT_TRUE(Frm->Saved());
    const std::string fix = app.file("elsewhere/a.bmp");
    dialogs.AnswerOpen(std::vector<std::string>{fix});
    b->DblClick();
    EXPECT_TRUE(b->DataLoaded);
    EXPECT_EQ(b->GetPicture()->Width(), 20);
    EXPECT_EQ(b->FileName, fix);
    // The full path is kept for finding the file, while the bare name is the one meant for the
    // page.
    EXPECT_EQ(b->StreamName, "a.bmp");
    EXPECT_FALSE(Frm->Saved());
    // Loaded pictures no longer ask.
    a->DblClick();
}

TEST_F(MainWindowTest, APublishedPageReopensWithPicturesWhoseNamesAreNotPlainASCII) {
    // Thai, an accented Latin letter, and characters that mean something in a URL; each
    // picture has a width of its own, so a mix-up shows.
    const std::vector<std::string> names = {"\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\x9E.bmp", "caf\xC3\xA9.bmp",
                                            "50% off #1?.bmp"};
    CreateDir(app.file("source"));
    Frm->ORVRichText->HandleNeeded();
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The widths are 20, 30 and 40 pixels, in the order of insertion, and are compared again
        // after reopening.
        writeBmp(app.file("source/" + names[i]), 20 + 10 * static_cast<int>(i), 10);
        ASSERT_TRUE(Frm->InsertPictureFile(app.file("source/" + names[i])));
    }
    CreateDir(app.file("site"));
    const std::string page = app.file("site/p.htm");
    dialogs.AnswerSave(page);
    ASSERT_TRUE(Frm->ORVSaveFile());

    dialogs.AnswerOpen(std::vector<std::string>{page});
    ASSERT_TRUE(Frm->ORVOpenFile());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        auto* img = dynamic_cast<TWPOImage*>(Frm->ORVRichText->ObjectEnv().GetObjectByIndex(static_cast<int>(i)));
        ASSERT_NE(img, nullptr);
        // Reopening must give the plain name back, whatever escaping the page needed: "50% off
        // #1?.bmp" holds three characters that a URL reads specially.
        EXPECT_EQ(img->FileName, names[i]);
        EXPECT_TRUE(img->DataLoaded);
        ASSERT_NE(img->GetPicture(), nullptr);
        EXPECT_EQ(img->GetPicture()->Width(), 20 + 10 * static_cast<int>(i));
    }
}

TEST_F(MainWindowTest, TheWordMenuIsRebuiltAtEveryOpening) {
    Frm->Words().SaveWord("beta");
    // Saved after "beta" but listed before it: the words are kept in alphabetical order.
    Frm->Words().SaveWord("alpha");
    // Called directly in place of opening the menu, which is when the word entries are made.
    Frm->WordPopupPopup();
    QStringList top;
    for (QAction* a : Frm->WordPopup->actions())
        if (!a->isSeparator()) top << a->text();
    EXPECT_EQ(top, (QStringList{"Select word", "Save word", "Delete word", "Delete all words"}));
    ASSERT_EQ(Frm->DeleteWord->actions().size(), 2);
    EXPECT_EQ(Frm->SelectWord->actions()[0]->text(), "alpha");
    // The first entry is "alpha", so deleting it leaves "beta" at index 0.
    Frm->DeleteWord->actions()[0]->trigger();
    EXPECT_EQ(Frm->Words().Count(), 1);
    EXPECT_EQ(Frm->Words().Word(0), "beta");
    Frm->Words().SaveWord("gamma");
    Frm->WordPopupPopup();
    ASSERT_EQ(Frm->SelectWord->actions().size(), 2);
    EXPECT_EQ(Frm->SelectWord->actions()[1]->text(), "gamma");
    Frm->ORVRichText->HandleNeeded();
    // The action is fetched anew after the rebuild, because the entries of the previous opening
    // may be gone.
    Frm->SelectWord->actions()[1]->trigger();
    std::string text;
    Frm->ORVRichText->SelectAll();
    Frm->ORVRichText->GetSelectedText(text);
    // Compares just the first five characters, as the selected text may carry a paragraph end
    // after the word.
    EXPECT_EQ(text.substr(0, 5), "gamma");
}

TEST_F(MainWindowTest, PreviewWritesThePageIntoTheCache) {
    Type("Preview me");
    Frm->previewBtnClick();
    const std::string view = App + "Cache/QVPView.htm";
    ASSERT_TRUE(FileExists(view));
    // The space between the words is written as a non-breaking one, so the plain text would not be
    // found.
    EXPECT_NE(readAll(view).find("Preview&nbsp;me"), std::string::npos);
    EXPECT_FALSE(FileExists(App + "Cache/QVTMP.HTM"));
    // Writing the preview is not a save: the document stays modified and gets no file name.
    EXPECT_FALSE(Frm->Saved());
    EXPECT_EQ(Frm->CurrentFileName(), "");
}

TEST_F(MainWindowTest, Screenshot) {
    Frm->show();
    QApplication::processEvents();
    CreateDir(WP_SCREENSHOT_DIR);
    // The start screen first: the title panel stands over the page.
    QImage start = Frm->grab().toImage();
    ASSERT_TRUE(start.save(QString(WP_SCREENSHOT_DIR) + "/main-window-start.png"));
    const QPoint title = Frm->ORVTitle->geometry().center();
    // The page beneath is white, with lightness 255, so a lower value at the panel's centre shows
    // that something is drawn over it.
    EXPECT_LT(QColor(start.pixel(title)).lightness(), 255);
    // A new document's font shows in the toolbar before anything is typed.
    EXPECT_EQ(Frm->ORVToolBar->FontNameBox()->currentText(), "Arial");
    EXPECT_EQ(Frm->ORVToolBar->FontSizeBox()->currentText(), "10");
    // Clicked away, the page shows.
    QTest::mouseClick(Frm->Image1, Qt::LeftButton);
    Type("The QV Word");
    QApplication::processEvents();
    QImage shot = Frm->grab().toImage();
    ASSERT_TRUE(shot.save(QString(WP_SCREENSHOT_DIR) + "/main-window.png"));
    // The page area is white in the middle of the editor.
    const QPoint mid = Frm->ORVRichText->mapTo(Frm.get(), Frm->ORVRichText->rect().center());
    EXPECT_EQ(QColor(shot.pixel(mid)).lightness(), 255);
    EXPECT_GT(Frm->menuBar()->height(), 0);
    EXPECT_GT(Frm->statusbar->height(), 0);
    EXPECT_EQ(Frm->ORVToolBar->FontNameBox()->currentText(), "Arial");
    EXPECT_EQ(Frm->ORVToolBar->FontSizeBox()->currentText(), "10");
    // The name box is not blank on the picture: some of its pixels are text.
    const QComboBox* nameBox = Frm->ORVToolBar->FontNameBox();
    const QRect box(nameBox->mapTo(Frm.get(), QPoint(0, 0)), nameBox->size());
    int dark = 0;
    // Four pixels are left out at each edge to keep the frame from being counted, and only the
    // left half is read, where the text starts.
    for (int y = box.top() + 4; y < box.bottom() - 4; ++y)
        for (int x = box.left() + 4; x < box.left() + box.width() / 2; ++x)
            if (QColor(shot.pixel(x, y)).lightness() < 128) ++dark;
    EXPECT_GT(dark, 10);
}

// An opened page shows from its start, with the cursor there, as the editor's own Open leaves
// a file.
TEST_F(MainWindowTest, AnOpenedPageShowsFromItsStart) {
    Frm->show();
    QApplication::processEvents();
    std::string body = "<HTML><BODY>";
    // Two hundred paragraphs are meant to be far more than the window holds, so a view left at the
    // end would have a scroll position other than 0.
    for (int i = 0; i < 200; ++i) body += "<P>line " + std::to_string(i) + "</P>";
    body += "</BODY></HTML>";
    const std::string page = app.file("long.htm");
    wptest::writeFile(page, body);
    dialogs.AnswerOpen(std::vector<std::string>{page});
    ASSERT_TRUE(Frm->ORVOpenFile());
    QApplication::processEvents();
    auto& t = *Frm->ORVRichText->RtfText();
    EXPECT_EQ(Frm->ORVRichText->GetCPAbsolute(), 0);
    EXPECT_EQ(t.VertScroll, 0);
    // The status bar must agree with the cursor, although loading has gone through the whole text.
    EXPECT_EQ(Status("stLine"), "Line: 1");
    EXPECT_TRUE(Frm->Saved());
}

// The page's lines wrap at the editor's window, as a browser shows the page, and follow the
// window when it is made narrower or wider.
TEST_F(MainWindowTest, LinesWrapAtTheWindowAndFollowItsWidth) {
    Frm->show();
    QApplication::processEvents();
    QTest::mouseClick(Frm->Image1, Qt::LeftButton);
    std::string words;
    for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
    Type(words);
    QApplication::processEvents();
    auto& t = *Frm->ORVRichText->RtfText();
    // Gives the right edge of the first line in pixels. The loop includes the position after the
    // last character, and the line is looked up at each call because wrapping anew may replace it.
    auto firstLineWidth = [&] {
        int right = 0;
        const PTLine l = t.FirstPar->FirstLine;
        for (int k = 0; k <= l->Length; ++k) right = std::max(right, t.CharXOnScreen(t.FirstPar, l, k));
        return right;
    };
    // Counts the lines the single paragraph has been wrapped into.
    auto lines = [&] {
        int n = 0;
        for (PTLine l = t.FirstPar->FirstLine; l; l = l->Next) ++n;
        return n;
    };
    // Wider than the page's text area of 8480 twips (565 pixels), within the window.
    const int editorWidth = Frm->ORVRichText->width();
    const int wide = firstLineWidth();
    EXPECT_GT(wide, 600);
    EXPECT_LE(wide, editorWidth);
    const int wideLines = lines();
    // With one line the text would not have wrapped at all, and the comparison after widening
    // could not show fewer.
    EXPECT_GE(wideLines, 2);
    QImage shot = Frm->grab().toImage();
    CreateDir(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QString(WP_SCREENSHOT_DIR) + "/main-window-wrapped.png"));

    Frm->resize(Frm->width() + 300, Frm->height());
    QApplication::processEvents();
    // The window grows by 300 pixels, but a line takes whole words only, so up to 100 of them may
    // remain unused.
    EXPECT_GT(firstLineWidth(), wide + 200);
    EXPECT_LT(lines(), wideLines);
}

TEST_F(MainWindowTest, TheToolbarListsFollowTheTypingAttribute) {
    QComboBox* name = Frm->ORVToolBar->FontNameBox();
    QComboBox* size = Frm->ORVToolBar->FontSizeBox();
    ASSERT_NE(name, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(name->currentText(), "Arial");
    EXPECT_EQ(size->currentText(), "10");
    // A size chosen in the list reaches the editor and comes back to the list.
    Frm->ORVRichText->HandleNeeded();
    // Stands in for a choice in the list: the text and its number are handed over together.
    Frm->ORVToolBar->ListChosen(wpsFontSize, "14", 14);
    // Nothing is selected, so the size goes to the attribute used for the next typing instead of
    // to existing text.
    EXPECT_EQ(Frm->ORVRichText->RtfText()->CurrentAttr.Size, 14);
    EXPECT_EQ(size->currentText(), "14");
    Type("x");
    EXPECT_EQ(size->currentText(), "14");
    // A new document shows its default font again.
    dialogs.AnswerMessage(mrNo);
    Frm->NewClick();
    EXPECT_EQ(name->currentText(), "Arial");
    EXPECT_EQ(size->currentText(), "10");
}
