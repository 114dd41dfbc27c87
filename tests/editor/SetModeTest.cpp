// The attribute state: setters collected by mask and applied in one go (with nesting
// updates), the values its properties read and store, read-only texts, and the refresh of
// toolbar icons, lists and ruler from the cursor and the selection.
#include <functional>

#include "ToolFixture.h"

using tooltest::RecordingRuler;
using tooltest::ToolTest;

namespace {

class SetModeTest : public ToolTest {};

int Count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }

}  // namespace

TEST_F(SetModeTest, SettersInOneUpdateApplyOnceAtTheLastEndUpdate) {
    Cursor(0, 1);
    ClearLogs();
    S().BeginUpdate();
    S().BeginUpdate();
    S().SetIndentLeft(720);
    S().SetSpaceBefore(240);
    EXPECT_EQ(S().ParMask(), wpParIndentLeft | wpParSpaceBefore);
    S().EndUpdate();
    // Still locked: nothing reached the text or the tools.
    EXPECT_EQ(T().ParagraphAt(0)->IndentLeft, 0);
    EXPECT_TRUE(E().Commands.empty());
    S().EndUpdate();
    EXPECT_EQ(T().ParagraphAt(0)->IndentLeft, 720);
    EXPECT_EQ(T().ParagraphAt(0)->SpaceBefore, 240);
    // One application: one refresh of each side.
    EXPECT_EQ(Count(E().Commands, "ParEvent"), 1);
    EXPECT_EQ(Count(E().Commands, "CharEvent"), 1);
    EXPECT_EQ(S().ParMask(), 0u);
    EXPECT_EQ(S().AttrMask(), 0);
    EXPECT_EQ(S().IndentLeft(), 720);

    // Outside an update (and after an unmatched EndUpdate) a setter applies at once.
    S().EndUpdate();
    EXPECT_EQ(S().UpdateLock(), 0);
    S().SetIndentRight(360);
    EXPECT_EQ(T().ParagraphAt(0)->IndentRight, 360);
}

TEST_F(SetModeTest, EachSetterNamesItsMaskBit) {
    struct Case {
        const char* Name;
        std::function<void(TWPSetModeControl&)> Set;
        std::uint32_t Par;
        std::uint16_t Attr;
    };
    const Case cases[] = {
        {"IndentLeft", [](auto& s) { s.SetIndentLeft(1); }, 0x0001, 0},
        {"IndentRight", [](auto& s) { s.SetIndentRight(1); }, 0x0002, 0},
        {"IndentFirst", [](auto& s) { s.SetIndentFirst(1); }, 0x0004, 0},
        {"SpaceBefore", [](auto& s) { s.SetSpaceBefore(1); }, 0x0008, 0},
        {"MultSpaceBetween", [](auto& s) { s.SetMultSpaceBetween(true); }, 0x0010, 0},
        {"SpaceBetween", [](auto& s) { s.SetSpaceBetween(1); }, 0x0020, 0},
        {"SpaceAfter", [](auto& s) { s.SetSpaceAfter(1); }, 0x0040, 0},
        {"Borders", [](auto& s) { s.SetBorders({}); }, 0x0400, 0},
        {"Alignment", [](auto& s) { s.SetAlignment(paralRight); }, 0x0800, 0},
        {"ParColor", [](auto& s) { s.SetParColor(1); }, 0x1000, 0},
        {"OutlineStyle", [](auto& s) { s.SetOutlineStyle(wp_1); }, 0x4000, 0},
        {"OutlineLevel", [](auto& s) { s.SetOutlineLevel(1); }, 0x8000, 0},
        {"OutlineMode", [](auto& s) { s.SetOutlineMode(true); }, 0x10000, 0},
        {"FontNr", [](auto& s) { s.SetFontNr(0); }, 0, 0x0001},
        {"FontName", [](auto& s) { s.SetFontName("Arial"); }, 0, 0x0001},
        {"Size", [](auto& s) { s.SetSize(12); }, 0, 0x0002},
        {"IncFontSize", [](auto& s) { s.IncFontSize(1); }, 0, 0x0004},
        {"DecFontSize", [](auto& s) { s.DecFontSize(1); }, 0, 0x0008},
        {"Color", [](auto& s) { s.SetColor(1); }, 0, 0x0010},
        {"BKColor", [](auto& s) { s.SetBKColor(1); }, 0, 0x0020},
        {"Style", [](auto& s) { s.SetStyle(afsBold); }, 0, 0x0080},
    };
    for (const Case& c : cases) {
        S().BeginUpdate();
        c.Set(S());
        EXPECT_EQ(S().ParMask(), c.Par) << c.Name;
        EXPECT_EQ(S().AttrMask(), c.Attr) << c.Name;
        S().EndUpdate();
        EXPECT_EQ(S().ParMask(), 0u) << c.Name;
        EXPECT_EQ(S().AttrMask(), 0) << c.Name;
    }
}

