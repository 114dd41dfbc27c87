/*
 * Drives the picture view and the clip-image dialog as live widgets, by keys, clicks and list
 * rows, and checks what they show and what lands on disk. Each dialog test has its own temporary
 * application directory, where a category is a directory under QVImage. Scripted replies stand in
 * for the message, input and file-open boxes, so a reply must be queued before the click that asks
 * for it. GIF time moves only when the manual timer service is advanced.
 */
#include <gtest/gtest.h>

#include <QListWidget>
#include <functional>
#include <QPushButton>
#include <QTest>

#include "app/ClipImgFrm.h"
#include "platform/core/Files.h"
#include "platform/qt/QtAdvImage.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"

namespace {

std::string fixture(const char* name) { return std::string(WP_TEST_DATA) + "/pictures/" + name; }

}  // namespace

TEST(ImageView, AGifAnimatesByItsDelaysAndOtherPicturesStandStill) {
    // Constructed before the view and destroyed after it; the view is not handed the service but
    // runs on its time.
    wptest::TManualTimerService timers;
    TAdvImage view;
    view.resize(160, 120);
    view.SetImageName(fixture("anim.gif"));
    ASSERT_TRUE(view.HasPicture());
    EXPECT_TRUE(view.Animating());
    // Red first (frame 1 covers the screen), then green appears with frame 2 after 100 ms.
    const auto at = [&](int x, int y) { return view.CurrentImage().pixel(x, y) & 0xFFFFFF; };
    EXPECT_EQ(at(3, 2), 0xFF0000u);
    // 99 ms and then 1 ms pin the delay from both sides: a frame that came early fails the first
    // check, one that came late the second.
    timers.Advance(99);
    EXPECT_EQ(at(3, 2), 0xFF0000u);
    timers.Advance(1);
    EXPECT_EQ(at(3, 2), 0x00FF00u);
    // Stretched to fit with its 8 x 6 ratio kept, centred.
    EXPECT_EQ(view.PictureRect(), QRect(0, 0, 160, 120));
    view.resize(200, 120);
    // The height is now the limit: 120 / 6 gives a scale of 20, so the width is 8 * 20 = 160 and
    // the spare 40 pixels split into 20 on each side.
    EXPECT_EQ(view.PictureRect(), QRect(20, 0, 160, 120));

    // The same view is used again on purpose: loading a still picture has to end the GIF's
    // animation.
    view.SetImageName(fixture("photo-101x75.jpg"));
    EXPECT_TRUE(view.HasPicture());
    EXPECT_FALSE(view.Animating());
    EXPECT_EQ(view.CurrentImage().size(), QSize(101, 75));

    view.SetImageName(fixture("make_fixtures.cpp"));   // not a picture: nothing, no error
    // The JPEG was showing just before, so this also proves that a failed load drops the old
    // picture.
    EXPECT_FALSE(view.HasPicture());
    view.SetImageName("/no/such/file.gif");
    EXPECT_FALSE(view.HasPicture());
}

TEST(ClipImageDialog, ChoosingACategoryListsItsPicturesAndYesGivesThePreviewedFile) {
    wptest::TScriptedDialogs dialogs;
    wptest::TempDir app;
    {
        // The scope ends the library object before the dialog opens, so the dialog must find the
        // categories on disk. Creating them also makes the directories that the copies below need.
        TClipLibrary setup(app.path());
        ASSERT_TRUE(setup.createNewCategory("Animals"));
        ASSERT_TRUE(setup.createNewCategory("Birds"));
    }
    ASSERT_TRUE(CopyFile(fixture("anim.gif"), app.file("QVImage/Birds/b.gif"), true));
    // Copied second but expected first in the list, so the order comes from the names and not from
    // the copying. The upper-case extension must count as a picture too.
    ASSERT_TRUE(CopyFile(fixture("photo-101x75.jpg"), app.file("QVImage/Birds/a.JPG"), true));
    wptest::writeFile(app.file("QVImage/Birds/notes.txt"), "not listed");

    TORVImgDlg dlg(app.path(), nullptr);
    dlg.resize(640, 300);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Select ClipImage");
    ASSERT_EQ(dlg.clipSubjectList->count(), 2);
    EXPECT_EQ(dlg.clipSubjectList->item(0)->text(), "Animals");
    // No category is current yet, so there are no pictures to list.
    EXPECT_EQ(dlg.imgListBox->count(), 0);
    EXPECT_EQ(dlg.newcatBtn->text(), "New Category...");

    // Changing the row is enough to fill the picture list; no click is needed.
    dlg.clipSubjectList->setCurrentRow(1);
    EXPECT_EQ(dlg.cursubj(), "Birds");
    ASSERT_EQ(dlg.imgListBox->count(), 2);
    EXPECT_EQ(dlg.imgListBox->item(0)->text(), "a.JPG");
    dlg.imgListBox->setCurrentRow(0);
    EXPECT_EQ(dlg.ChosenFile(), app.file("QVImage/Birds/a.JPG"));
    EXPECT_TRUE(dlg.ImgView->HasPicture());
    CreateDir(WP_SCREENSHOT_DIR);
    dlg.grab().save(WP_SCREENSHOT_DIR "/clip-image-library.png");
    dlg.yesBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    // Shown again: nothing chosen; Yes without a picture is refused and answers No.
    dlg.show();
    // The dialog object is the same one, with Birds and a.JPG chosen before it closed, so showing
    // it must clear both choices.
    EXPECT_EQ(dlg.imgListBox->count(), 0);
    EXPECT_EQ(dlg.cursubj(), "");
    dialogs.AnswerMessage(mrOk);
    dlg.yesBtn->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(dialogs.Calls.back().Text, "Cannot insert image. Please select a image from libraly.");
}

