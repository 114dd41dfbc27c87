// Typing through the widget: characters and Thai bytes, the change event once per change,
// read-only and the height limit refusing without damage, the editing keys and their
// modifiers, table-only editing, program input, the writing attribute after moves, the
// repainted area of a typed character and an exception from a handler.
#include <QTest>
#include <vector>

#include "EditorFixture.h"
#include "platform/core/EventLoop.h"
#include "platform/testing/FakeServices.h"

using edtest::EditorTest;

namespace {
// The paragraphs are 7 and 5 characters long. Text() puts a bar between paragraphs, so the
// untouched document reads "one two|three".
const char* kDoc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 one two\\par three}";

// Each test starts with the cursor behind "one" and a change count of zero.
class TypeTest : public EditorTest {
protected:
    int Changes = 0;
    void SetUp() override {
        EditorTest::SetUp();
        Show();
        Load(kDoc);
        Image();
        // Attached after Load, so that loading the document is not counted in Changes.
        E().OnChange = [this](TObject*) { ++Changes; };
        Cursor(0, 3);
    }
    // Sets the three cursor fields directly and leaves the writing attribute and the selection as
    // they were. Tests that need the attribute of the new place press an arrow key afterwards. The
    // position counts within the paragraph's first line.
    void Cursor(int par, int pos) {
        T().CursorPar = T().ParagraphAt(par);
        T().CursorLine = T().CursorPar->FirstLine;
        T().CursorPos = pos;
    }
    // Sends a press without a release, handled before the call returns. The text is given apart
    // from the key, so characters without a key code can be typed too.
    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = QString()) {
        QKeyEvent e(QEvent::KeyPress, k, m, text);
        QApplication::sendEvent(Edit.get(), &e);
    }
};

}  // namespace

