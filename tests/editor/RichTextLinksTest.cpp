// The rich-text component's tool links: toolbar, rulers and external scroll bars attached
// and freed in either order (the sanitizer sees any dangling link), what a refresh gives
// them, the overrides that keep them in step, and printing through the print dialog.
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "RichTextFixture.h"
#include "ToolFixture.h"
#include "editor/WPRuler.h"
#include "editor/WPScrollBar.h"
#include "editor/WPToolBar.h"
#include "engine/WPPrint.h"
#include "platform/core/Printer.h"
#include "platform/testing/RecordingPrinter.h"

using rttest::RichTextTest;
using tooltest::RecordingRuler;
using tooltest::RecordingToolCtrl;
using wptest::dkInput;
using wptest::dkPrint;
using wptest::dkPrinterSetup;

namespace {

// A ruler that records what the editor tells it.
class LogRuler : public RecordingRuler {
public:
    using RecordingRuler::RecordingRuler;
    void SetEditor(TComponent* c) override {
        ++Attached;
        RecordingRuler::SetEditor(c);
    }
    // The value is only recorded and not passed on to the base class, so a test reads exactly what
    // the editor sent.
    void SetXOffset(std::int32_t v) override { Offsets.push_back(v); }
    int Attached = 0;
    std::vector<std::int32_t> Offsets;
};

}  // namespace

// The bar is a raw pointer because the test frees it at chosen moments: first while one editor
// links to it, then while two do, and last after both editors are gone.
TEST_F(RichTextTest, AToolbarFollowsTheEditorAndNeitherOutlivesTheOther) {
    Load("abc");
    auto* bar = TComponent::Create<RecordingToolCtrl>(nullptr);
    E().SetWPToolBar(bar);
    EXPECT_EQ(bar->UpdateObject(), Edit.get());
    EXPECT_EQ(E().GetSetModeControl().ToolBar, bar);
    E().UpdateEnvironment();
    // The toolbar holds a pointer into the editor's header, not a copy of the colours. This is why
    // the link has to end before the editor's text does.
    EXPECT_EQ(bar->Colors, &T().Header.Colors);
    EXPECT_FALSE(bar->Only("List(").empty()) << "the attribute state filled the lists";

    // The toolbar goes first: the link is cleared here and in the attribute state, and later
    // refreshes and cursor moves touch nothing.
    TComponent::Free(bar);
    EXPECT_EQ(E().WPToolBar(), nullptr);
    EXPECT_EQ(E().GetSetModeControl().ToolBar, nullptr);
    E().UpdateEnvironment();
    E().SetCPAbsolute(2);
    Load("more text");

    // A toolbar taken over by another editor keeps this editor's link safe as well.
    TComponentPtr<TWPRichText> other(TComponent::Create<TWPRichText>(nullptr));
    bar = TComponent::Create<RecordingToolCtrl>(nullptr);
    E().SetWPToolBar(bar);
    // Both editors now link to the same bar, but the bar itself shows just one of them: the one
    // that attached or refreshed last.
    other->SetWPToolBar(bar);
    EXPECT_EQ(bar->UpdateObject(), other.get());
    E().UpdateEnvironment();   // this editor refreshed last: the toolbar shows it
    EXPECT_EQ(bar->UpdateObject(), Edit.get());
    // The other editor takes the bar back, so the bar is freed while showing that one. The link of
    // the editor it does not show has to be cleared as well.
    other->UpdateEnvironment();
    TComponent::Free(bar);
    EXPECT_EQ(E().WPToolBar(), nullptr);
    EXPECT_EQ(other->WPToolBar(), nullptr);
    E().UpdateEnvironment();

    // The editor goes first: it detaches the toolbar only when the toolbar still shows it.
    bar = TComponent::Create<RecordingToolCtrl>(nullptr);
    E().SetWPToolBar(bar);
    other->SetWPToolBar(bar);
    // Attaching has written to the log already. From here on it holds only what the two
    // destructions cause.
    bar->Log.clear();
    Edit.reset();
    EXPECT_EQ(bar->UpdateObject(), other.get());
    EXPECT_TRUE(bar->Only("Detach").empty());
    other.reset();
    // The second editor is the one shown, so its end detaches the bar exactly once. "NoColors"
    // comes last because the colours lay in the header that is going away.
    EXPECT_EQ(bar->UpdateObject(), nullptr);
    EXPECT_EQ(bar->Only("Detach").size(), 1u);
    EXPECT_EQ(bar->Log.back(), "NoColors");
    TComponent::Free(bar);
}

