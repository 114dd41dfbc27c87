// The editor's side of the toolbar protocol: icon commands with the kind they leave and the
// icons they let up, list choices, refusals of a read-only text, the edit icons, and links
// between toolbar and editor that survive either side being freed first.
#include <stdexcept>

#include "ToolFixture.h"

using tooltest::RecordingToolCtrl;
using tooltest::ToolEdit;
using tooltest::ToolTest;

namespace {

// The helpers hand commands straight to the editor and skip the toolbar's click path, so a handler
// set on the toolbar has no part here. Tests that need that path use Click, IconClicked or
// ListChosen instead.
class ToolCommandsTest : public ToolTest {
protected:
    // Runs the editor's command directly and answers the kind it leaves.
    TWpSelNr Icon(TWpSelNr typ, int group, int num) {
        // The kind goes by reference, so the local copy carries the editor's answer back. A result
        // of 0 means the kind was consumed, and 6 or 7 coming back means it was left as sent. In
        // these tests 6 presses an icon and 7 releases it.
        E().DoToolbarIconSelection(Bar.get(), typ, "", group, num, 0);
        return typ;
    }
    // A list choice that was applied answers 0, while a refused one answers the kind it was given.
    TWpSelNr List(TWpSelNr typ, const std::string& str, int num) {
        E().DoToolbarSelection(Bar.get(), typ, str, num);
        return typ;
    }
    // Searches the whole log for the exact entry, so a release from an earlier step also counts.
    // Call ClearLogs before the step under test. The index is fixed at 0, the value Icon passes.
    bool Released(int group, int num) const {
        const std::string s = "Deselect(0," + IntToStr(group) + "," + IntToStr(num) + ")";
        return std::find(Bar->Log.begin(), Bar->Log.end(), s) != Bar->Log.end();
    }
};

}  // namespace

TEST_F(ToolCommandsTest, StyleIconsSetAndClearTheSelectionsStyles) {
    // Covers "one" at positions 0 to 2, so position 4, the start of "two", shows whether a style
    // leaks past the selection.
    Select(0, 3);
    ClearLogs();
    EXPECT_EQ(Icon(6, 256, 2), 0);
    EXPECT_NE(AttrAt(0, 0).Style & afsBold, 0u);
    EXPECT_EQ(AttrAt(0, 4).Style & afsBold, 0u);
    EXPECT_FALSE(Released(256, 2));
    // Comparing the whole vector also proves that Change ran once and that no other command was
    // recorded.
    EXPECT_EQ(E().Commands, std::vector<std::string>{"Change"});
    EXPECT_EQ(Icon(7, 256, 2), 0);
    EXPECT_EQ(AttrAt(0, 0).Style & afsBold, 0u);

    // Super lets Sub up first and replaces subscript; Sub does the reverse.
    Icon(6, 256, 8);
    EXPECT_NE(AttrAt(0, 1).Style & afsSub, 0u);
    // The log must be empty here, because the check below takes its first entry as the first thing
    // the next icon did.
    ClearLogs();
    Icon(6, 256, 7);
    // Must be an ASSERT, since front() on an empty vector is undefined.
    ASSERT_FALSE(Bar->Log.empty());
    EXPECT_EQ(Bar->Log.front(), "Deselect(0,256,8)");
    // Masking both bits and comparing with one proves in a single check that superscript is set
    // and subscript is gone.
    EXPECT_EQ(AttrAt(0, 1).Style & (afsSub | afsSuper), afsSuper);
    Icon(6, 256, 8);
    EXPECT_EQ(AttrAt(0, 1).Style & (afsSub | afsSuper), afsSub);

    // Normal removes every style.
    Icon(6, 256, 3);
    // Subscript is still set from the step before and italic was just added, so this icon has two
    // styles to remove at once.
    Icon(6, 256, 1);
    EXPECT_EQ(AttrAt(0, 1).Style & (afsItalic | afsSub), 0u);
}