TEST_F(SetModeTest, StoredValuesKeepToTheirFields) {
    Cursor(0, 1);
    // A level past 15 keeps its low nibble; a style past wp_1 stores none.
    T().ParagraphAt(0)->Numbering = 0x60;
    S().UpdateParagraph();
    S().SetOutlineLevel(18);
    EXPECT_EQ(T().ParagraphAt(0)->Numbering, 0x62);
    T().ParagraphAt(0)->Numbering = 0x30;
    S().UpdateParagraph();
    S().SetOutlineStyle(static_cast<TWPNumberStyle>(9));
    EXPECT_EQ(T().ParagraphAt(0)->Numbering, 0x00);
    S().SetParColor(3);
    EXPECT_EQ(T().ParagraphAt(0)->ShadingColors, 0x30);
    EXPECT_EQ(S().ParColor(), 3);

    // A colour index past 15 keeps its nibble and leaves the background alone.
    Select(0, 3);
    S().SetBKColor(2);
    S().SetColor(20);
    EXPECT_EQ(AttrAt(0, 1).Colors, 0x24);
    // The size byte is kept to 1..255.
    S().SetSize(300);
    EXPECT_EQ(AttrAt(0, 1).Size, 255);
    S().SetSize(0);
    EXPECT_EQ(AttrAt(0, 1).Size, 1);
    // A stored high nibble the styles do not know reads none.
    T().ParagraphAt(0)->Numbering = 0x73;
    S().UpdateParagraph();
    EXPECT_EQ(S().OutlineStyle(), wp_none);
    EXPECT_EQ(S().OutlineLevel(), 3);
}

TEST_F(SetModeTest, FontNameAndSizeReadTheTypingAttribute) {
    T().CurrentAttr.FontIndex = 99;
    EXPECT_EQ(S().FontName(), "");
    const int sans = T().Header.AddFont("Liberation Sans");
    T().CurrentAttr.FontIndex = static_cast<std::uint8_t>(sans);
    EXPECT_EQ(S().FontName(), "Liberation Sans");
    T().CurrentAttr.Size = 0;
    EXPECT_EQ(S().Size(), 10);
    // A name not in the table is added and the selection takes it.
    Select(0, 3);
    S().SetFontName("DejaVu Serif");
    const int index = T().Header.AddFont("DejaVu Serif");
    EXPECT_GT(index, 0);
    EXPECT_EQ(AttrAt(0, 0).FontIndex, index);
    EXPECT_EQ(AttrAt(0, 4).FontIndex, sans);
}

TEST_F(SetModeTest, FontSizeStepsMoveTheTypingSizeOnceAndStopAtOne) {
    Cursor(1, 2);
    T().CurrentAttr.Size = 10;
    S().IncFontSize(2);
    EXPECT_EQ(T().CurrentAttr.Size, 12);
    S().DecFontSize(20);
    EXPECT_EQ(T().CurrentAttr.Size, 1);
    // A selection's characters grow by the step.
    Select(0, 3);
    S().IncFontSize(4);
    EXPECT_EQ(AttrAt(0, 0).Size, 14);
    EXPECT_EQ(AttrAt(0, 5).Size, 10);
}

TEST_F(SetModeTest, ReadOnlyTextKeepsParagraphsAndCharactersButTakesTheTypingAttribute) {
    Select(0, 3);
    E().SetReadOnly(true);
    ClearLogs();
    S().SetIndentLeft(720);
    S().SetAlignment(paralCenter);
    EXPECT_EQ(T().ParagraphAt(0)->IndentLeft, 0);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralLeft);
    // The tools are refreshed all the same.
    EXPECT_FALSE(Bar->Only("Select(0,512,1)").empty());
    S().SetStyle(afsBold);
    EXPECT_EQ(AttrAt(0, 0).Style & afsBold, 0u);
    EXPECT_NE(T().CurrentAttr.Style & afsBold, 0u);
    EXPECT_GE(Count(E().Commands, "CharEvent"), 2);
}