TEST_F(RichTextTest, ClearShowsTheEmptyTextsAttributesOnTheToolbar) {
    Load("abc");
    auto* bar = TComponent::Create<RecordingToolCtrl>(nullptr);
    E().SetWPToolBar(bar);
    // Attaching may fill the lists too, so the log is emptied first and any "List(" entry left at
    // the check comes from Clear.
    bar->Log.clear();
    E().Clear();
    EXPECT_FALSE(bar->Only("List(").empty());
    // The editor lives on until TearDown, so the link is taken away before the bar is freed.
    E().SetWPToolBar(nullptr);
    TComponent::Free(bar);
}

TEST_F(RichTextTest, RulersAttachAndEitherSideMayGoFirst) {
    Load("abc");
    auto* ruler = TComponent::Create<TWPRuler>(nullptr);
    auto* vert = TComponent::Create<TWPVertRuler>(nullptr);
    E().SetWPRuler(ruler);
    E().SetWPVertRuler(vert);
    // The ruler knows the editor through its TWPRulerEditor base, so the addresses are compared as
    // that type.
    EXPECT_EQ(ruler->Editor(), static_cast<TWPRulerEditor*>(Edit.get()));
    EXPECT_EQ(ruler->Header(), &T().Header);
    EXPECT_EQ(vert->Engine(), &T());
    EXPECT_EQ(E().GetSetModeControl().Ruler, ruler);

    TComponent::Free(ruler);
    EXPECT_EQ(E().WPRuler(), nullptr);
    EXPECT_EQ(E().GetSetModeControl().Ruler, nullptr);
    // A refresh and a cursor move are the calls that would reach for the ruler, so both run after
    // it is gone.
    E().UpdateEnvironment();
    E().SetCPAbsolute(1);

    // A ruler that moved to another editor and then goes.
    TComponentPtr<TWPRichText> other(TComponent::Create<TWPRichText>(nullptr));
    ruler = TComponent::Create<TWPRuler>(nullptr);
    E().SetWPRuler(ruler);
    // The first editor keeps its link although the ruler now shows the other one. Freeing the
    // ruler must clear that older link too, or the refresh below would use freed memory.
    other->SetWPRuler(ruler);
    EXPECT_EQ(ruler->Editor(), static_cast<TWPRulerEditor*>(other.get()));
    TComponent::Free(ruler);
    EXPECT_EQ(E().WPRuler(), nullptr);
    E().UpdateEnvironment();

    // The editor goes first: the rulers let go of it.
    Edit.reset();
    // The vertical ruler has been attached since the start of the test. It holds both the editor
    // and its engine, and both pointers have to become null.
    EXPECT_EQ(vert->Editor(), nullptr);
    EXPECT_EQ(vert->Engine(), nullptr);
    TComponent::Free(vert);
}

// The recording ruler notes each update as "first,left,right,row id". The same path is checked
// twice, for a plain paragraph and for a table cell.
TEST_F(RichTextTest, TheRulerGetsTheParagraphsIndentsAndInACellTheRowAndNoStops) {
    Show();
    Load("text");
    T().Header.AddTab(720, 0);
    T().FirstPar->TabSet = 1;
    T().FirstPar->IndentLeft = 360;
    T().FirstPar->IndentFirst = 144;
    T().FirstPar->IndentRight = 72;
    auto* ruler = TComponent::Create<RecordingRuler>(nullptr, nullptr);
    E().SetWPRuler(ruler);
    ASSERT_FALSE(ruler->Indents.empty());
    // The row id is 0 outside a table, and the three indents are the ones set above: first 144,
    // left 360, right 72.
    EXPECT_EQ(ruler->Indents.back(), "144,360,72,0");
    EXPECT_EQ(T().Header.RulerTabSet, 1u);

    // Position 4 is the end of "text", so the table is inserted behind the word and the cursor
    // lands in one of its cells.
    E().SetCPAbsolute(4);
    ASSERT_TRUE(T().InsertTable(TWPTableCols(2), TWPTableRows(1)));
    PTParagraph cell = T().CursorPar;
    ASSERT_TRUE(cell->Flags & parTableCell);
    // The cell gets a tab set of its own on purpose. The 0 expected in RulerTabSet below then
    // comes from the rule for cells and not from a paragraph without stops.
    cell->TabSet = 1;
    const TParObjectTable* t = TWPRTFTextPaint::FindParObjectTable(cell);
    ASSERT_NE(t, nullptr);
    // A row id other than 0 is needed here, or the last number could not be told from the one sent
    // for plain text.
    ASSERT_NE(t->RowId, 0);
    E().UpdateEnvironment();
    // InsertTable chooses the cell's indents, so the expected string is built from the cell's
    // fields instead of fixed numbers.
    EXPECT_EQ(ruler->Indents.back(), std::to_string(cell->IndentFirst) + "," + std::to_string(cell->IndentLeft) + "," +
                                         std::to_string(cell->IndentRight) + "," + std::to_string(t->RowId));
    EXPECT_EQ(T().Header.RulerTabSet, 0u);
    // The ruler's band is the cell, its text area the column.
    int x = 0, w = 0;
    T().CellRect(cell, x, w);
    EXPECT_EQ(ruler->CellAreaLeft, x);
    EXPECT_EQ(ruler->CellAreaWidth, w);
    // With null in place of a cell, CellRect gives the text column, which the ruler has to keep as
    // its text area even while a cell is shown.
    T().CellRect(nullptr, x, w);
    EXPECT_EQ(ruler->TextAreaLeft, x);
    EXPECT_EQ(ruler->TextAreaWidth, w);
    E().SetWPRuler(nullptr);
    TComponent::Free(ruler);
}

