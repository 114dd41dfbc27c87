// The edit control's core: what creation sets, the window lifecycle's option word, the
// change frame with read-only and the text-height limit, positions, whole-text entries and
// the selection switch.
#include <QPointer>
#include <QTest>

#include "EditorFixture.h"
#include "engine/WPRtfStrings.h"
#include "engine/WPFinder.h"
#include "engine/WPObjEnv.h"
#include "engine/WPPrint.h"
#include "platform/core/EventLoop.h"

using edtest::EditorTest;

namespace {
// Two paragraphs, "abc" and "de". The tests below count a paragraph end as one position, so "d"
// stands at 3 + 1 = 4 and the whole text is 6 long.
const char* kTwoPars = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 abc\\par de}";
}

TEST_F(EditorTest, CreationSetsTheDefaults) {
    EXPECT_EQ(E().EditOptions(), 0xB2FD);
    EXPECT_EQ(T().EditOptions, 0xB2FD);
    for (TWPEditOptions off : {wpObjectDeletion, wpTableOneCellResizing, wpNoEditOutsideTable, wpAlwaysInsert})
        EXPECT_EQ(E().EditOptions() & off, 0) << off;
    EXPECT_EQ(E().Color(), clWindow);
    EXPECT_EQ(T().Color, clWindow);
    EXPECT_EQ(E().Cursor(), crIBeam);
    EXPECT_EQ(E().HyperLinkCursor, crDefault);
    EXPECT_EQ(E().TextObjectCursor, crArrow);
    EXPECT_EQ(E().width(), 100);
    EXPECT_EQ(E().height(), 100);
    EXPECT_EQ(E().TextLoadFormat(), "AUTO");
    EXPECT_EQ(E().TextSaveFormat(), "AUTO");
    EXPECT_TRUE(E().WantTabs);
    EXPECT_TRUE(E().ShowPageBreak());
    EXPECT_TRUE(E().BackgroundScrolling());
    EXPECT_TRUE(T().BackgroundScrolling);
    EXPECT_TRUE(E().DragAndDropSupport);
    EXPECT_EQ(E().BorderStyle(), bsSingle);
    EXPECT_EQ(E().ScrollBars(), ssNone);
    EXPECT_FALSE(E().ChangeAllowed);
    // The control is a QWidget as well as a TObject, so the cast names the base that is to be
    // compared.
    EXPECT_EQ(T().Owner, static_cast<TObject*>(Edit.get()));
    // The companions work on the engine.
    EXPECT_EQ(E().Finder().Document, &T());
    EXPECT_EQ(E().PrintParameter().Text, &T());
    EXPECT_EQ(E().ObjectEnv().Text, &T());
    EXPECT_EQ(E().ObjectEnv().Owner, static_cast<TComponent*>(Edit.get()));
    E().SetReadOnly(true);
    EXPECT_FALSE(E().ObjectEnv().BeforeChange());   // the object environment asks the change frame
    // Writing is allowed again here, so the load and the checks below run on an ordinary, writable
    // control.
    E().SetReadOnly(false);
    EXPECT_EQ(E().PrintParameter().Editor, static_cast<TObject*>(Edit.get()));
    // Show() has not been called, so the load and the line list must work for a control that was
    // never shown. Strings counts from 0, which makes "de" entry 1.
    E().SetTextFromBuffer(kTwoPars);
    EXPECT_EQ(E().Strings().Count(), 2);
    EXPECT_EQ(E().Strings().Get(1), "de");
    // The caret: created 3 x 16, then given width 1.
    EXPECT_EQ(E().Caret().Width, 1);
    EXPECT_EQ(E().Caret().Height, 16);
    EXPECT_FALSE(E().Caret().Active());
}