TEST_F(ToolCommandsTest, HiddenIconFlipsTheToggle) {
    Select(0, 3);
    E().Hidden = false;
    Icon(6, 256, 9);
    EXPECT_NE(AttrAt(0, 0).Style & afsHidden, 0u);
    EXPECT_TRUE(E().Hidden);
    // A second press, not a release, turns the style off again, because the icon works from the
    // toggle rather than from the kind.
    Icon(6, 256, 9);
    EXPECT_EQ(AttrAt(0, 0).Style & afsHidden, 0u);
    EXPECT_FALSE(E().Hidden);
    // Releasing removes the style and leaves the toggle.
    Icon(6, 256, 9);
    Icon(7, 256, 9);
    EXPECT_EQ(AttrAt(0, 0).Style & afsHidden, 0u);
    // The press above had turned the toggle on, so a release that flipped it as well would leave
    // false here.
    EXPECT_TRUE(E().Hidden);
}

TEST_F(ToolCommandsTest, ReadOnlyTextRefusesCommandsButLetsActionIconsUp) {
    Select(0, 3);
    E().SetReadOnly(true);
    // With this set, StartSpellCheck would record "Spell" if it were reached, so the empty command
    // list below really shows that the check was not started.
    E().SpellAssigned = true;
    ClearLogs();
    // The kind does not tell a refusal from a success: bold answers 0 either way, and numbering
    // answers 6 either way. The text's attributes have to be checked too.
    EXPECT_EQ(Icon(6, 256, 2), 0);
    EXPECT_EQ(AttrAt(0, 0).Style & afsBold, 0u);
    EXPECT_EQ(Icon(6, 768, 7), 6);
    EXPECT_EQ(Icon(6, 768, 8), 6);
    EXPECT_EQ(Icon(6, 768, 2), 0);
    EXPECT_EQ(Icon(6, 768, 3), 0);
    EXPECT_EQ(Icon(6, 2304, 1), 6);
    EXPECT_EQ(T().ParagraphAt(0)->Numbering, 0);
    // Nothing ran, nothing changed, and every action icon is up again.
    EXPECT_TRUE(E().Commands.empty());
    for (int n : {7, 8, 2, 3}) EXPECT_TRUE(Released(768, n)) << n;
    EXPECT_EQ(Text(), "one two|three");
}

TEST_F(ToolCommandsTest, ZoomStepsByAThirdWithinItsLimits) {
    struct Case {
        int From, Num, To;
    };
    // The results match a step of one third rounded down: 100 + 33 = 133, 133 + 44 = 177, 100 - 33
    // = 67 and 11 - 3 = 8. From 1000 and from 10 the step would leave the range, so the zoom stays
    // where it is.
    for (const Case c : {Case{100, 5, 133}, Case{133, 5, 177}, Case{100, 6, 67}, Case{1000, 5, 1000}, Case{10, 6, 10},
                         Case{11, 6, 10}}) {   // 8, raised to the edit control's least zoom
        E().SetZooming(c.From);
        // Cleared per case, since 5 and 6 repeat and an earlier release would satisfy the check.
        ClearLogs();
        EXPECT_EQ(Icon(6, 1280, c.Num), 0);
        EXPECT_EQ(E().Zooming(), c.To) << c.From << " " << c.Num;
        EXPECT_TRUE(Released(1280, c.Num));
    }
    E().SetZooming(100);
}

TEST_F(ToolCommandsTest, AlignmentAndNumberingIconsStayDown) {
    // There is no selection, so these icons act on the paragraph that holds the cursor.
    Cursor(0, 1);
    ClearLogs();
    EXPECT_EQ(Icon(6, 512, 4), 6);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralCenter);
    EXPECT_EQ(E().Commands, std::vector<std::string>{"Change"});
    struct Case {
        int Num;
        std::uint8_t Align;
    };
    for (const Case c : {Case{1, paralLeft}, Case{2, paralRight}, Case{3, paralBlock}}) {
        Icon(6, 512, c.Num);
        EXPECT_EQ(T().ParagraphAt(0)->Align, c.Align) << c.Num;
    }
    EXPECT_EQ(Icon(6, 2304, 1), 6);
    EXPECT_EQ(T().ParagraphAt(0)->Numbering, 0x11);
    // Pressing the second numbering icon replaces the first one's value; no release of the first
    // is needed in between.
    EXPECT_EQ(Icon(6, 2304, 2), 6);
    EXPECT_EQ(T().ParagraphAt(0)->Numbering, 0x61);
    EXPECT_EQ(Icon(7, 2304, 2), 7);
    EXPECT_EQ(T().ParagraphAt(0)->Numbering, 0);
    // The log has not been cleared since the start of the test, so this covers every alignment and
    // numbering press above.
    for (int n = 1; n <= 4; ++n) EXPECT_FALSE(Released(512, n));
    EXPECT_FALSE(Released(2304, 1));
}