// Ruler and editor are children of one host, so their left edges, 100 and 120, are measured from
// the same origin and can be subtracted.
TEST_F(RichTextTest, TheRulerOffsetFollowsTheScrollAndTheWidgetsEdges) {
    QWidget host;
    host.resize(400, 200);
    auto* ruler = TComponent::Create<LogRuler>(nullptr, &host);
    Edit->setParent(&host);
    ruler->setGeometry(100, 0, 200, 20);
    Edit->setGeometry(120, 30, 200, 100);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    E().SetWPRuler(ruler);
    T().HorzScroll = -30;
    // Showing and attaching may have sent offsets already. Emptying the list lets the next check
    // demand exactly one entry from one call.
    ruler->Offsets.clear();
    E().UpdateRulerOffset();
    ASSERT_EQ(ruler->Offsets.size(), 1u);
    // The scroll of -30 minus the edge difference of -20 gives -10, and the last term is the
    // editor's own X offset, still 0.
    EXPECT_EQ(ruler->Offsets[0], -30 - (100 - 120) + 0);
    E().SetXOffset(5);
    E().UpdateRulerOffset();
    // The X offset of 5 is added to the same sum: -10 + 5 = -5.
    EXPECT_EQ(ruler->Offsets.back(), -5);
    E().SetWPRuler(nullptr);
    TComponent::Free(ruler);
    // The host is a local widget and deletes its children when it ends. The editor belongs to the
    // fixture, so it has to leave the host first.
    Edit->setParent(nullptr);
}

TEST_F(RichTextTest, RefreshesHappenOnlyWhenSomethingChangedAndNotWhileLoading) {
    Load("abc");
    int undoKinds = 0, lastKind = -1;
    // This event arrives once in each refresh, so its count stands for the number of refreshes in
    // the rest of the test.
    T().OnUNDOKindChanged = [&](TObject*, int kind) {
        ++undoKinds;
        lastKind = kind;
    };
    E().UpdateEnvironment();
    EXPECT_EQ(undoKinds, 1);
    EXPECT_EQ(lastKind, T().LastUndoKind());

    // Both setters are handed their present values, so the count has to stay at 1. The two real
    // changes below raise it by one each, to 2 and then 3.
    E().SetZooming(E().Zooming());
    E().SetResizing(E().Resizing());
    EXPECT_EQ(undoKinds, 1) << "an unchanged zoom refreshes nothing";
    E().SetZooming(150);
    EXPECT_EQ(undoKinds, 2);
    E().SetResizing(120);
    EXPECT_EQ(undoKinds, 3);

    // While the loading flag is set even a direct request for a refresh does nothing, so the count
    // stays at 3.
    E().SetLoading(true);
    E().UpdateEnvironment();
    EXPECT_EQ(undoKinds, 3);
    E().SetLoading(false);

    Changes = 0;
    E().SetPageLayout(720, 720, -1000, -1000, -1000, -1000);
    EXPECT_EQ(T().Header.LeftMargin(), 720);
    EXPECT_EQ(Changes, 1);
    // Painting must not stay switched off after the layout has changed, or the editor would stop
    // drawing.
    EXPECT_FALSE(T().PaintSuppressed);
}

// Load left the cursor at 0, so the first paragraph is the one affected. A refused call leaves its
// tab set alone and tells no change; the third argument is the set given, and true as the second
// puts it back to 0.
TEST_F(RichTextTest, TabsFromTheRulerChangeTheParagraphOnlyWhenTheTextMayChange) {
    Show();
    Load("one|two");
    T().Header.AddTab(720, 0);
    E().SetReadOnly(true);
    E().SetTabsFromRuler(nullptr, false, 1);
    EXPECT_EQ(T().FirstPar->TabSet, 0u);
    EXPECT_EQ(Changes, 0);
    E().SetReadOnly(false);
    E().SetTabsFromRuler(nullptr, false, 1);
    EXPECT_EQ(T().FirstPar->TabSet, 1u);
    EXPECT_EQ(Changes, 1);
    E().SetTabsFromRuler(nullptr, true, 1);
    EXPECT_EQ(T().FirstPar->TabSet, 0u);
}

