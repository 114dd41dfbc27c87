// The window's commands given while the editor runs a long operation that lets the event loop
// run (a replace-all, which looks for Esc): they wait for it, as typing does.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>
#include <functional>

#include "app/MainORV.h"
#include "editor/WPRich.h"
#include "platform/testing/FakeClipboard.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"
#include "MainWindowFixture.h"

namespace {

class LongOperationTest : public wptest::TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        ShowWithTheEditorFocused();
    }
    std::string Text() {
        std::string s;
        TWPRTFTextInput* t = Frm->ORVRichText->RtfText();
        for (PTParagraph p = t->FirstPar; p; p = p->Next) {
            if (p != t->FirstPar) s += '|';
            for (PTLine l = p->FirstLine; l; l = l->Next)
                s.append(reinterpret_cast<const char*>(l->Text.get()), l->Length);
        }
        return s;
    }
};

// Each row starts from a saved page and presses its command at the first look for Esc. The
// replace-all must end whole, as one undo step, on the same page, marked modified; no question
// or file dialog comes up meanwhile (none is scripted), and the window stays open.
TEST_F(LongOperationTest, DocumentCommandsGivenWhileAReplaceAllRunsWaitForIt) {
    wptest::TFakeClipboard clip;
    wptest::writeFile(app.file("other.txt"), "other file");
    std::string line;
    for (int i = 0; i < 40; ++i) line += "ab ";
    std::string after = line;
    for (std::size_t p = 0; (p = after.find("ab", p)) != std::string::npos; p += 4) after.replace(p, 2, "abab");
    struct Case {
        const char* name;
        std::function<void()> press;
    };
    const Case cases[] = {
        // Closed then, the changes made so far went without the save question.
        {"close the window", [&] { Frm->close(); }},
        // The text cannot be cleared then: New forgot the page's name, Open said the file
        // could not be read.
        {"File/New", [&] { Run("File/New"); }},
        {"File/Open...", [&] { Run("File/Open..."); }},
        {"File/Close", [&] { Run("File/Close"); }},
        {"Edit/Paste", [&] {
             TClipboardContent text;
             text.Text = "pasted";
             clip.SetContent(text);
             Run("Edit/Paste");
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!Frm->isVisible()) ShowWithTheEditorFocused();
        if (!Frm->Saved()) dialogs.AnswerMessage(mrNo);
        Frm->NewClick();
        QTest::keyClicks(Frm->ORVRichText, QString::fromStdString(line));
        const std::string page = app.file("p" + std::to_string(n++) + ".rtf");
        dialogs.AnswerSave(page);
        ASSERT_TRUE(Frm->ORVSaveFile());
        ASSERT_TRUE(Frm->Saved());
        {
            wptest::TFakeEventLoop loop;
            int presses = 0;
            loop.OnProcessMessages = [&] {
                if (presses++ == 0) c.press();
            };
            Frm->ORVRichText->SetCPAbsolute(0);
            Frm->ORVRichText->ShowReplaceDialog();
            dialogs.PressReplace("ab", "abab", frReplaceAll);
            dialogs.PressClose();
            ASSERT_GT(presses, 0) << "the loop ran while replacing";
        }
        QApplication::processEvents();
        EXPECT_TRUE(Frm->isVisible());
        EXPECT_EQ(Text(), after);
        EXPECT_EQ(Frm->CurrentFileName(), page);
        EXPECT_FALSE(Frm->Saved());
        EXPECT_EQ(Frm->StatusText("stChanged"), "Modified");
        Run("Edit/Undo");
        EXPECT_EQ(Text(), line);
    }
    // Closed afterwards, the window asks.
    dialogs.Calls.clear();
    dialogs.AnswerMessage(mrNo);
    EXPECT_TRUE(Frm->close());
    ASSERT_FALSE(dialogs.Calls.empty());
    EXPECT_EQ(dialogs.Calls.front().Text, SaveQuestionText);
}

}  // namespace