TEST_F(SetModeTest, CharacterRefreshReportsStylesThenListsThenTheEvent) {
    Cursor(0, 1);
    T().CurrentAttr.Style = afsBold | afsSub;
    T().CurrentAttr.Size = 0;
    T().CurrentAttr.Colors = 0x53;
    ClearLogs();
    S().UpdateCharacter();
    const std::vector<std::string> expected = {
        "Select(0,256,2)",   "Deselect(0,256,3)", "Deselect(0,256,4)", "Deselect(0,256,5)", "Deselect(0,256,6)",
        "Deselect(0,256,7)", "Select(0,256,8)",   "Deselect(0,256,9)", "Deselect(0,256,19)", "Deselect(0,256,1)",
        "List(1,Liberation Sans,0)", "List(2,,10)", "List(3,,3)", "List(4,,5)",
    };
    EXPECT_EQ(Bar->Log, expected);
    EXPECT_EQ(E().Commands, std::vector<std::string>{"CharEvent"});

    // Plain text without a selection: Normal down; any selection: Normal up.
    T().CurrentAttr.Style = 0;
    S().UpdateCharacter();
    EXPECT_TRUE(Bar->IsDown(256, 1));
    Select(0, 2);
    T().CurrentAttr.Style = 0;
    S().UpdateCharacter();
    EXPECT_FALSE(Bar->IsDown(256, 1));
}

TEST_F(SetModeTest, HiddenIconFollowsOnlyASelection) {
    // The cursor alone in hidden text: icon up, toggle left as it was.
    Cursor(0, 1);
    E().Hidden = true;
    T().CurrentAttr.Style = afsHidden;
    S().UpdateCharacter();
    EXPECT_FALSE(Bar->IsDown(256, 9));
    EXPECT_TRUE(E().Hidden);
    E().Hidden = false;
    S().UpdateCharacter();
    EXPECT_FALSE(E().Hidden);
    // A hidden selection: down and the toggle set; a plain one clears it.
    Select(0, 3);
    T().CurrentAttr.Style = afsHidden;
    S().UpdateCharacter();
    EXPECT_TRUE(Bar->IsDown(256, 9));
    EXPECT_TRUE(E().Hidden);
    T().CurrentAttr.Style = 0;
    S().UpdateCharacter();
    EXPECT_FALSE(Bar->IsDown(256, 9));
    EXPECT_FALSE(E().Hidden);
}

TEST_F(SetModeTest, ParagraphRefreshShowsAlignmentAndNumbering) {
    Cursor(0, 1);
    struct Align {
        std::uint8_t Value;
        int Icon;
        int List;
    };
    for (const Align a : {Align{paralLeft, 1, 0}, Align{paralCenter, 4, 1}, Align{paralRight, 2, 2},
                          Align{paralBlock, 3, 3}, Align{7, 0, 0}}) {
        T().CursorPar->Align = a.Value;
        ClearLogs();
        S().UpdateParagraph();
        for (int n = 1; n <= 4; ++n) EXPECT_EQ(Bar->IsDown(512, n), n == a.Icon) << int(a.Value) << " icon " << n;
        EXPECT_EQ(Bar->Only("List(11"), std::vector<std::string>{"List(11,," + IntToStr(a.List) + ")"});
    }
    T().CursorPar->Align = paralLeft;
    struct Numbering {
        std::uint8_t Byte;
        bool Bullets, Numbers;
    };
    for (const Numbering n : {Numbering{0x11, true, false}, Numbering{0x01, false, false}, Numbering{0x61, false, true}}) {
        T().CursorPar->Numbering = n.Byte;
        S().UpdateParagraph();
        EXPECT_EQ(Bar->IsDown(2304, 1), n.Bullets) << int(n.Byte);
        EXPECT_EQ(Bar->IsDown(2304, 2), n.Numbers) << int(n.Byte);
    }
    T().CursorPar->ShadingColors = 0x40;
    ClearLogs();
    S().UpdateParagraph();
    EXPECT_EQ(Bar->Only("List(10"), std::vector<std::string>{"List(10,,4)"});
    EXPECT_EQ(E().Commands.back(), "ParEvent");
}