TEST_F(RichTextTest, ExternalScrollBarsScrollTheTextAndNeverDivideByZero) {
    auto* ver = TComponent::Create<TWPScrollBar>(nullptr, nullptr, Qt::Vertical);
    auto* hor = TComponent::Create<TWPScrollBar>(nullptr, nullptr, Qt::Horizontal);
    // Values unlike the expected ones are set first, so that the range 0 to 1000 and the position
    // 0 are seen to come from attaching.
    ver->SetMax(5);
    ver->SetPosition(3);
    E().SetExternVerScrollBar(ver);
    E().SetExternHorScrollBar(hor);
    EXPECT_EQ(ver->Min(), 0);
    EXPECT_EQ(ver->Max(), 1000);
    EXPECT_EQ(ver->Position(), 0);
    EXPECT_EQ(hor->Max(), 1000);

    // A short text has no vertical range: the bar keeps its values and a scroll goes to
    // position 0.
    Show(300, 200);
    Load("short");
    E().UpdateVertScrollBar();
    EXPECT_EQ(ver->Max(), 1000);
    ver->Scroll(scTrack, 500);
    EXPECT_EQ(T().VertScroll, 0);

    // A long one: the bar's range is the text's screen height beyond the view, and a move
    // to the middle scrolls by half of what lies beyond it.
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + "|";
    Load(text);
    E().UpdateVertScrollBar();
    const int range = ver->Max();
    ASSERT_GT(range, 0);
    // The step depends on the range: up to 10000 it is 16, and from 10001 on it is 1.
    EXPECT_EQ(ver->SmallChange(), range >= 10001 ? 1 : 16);
    EXPECT_LE(ver->Position(), range);
    ver->Scroll(scTrack, range / 2);
    // The height is widened first, so the subtraction is done in 64 bits.
    const std::int64_t beyond = static_cast<std::int64_t>(T().TextHeight) - T().LayoutHeight;
    // Half of the bar's range stands for half of the hidden height. The slack of 20 allows for
    // rounding between bar units and text units.
    EXPECT_NEAR(T().VertScroll, beyond / 2, 20);

    // The horizontal bar: the wrap width beyond the view, small steps of 16, pages of a view.
    E().SetWordWrap(false);
    T().SetLayoutWidth(100);
    E().UpdateHorzScrollBar();
    EXPECT_EQ(hor->SmallChange(), 16);
    EXPECT_EQ(hor->LargeChange(), T().ScreenWidth);

    // The editor goes: the bars keep no event pointing at it.
    Edit.reset();
    EXPECT_FALSE(ver->OnScroll);
    EXPECT_FALSE(hor->OnScroll);
    // The bar outlives the editor. With the handler gone this scroll has nobody to call, and a
    // handler left behind would run on a freed editor.
    ver->Scroll(scLineDown, 1);
    TComponent::Free(ver);
    TComponent::Free(hor);
}

TEST_F(RichTextTest, AScrollBarFreedFirstLeavesNoLink) {
    auto* ver = TComponent::Create<TWPScrollBar>(nullptr, nullptr, Qt::Vertical);
    E().SetExternVerScrollBar(ver);
    // The same bar serves both directions, so its one destruction has to clear two links. The two
    // updates at the end then run with no bar at all.
    E().SetExternHorScrollBar(ver);
    TComponent::Free(ver);
    EXPECT_EQ(E().ExternVerScrollBar(), nullptr);
    EXPECT_EQ(E().ExternHorScrollBar(), nullptr);
    Load("abc");
    E().UpdateVertScrollBar();
    E().UpdateHorzScrollBar();
}

// ---------------------------------------------------------------- printing

class RichTextPrint : public RichTextTest {
protected:
    // A plain view of the recording printer, which SetPrinter takes over. It is valid until
    // TearDown puts the former printer back.
    TRecordingPrinter* Prn = nullptr;
    std::unique_ptr<TPrinter> Old;

    void SetUp() override {
        RichTextTest::SetUp();
        auto p = std::make_unique<TRecordingPrinter>();
        Prn = p.get();
        Old = SetPrinter(std::move(p));
        Show();
        Load("p1|p2|p3|p4|p5");
        // One page each: a break before every paragraph but the first.
        for (PTParagraph p = T().FirstPar->Next; p; p = p->Next) p->Flags |= parPageBreak;
        // The flags were written straight into the paragraphs, so the page count is right only
        // after a new layout.
        T().ReformatAll();
        ASSERT_EQ(T().PageCount(), 5);
    }
    void TearDown() override {
        // The former printer is handed back for later tests, and the recording one is destroyed
        // here, so Prn must not be used after this.
        SetPrinter(std::move(Old));
        RichTextTest::TearDown();
    }
    int Sheets() const { return static_cast<int>(Prn->Sheets.size()); }
};