TEST_F(ToolCommandsTest, ActionIconsRunTheirCommandAndAreLetUp) {
    struct Case {
        int Group, Num;
        const char* Command;   // "" for none recorded
        TWpSelNr TypAfter;
        bool Release;
    };
    E().SpellAssigned = true;
    // TypAfter and Release are independent: Find is left at 6 yet let up, while 768,5 is consumed
    // without being let up. A new row needs both values worked out separately.
    const Case cases[] = {
        {1024, 3, "Open", 0, true},     {1024, 4, "SaveAs", 0, true},   {1280, 1, "Print", 0, true},
        {1280, 2, "PrinterSetup", 0, true}, {768, 1, "", 0, true},     {768, 6, "Find", 6, true},
        {768, 7, "Replace", 6, true},   {768, 8, "Spell", 6, true},    {1280, 7, "", 0, true},
        {1280, 8, "", 0, true},         {768, 5, "", 0, false},
        {2048, 1, "TableSelect", 0, true},
        // No editor command.
        {1280, 3, "", 6, false},        {1280, 4, "", 6, false},        {1536, 1, "", 6, false},
        {1536, 9, "", 6, false},        {1024, 1, "", 6, false},        {1024, 2, "", 6, false},
    };
    for (const Case& c : cases) {
        ClearLogs();
        EXPECT_EQ(Icon(6, c.Group, c.Num), c.TypAfter) << c.Group << "," << c.Num;
        const bool ran = std::find(E().Commands.begin(), E().Commands.end(), c.Command) != E().Commands.end();
        // An empty Command makes no claim about commands; such a row checks the kind and the
        // release.
        if (*c.Command) {
            EXPECT_TRUE(ran) << c.Command;
        }
        EXPECT_EQ(Released(c.Group, c.Num), c.Release) << c.Group << "," << c.Num;
    }
    // SelectAll stays down: the edit state puts it down for the whole text.
    ClearLogs();
    EXPECT_EQ(Icon(6, 768, 4), 0);
    // IsDown reads the recorded icon state, which ClearLogs does not reset, so it reflects the
    // last select or deselect of this icon.
    EXPECT_TRUE(Bar->IsDown(768, 4));
    EXPECT_TRUE(WholeTextSelected(T()));
}

TEST_F(ToolCommandsTest, CloseClearsOnlyAfterASuccessfulSave) {
    ClearLogs();
    // No save hook is set yet, so the save merely records itself and the clear may follow.
    Icon(6, 1024, 5);
    EXPECT_EQ(E().Commands, (std::vector<std::string>{"Save", "Clear"}));
    // The save returns normally but leaves a nonzero I/O result, and that alone must hold back the
    // clear.
    E().OnSaveFile = [&] { E().SetIOResult(5); };
    ClearLogs();
    Icon(6, 1024, 5);
    EXPECT_EQ(E().Commands, std::vector<std::string>{"Save"});
    // A save that raises (a target the user may not write) clears nothing; the icon is up.
    E().OnSaveFile = [] { throw EFCreateError("Cannot create file"); };
    ClearLogs();
    TWpSelNr typ = 6;
    EXPECT_THROW(E().DoToolbarIconSelection(Bar.get(), typ, "", 1024, 5, 0), EFCreateError);
    EXPECT_EQ(E().Commands, std::vector<std::string>{"Save"});
    // The exception leaves the command early, so the release has to happen on that path as well or
    // the icon would stay down.
    EXPECT_TRUE(Released(1024, 5));
}

TEST_F(ToolCommandsTest, AHandlerThatConsumesTheClickKeepsTheEditorOut) {
    Select(0, 3);
    int seen = 0;
    // The handler receives the kind by reference before the editor does. Setting it to 0 ends the
    // click there.
    Bar->OnIconSelection = [&](TObject*, TWpSelNr& typ, const std::string&, int group, int num, int index) {
        ++seen;
        EXPECT_EQ(typ, 6);
        EXPECT_EQ(group, 256);
        EXPECT_EQ(num, 2);
        EXPECT_EQ(index, 0);
        typ = 0;
    };
    Click(256, 2);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(AttrAt(0, 0).Style & afsBold, 0u);
    Bar->OnIconSelection = nullptr;
    // The same click now reaches the editor, which shows that the handler had blocked it and not
    // the state of the text.
    Click(256, 2);
    EXPECT_NE(AttrAt(0, 0).Style & afsBold, 0u);
    Click(256, 2, false);
    EXPECT_EQ(AttrAt(0, 0).Style & afsBold, 0u);
}