TEST_F(TypeTest, TypedCharactersAndThaiBytesGoInOneChangeEach) {
    QTest::keyClicks(Edit.get(), "xy");
    EXPECT_EQ(Text(), "onexy two|three");
    EXPECT_EQ(Changes, 2);
    // The three UTF-8 bytes are one character, stored as the single byte A1, so the cursor goes
    // from 5 to 6 and Changes from 2 to 3.
    Key(Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xE0\xB8\x81"));   // ko kai
    EXPECT_EQ(Text(), "onexy\xA1 two|three");
    EXPECT_EQ(T().CursorPos, 6);
    // A character the code page lacks is refused without a change.
    Key(Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(Text(), "onexy\xA1 two|three");
    EXPECT_EQ(Changes, 3);
    // Control characters other than Return and the clipboard's are ignored, and so is #127.
    for (unsigned char c : {1, 5, 9, 10, 26, 31, 127}) {
        unsigned char k = c;
        // The bytes go to KeyPress without a Qt key event. Byte 9 is ignored on this way, although
        // a click of the Tab key does type a tab.
        E().KeyPress(k);
    }
    EXPECT_EQ(Text(), "onexy\xA1 two|three");
    EXPECT_EQ(Changes, 3);
}

TEST_F(TypeTest, ReadOnlyAndTheHeightLimitRefuseWithoutDamage) {
    E().SetReadOnly(true);
    // With everything selected, a key that got through would replace or delete the whole text.
    E().SelectAll();
    for (Qt::Key k : {Qt::Key_A, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Tab})
        QTest::keyClick(Edit.get(), k);
    EXPECT_EQ(Text(), "one two|three");
    EXPECT_EQ(Changes, 0);
    EXPECT_GT(E().GetSelLength(), 0);   // the selection stays
    E().SetReadOnly(false);
    // Cursor() does not drop a selection, so it has to go before the Returns below.
    E().HideSelection();

    // A change that makes the text higher than the view is taken back.
    E().resize(240, 50);
    QApplication::processEvents();
    E().SetLimitTextHeight(true);
    Cursor(1, 5);
    for (int i = 0; i < 6; ++i) QTest::keyClick(Edit.get(), Qt::Key_Return);
    EXPECT_LE(T().TextHeightScreen, T().ScreenHeight);
    EXPECT_EQ(Text().substr(0, 13), "one two|three");
    QTest::keyClick(Edit.get(), Qt::Key_Z);
    // The letter stands right behind "three", so none of the six Returns moved the cursor to a new
    // paragraph. A letter that needs no further line still goes in.
    EXPECT_NE(Text().find("threez"), std::string::npos);
}

TEST_F(TypeTest, ReturnAndTabWithTheirModifiers) {
    QTest::keyClick(Edit.get(), Qt::Key_Return);
    EXPECT_EQ(Text(), "one| two|three");
    QTest::keyClick(Edit.get(), Qt::Key_Return, Qt::ShiftModifier);   // a line break inside the paragraph
    // The first Return made three paragraphs out of two; the line break adds a second line to the
    // middle one and no paragraph.
    EXPECT_EQ(T().ParagraphCount(), 3);
    EXPECT_NE(T().ParagraphAt(1)->FirstLine->Next, nullptr);
    // KeyDown takes the key by reference and sets it to 0 when it has used it, hence the variable
    // and the direct call.
    int key = VK_RETURN;
    E().KeyDown(key, ssCtrl);   // a page break, and the key is consumed
    EXPECT_EQ(key, 0);
    bool pageBreak = false;
    for (PTParagraph p = T().FirstPar; p; p = p->Next) pageBreak = pageBreak || (p->Flags & parPageBreak);
    EXPECT_TRUE(pageBreak);

    const std::string before = Text();
    QTest::keyClick(Edit.get(), Qt::Key_Backtab, Qt::ShiftModifier);   // no handlers: nothing typed
    QTest::keyClick(Edit.get(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(Edit.get(), Qt::Key_Tab, Qt::AltModifier);
    EXPECT_EQ(Text(), before);
    QTest::keyClick(Edit.get(), Qt::Key_Tab);
    EXPECT_NE(Text().find('\t'), std::string::npos);
}

TEST_F(TypeTest, BackspaceDeleteAndTheirModifiers) {
    QTest::keyClick(Edit.get(), Qt::Key_Backspace);
    EXPECT_EQ(Text(), "on two|three");
    QTest::keyClick(Edit.get(), Qt::Key_Delete);
    EXPECT_EQ(Text(), "ontwo|three");
    // With the space deleted, "ontwo" is a single word, so one Ctrl+Backspace empties the
    // paragraph, which itself stays.
    Cursor(0, 5);
    QTest::keyClick(Edit.get(), Qt::Key_Backspace, Qt::ControlModifier);   // the word before the cursor
    EXPECT_EQ(Text(), "|three");

    // Alt+Backspace undoes with the hot key option, else deletes one character.
    Cursor(1, 5);
    QTest::keyClicks(Edit.get(), "ab");
    EXPECT_EQ(Text(), "|threeab");
    E().SetEditOptions(E().EditOptions() & ~wpActivateUndoHotkey);
    QTest::keyClick(Edit.get(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(Text(), "|threea");
    E().SetEditOptions(E().EditOptions() | wpActivateUndoHotkey);
    QTest::keyClick(Edit.get(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_NE(Text(), "|threea");
}

TEST_F(TypeTest, TableOnlyEditingIgnoresKeysOutsideCells) {
    // The document has no table, so the cursor is outside a cell for all four keys.
    E().SetEditOptions(E().EditOptions() | wpNoEditOutsideTable);
    for (Qt::Key k : {Qt::Key_A, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Delete}) QTest::keyClick(Edit.get(), k);
    EXPECT_EQ(Text(), "one two|three");
    EXPECT_EQ(Changes, 0);
}

TEST_F(TypeTest, TypedTextIsNeverHiddenAndMovesClearCheckMarks) {
    T().CurrentAttr.Style |= afsHidden;
    QTest::keyClick(Edit.get(), Qt::Key_Q);
    // The cursor stood at 3, so the typed letter has index 3.
    EXPECT_FALSE(T().FirstPar->FirstLine->Attrs[3].Style & afsHidden);

    T().FirstPar->FirstLine->Attrs[0].Style |= afsMisSpelled | afsWasChecked | afsHyphen;
    Cursor(0, 0);
    // The move to position 1 takes the writing attribute from the character passed, index 0, but
    // without its three marks.
    QTest::keyClick(Edit.get(), Qt::Key_Right);
    EXPECT_EQ(T().CurrentAttr.Style & (afsMisSpelled | afsWasChecked | afsHyphen), 0u);
}

TEST_F(TypeTest, ProtectedTextKeepsThePreviousWritingAttribute) {
    T().ProtectedProp = ppDontUseAttrOfProtected | ppProtected;
    PTLine l = T().FirstPar->FirstLine;
    // Indexes 4 to 6 are the word "two".
    for (int i = 4; i < 7; ++i) l->Attrs[i].Style |= afsProtected;
    Cursor(0, 1);
    QTest::keyClick(Edit.get(), Qt::Key_Right);
    // Taken behind the unprotected "n". Cursor(0, 4) below leaves it in place, so the step to
    // position 5 would show if the protected "t" at index 4 were taken over.
    const TAttr before = T().CurrentAttr;
    Cursor(0, 4);
    QTest::keyClick(Edit.get(), Qt::Key_Right);   // behind a protected character
    EXPECT_EQ(T().CurrentAttr.Style & afsProtected, 0u);
    EXPECT_EQ(T().CurrentAttr.Style, before.Style);
}

TEST_F(TypeTest, ParagraphAttributeAtAParagraphStartIsAlwaysReported) {
    int fired = 0;
    T().OnCharAttrChanged = [&](TObject* s) {
        EXPECT_EQ(s, Edit.get());
        ++fired;
    };
    PTParagraph second = T().ParagraphAt(1);
    // A copy of the first character's attribute, so that only the size differs: 20 against the 12
    // points of the text. At position 0 no character precedes the cursor, and the paragraph's
    // attribute counts.
    second->ParAttr = second->FirstLine->Attrs[0];
    second->ParAttr.Size = 20;
    Cursor(1, 1);
    QTest::keyClick(Edit.get(), Qt::Key_Left);
    EXPECT_EQ(T().CurrentAttr.Size, 20);
    // One move may report more than once, so the second key is compared with this count and not
    // with a fixed number.
    const int once = fired;
    EXPECT_GE(once, 1);
    QTest::keyClick(Edit.get(), Qt::Key_Home);   // the same attribute again: reported again
    EXPECT_GT(fired, once);
}

TEST_F(TypeTest, ProgramInputGoesInOneChange) {
    // The explicit length keeps the zero byte in the string. Input ends there: "ab" goes in and
    // "cd" does not.
    E().InputText(std::string("ab\0cd", 5));
    EXPECT_EQ(Text(), "oneab two|three");
    EXPECT_EQ(Changes, 1);
    // Both flags have to be down again after the call, or later typing would be treated as program
    // input.
    EXPECT_FALSE(T().ProgramInput);
    EXPECT_FALSE(T().InsertingObject);
    // The line feed is dropped and starts no paragraph, so "x" and "y" end up side by side.
    E().InputPastedText("x\ny");
    EXPECT_EQ(Text(), "oneabxy two|three");
    EXPECT_FALSE(T().IgnoreLineFeed);
    E().InputString("\xA1\xA2");
    EXPECT_EQ(Text(), "oneabxy\xA1\xA2 two|three");
}

TEST_F(TypeTest, ATypedCharacterRepaintsOnlyItsLine) {
    Image();
    std::vector<QRect> painted;
    E().OnRepainted = [&](const QRect& r) { painted.push_back(r); };
    // Reset just before the key, so that only the painting caused by the letter is counted.
    T().PaintedLineCount = 0;
    QTest::keyClick(Edit.get(), Qt::Key_M);
    EXPECT_EQ(T().PaintedLineCount, 1);
    ASSERT_FALSE(painted.empty());
    PTLine l = T().FirstPar->FirstLine;
    for (const QRect& r : painted) {
        // Each repainted area has to begin within the first line, from its top up to but not
        // including the top of the next.
        EXPECT_GE(r.top(), T().OriginY + l->Y);
        EXPECT_LT(r.top(), T().OriginY + l->Y + l->Height);
    }
}

TEST_F(TypeTest, AnExceptionFromAHandlerIsReportedAndTheProgramGoesOn) {
    wptest::TScriptedDialogs dialogs;
    // The answer has to be waiting before the key is pressed, because the exception is shown as a
    // message during the key click.
    dialogs.AnswerMessage(mrOk);
    E().OnChange = [](TObject*) { throw Exception("handler failed"); };
    QTest::keyClick(Edit.get(), Qt::Key_K);
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Text, "handler failed");
    // The letter is in the text before the handler runs, and the exception does not take it back.
    EXPECT_EQ(Text(), "onek two|three");
    E().OnChange = nullptr;
    QTest::keyClick(Edit.get(), Qt::Key_L);
    EXPECT_EQ(Text(), "onekl two|three");
}