TEST_F(RichTextPrint, ThePrintDialogOffersThePagesAndPrintsTheRangeChosen) {
    struct Case {
        TPrintRange range;
        int from, to, sheets;
    };
    // The range includes both ends: 2 to 4 gives three sheets, and 5 to 5 gives one. For all pages
    // the two numbers are 0 and play no part.
    const Case cases[] = {{prAllPages, 0, 0, 5}, {prPageNums, 2, 4, 3}, {prPageNums, 5, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheets);
        Prn->Sheets.clear();
        Dialogs.AnswerPrint(c.range, c.from, c.to);
        E().ExecutePrintDialog();
        const wptest::TDialogCall& call = Dialogs.Calls.back();
        EXPECT_EQ(call.Kind, dkPrint);
        EXPECT_EQ(call.MinPage, 1);
        EXPECT_EQ(call.MaxPage, 5);
        EXPECT_EQ(call.Options, poPageNums | poSelection);
        EXPECT_EQ(Sheets(), c.sheets);
        // The pages chosen in the dialog count for this print alone. The lasting print parameter
        // still says all pages.
        EXPECT_EQ(E().PrintParameter().PageRange, wprAllPages);
    }
    Prn->Sheets.clear();
    // An empty answer is Cancel. No sheet may be printed, and no fourth job may follow those of
    // the three cases.
    Dialogs.AnswerPrint(std::nullopt);
    E().ExecutePrintDialog();
    EXPECT_EQ(Sheets(), 0);
    EXPECT_TRUE(Prn->Jobs.empty() || Prn->Jobs.size() == 3u);
}

TEST_F(RichTextPrint, AllPagesAndASelectionReachTheLastPrintedPage) {
    // The printer's lines are taller than the screen's: 100 lines make 2 pages on the screen
    // and 5 on paper (22 lines a sheet at 240 px a line and 600 ppi).
    Prn->Device().SetMetrics(240, 195, 0);
    std::string text = "L0";
    for (int i = 1; i < 100; ++i) text += "|L" + std::to_string(i);
    Load(text);
    ASSERT_EQ(T().ScreenResMode, rmNormal);
    // The case needs this gap. 100 lines at 22 a sheet fill four sheets with 88 lines and leave 12
    // for a fifth, while the screen counts only 2 pages.
    ASSERT_EQ(T().PageCount(), 2);
    // Gathers the drawn texts in sheet order. The comparison with the list of lines holds because
    // each short line is drawn as one piece.
    auto printed = [&] {
        std::vector<std::string> out;
        for (const auto& sheet : Prn->Sheets)
            for (const TDrawCall& c : sheet)
                if (c.Kind == TDrawKind::Text) out.push_back(c.Text);
        return out;
    };
    std::vector<std::string> all;
    for (int i = 0; i < 100; ++i) all.push_back("L" + std::to_string(i));

    Prn->Sheets.clear();
    Dialogs.AnswerPrint(prAllPages);
    E().ExecutePrintDialog();
    EXPECT_EQ(Sheets(), 5);
    EXPECT_EQ(printed(), all);

    // The range typed in is the user's: pages past the screen's count print too.
    Prn->Sheets.clear();
    Dialogs.AnswerPrint(prSelection);
    Dialogs.AnswerInput(std::string("2-5"));
    E().ExecutePrintDialog();
    // Sheets 2 to 5 are four, although 5 lies past the screen's count of 2. The final text must be
    // L99, so the end is not cut off.
    EXPECT_EQ(Sheets(), 4);
    const std::vector<std::string> got = printed();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "L99");
}