// Two independent facts share the option word: whether there is a window, and whether page breaks
// are hidden. Each step changes one of them and compares the whole word, so a stray or lost bit of
// the other fails too.
TEST_F(EditorTest, OptionWordFollowsTheWindow) {
    EXPECT_FALSE(E().HandleAllocated());
    EXPECT_EQ(T().OptionFlags, wpoNoCanvas);
    E().HandleNeeded();   // no showing needed
    EXPECT_TRUE(E().HandleAllocated());
    EXPECT_EQ(T().OptionFlags, 0u);
    E().SetShowPageBreak(false);
    EXPECT_EQ(T().OptionFlags, wpoHidePageBreaks);
    // The page-break bit must survive the window being destroyed and made again, while wpoNoCanvas
    // must not remain set afterwards.
    E().SetBorderStyle(bsNone);   // recreates the window
    EXPECT_EQ(T().OptionFlags, wpoHidePageBreaks);
    E().SetShowPageBreak(true);
    // The opposite case: after the bit is cleared, a new window must not bring it back.
    E().RecreateWnd();
    EXPECT_EQ(T().OptionFlags, 0u);
    E().DestroyWnd();
    EXPECT_EQ(T().OptionFlags, wpoNoCanvas);
}

TEST_F(EditorTest, LimitTextHeightTakesScrollBarsAway) {
    struct Case {
        TScrollStyle before;
        bool wrap;
        TScrollStyle after;
    };
    // The limit removes the vertical bar, and with word wrap the horizontal one as well: ssBoth
    // becomes ssHorizontal without wrap and ssNone with it. A bar that was not there is not added.
    for (const Case& c : {Case{ssBoth, false, ssHorizontal}, Case{ssVertical, false, ssNone},
                          Case{ssHorizontal, false, ssHorizontal}, Case{ssNone, false, ssNone},
                          Case{ssBoth, true, ssNone}, Case{ssHorizontal, true, ssNone}}) {
        // A new control for each case, so bars taken away in one case cannot influence the next.
        Edit.reset(TComponent::Create<TWPCustomRtfEdit>(nullptr));
        // The limit is off while wrap and bars are set, which leaves the later switch to true as
        // the step under test.
        E().SetLimitTextHeight(false);
        E().SetWordWrap(c.wrap);
        E().SetScrollBars(c.before);
        E().SetLimitTextHeight(true);
        EXPECT_EQ(E().ScrollBars(), c.after) << int(c.before) << " wrap " << c.wrap;
        EXPECT_TRUE(T().LimitTextHeight);
    }
}

TEST_F(EditorTest, ChangeFrameRefusesReadOnlyAndOverflowingTexts) {
    Show();
    Load(kTwoPars);
    int changes = 0;
    // Hooked up after Load, so the count covers only what follows: 1 after Change(), and still 1
    // at the end because refused keys report nothing.
    E().OnChange = [&](TObject* s) {
        EXPECT_EQ(s, Edit.get());
        ++changes;
    };
    EXPECT_FALSE(E().ChangeAllowed);
    E().SetReadOnly(true);
    EXPECT_TRUE(T().ReadOnly);
    EXPECT_FALSE(E().BeforeChange());
    EXPECT_FALSE(E().ChangeAllowed);
    E().SetReadOnly(false);
    // BeforeChange gives its answer twice, as the result and in ChangeAllowed, and a new question
    // replaces the refusal stored before.
    EXPECT_TRUE(E().BeforeChange());
    EXPECT_TRUE(E().ChangeAllowed);
    E().Change();
    EXPECT_EQ(changes, 1);

    // While the text fits, each allowed change takes a backup; the Delete key's second
    // question takes none.
    E().SetLimitTextHeight(true);
    // Precondition for the backup checks: the text must still fit the view, otherwise BeforeChange
    // would refuse.
    ASSERT_LT(E().GetTextHeight(), T().LayoutHeight);
    EXPECT_TRUE(E().BeforeChange());
    EXPECT_TRUE(T().LimitBackupPending);
    // Cleared by hand, so a true value further down could only come from the second question.
    T().LimitBackupPending = false;
    // The mark lasts for one question: BeforeChange skips the backup and resets it, so the next
    // change takes a backup again unless the mark is set anew.
    E().ShrinkingChange = true;
    EXPECT_TRUE(E().BeforeChange());
    EXPECT_FALSE(T().LimitBackupPending);
    EXPECT_FALSE(E().ShrinkingChange);

    // A view made smaller than the text: nothing may change any more.
    E().resize(240, 20);
    // Lets the resize take effect before the text height is compared with the new layout height.
    QApplication::processEvents();
    ASSERT_GT(E().GetTextHeight(), T().LayoutHeight);
    EXPECT_FALSE(E().BeforeChange());
    const std::string before = Text();
    int key = VK_DELETE;
    E().KeyDown(key, 0);
    // Set again so the second call does not depend on what the first left in key.
    key = VK_DELETE;
    E().KeyDown(key, ssShift);   // cut
    // Even deleting, which would shorten the text, is refused once the text is higher than the
    // view.
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(changes, 1);
}