TEST_F(ToolCommandsTest, ListChoicesApplyToTheSelection) {
    Select(0, 3);
    EXPECT_EQ(List(2, "12", 12), 0);
    EXPECT_EQ(AttrAt(0, 0).Size, 12);
    // Position 5 lies outside the selection and keeps the loaded size: \fs20 counts half points,
    // so 10.
    EXPECT_EQ(AttrAt(0, 5).Size, 10);
    // The number decides the size and is held to 1 to 255: 0 becomes 1 and 300 becomes 255.
    List(2, "", 0);
    EXPECT_EQ(AttrAt(0, 0).Size, 1);
    List(2, "", 300);
    EXPECT_EQ(AttrAt(0, 0).Size, 255);
    List(4, "", 3);
    List(3, "", 20);
    // The two choices share one byte: 3 from kind 4 lands in the high half, and 20 from kind 3 is
    // cut to 20 - 16 = 4 in the low half. Neither choice may disturb the other's half.
    EXPECT_EQ(AttrAt(0, 0).Colors, 0x34);
    // A font name not yet in the table is added and the selection takes it.
    List(1, "DejaVu Serif", 0);
    // AddFont serves as a lookup here. The comparison holds only if it answers the entry the
    // command already added instead of making a second one.
    const int index = T().Header.AddFont("DejaVu Serif");
    EXPECT_EQ(AttrAt(0, 2).FontIndex, index);
    EXPECT_NE(AttrAt(0, 4).FontIndex, index);
    // Paragraph colour and alignment act on the paragraph.
    ClearLogs();
    EXPECT_EQ(List(10, "", 5), 0);
    // The colour 5 goes into the high half of the byte, giving 0x50, and the shading strength
    // stays 0.
    EXPECT_EQ(T().ParagraphAt(0)->ShadingColors, 0x50);
    EXPECT_EQ(T().ParagraphAt(0)->Shading, 0);
    EXPECT_EQ(E().Commands, std::vector<std::string>{"Change"});
    List(11, "", 2);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralRight);
    // 7 matches no alignment, so the paragraph keeps the one set just before.
    List(11, "", 7);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralRight);
    // Kind 5 is consumed and changes nothing.
    const TAttr before = AttrAt(0, 0);
    EXPECT_EQ(List(5, "", 9), 0);
    EXPECT_EQ(AttrAt(0, 0), before);
}

TEST_F(ToolCommandsTest, AReadOnlyTextRefusesAListChoice) {
    Select(0, 3);
    E().SetReadOnly(true);
    // Reset first, so that the 4 read below can only come from the refusal.
    E().SetIOResult(0);
    ClearLogs();
    // Unlike a refused style icon, which answers 0, a refused list choice keeps its kind.
    EXPECT_EQ(List(2, "12", 12), 2);
    EXPECT_EQ(E().GetIOResult(), 4);
    EXPECT_EQ(AttrAt(0, 0).Size, 10);
    EXPECT_EQ(List(11, "", 2), 11);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralLeft);
    EXPECT_TRUE(E().Commands.empty());
}