TEST(ClipImageDialog, EnterPressesTheFocusedYesOrNoAndEscIsNo) {
    wptest::TScriptedDialogs dialogs;
    wptest::TempDir app;
    {
        TClipLibrary setup(app.path());
        ASSERT_TRUE(setup.createNewCategory("Birds"));
    }
    ASSERT_TRUE(CopyFile(fixture("photo-101x75.jpg"), app.file("QVImage/Birds/a.JPG"), true));
    TORVImgDlg dlg(app.path(), nullptr);
    struct Case {
        const char* Name;
        // Gives the widget at the time of the key press, after the dialog is shown and the rows
        // are picked.
        std::function<QWidget*()> Focus;   // where the last key goes
        Qt::Key Key;
        int Result;
    };
    const Case cases[] = {
        {"Enter on Yes", [&] { return static_cast<QWidget*>(dlg.yesBtn); }, Qt::Key_Return, QDialog::Accepted},
        {"Enter on No", [&] { return static_cast<QWidget*>(dlg.noBtn); }, Qt::Key_Return, QDialog::Rejected},
        {"Esc in the list", [&] { return static_cast<QWidget*>(dlg.imgListBox); }, Qt::Key_Escape, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // -1 is neither Accepted (1) nor Rejected (0), so a result left by the previous case
        // cannot pass for this one.
        dlg.setResult(-1);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // Showing the dialog cleared the choices, so they are made again in each round; without a
        // picture, Enter on Yes would be refused and end as Rejected.
        dlg.clipSubjectList->setCurrentRow(0);
        dlg.imgListBox->setCurrentRow(0);
        ASSERT_EQ(dlg.ChosenFile(), app.file("QVImage/Birds/a.JPG"));
        QWidget* w = c.Focus();
        w->setFocus();
        QTest::keyClick(w, c.Key);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), c.Result);
        // A failed EXPECT does not stop the loop, so this makes sure that the next case starts
        // from a hidden dialog.
        dlg.hide();
    }
    // Enter in a list presses none of the library's own buttons (no new category asked for).
    dlg.show();
    dlg.clipSubjectList->setFocus();
    QTest::keyClick(dlg.clipSubjectList, Qt::Key_Return);
    // The record covers the whole test, so it also shows that none of the three cases above raised
    // a message.
    EXPECT_TRUE(dialogs.Calls.empty());
}

TEST(ClipImageDialog, NewCategoryImportAndDeleteThroughTheButtons) {
    wptest::TScriptedDialogs dialogs;
    wptest::TempDir app, src;
    ASSERT_TRUE(CopyFile(fixture("still.gif"), src.file("s.gif"), true));
    TORVImgDlg dlg(app.path(), nullptr);
    dlg.show();
    dialogs.AnswerInput("Cars");
    dlg.newcatBtn->click();
    ASSERT_EQ(dlg.clipSubjectList->count(), 1);
    // The new category becomes the current one without a row being set, and the import below
    // relies on that.
    EXPECT_EQ(dlg.cursubj(), "Cars");

    dialogs.AnswerOpen(std::vector<std::string>{src.file("s.gif")});
    dlg.importBtn->click();
    ASSERT_EQ(dlg.imgListBox->count(), 1);
    // Options is a set of bits, so the flag is tested by itself, whatever else is set.
    EXPECT_TRUE(dialogs.Calls.back().Options & ofAllowMultiSelect);

    // Delete works on the current row, so one must be picked first.
    dlg.imgListBox->setCurrentRow(0);
    dialogs.AnswerMessage(mrYes);
    dlg.delBtn->click();
    EXPECT_EQ(dlg.imgListBox->count(), 0);
    EXPECT_FALSE(FileExists(app.file("QVImage/Cars/s.gif")));

    dialogs.AnswerMessage(mrYes);
    dlg.delcatBtn->click();
    EXPECT_EQ(dlg.clipSubjectList->count(), 0);
    EXPECT_FALSE(DirectoryExists(app.file("QVImage/Cars")));
    // Catches a queued reply that no box asked for, such as a delete that skipped its question.
    EXPECT_TRUE(dialogs.AllAnswered());
}
