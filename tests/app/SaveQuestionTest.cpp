// The modified mark and the save question after each kind of change a user makes to a saved
// page, driven through the window's own buttons, menus and dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <QFrame>
#include <QToolButton>
#include <functional>

#include "app/MainORV.h"
#include "editor/WPRich.h"
#include "editor/WPToolBar.h"
#include "platform/core/Files.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"
#include "MainWindowFixture.h"

namespace {

using wptest::readFile;
using wptest::writeBmp;

class SaveQuestionTest : public wptest::TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        ShowWithTheEditorFocused();
    }
};

// Each row starts from a page just saved with "hello world hello" in it (and, where the row
// says so, one change made and saved before). After the row's change the window must show
// "Modified", New must ask the save question, and a save must write a different page.
TEST_F(SaveQuestionTest, EveryChangeOfASavedPageMarksItAndNewAsks) {
    writeBmp(app.file("dot.bmp"), 8, 8);
    struct Case {
        const char* name;
        std::function<void()> before;   // saved with the page
        std::function<void()> change;
    };
    const Case cases[] = {
        {"typing", nullptr, [&] { QTest::keyClicks(Frm->ORVRichText, "abc"); }},
        {"bold icon", nullptr,
         [&] {
             Frm->ORVRichText->SelectAll();
             Click(Frm->ORVToolBar->IconButton(wpgStyles, 2));
         }},
        {"larger text button", nullptr,
         [&] {
             Frm->ORVRichText->SelectAll();
             Click(Frm->IncFSize);
         }},
        {"smaller text button", nullptr,
         [&] {
             Frm->ORVRichText->SelectAll();
             Click(Frm->DecFSize);
         }},
        {"replace all", nullptr,
         [&] {
             Frm->ORVRichText->SetCPAbsolute(0);
             Frm->ORVRichText->ShowReplaceDialog();
             dialogs.PressReplace("hello", "bye", frReplaceAll);
             dialogs.PressClose();
         }},
        {"picture", nullptr, [&] { Frm->InsertPictureFile(app.file("dot.bmp")); }},
        // Back to the state before the last save: the page on disk no longer matches.
        {"undo button after typing", [&] { QTest::keyClicks(Frm->ORVRichText, "abc"); },
         [&] { Click(Frm->undoBtn); }},
        {"undo menu after a picture", [&] { Frm->InsertPictureFile(app.file("dot.bmp")); },
         [&] { Run("Edit/Undo"); }},
        {"undo after replace all",
         [&] {
             Frm->ORVRichText->SetCPAbsolute(0);
             Frm->ORVRichText->ShowReplaceDialog();
             dialogs.PressReplace("hello", "bye", frReplaceAll);
             dialogs.PressClose();
         },
         [&] { Run("Edit/Undo"); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Frm->Saved()) dialogs.AnswerMessage(mrNo);
        Frm->NewClick();
        QTest::keyClicks(Frm->ORVRichText, "hello world hello");
        const std::string page = app.file("p" + std::to_string(n++) + ".rtf");   // keeps every point size
        dialogs.AnswerSave(page);
        ASSERT_TRUE(Frm->ORVSaveFile());
        if (c.before) {
            c.before();
            ASSERT_TRUE(Frm->ORVSaveFile());
        }
        ASSERT_TRUE(Frm->Saved());
        const std::string saved = readFile(page);

        c.change();
        QApplication::processEvents();
        EXPECT_EQ(Frm->StatusText("stChanged"), "Modified");
        if (Frm->Saved()) {
            ADD_FAILURE() << "the change left the page marked as saved";
            continue;
        }

        // New asks; Yes saves the change over the page.
        dialogs.Calls.clear();
        dialogs.AnswerMessage(mrYes);
        Frm->NewClick();
        ASSERT_FALSE(dialogs.Calls.empty());
        EXPECT_EQ(dialogs.Calls.front().Text, SaveQuestionText);
        EXPECT_NE(readFile(page), saved);
        EXPECT_TRUE(Frm->Saved());
    }
}

}  // namespace
