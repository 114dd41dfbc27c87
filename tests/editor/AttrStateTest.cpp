// The toolbar's attribute boxes and buttons on a shown rich-text editor, as a user meets
// them: what is typed into the size and font boxes reaches the selection once, and what the
// buttons and boxes show follows the text.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "tests/editor/ToolBarFixture.h"

namespace {

class AttrStateTest : public rttest::FormattedToolBarTest {
protected:
    // Types into an editable box and presses Return, as a user enters a value there.
    void Enter(QComboBox* box, const QString& text) {
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QApplication::processEvents();
    }
    const TAttr& AttrAt(int par, int pos) { return T().ParagraphAt(par)->FirstLine->Attrs[std::size_t(pos)]; }
    std::string FontAt(int par, int pos) { return T().Header.FontNames[AttrAt(par, pos).FontIndex]; }
};

// A size or a font name typed into its box applies to the selection once (one change, one
// undo step), whether or not the list holds it; a size the text cannot take changes nothing.
TEST_F(AttrStateTest, TypedSizesAndFontNamesReachTheSelectionOnce) {
    struct Case {
        bool SizeBox;
        const char* Typed;
        int WantSize;             // size of "plain" afterwards (10 before)
        const char* WantFont;     // font of "plain" afterwards ("Arial" before)
    };
    const Case cases[] = {
        {true, "13", 13, "Arial"},
        {true, "14", 14, "Arial"},         // an item of the list
        {true, "12.5", 13, "Arial"},       // whole points, rounded
        {true, "9,4", 9, "Arial"},
        {true, " 15 ", 15, "Arial"},
        {true, "0", 10, "Arial"},          // refused: no such size
        {true, "300", 10, "Arial"},
        {true, "12a.b", 12, "Arial"},      // letters cannot be typed
        {false, "Nosuch Font", 10, "Nosuch Font"},
        {false, "  Courier  ", 10, "Courier"},
        {false, "DejaVu Serif", 10, "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        T().SetSelection(0, 5);   // "plain"
        Changes = 0;
        Enter(c.SizeBox ? Bar->FontSizeBox() : Bar->FontNameBox(), c.Typed);
        EXPECT_EQ(int(AttrAt(0, 0).Size), c.WantSize);
        EXPECT_EQ(int(AttrAt(0, 4).Size), c.WantSize);
        EXPECT_EQ(int(AttrAt(0, 5).Size), 10);   // the blank after the selection
        EXPECT_EQ(FontAt(0, 0), c.WantFont);
        const bool changed = c.WantSize != 10 || std::string(c.WantFont) != "Arial";
        EXPECT_EQ(Changes, changed ? 1 : 0);
        if (changed) {
            if (c.SizeBox) EXPECT_EQ(Size(), std::to_string(c.WantSize));
            else EXPECT_EQ(Font(), c.WantFont);
            Edit->Undo();
            EXPECT_EQ(int(AttrAt(0, 0).Size), 10);
            EXPECT_EQ(FontAt(0, 0), "Arial");
            EXPECT_EQ(Text(), "plain bold big|centred|");
        }
    }
}

// What did not reach the text does not stay in the box: a size the text cannot take, a
// blank font name, and any choice a read-only text refuses leave the boxes showing the
// text's own values again.
TEST_F(AttrStateTest, BoxesShowTheTextAgainAfterAChoiceThatDidNotApply) {
    struct Case {
        bool ReadOnly, SizeBox;
        const char* Typed;
    };
    const Case cases[] = {
        {false, true, "0"},   {false, true, "300"},  {false, false, "   "},
        {true, true, "18"},   {true, true, "13"},    {true, false, "DejaVu Serif"},
        {true, false, "Nosuch Font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Typed) + (c.ReadOnly ? " read-only" : ""));
        Edit->SetReadOnly(c.ReadOnly);
        Edit->SetCPAbsolute(2);   // in "plain": Arial 10
        ASSERT_EQ(Size(), "10");
        ASSERT_EQ(Font(), "Arial");
        Changes = 0;
        Enter(c.SizeBox ? Bar->FontSizeBox() : Bar->FontNameBox(), c.Typed);
        EXPECT_EQ(Size(), "10");
        EXPECT_EQ(Font(), "Arial");
        EXPECT_EQ(int(AttrAt(0, 1).Size), 10);
        EXPECT_EQ(Changes, 0);
    }
    // The alignment list too.
    Edit->SetReadOnly(true);
    Bar->SetLists(wplAlignment);
    Edit->UpdateEnvironment();
    QComboBox* align = Bar->AlignmentBox();
    ASSERT_EQ(align->currentIndex(), paralLeft);
    align->setCurrentIndex(paralRight);
    emit align->activated(paralRight);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralLeft);
    EXPECT_EQ(align->currentIndex(), paralLeft);
}

// The paragraph colour and the alignment chosen in their lists are shown at once, at the
// cursor and over a selection of paragraphs, and again as they were after undo.
TEST_F(AttrStateTest, ParagraphColourAndAlignmentListsShowTheChoice) {
    Bar->SetLists(wplParColor | wplAlignment);
    Edit->UpdateEnvironment();
    auto parColour = [this](int i) { Bar->ColorButton(wpsParColor)->menu()->actions()[i]->trigger(); };
    auto alignment = [this](int v) {
        Bar->AlignmentBox()->setCurrentIndex(v);
        emit Bar->AlignmentBox()->activated(v);
    };
    for (const bool selection : {false, true}) {
        SCOPED_TRACE(selection ? "selection" : "cursor");
        Edit->SetCPAbsolute(2);
        // From inside the first paragraph into "centred", the cursor there.
        if (selection) for (int i = 0; i < 14; ++i) QTest::keyClick(Edit.get(), Qt::Key_Right, Qt::ShiftModifier);
        const PTParagraph at = T().CursorPar;
        ASSERT_EQ(at, T().ParagraphAt(selection ? 1 : 0));
        const std::uint8_t align = at->Align;
        ASSERT_EQ(Bar->ColorShown(wpsParColor), 0);
        parColour(3);
        EXPECT_EQ(at->ShadingColors >> 4, 3);
        EXPECT_EQ(T().ParagraphAt(0)->ShadingColors >> 4, 3);
        EXPECT_EQ(Bar->ColorShown(wpsParColor), 3);
        alignment(paralRight);
        EXPECT_EQ(at->Align, paralRight);
        EXPECT_EQ(Bar->AlignmentBox()->currentIndex(), paralRight);
        EXPECT_TRUE(Down(wpgAlign, 2));
        Edit->Undo();
        Edit->Undo();
        EXPECT_EQ(at->ShadingColors, 0);
        EXPECT_EQ(at->Align, align);
        EXPECT_EQ(Bar->ColorShown(wpsParColor), 0);
        EXPECT_EQ(Bar->AlignmentBox()->currentIndex(), align);
    }
}

}  // namespace