TEST_F(EditorTest, PositionsCountLinesAndParagraphEnds) {
    Show();
    Load(kTwoPars);
    EXPECT_EQ(Text(), "abc|de");
    // The cursor is placed by hand, so paragraph, line and offset must be set together. The result
    // is 3 characters + 1 paragraph end + 1 = 5.
    T().CursorPar = T().FirstPar->Next;
    T().CursorLine = T().CursorPar->FirstLine;
    T().CursorPos = 1;
    EXPECT_EQ(E().GetCPAbsolute(), 5);
    // A position before the start is taken as 0 and also moves the cursor back to the first
    // paragraph.
    E().SetCPAbsolute(-5);
    EXPECT_EQ(T().CursorPar, T().FirstPar);
    EXPECT_EQ(T().CursorPos, 0);
    EXPECT_EQ(E().GetCPAbsolute(), 0);
    E().SetCPAbsolute(2);
    EXPECT_EQ(E().GetCPAbsolute(), 2);

    PTLine last = T().FirstPar->Next->FirstLine;
    // The text height is the bottom edge of the last line; each paragraph here has just one line.
    EXPECT_EQ(E().GetTextHeight(), last->Y + last->Height);
    EXPECT_GT(E().GetTextHeight(), 0);
    // Page and line are counted from 0, and the cursor is still in "abc" at position 2.
    EXPECT_EQ(E().GetCurrentPage(), 0);
    EXPECT_EQ(E().GetCurrentLine(), 0);

    E().SelectAll();
    EXPECT_EQ(E().GetSelStart(), 0);
    EXPECT_EQ(E().GetSelLength(), 6);
    std::string sel;
    E().GetSelectedText(sel);
    EXPECT_EQ(sel, "abc\rde");
    E().HideSelection();
    EXPECT_EQ(E().GetSelLength(), 0);
    // sel still holds the earlier text, so this also shows that the call empties the string when
    // nothing is selected.
    E().GetSelectedText(sel);
    EXPECT_EQ(sel, "");

    T().Header.SetColor(1, RGB(10, 20, 30));
    // 129 is 128 + 1 and finds entry 1, so the bit worth 128 does not take part in the lookup.
    EXPECT_EQ(E().ColorOfIndex(129), RGB(10, 20, 30));
    const int f = E().FontIndex("Liberation Serif");
    // Asking again for a known font returns the same index.
    EXPECT_EQ(E().FontIndex("Liberation Serif"), f);
    EXPECT_EQ(T().Header.FontNames[static_cast<std::size_t>(f)], "Liberation Serif");
}