TEST_F(ToolCommandsTest, EditIconsFollowSelectionAndClipboard) {
    ClearLogs();
    ToolbarEditState(E(), true, false);
    // The order of the entries is part of the check. With a selection but no clipboard content,
    // icon 3 is disabled and 2, 5 and 1 are enabled; icon 4 goes up because the text is not wholly
    // selected.
    EXPECT_EQ(Bar->Log, (std::vector<std::string>{"Enable(0,768,3,0)", "Enable(0,768,2,1)", "Enable(0,768,5,1)",
                                                  "Enable(0,768,1,1)", "Deselect(0,768,4)"}));
    struct Case {
        int Start, Length;
        bool All;
    };
    // "one two|three": 13 positions with the paragraph end.
    for (const Case c : {Case{0, 0x0FFFFFFF, true}, Case{0, 5, false}, Case{1, 100, false}}) {
        // A length past the end still counts as the whole text if the start is 0. Length 5 stops
        // short, and start 1 misses the first character although it reaches the end.
        Select(c.Start, c.Length);
        ToolbarEditState(E(), true, true);
        EXPECT_EQ(Bar->IsDown(768, 4), c.All) << c.Start << "+" << c.Length;
    }
    // The whole text with the cursor at its start.
    E().SelectAll();
    // Paragraph, line and position must be swapped together, or the ends would point into the
    // wrong line. The result is a selection whose start lies after its end.
    std::swap(T().SelStartPar, T().SelEndPar);
    std::swap(T().SelStartLine, T().SelEndLine);
    std::swap(T().SelStartPos, T().SelEndPos);
    EXPECT_TRUE(WholeTextSelected(T()));
    // Releasing SelectAll removes the selection.
    E().SelectAll();
    EXPECT_EQ(Icon(7, 768, 4), 0);
    EXPECT_EQ(T().SelStartPar, nullptr);
    ToolbarEditState(E(), false, true);
    EXPECT_FALSE(Bar->IsDown(768, 4));
}

TEST_F(ToolCommandsTest, EnvironmentAttachesPassesColoursAndRefreshes) {
    Cursor(0, 1);
    ClearLogs();
    E().UpdateEnvironment();
    // Guards the indexed reads below, which would run past the end of a shorter log.
    ASSERT_GE(Bar->Log.size(), 3u);
    EXPECT_EQ(Bar->Log[0], "Attach");
    EXPECT_EQ(Bar->Log[1], "Colors");
    // Compares addresses: the toolbar gets the editor's own colour table and not a copy, so the
    // table must outlive the link.
    EXPECT_EQ(Bar->Colors, &E().Header().Colors);
    EXPECT_EQ(Bar->UpdateObject(), &E());
    // The character side comes before the paragraph side.
    const auto font = std::find(Bar->Log.begin(), Bar->Log.end(), "List(1,Liberation Sans,0)");
    const auto align = std::find(Bar->Log.begin(), Bar->Log.end(), "List(11,,0)");
    // Both entries must exist before their order is compared, because end() would make the
    // comparison below meaningless.
    ASSERT_NE(font, Bar->Log.end());
    ASSERT_NE(align, Bar->Log.end());
    EXPECT_LT(font, align);
}

TEST_F(ToolCommandsTest, FreeingTheToolbarFirstLeavesTheEditorWithoutALink) {
    // release() gives up ownership first, so TearDown does not free the toolbar again. Bar is null
    // from here on, so ClearLogs, Click and Released cannot be used in the rest of this test.
    TComponent::Free(Bar.release());
    // The editor's Notification clears both links when the toolbar goes; a stale one would be
    // followed by the calls below.
    EXPECT_EQ(E().Bar, nullptr);
    EXPECT_EQ(S().ToolBar, nullptr);
    Select(0, 3);
    // The attribute state must still change the text when it has no toolbar to report to.
    S().SetStyle(afsBold);
    E().UpdateEnvironment();
    ToolbarEditState(E(), true, true);
    TWpSelNr typ = 6;
    E().DoToolbarIconSelection(nullptr, typ, "", 1280, 1, 0);
    EXPECT_NE(AttrAt(0, 0).Style & afsBold, 0u);
}

TEST_F(ToolCommandsTest, FreeingTheEditorFirstLeavesTheToolbarWithoutALink) {
    // From here E(), T() and S() would dereference null, so the rest of the test works through Bar
    // alone.
    TComponent::Free(Edit.release());
    EXPECT_EQ(Bar->UpdateObject(), nullptr);
    int seen = 0;
    Bar->OnIconSelection = [&](TObject*, TWpSelNr&, const std::string&, int, int, int) { ++seen; };
    Bar->IconClicked(true, 256, 2);
    Bar->ListChosen(2, "12", 12);
    // One, not two: ListChosen reports through OnSelection, which is not set here.
    EXPECT_EQ(seen, 1);
}