TEST_F(RichTextPrint, ASelectionRangeIsAskedForAndCancelPrintsNothing) {
    Dialogs.AnswerPrint(prSelection);
    Dialogs.AnswerInput(std::string("2-3"));
    E().ExecutePrintDialog();
    // This refers to an entry in the list of calls, so it is read before another dialog adds to
    // that list.
    const wptest::TDialogCall& ask = Dialogs.Calls.back();
    EXPECT_EQ(ask.Kind, dkInput);
    EXPECT_EQ(ask.Caption, "Printing");
    EXPECT_EQ(ask.Text, "Select Print-Range");
    // The input box opens with the whole range, 1 to the page count. What the user types replaces
    // it and is kept as the page list.
    EXPECT_EQ(ask.Value, "1-5");
    EXPECT_EQ(E().PrintParameter().PageRange, wprPageList);
    EXPECT_EQ(E().PrintParameter().PageList, "2-3");
    EXPECT_EQ(Sheets(), 2);

    Prn->Sheets.clear();
    // The number of jobs is compared as well as the sheets, because a job that was begun and left
    // empty would show no sheet.
    const std::size_t jobs = Prn->Jobs.size();
    Dialogs.AnswerPrint(prSelection);
    Dialogs.AnswerInput(std::nullopt);
    E().ExecutePrintDialog();
    EXPECT_EQ(Sheets(), 0);
    EXPECT_EQ(Prn->Jobs.size(), jobs);

    Dialogs.AnswerPrinterSetup(true);
    E().ExecutePrinterSetup();
    EXPECT_EQ(Dialogs.Calls.back().Kind, dkPrinterSetup);
}

TEST_F(RichTextPrint, TheCopiesChosenInThePrintOrPrinterSetUpDialogAreTheJobs) {
    // The print dialog: its copies go to the job and are shown the next time.
    Dialogs.AnswerPrint(prPageNums, 2, 3, 3);
    E().ExecutePrintDialog();
    // Copies in a recorded call is the number the dialog opened with, not the answer. It is 1
    // here, and the next dialog opens with the 3 chosen now.
    EXPECT_EQ(Dialogs.Calls.back().Copies, 1);
    ASSERT_FALSE(Prn->Jobs.empty());
    EXPECT_EQ(Prn->Jobs.back().Copies, 3);
    EXPECT_EQ(Sheets(), 2);
    Dialogs.AnswerPrint(prAllPages);
    E().ExecutePrintDialog();
    EXPECT_EQ(Dialogs.Calls.back().Copies, 3);
    EXPECT_EQ(Prn->Jobs.back().Copies, 3);

    // The printer set-up: its copies are the next Print's; Cancel keeps them as they were.
    Dialogs.AnswerPrinterSetup(true, 2);
    E().ExecutePrinterSetup();
    // The set-up dialog opens with the 3 from the print dialog, so both share one number. The
    // accepted 2 replaces it, the cancelled 5 does not, and Print uses 2.
    EXPECT_EQ(Dialogs.Calls.back().Copies, 3);
    Dialogs.AnswerPrinterSetup(false, 5);
    E().ExecutePrinterSetup();
    E().Print();
    EXPECT_EQ(Prn->Jobs.back().Copies, 2);
}

TEST_F(RichTextPrint, AFilesPageBeyondAnyPaperOpensShowsAndPrintsInBothModes) {
    // A page 2147483647 twips wide, or with a left margin near that, made the layout's sums
    // overflow in a twips text (on screen without wrapping, and in print).
    const char* pages[] = {"\\paperw2147483647\\paperh2147483647\\margl0\\margr0\\margt0\\margb0",
                           "\\paperw2147483647\\paperh15840\\margl2147483000\\margr0"};
    // 2147483647 is the largest signed 32-bit number, so adding anything to such a width
    // overflows. The second page leaves 647 twips beside its margin. Each page runs in both modes,
    // with and without wrapping: eight passes.
    for (const char* page : pages) {
        for (TWPScreenResMode mode : {rmNormal, rm1440}) {
            for (bool wrap : {true, false}) {
                SCOPED_TRACE(::testing::Message() << page << (mode == rm1440 ? " twips" : " pixels") << " wrap " << wrap);
                const std::string path = Path("page.rtf");
                WriteFile(path, std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}") + page +
                                    "{\\footer \\pard Foot\\par}\\pard one two\\par three\\par}");
                E().SetScreenResMode(mode);
                E().SetWordWrap(wrap);
                E().Clear();
                E().LoadFromFile(path);
                ASSERT_EQ(T().IOResult, 0);
                // The last \par opens one more paragraph, which is empty and shows as the trailing
                // '|'.
                EXPECT_EQ(Text(), "one two|three|");
                // The picture is thrown away. Grabbing makes the widget paint itself, so the
                // screen side of the layout runs too.
                E().grab();
                Prn->Sheets.clear();
                E().Print();
                ASSERT_EQ(Sheets(), 1);
                std::string printed;
                for (const TDrawCall& c : Prn->Sheets[0])
                    if (c.Kind == TDrawKind::Text) printed += c.Text;
                // The last paragraph is looked for, so printing must have got through the whole
                // text and not just its start.
                EXPECT_NE(printed.find("three"), std::string::npos);
            }
        }
    }
}