TEST_F(SetModeTest, NothingReachesTheToolsWhileLoadingOrRenderingAPage) {
    Cursor(0, 1);
    T().CursorPar->IndentLeft = 500;
    E().Loading = true;
    ClearLogs();
    S().UpdateParagraph();
    S().UpdateCharacter();
    EXPECT_TRUE(Bar->Log.empty());
    EXPECT_TRUE(E().Commands.empty());
    // The copies are taken all the same.
    EXPECT_EQ(S().IndentLeft(), 500);
    E().Loading = false;
    T().OptionFlags |= wpoRenderingPage;
    S().UpdateParagraph();
    S().UpdateCharacter();
    EXPECT_TRUE(Bar->Log.empty());
    EXPECT_EQ(E().Commands, (std::vector<std::string>{"ParEvent", "CharEvent"}));
    T().OptionFlags &= ~wpoRenderingPage;
}

TEST_F(SetModeTest, RulerGetsIndentsAndTabsAndSeesANewCell) {
    TComponentPtr<RecordingRuler> ruler(TComponent::Create<RecordingRuler>(nullptr, nullptr));
    S().Ruler = ruler.get();
    Load("{\\rtf1\\ansi\\f0 text\\par\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row\\pard end\\par}");
    Cursor(0, 1);
    T().CursorPar->IndentFirst = 100;
    T().CursorPar->IndentLeft = 200;
    T().CursorPar->IndentRight = 300;
    T().CursorPar->TabSet = 0x5;
    ruler->Invalidations = 0;
    S().UpdateParagraph();
    EXPECT_EQ(ruler->Indents.back(), "100,200,300,0");
    EXPECT_EQ(T().Header.RulerTabSet, 0x5u);
    EXPECT_GE(ruler->Invalidations, 1);
    // The same paragraph again: the tab set is already shown.
    ruler->Invalidations = 0;
    S().UpdateParagraph();
    EXPECT_EQ(ruler->Invalidations, 0);

    // Into a cell: no tab stops, the row named; within the cell nothing is invalidated.
    PTParagraph cell1 = T().ParagraphAt(1);
    ASSERT_TRUE(cell1->Flags & parTableCell);
    T().CursorPar = cell1;
    T().CursorLine = cell1->FirstLine;
    S().UpdateParagraph();
    EXPECT_EQ(T().Header.RulerTabSet, 0u);
    const TParObjectTable* table = T().GetParObjectTable(cell1);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(ruler->Indents.back(), "0,0,0," + IntToStr(table->RowId));
    ruler->Invalidations = 0;
    T().CursorPos = 1;
    S().UpdateParagraph();
    EXPECT_EQ(ruler->Invalidations, 0);
    // The next cell of the row, with the same (empty) tab set, is a new cell.
    PTParagraph cell2 = T().ParagraphAt(2);
    ASSERT_TRUE(cell2->Flags & parTableCell);
    T().CursorPar = cell2;
    T().CursorLine = cell2->FirstLine;
    T().CursorPos = 0;
    S().UpdateParagraph();
    EXPECT_GE(ruler->Invalidations, 1);
    // A column resized with the mouse invalidates once and clears the flag.
    ruler->Invalidations = 0;
    E().ColumnChanged = true;
    S().UpdateParagraph();
    EXPECT_EQ(ruler->Invalidations, 1);
    EXPECT_FALSE(E().ColumnChanged);
    S().Ruler = nullptr;
}

TEST_F(SetModeTest, AssignCopiesAnotherStateInOneApplication) {
    TComponentPtr<tooltest::ToolEdit> other(TComponent::Create<tooltest::ToolEdit>(nullptr));
    other->SetTextFromBuffer("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs20 source\\par}");
    TWPRTFTextInput& o = *other->RtfText();
    o.CursorPar = o.FirstPar;
    o.CursorLine = o.FirstPar->FirstLine;
    o.FirstPar->IndentLeft = 400;
    o.FirstPar->Align = paralRight;
    o.FirstPar->ShadingColors = 0x20;
    o.CurrentAttr.Size = 18;
    o.CurrentAttr.Style = afsItalic;
    other->State.UpdateParagraph();
    other->State.UpdateCharacter();

    Select(0, 3);
    ClearLogs();
    S().Assign(&other->State);
    EXPECT_EQ(T().ParagraphAt(0)->IndentLeft, 400);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralRight);
    EXPECT_EQ(T().ParagraphAt(0)->ShadingColors, 0x20);
    EXPECT_EQ(AttrAt(0, 0).Size, 18);
    // Style is not copied.
    EXPECT_EQ(AttrAt(0, 0).Style & afsItalic, 0u);
    EXPECT_EQ(Count(E().Commands, "ParEvent"), 1);

    TTextHeader foreign;
    EXPECT_THROW(S().Assign(&foreign), EConvertError);
}