TEST_F(ToolCommandsTest, AToolbarMovedToAnotherEditorIsDetachedOnlyByThatOne) {
    TComponentPtr<ToolEdit> other(TComponent::Create<ToolEdit>(nullptr));
    // The toolbar now names the other editor, while the first still holds its own pointer to it.
    other->AttachToolBar(Bar.get());
    EXPECT_EQ(Bar->UpdateObject(), other.get());
    Bar->Log.clear();
    // The first editor's detach finds a toolbar that belongs to someone else and leaves it alone.
    // Without that check it would cut the other editor's link.
    Edit.reset();
    EXPECT_TRUE(Bar->Log.empty());
    EXPECT_EQ(Bar->UpdateObject(), other.get());
    other.reset();
    EXPECT_EQ(Bar->Log, (std::vector<std::string>{"Detach", "NoColors"}));
    EXPECT_EQ(Bar->UpdateObject(), nullptr);
}

TEST_F(ToolCommandsTest, AHandlerMayFreeTheEditorInsideTheClick) {
    Bar->OnIconSelection = [&](TObject*, TWpSelNr&, const std::string&, int, int, int) { Edit.reset(); };
    // The handler frees the editor while this call is still running, so the toolbar must look at
    // its link again after the handler returns.
    Bar->IconClicked(true, 256, 2);
    EXPECT_EQ(Bar->UpdateObject(), nullptr);
    // And the toolbar itself.
    TComponentPtr<ToolEdit> other(TComponent::Create<ToolEdit>(nullptr));
    other->AttachToolBar(Bar.get());
    // This frees the object whose method is still on the stack, so ListChosen may not touch the
    // toolbar once the handler is back.
    Bar->OnSelection = [&](TObject*, TWpSelNr&, const std::string&, int) { Bar.reset(); };
    Bar->ListChosen(2, "12", 12);
    EXPECT_EQ(other->Bar, nullptr);
}

TEST_F(ToolCommandsTest, TableIconsWorkOnTheCursorsRow) {
    Load("{\\rtf1\\ansi\\f0 top\\par\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row"
         "\\trowd\\cellx2000\\cellx4000\\intbl c\\cell d\\cell\\row\\pard end\\par}");
    // The paragraph numbers used below rest on this layout: 0 is "top", 1 to 4 are the cells and 5
    // is "end", so a mismatch stops the test.
    ASSERT_EQ(Text(), "top|a|b|c|d|end|");
    Cursor(1, 0);
    ClearLogs();
    EXPECT_EQ(Icon(6, 2048, 8), 0);
    // The new row comes below the cursor's row as two empty cells, paragraphs 3 and 4, which moves
    // c and d to 5 and 6.
    EXPECT_EQ(Text(), "top|a|b|||c|d|end|");
    EXPECT_TRUE(Released(2048, 8));
    EXPECT_EQ(E().Commands, std::vector<std::string>{"Change"});
    // Deleting a row takes its cells and nothing else: the paragraph after the table stays
    // whole and outside the table.
    Cursor(6, 0);
    Icon(6, 2048, 9);
    // The cursor was in d, so paragraphs 5 and 6 went and "end" moved up to 5, the paragraph
    // checked next.
    EXPECT_EQ(Text(), "top|a|b|||end|");
    EXPECT_EQ(T().ParagraphAt(5)->Flags & parTableCell, 0);
    EXPECT_TRUE(Released(2048, 9));
    // Selecting a column marks one cell per row; selecting a row marks its cells.
    Cursor(1, 0);
    Icon(6, 2048, 10);
    EXPECT_EQ(T().MarkedCount, 2);
    // Paragraph 3 is the empty cell right below a, in the same column.
    EXPECT_TRUE(T().ParagraphAt(3)->Flags & parMarkedCell);
    Cursor(3, 0);
    // The column's marks must go first, or they would be counted with the row's below.
    T().UnmarkAllCells();
    Icon(6, 2048, 7);
    EXPECT_EQ(T().MarkedCount, 2);
    EXPECT_TRUE(T().ParagraphAt(4)->Flags & parMarkedCell);
    T().UnmarkAllCells();
    // A read-only text refuses, and the icon is let up all the same.
    E().SetReadOnly(true);
    ClearLogs();
    // The kind is 0 just as after a successful insert, so the unchanged text is what proves the
    // refusal.
    EXPECT_EQ(Icon(6, 2048, 8), 0);
    EXPECT_EQ(Text(), "top|a|b|||end|");
    EXPECT_TRUE(Released(2048, 8));
}