TEST_F(RichTextPrint, FromTheHeaderOrFooterBeingEditedTheBodysPagesPrint) {
    E().SetWorkOnText(1);
    E().InputString("Head");
    E().SetWorkOnText(2);
    E().InputString("Foot");
    T().HeaderFooterInLayout = wprOnAllPages;
    // Makes one string per sheet, its texts joined with '|' in drawing order, so a header or
    // footer missing on any page is seen.
    auto sheets = [&] {
        std::vector<std::string> out;
        for (const auto& sheet : Prn->Sheets) {
            std::string s;
            for (const TDrawCall& c : sheet)
                if (c.Kind == TDrawKind::Text) s += (s.empty() ? "" : "|") + c.Text;
            out.push_back(s);
        }
        return out;
    };
    // Print from the footer: every page of the body, each with its header and footer.
    E().Print();
    EXPECT_EQ(sheets(), (std::vector<std::string>{"Head|p1|Foot", "Head|p2|Foot", "Head|p3|Foot", "Head|p4|Foot",
                                                  "Head|p5|Foot"}));
    // Printing from the footer leaves the editor in the body, so the header has to be chosen again
    // below before the dialog is opened.
    EXPECT_EQ(T().TextPart, 0);
    EXPECT_EQ(Text(), "p1|p2|p3|p4|p5");
    // The dialog, opened from the header, offers and prints the body's pages.
    E().SetWorkOnText(1);
    Prn->Sheets.clear();
    Dialogs.AnswerPrint(prPageNums, 4, 5);
    E().ExecutePrintDialog();
    EXPECT_EQ(Dialogs.Calls.back().MaxPage, 5);
    EXPECT_EQ(sheets(), (std::vector<std::string>{"Head|p4|Foot", "Head|p5|Foot"}));
}

// Prints at zoom 100 and again at 250 and compares every text with its place. The window's own
// line breaks are compared around each print as well, since printing must leave them as they were.
TEST_F(RichTextPrint, TheEditorsZoomAndWindowWrapChangeNothingPrinted) {
    // A long paragraph the window wraps into many lines, on both resolution modes, printed
    // on a 96-ppi Letter sheet (54 lines of the recording device a page).
    Prn->SetPage(96, 96, 816, 1056, 0, 0, 816, 1056);
    std::string words;
    // The words run from w1000 to w2499 and all have five characters, so a lost, doubled or
    // swapped word changes the joined string.
    for (int i = 0; i < 1500; ++i) words += "w" + std::to_string(1000 + i) + " ";
    for (TWPScreenResMode mode : {rmNormal, rm1440}) {
        SCOPED_TRACE(mode == rm1440 ? "twips" : "pixels");
        Load("head|" + words + "|tail");
        T().SetScreenResMode(mode);
        E().ReformatAll();
        // Each entry reads "text@x,y/sheet", so a line that only moves makes the lists differ too.
        // The sheet number is the distance from the first element, which needs the loop variable
        // to be a reference.
        auto printed = [&] {
            Prn->Sheets.clear();
            E().Print();
            std::vector<std::string> out;
            for (const auto& sheet : Prn->Sheets)
                for (const TDrawCall& c : sheet)
                    if (c.Kind == TDrawKind::Text)
                        out.push_back(c.Text + "@" + std::to_string(c.Origin.X) + "," + std::to_string(c.Origin.Y) + "/" +
                                      std::to_string(&sheet - &Prn->Sheets[0]));
            return out;
        };
        auto screenLines = [&] {
            std::vector<std::string> out;
            for (PTParagraph p = T().FirstPar; p; p = p->Next)
                for (PTLine l = p->FirstLine; l; l = l->Next) out.emplace_back(l->Str());
            return out;
        };
        E().SetZooming(100);
        const std::vector<std::string> lines100 = screenLines();
        const std::vector<std::string> at100 = printed();
        ASSERT_GE(Prn->Sheets.size(), 3u);
        EXPECT_EQ(screenLines(), lines100);
        // Every word printed once, in order.
        std::string all;
        for (const auto& sheet : Prn->Sheets)
            for (const TDrawCall& c : sheet)
                if (c.Kind == TDrawKind::Text) all += c.Text;
        std::string expected = "head";
        for (int i = 0; i < 1500; ++i) expected += "w" + std::to_string(1000 + i);
        expected += "tail";
        // Spaces are left out because a line break may swallow the one it falls on. What remains
        // has to be the words alone.
        std::string joined;
        for (char ch : all)
            if (ch != ' ') joined += ch;
        EXPECT_EQ(joined, expected);

        E().SetZooming(250);
        // Taken anew after zooming, since the window may wrap elsewhere at 250. Only the printed
        // list is held against the one from zoom 100.
        const std::vector<std::string> lines250 = screenLines();
        EXPECT_EQ(printed(), at100);
        EXPECT_EQ(screenLines(), lines250);
        EXPECT_EQ(E().Zooming(), 250);
        E().SetZooming(100);
    }
}

