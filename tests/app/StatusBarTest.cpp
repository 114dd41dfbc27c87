// The main window's status bar as a person meets it while typing and moving the cursor:
// the line and column items must tell where the cursor is, whatever the caret's pixels do.
#include <gtest/gtest.h>

#include <QLabel>
#include <QElapsedTimer>
#include <QFile>
#include <QToolButton>
#include <QMouseEvent>
#include <QTest>

#include "app/MainORV.h"
#include "editor/WPRich.h"
#include "engine/WPRtfTxt.h"
#include "platform/qt/QtStatusBar.h"
#include "MainWindowFixture.h"

namespace {

class StatusBarTest : public wptest::TMainWindowFixture {
protected:
    std::string Status(const char* item) const { return Frm->StatusText(item); }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Frm->ORVRichText, key, mods); }
    std::string ExpectedCol() const { return "Col: " + std::to_string(Frm->ORVRichText->RtfText()->CursorPos + 1); }
    std::string ExpectedLine() const { return "Line: " + std::to_string(Frm->ORVRichText->GetCurrentLine() + 1); }
};

// Typing at the end of a right-aligned line keeps the caret at the right margin: the column
// still grows with each letter, and shrinks with each Backspace.
TEST_F(StatusBarTest, TheColumnFollowsTypingInARightAlignedParagraph) {
    ShowWithTheEditorFocused();
    Frm->ORVRichText->SetParAlignment(paralRight);
    QTest::keyClicks(Frm->ORVRichText, "abcd");
    EXPECT_EQ(Frm->ORVRichText->RtfText()->CursorPos, 4);
    EXPECT_EQ(Status("stXPos"), "Col: 5");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Status("stXPos"), "Col: 3");
    EXPECT_EQ(Status("stLine"), "Line: 1");
}

// Cells of one row share their caret's height on the screen, but not their line number.
TEST_F(StatusBarTest, TheLineFollowsTheCursorFromCellToCellOfARow) {
    ShowWithTheEditorFocused();
    QTest::keyClicks(Frm->ORVRichText, "before");
    Key(Qt::Key_Return);
    const int widths[] = {2000, 2000, 2000};
    Frm->ORVRichText->InsertTable(1, 3, widths, true);
    QTest::keyClicks(Frm->ORVRichText, "a");
    const std::string firstCell = Status("stLine");
    EXPECT_EQ(firstCell, ExpectedLine());
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    for (const Step& s : {Step{Qt::Key_Tab, Qt::NoModifier}, Step{Qt::Key_Tab, Qt::NoModifier},
                          Step{Qt::Key_Tab, Qt::ShiftModifier}, Step{Qt::Key_Left, Qt::NoModifier}}) {
        Key(s.key, s.mods);
        EXPECT_EQ(Status("stLine"), ExpectedLine()) << "after key " << s.key;
        EXPECT_EQ(Status("stXPos"), ExpectedCol()) << "after key " << s.key;
    }
}

}  // namespace

namespace {

// A click on an item puts its whole text in the bar's hint; moving the mouse over the page
// brings the bar's own hint back, so the hint does not keep an old name.
TEST_F(StatusBarTest, TheHintShowsTheClickedItemUntilTheMouseMovesOverThePage) {
    ShowWithTheEditorFocused();
    const std::string own = "Click here! if string longer than statusbar.";
    ASSERT_EQ(Frm->statusbar->Hint(), own);
    QTest::mouseClick(Frm->statusbar->ItemLabel("stFileName"), Qt::LeftButton);
    EXPECT_EQ(Frm->statusbar->Hint(), "Untitle");
    QTest::mouseMove(Frm->ORVRichText, QPoint(60, 40));
    QTest::mouseMove(Frm->ORVRichText, QPoint(80, 50));
    EXPECT_EQ(Frm->statusbar->Hint(), own);
    QTest::mouseClick(Frm->statusbar->ItemLabel("stXPos"), Qt::LeftButton);
    EXPECT_EQ(Frm->statusbar->Hint(), "Col: 1");
}

}  // namespace
// A double click selects the word under the mouse and puts the cursor at its end: the column
// says so, word after word, whatever the column was before.
TEST_F(StatusBarTest, TheColumnFollowsTheCursorToTheEndOfADoubleClickedWord) {
    ShowWithTheEditorFocused();
    QTest::keyClicks(Frm->ORVRichText, "one two three four");
    TWPRTFTextInput* t = Frm->ORVRichText->RtfText();
    const int y = t->ScaleToScreen(t->CaretY) + 3;
    struct Case {
        int X;
        const char* Col;
    };
    for (const Case& c : {Case{10, "Col: 4"}, Case{40, "Col: 8"}, Case{70, "Col: 14"}, Case{10, "Col: 4"}}) {
        Key(Qt::Key_End);
        ASSERT_EQ(Status("stXPos"), "Col: 19");
        QTest::mouseDClick(Frm->ORVRichText, Qt::LeftButton, Qt::NoModifier, QPoint(c.X, y));
        EXPECT_GT(Frm->ORVRichText->GetSelLength(), 0) << c.X;
        EXPECT_EQ(Status("stXPos"), c.Col) << c.X;
        EXPECT_EQ(Status("stXPos"), ExpectedCol()) << c.X;
        EXPECT_EQ(Status("stLine"), "Line: 1");
    }
}