TEST_F(EditorTest, SetTextFromBufferLoadsByTheDataAndFiresChange) {
    Show();
    int changes = 0;
    E().OnChange = [&](TObject*) { ++changes; };
    // The load format says ANSI but the data is RTF: the data decides, and the setting is only put
    // back afterwards.
    E().SetTextLoadFormat("ANSI");
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0 plain \\b bold\\b0}");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(E().TextLoadFormat(), "ANSI");   // given back after the load
    EXPECT_TRUE(T().Header.RichText);
    EXPECT_EQ(Text(), "plain bold");
    // In "plain bold" index 7 is the "o" of "bold" and index 0 the "p" of "plain".
    EXPECT_TRUE(T().FirstPar->FirstLine->Attrs[7].Style & afsBold);
    EXPECT_FALSE(T().FirstPar->FirstLine->Attrs[0].Style & afsBold);

    // The length 15 is given because the string would otherwise end at the zero byte: 3 + 1 + 3 +
    // 1 + 7. The load itself stops at that byte, and "\r" separates paragraphs.
    Load(std::string("one\rtwo\0ignored", 15));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(Text(), "one|two");

    // An empty buffer: an empty text written in the saved font.
    TFont f;
    f.SetName("Liberation Serif");
    f.SetSize(14);
    f.SetStyle(fsBold | fsUnderline);
    f.SetColor(clBlack);
    E().SetFont(f);
    // Called after SetFont, so that SavedFont holds the font the empty load will use.
    E().Loaded();
    EXPECT_EQ(E().SavedFont().Name(), "Liberation Serif");
    Load("");
    EXPECT_EQ(changes, 2);   // no change for an empty buffer
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(T().Header.FontNames[0], "Liberation Serif");
    EXPECT_EQ(T().CurrentAttr.FontIndex, 0);
    EXPECT_EQ(T().CurrentAttr.Size, 14);
    // Italic is in the mask to show that it is off; other style bits are not looked at.
    EXPECT_EQ(T().CurrentAttr.Style & (afsBold | afsItalic | afsUnderline), afsBold | afsUnderline);
    EXPECT_EQ(T().VertScroll, 0);
}

TEST_F(EditorTest, NoBlockMarkingRemovesASelectionOnlyWhenSwitchedOff) {
    Show();
    Load(kTwoPars);
    E().SelectAll();
    E().SetNoBlockMarking(true);
    EXPECT_EQ(E().GetSelLength(), 6);   // false -> true keeps it
    E().SetNoBlockMarking(false);
    EXPECT_EQ(E().GetSelLength(), 0);
}

// Two separate ways to be freed: by the component owner, or by the Qt parent when there is no
// owner. The test never deletes the control itself, as that would free it twice. QPointer turns
// null once the widget is destroyed.
TEST_F(EditorTest, ControlsGoWithTheirOwnerOrTheirQtParent) {
    auto* owner = new TComponent(nullptr);
    auto* owned = TComponent::Create<TWPCustomRtfEdit>(owner);
    owned->HandleNeeded();
    owned->SetTextFromBuffer(kTwoPars);
    EXPECT_EQ(owner->ComponentCount(), 1);
    QPointer<QWidget> watch = owned;
    delete owner;
    EXPECT_TRUE(watch.isNull());

    auto* parent = new QWidget;
    auto* child = TComponent::Create<TWPCustomRtfEdit>(nullptr, parent);
    child->SetTextFromBuffer(kTwoPars);
    watch = child;
    EXPECT_EQ(child->parentWidget(), parent);
    delete parent;
    EXPECT_TRUE(watch.isNull());
}

// A change of the page alone is a change of the document; a refused one is none.
TEST_F(EditorTest, SetPageLayoutFiresChangeOnlyWhenApplied) {
    Show();
    int changes = 0;
    E().OnChange = [&](TObject*) { ++changes; };
    const std::int32_t right = T().Header.RightMargin();
    // Only the first value is applied; -1000 leaves a setting as it was, which the right margin
    // shows.
    E().SetPageLayout(1000, -1000, -1000, -1000, -1000, -1000);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(T().Header.LeftMargin(), 1000);
    EXPECT_EQ(T().Header.RightMargin(), right);
    E().SetReadOnly(true);
    // Refused as a whole: the left margin stays 1000 instead of 1200 and no change is reported.
    E().SetPageLayout(1200, -1000, -1000, -1000, -1000, -1000);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(T().Header.LeftMargin(), 1000);
}