// ---------------------------------------------------------------- the toolbar's commands

TEST_F(RichTextTest, TheToolbarsFileFindAndPrintIconsRunTheComponentsCommands) {
    Show();
    Load("find me");
    auto* bar = TComponent::Create<RecordingToolCtrl>(nullptr);
    E().SetWPToolBar(bar);
    WriteFile(Path("t.TXT"), "opened");
    // The answer is scripted before the click, because the dialog asks for it while the click is
    // still being handled.
    Dialogs.AnswerOpen(std::vector<std::string>{Path("t.TXT")});
    bar->IconClicked(true, wpgFile, 3);
    EXPECT_EQ(Text(), "opened");
    EXPECT_EQ(E().CurrentFileName(), Path("t.TXT"));

    bar->IconClicked(true, wpgEdit, 6);
    EXPECT_EQ(Dialogs.ShownFind, WPSharedDialogs()->Find);
    // The hit in "opened" shows that the icon bound the find dialog to this editor and to the
    // newly loaded text.
    Dialogs.PressFind("open", frDown);
    EXPECT_EQ(Selected(), "open");

    // Cancelled, because only the kind of dialog the icon opens matters here.
    Dialogs.AnswerPrinterSetup(false);
    bar->IconClicked(true, wpgView, 2);
    EXPECT_EQ(Dialogs.Calls.back().Kind, dkPrinterSetup);
    E().SetWPToolBar(nullptr);
    TComponent::Free(bar);
}

// ---------------------------------------------------------------- screenshot

TEST_F(RichTextTest, ScreenshotOfTheEditorWithItsTools) {
    QWidget form;
    form.resize(560, 300);
    auto* column = new QVBoxLayout(&form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = TComponent::Create<TWPToolBar>(nullptr, &form);
    auto* ruler = TComponent::Create<TWPRuler>(nullptr, &form);
    ruler->setFixedHeight(26);
    auto* row = new QHBoxLayout;
    auto* vert = TComponent::Create<TWPVertRuler>(nullptr, &form);
    vert->setFixedWidth(22);
    auto* scroll = TComponent::Create<TWPScrollBar>(nullptr, &form, Qt::Vertical);
    Edit->setParent(&form);
    row->addWidget(vert);
    // The stretch factor of 1 gives the editor all the width that the ruler and the scroll bar
    // leave over.
    row->addWidget(Edit.get(), 1);
    row->addWidget(scroll);
    column->addWidget(bar);
    column->addWidget(ruler);
    column->addLayout(row, 1);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    E().SetWPToolBar(bar);
    E().SetWPRuler(ruler);
    E().SetWPVertRuler(vert);
    E().SetExternVerScrollBar(scroll);
    E().SetWordWrap(true);
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + " of the rich-text editor|";
    Load(text);
    T().FirstPar->IndentLeft = 720;
    // The indent was written straight into the paragraph, so it is marked by hand for the layout
    // that follows.
    T().MarkForReformat(T().FirstPar);
    E().ReformatAll();
    E().setFocus();
    E().UpdateEnvironment();
    E().UpdateVertScrollBar();
    QApplication::processEvents();
    // Painting still put off is done now, so the picture shows the finished text.
    E().PaintPending();
    const QImage shot = form.grab().toImage();
    std::filesystem::create_directories(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QString::fromStdString(std::string(WP_SCREENSHOT_DIR) + "/richtext-tools.png")));

    // The editor's white page beside the rulers, and text drawn in it.
    const QPoint editAt = Edit->mapTo(&form, QPoint(0, 0));
    EXPECT_EQ(shot.pixel(editAt.x() + Edit->width() - 8, editAt.y() + Edit->height() - 4),
              edtest::Rgb(clWindow));
    bool ink = false;
    // Looks through the top left 120 by 20 pixels and stops at the first one darker than grey 100,
    // so neither font nor exact place matters.
    for (int x = editAt.x(); x < editAt.x() + 120 && !ink; ++x)
        for (int y = editAt.y(); y < editAt.y() + 20 && !ink; ++y) ink = qGray(shot.pixel(x, y)) < 100;
    EXPECT_TRUE(ink) << "the first line is drawn";
    // The scroll bar knows the text is longer than the view.
    EXPECT_GT(scroll->Max(), 0);
    // The order matters: the editor lets go of its tools, then leaves the form, which would
    // otherwise delete it along with its children. The tools are freed last, when nothing points
    // at them.
    E().DetachTools();
    Edit->setParent(nullptr);
    TComponent::Free(bar);
    TComponent::Free(ruler);
    TComponent::Free(vert);
    TComponent::Free(scroll);
}
