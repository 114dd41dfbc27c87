// What the view shows after edits, against a second editor that loads the edited document
// afresh and shows it at the same size, zoom, scroll position and selection: a difference
// is a stale pixel, a line left unpainted, a left-over highlight or a line laid out at a
// height the fresh layout does not give it.
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "editor/WPSetMode.h"
#include "editor/WPToolBar.h"
#include "editor/WPToolCtrl.h"
#include "engine/WPObjEnv.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Streams.h"
#include "platform/testing/FakeClipboard.h"
#include "tests/editor/ImageDifference.h"
#include "tests/editor/RichTextFixture.h"

namespace {

using wptest::Compare;
using wptest::Difference;

// Makes the folder first, because QImage::save does not create missing directories. The results of
// both calls are ignored, so a shot that cannot be written does not fail a test.
void SaveShot(const QImage& img, const std::string& name) {
    QDir().mkpath(WP_SCREENSHOT_DIR);
    img.save(QString::fromStdString(std::string(WP_SCREENSHOT_DIR) + "/" + name));
}

// The text for a failed comparison: a count of 12 in a box at 3,4 that is 5 wide and 6 high gives
// "12 px in 3,4 5x6".
std::string Describe(const Difference& d) {
    return std::to_string(d.count) + " px in " + std::to_string(d.box.x()) + "," + std::to_string(d.box.y()) + " " +
           std::to_string(d.box.width()) + "x" + std::to_string(d.box.height());
}

// Start and FreshImage both read the settings below, so the two editors being compared differ in
// history and not in set-up. A test changes a setting before it calls Check; a change made inside
// a step would reach only the fresh editor.
class RepaintTest : public rttest::RichTextTest {
protected:
    TComponentPtr<TWPToolBar> Bar{TComponent::Create<TWPToolBar>(nullptr, nullptr)};
    // Stays alive after FreshImage returns, because Check still reads its caret and its surface.
    // The next call of FreshImage replaces it.
    TComponentPtr<TWPRichText> Fresh;
    wptest::TFakeClipboard Clip;

    void SetUp() override {
        rttest::RichTextTest::SetUp();
        Bar->SetFontNames({"Arial", "DejaVu Serif"});
        Bar->show();
    }
    // Both editors go before the bar, since Start handed the bar's raw pointer to Edit.
    void TearDown() override {
        Fresh.reset();
        Edit.reset();
        Bar.reset();
        rttest::RichTextTest::TearDown();
    }

    // A new shown editor at zoom z holding rtf.
    bool Wrap = false;
    bool PageBreaks = true;   // shown: the view is painted anew after typing, not moved
    TScrollStyle Bars = ssNone;
    int Width = 360, Height = 220;
    // Like the settings above, applied to both editors before their text is loaded.
    TWPScreenResMode Mode = rmNormal;

    // The settings go in before the text, so the first layout already uses them. The caret is then
    // put at the start, which the key counts in the steps rely on.
    void Start(const std::string& rtf, int z) {
        Edit.reset(TComponent::Create<TWPRichText>(nullptr));
        Show(Width, Height);
        Edit->ForceFocus = true;
        Edit->SetWPToolBar(Bar.get());
        Edit->SetWordWrap(Wrap);
        Edit->SetShowPageBreak(PageBreaks);
        Edit->SetScrollBars(Bars);
        Edit->SetScreenResMode(Mode);
        Edit->SetZooming(z);
        Edit->SetTextFromBuffer(rtf);
        Edit->SetCPAbsolute(0);
        Edit->UpdateEnvironment();
        // Called for its effect only: the loaded text is painted before a step acts, so the step
        // has an existing picture to update.
        Painted(*Edit);
    }

    // Runs the queued events first, since they may ask for more painting, and then does what is
    // still pending. The result refers to the editor's own surface: it changes with later painting
    // and ends with the editor, so take a copy to keep it.
    static const QImage& Painted(TWPRichText& e) {
        QApplication::processEvents();
        e.PaintPending();
        return e.Surface().Image();
    }

    // Leaves the edited editor's save format set to RTF. The string is built from pointer and
    // size, so a zero byte would not cut it short.
    std::string Rtf() {
        TMemoryStream s;
        E().SetTextSaveFormat("RTF");
        E().SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }

    // The edited document in a second editor of the same size and zoom, with the same
    // selection and scroll position, painted whole.
    const QImage& FreshImage() {
        const std::string rtf = Rtf();
        // Selection and caret are read from the edited editor now, because the fresh one starts
        // with neither.
        const int start = E().GetSelStart(), length = E().GetSelLength(), cp = E().GetCPAbsolute();
        Fresh.reset(TComponent::Create<TWPRichText>(nullptr));
        Fresh->resize(Edit->width(), Edit->height());
        Fresh->show();
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Fresh.get()));
        Fresh->ForceFocus = true;
        Fresh->SetWordWrap(Wrap);
        Fresh->SetShowPageBreak(PageBreaks);
        Fresh->SetScrollBars(Bars);
        Fresh->SetScreenResMode(Mode);
        // The zoom comes from the edited editor and not from the one Start was given, because some
        // steps change it: "zoom after edit" begins at 100 and ends at 200.
        Fresh->SetZooming(E().Zooming());
        Fresh->SetTextFromBuffer(rtf);
        if (length > 0)
            Fresh->RtfText()->SetSelection(start, length);
        else
            Fresh->SetCPAbsolute(cp);
        // The scroll position is copied after the caret or selection is set, so that it has the
        // last word over any scrolling that setting them caused. The whole view is then
        // invalidated to be painted at these offsets.
        Fresh->RtfText()->VertScroll = T().VertScroll;
        Fresh->RtfText()->HorzScroll = T().HorzScroll;
        Fresh->Invalidate();
        return Painted(*Fresh);
    }

    // Sends n separate clicks with the same modifiers held, so three Downs with Shift extend the
    // selection three times.
    void Key(Qt::Key k, int n = 1, Qt::KeyboardModifiers m = {}) {
        for (int i = 0; i < n; ++i) QTest::keyClick(Edit.get(), k, m);
    }
    // Hands the editor a list choice directly, without opening the list on the bar. A font size
    // travels in num with an empty str, a font name in str with num 0.
    void ListChoice(TWpSelNr typ, const std::string& str, int num) {
        TWpSelNr t = typ;
        Edit->UpdateEnvironment();
        Edit->DoToolbarSelection(Bar.get(), t, str, num);
    }
    // A real mouse click on the bar's button, so the path from the bar to the editor is exercised
    // too. The environment is updated first because the step's keys have just moved the caret or
    // the selection.
    void Icon(int group, int num) {
        Edit->UpdateEnvironment();
        QTest::mouseClick(Bar->IconButton(group, num), Qt::LeftButton);
    }
    // With changes true, the saved RTF must differ after the step, which catches a step that did
    // nothing. With false nothing is asserted about the RTF, not even that it stayed the same; the
    // picture is compared either way.
    struct Step {
        const char* name;
        bool changes;
        std::function<void()> act;
    };
    // Each step from the document loaded afresh at each zoom; the view after it is the view
    // of the saved result loaded into a new editor.
    void Check(const char* rtf, const std::vector<Step>& steps, std::initializer_list<int> zooms,
               const std::string& label) {
        // Start builds a new editor for each pair of zoom and step, so no step sees the result of
        // another and their order does not matter.
        for (int z : zooms)
            for (const Step& s : steps) {
                const std::string name = label + " " + s.name + " at " + std::to_string(z) + "%";
                SCOPED_TRACE(name);
                Start(rtf, z);
                // Taken from the loaded editor and not from the rtf argument, because the writer
                // need not produce the same bytes as the source for an unchanged document.
                const std::string was = Rtf();
                s.act();
                if (s.changes) {
                    EXPECT_NE(Rtf(), was);
                }
                // A deep copy, so that saving the document and building the second editor cannot
                // alter the picture under test.
                const QImage edited = Painted(*Edit).copy();
                if (Wrap) {
                    // No wrapped line reaches under the scroll bar or past the view.
                    for (PTParagraph p = T().FirstPar; p; p = p->Next) {
                        // Cell paragraphs wrap at their cell's edge, not at the view's, so the
                        // bound below does not apply to them.
                        if (p->Flags & parTableCell) continue;
                        for (PTLine l = p->FirstLine; l; l = l->Next) {
                            // Trailing spaces are left out of the measure, as they may hang over
                            // the edge without being seen. A line "ab  " of length 4 is measured
                            // at k = 2, and one of spaces only at 0.
                            int k = l->Length;
                            while (k > 0 && l->Text[k - 1] == ' ') --k;
                            // The position k is the right side of the last visible character,
                            // which may touch the edge but not pass it.
                            EXPECT_LE(T().CharXOnScreen(p, l, k), T().OriginX + T().ScreenWidth)
                                << std::string(reinterpret_cast<const char*>(l->Text.get()), l->Length);
                        }
                    }
                }
                // FreshImage also sets Fresh, which the caret checks and the second shot below
                // depend on.
                const Difference stale = Compare(edited, FreshImage());
                EXPECT_EQ(stale.count, 0) << Describe(stale);
                // Carets are compared only without a selection: FreshImage passes on a selection's
                // start and length, but not which of its ends holds the caret.
                if (E().GetSelLength() == 0) {
                    EXPECT_EQ(T().CaretY, Fresh->RtfText()->CaretY);
                    EXPECT_EQ(T().CaretX, Fresh->RtfText()->CaretX);
                }
                // Failures are saved, and also the first step at each zoom, so there is a sample
                // to look at when everything passes. Comparing addresses works because s refers to
                // the vector's own element.
                if (stale.count || &s == &steps.front()) {
                    std::string file = name;
                    // "plain typing at 100%" becomes "repaint-plain-typing-at-100--edited.png";
                    // the doubled dash stands for the percent sign and the separator.
                    for (char& c : file)
                        if (c == ' ' || c == '%') c = '-';
                    SaveShot(edited, "repaint-" + file + "-edited.png");
                    SaveShot(Fresh->Surface().Image(), "repaint-" + file + "-fresh.png");
                }
            }
    }

    // Fills the bitmap row by row with one solid colour, so a part left behind or not painted
    // stands out against the text.
    void Picture(int w, int h) {
        TBitmap bmp(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) bmp.ScanLine(y)[x] = pixelRGB(200, 30, 30);
        Edit->ObjectEnv().InsertGraphic(&bmp);
    }
};

// RTF gives font sizes in half points, so fs20 is 10 points and the fs36 heading is 18. The steps
// count lines in this text: from the top, one Down reaches the heading, two the indented words and
// three the first table row. Adding or removing a paragraph here moves their targets.
const char* const kMixed =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\f0\\fs20 "
    "first line of plain text that runs on and wraps at the window edge\\par"
    "\\f1\\fs36 a big heading\\par"
    "\\pard\\li360\\f0\\fs20 indented words\\par"
    "\\trowd\\cellx2000\\cellx4000\\intbl a1\\cell b1\\cell\\row"
    "\\trowd\\cellx2000\\cellx4000\\intbl a2\\cell b2\\cell\\row"
    "\\pard after the table\\par "
    "one\\par two\\par three\\par four\\par five\\par six\\par seven\\par eight\\par nine\\par ten\\par"
    "eleven\\par twelve\\par thirteen\\par fourteen\\par fifteen\\par the end}";

TEST_F(RepaintTest, EditsShowWhatAFreshlyLoadedDocumentShows) {
    // The lambdas capture the fixture by reference and run after Start, so Edit is then the editor
    // of the current run. That also lets the same steps serve both calls of Check.
    const std::vector<Step> steps = {
        {"typing", true, [&] { QTest::keyClicks(Edit.get(), "typed more and more words here"); }},
        {"delete across lines", true, [&] {
             // Starts the selection inside a line, so the deletion joins the rest of one line to
             // the rest of another of a different height.
             Key(Qt::Key_Right, 10);
             Key(Qt::Key_Down, 3, Qt::ShiftModifier);
             Key(Qt::Key_Delete);
         }},
        {"split a paragraph", true, [&] {
             Key(Qt::Key_Right, 5);
             Key(Qt::Key_Return);
         }},
        {"join into the heading", true, [&] {
             // Home puts the caret before the indented words, and Backspace joins them to the
             // taller heading above.
             Key(Qt::Key_Down, 2);
             Key(Qt::Key_Home);
             Key(Qt::Key_Backspace);
         }},
        {"join the heading", true, [&] {
             Key(Qt::Key_Down, 1);
             Key(Qt::Key_End);
             Key(Qt::Key_Delete);
         }},
        {"bigger font", true, [&] {
             Key(Qt::Key_End, 1, Qt::ShiftModifier);
             ListChoice(wpsFontSize, "", 28);
         }},
        {"smaller heading", true, [&] {
             // The heading shrinks from 18 points to 8, so the lines below have to move up.
             Key(Qt::Key_Down, 1);
             Key(Qt::Key_End, 1, Qt::ShiftModifier);
             ListChoice(wpsFontSize, "", 8);
         }},
        {"other font", true, [&] {
             Key(Qt::Key_Down, 1, Qt::ShiftModifier);
             ListChoice(wpsFontName, "DejaVu Serif", 0);
         }},
        {"indent", true, [&] {
             Key(Qt::Key_Down, 1);
             Edit->GetSetModeControl().SetIndentLeft(1440);
         }},
        {"picture", true, [&] {
             Key(Qt::Key_Right, 5);
             Picture(40, 60);
         }},
        {"picture deleted", false, [&] {
             Key(Qt::Key_Right, 5);
             Picture(40, 60);
             // Lets events run while the picture is in the text, so its removal is a change of its
             // own and not merged with the insertion.
             QApplication::processEvents();
             Key(Qt::Key_Backspace);
         }},
        {"row inserted", true, [&] {
             Key(Qt::Key_Down, 3);
             Icon(wpgTable, 8);
         }},
        {"row deleted", true, [&] {
             Key(Qt::Key_Down, 3);
             Icon(wpgTable, 9);
         }},
        {"undo", false, [&] {
             Key(Qt::Key_Right, 10);
             Key(Qt::Key_Down, 3, Qt::ShiftModifier);
             Key(Qt::Key_Delete);
             // Separates the deletion from the undo, which then has to bring the removed lines
             // back into a view already shortened.
             QApplication::processEvents();
             Edit->Undo();
         }},
        {"selection deleted", true, [&] {
             Key(Qt::Key_Down, 2, Qt::ShiftModifier);
             QApplication::processEvents();
             Key(Qt::Key_Backspace);
         }},
        {"selection collapsed", false, [&] {
             // The text stays as it is; only the highlight over the passed lines has to go.
             Key(Qt::Key_Down, 2, Qt::ShiftModifier);
             QApplication::processEvents();
             Key(Qt::Key_Right);
         }},
        {"scrolled then typing", true, [&] {
             // The view is scrolled before the caret moves, so the edit happens with a scroll
             // history that the fresh editor does not have.
             Edit->WMVScroll(1, 0);
             Edit->WMVScroll(1, 0);
             Edit->WMVScroll(1, 0);
             QApplication::processEvents();
             Key(Qt::Key_Down, 12);
             QTest::keyClicks(Edit.get(), "xyz");
             Key(Qt::Key_Return);
         }},
        {"end then back", true, [&] {
             Key(Qt::Key_End, 1, Qt::ControlModifier);
             QApplication::processEvents();
             // Selects upwards from the end, so the caret is at the selection's upper end when
             // Delete comes.
             Key(Qt::Key_Up, 20, Qt::ShiftModifier);
             Key(Qt::Key_Delete);
         }},
        {"typing at the end of a long line", true, [&] {
             Key(Qt::Key_End);
             QTest::keyClicks(Edit.get(), " and on and on");
         }},
        {"long line shortened", true, [&] {
             Key(Qt::Key_End);
             QApplication::processEvents();
             // The first line has 66 characters, so 40 Backspaces leave 26, and the part of the
             // view to the right of them must be cleared.
             Key(Qt::Key_Backspace, 40);
         }},
        {"selection clicked away", false, [&] {
             Key(Qt::Key_Down, 3, Qt::ShiftModifier);
             QApplication::processEvents();
             // A point near the bottom: with the default height of 220, y is 190.
             QTest::mouseClick(Edit.get(), Qt::LeftButton, {}, QPoint(20, Edit->height() - 30));
         }},
        {"selection dragged shorter", false, [&] {
             QTest::mousePress(Edit.get(), Qt::LeftButton, {}, QPoint(10, 8));
             // The drag goes out to 200,120 and then back to 60,40, so the highlight between these
             // two points must be taken off again.
             QTest::mouseMove(Edit.get(), QPoint(200, 120));
             QApplication::processEvents();
             QTest::mouseMove(Edit.get(), QPoint(60, 40));
             QTest::mouseRelease(Edit.get(), Qt::LeftButton, {}, QPoint(60, 40));
         }},
        {"zoom after edit", true, [&] {
             QTest::keyClicks(Edit.get(), "abc");
             QApplication::processEvents();
             Edit->SetZooming(E().Zooming() * 2);
         }},
    };
    Check(kMixed, steps, {100, 150}, "plain");
    // Runs the same steps through the other way of updating the view. The different label keeps
    // these shots from overwriting the first ones.
    PageBreaks = false;
    Check(kMixed, steps, {100}, "plain moved");
}

// Down moves by lines on the screen, so where a step lands depends on how many lines the first
// paragraph wraps into, and that changes with the zoom. The comparison holds wherever the caret
// lands, but a step's name may then fit less well.
const char* const kWrapped =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\f0\\fs20 "
    "a first paragraph of words long enough to wrap over three or four lines of the window "
    "when word wrap is on and the window is narrow\\par"
    "\\pard\\qc a centred line\\par"
    "\\pard\\qr to the right\\par"
    "\\pard\\cbpat2\\shading10000 shaded words\\par"
    "\\pard\\trowd\\cellx1500\\cellx3000\\intbl a cell\\cell b\\cell\\row"
    "\\pard\\sb240\\sa240 spaced\\par"
    "\\pard one\\par two\\par three\\par four\\par five\\par six\\par seven\\par eight\\par the end}";

TEST_F(RepaintTest, EditsOfWrappedAndAlignedLinesShowWhatAFreshlyLoadedDocumentShows) {
    const std::vector<Step> steps = {
        {"typing at the start", true, [&] { QTest::keyClicks(Edit.get(), "more words at the start "); }},
        {"deleting at the start", true, [&] { Key(Qt::Key_Delete, 14); }},
        {"typing centred", true, [&] {
             Key(Qt::Key_Down, 4);
             QTest::keyClicks(Edit.get(), "wider ");
         }},
        {"deleting right aligned", true, [&] {
             Key(Qt::Key_Down, 5);
             Key(Qt::Key_Delete, 3);
         }},
        {"typing in a cell", true, [&] {
             Key(Qt::Key_Down, 7);
             QTest::keyClicks(Edit.get(), "words that wrap inside the cell ");
         }},
        {"cell emptied", true, [&] {
             Key(Qt::Key_Down, 7);
             QTest::keyClicks(Edit.get(), "words that wrap inside the cell ");
             QApplication::processEvents();
             Key(Qt::Key_Home, 1, Qt::ControlModifier | Qt::ShiftModifier);
             Key(Qt::Key_Delete);
         }},
        {"bigger font over lines", true, [&] {
             Key(Qt::Key_Down, 2, Qt::ShiftModifier);
             ListChoice(wpsFontSize, "", 26);
         }},
        {"font shrunk", true, [&] {
             Key(Qt::Key_Down, 2, Qt::ShiftModifier);
             ListChoice(wpsFontSize, "", 6);
         }},
        {"undo of a size", false, [&] {
             // Two edits and two undos. The first undo takes back the "x", the second the font
             // size, whose lines are by then away from the caret.
             Key(Qt::Key_Down, 2, Qt::ShiftModifier);
             ListChoice(wpsFontSize, "", 6);
             QApplication::processEvents();
             Key(Qt::Key_Down, 6);
             QTest::keyClicks(Edit.get(), "x");
             QApplication::processEvents();
             Edit->Undo();
             QApplication::processEvents();
             Edit->Undo();
         }},
        {"space after", true, [&] {
             Key(Qt::Key_Down, 3);
             Edit->GetSetModeControl().SetSpaceAfter(480);
         }},
        {"line spacing", true, [&] {
             Edit->GetSetModeControl().SetSpaceBetween(480);
         }},
        {"right indent", true, [&] {
             Edit->GetSetModeControl().SetIndentRight(1440);
         }},
        {"first line out", true, [&] {
             // The two indents add up: 720 - 720 = 0, so the first line begins at the margin and
             // the wrapped lines hang 720 to its right.
             Edit->GetSetModeControl().SetIndentLeft(720);
             Edit->GetSetModeControl().SetIndentFirst(-720);
         }},
        {"centred", true, [&] { Icon(wpgAlign, 4); }},
        {"bullets", true, [&] {
             Key(Qt::Key_Down, 11);
             Key(Qt::Key_Down, 3, Qt::ShiftModifier);
             Icon(wpgNumbering, 1);
         }},
        {"numbers then enter", true, [&] {
             Key(Qt::Key_Down, 11);
             Key(Qt::Key_Down, 3, Qt::ShiftModifier);
             Icon(wpgNumbering, 2);
             QApplication::processEvents();
             Key(Qt::Key_Right);
             // Goes back up into the numbered paragraphs, so that Return adds one in the middle
             // and the numbers after it have to change.
             Key(Qt::Key_Up, 2);
             Key(Qt::Key_End);
             Key(Qt::Key_Return);
             QTest::keyClicks(Edit.get(), "new");
         }},
        {"numbered item removed", true, [&] {
             Key(Qt::Key_Down, 11);
             Key(Qt::Key_Down, 3, Qt::ShiftModifier);
             Icon(wpgNumbering, 2);
             QApplication::processEvents();
             Key(Qt::Key_Right);
             Key(Qt::Key_Up, 3);
             // Removes a line's worth of text from inside the list, so the numbers below it are
             // affected as well.
             Key(Qt::Key_Down, 1, Qt::ShiftModifier);
             Key(Qt::Key_Delete);
         }},
        {"backspace after the table (refused)", false, [&] {
             // Counted from the end to be free of the first paragraph's wrapping: nine Ups from
             // "the end" pass "eight" to "one" and reach "spaced", the paragraph right after the
             // table.
             Key(Qt::Key_End, 1, Qt::ControlModifier);
             Key(Qt::Key_Up, 9);
             Key(Qt::Key_Home);
             Key(Qt::Key_Backspace);
         }},
        {"page end typing", true, [&] {
             Key(Qt::Key_End, 1, Qt::ControlModifier);
             QApplication::processEvents();
             for (int i = 0; i < 6; ++i) Key(Qt::Key_Return);
             QTest::keyClicks(Edit.get(), "last");
         }},
        {"page end deleted back", true, [&] {
             Key(Qt::Key_End, 1, Qt::ControlModifier);
             QApplication::processEvents();
             // Counting each paragraph end as one, "the end", "eight", "seven", "six" and "five"
             // take 29 Backspaces and the thirtieth takes the "r" of "four", so the document gets
             // several lines shorter.
             Key(Qt::Key_Backspace, 30);
         }},
        {"zoomed in after typing", true, [&] {
             QTest::keyClicks(Edit.get(), "abc ");
             QApplication::processEvents();
             // Integer division: 100 becomes 133 and 200 becomes 266, so the lines wrap at zooms
             // that are not round.
             Edit->SetZooming(E().Zooming() + E().Zooming() / 3);
         }},
        {"zoomed out after typing", true, [&] {
             Key(Qt::Key_End);
             QTest::keyClicks(Edit.get(), " abc");
             QApplication::processEvents();
             // 100 becomes 67 and 200 becomes 134.
             Edit->SetZooming(E().Zooming() - E().Zooming() / 3);
         }},
        {"picture in wrapped text", true, [&] {
             Key(Qt::Key_Right, 20);
             Picture(30, 50);
         }},
    };
    Wrap = true;
    Check(kWrapped, steps, {100, 200}, "wrapped");
    // As the page program shows its pages.
    PageBreaks = false;
    Bars = ssBoth;
    Check(kWrapped, steps, {100, 200}, "wrapped moved");
}

}  // namespace
namespace {

// A row of two cells that wrap over several lines between two paragraphs.
const char* const kRow =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 before the row\\par"
    "\\trowd\\cellx1500\\cellx3000\\intbl words of the first cell that wrap\\cell"
    " the second cell wraps too\\cell\\row"
    "\\pard after the row\\par the end}";

TEST_F(RepaintTest, DeletionsThatCutIntoARowShowWhatAFreshlyLoadedDocumentShows) {
    // Sets the selection by text position, because the steps need exact ends inside cells. Events
    // then run, so the highlight belongs to the view before the deletion.
    auto select = [&](int start, int length) {
        T().SetSelection(start, length);
        QApplication::processEvents();
    };
    const std::vector<Step> steps = {
        {"into the first cell", true, [&] {
             // "before the row" has 14 characters, so the selection starts inside it at 4 and ends
             // at 24, within the 33 characters of the first cell.
             select(4, 20);
             Key(Qt::Key_Delete);
         }},
        {"into the first cell by Backspace", true, [&] {
             select(4, 20);
             Key(Qt::Key_Backspace);
         }},
        {"the first cell joined", true, [&] {
             Key(Qt::Key_End);
             Key(Qt::Key_Delete);
         }},
        {"into the second cell", true, [&] {
             // Ends at 54, past the 14 + 33 characters of the paragraph and the first cell, so it
             // takes in a whole cell and part of the next.
             select(4, 50);
             Key(Qt::Key_Delete);
         }},
        {"from a cell to after the row", true, [&] {
             // The reverse case: starts in the second cell and ends at 90, beyond the row.
             select(50, 40);
             Key(Qt::Key_Delete);
         }},
        {"typed over", true, [&] {
             select(4, 20);
             QTest::keyClicks(Edit.get(), "X");
         }},
        {"cut", true, [&] {
             select(4, 20);
             Edit->CutToClipboard();
         }},
        {"deletion undone", false, [&] {
             select(4, 20);
             Key(Qt::Key_Delete);
             QApplication::processEvents();
             Edit->Undo();
         }},
    };
    Check(kRow, steps, {100}, "row");
    Wrap = true;
    Check(kRow, steps, {100, 200}, "row wrapped");
}

// A text that fits the view until it is zoomed in or a line is added: the scroll bar that
// then appears takes its width from the lines, which wrap again at once.
TEST_F(RepaintTest, LinesWrapAgainWhenTheScrollBarAppearsOrGoes) {
    // Plain text with a carriage return after each paragraph, unlike the RTF used by the other
    // tests.
    std::string text;
    for (int i = 0; i < 7; ++i) {
        text += "line " + std::to_string(i) + " ";
        // Words of varying letters and widths, so the paragraphs do not all break at the same
        // place. For i = 1 and k = 0 the word is "biiim", for i = 2 and k = 0 it is "ciiimm".
        for (int k = 0; k < 14; ++k) text += std::string(1, static_cast<char>('a' + (k + i) % 26)) + "iii" + std::string(static_cast<std::size_t>(i % 3), 'm') + " ";
        text += "\r";
    }
    const std::vector<Step> steps = {
        {"zoomed in", false, [&] { Edit->SetZooming(E().Zooming() + E().Zooming() / 3); }},
        {"lines added", true, [&] {
             Key(Qt::Key_End, 1, Qt::ControlModifier);
             Key(Qt::Key_Return, 8);
         }},
        {"lines deleted", false, [&] {
             Key(Qt::Key_End, 1, Qt::ControlModifier);
             Key(Qt::Key_Return, 8);
             // Lets the taller text take effect before the eight added paragraph ends are removed,
             // so the bar has a chance to come and go.
             QApplication::processEvents();
             Key(Qt::Key_Backspace, 8);
         }},
        {"zoomed out", false, [&] {
             Edit->SetZooming(E().Zooming() + E().Zooming() / 3);
             QApplication::processEvents();
             // An exact 100 and not a third less: 133 - 44 would give 89, not the zoom the step
             // began with.
             Edit->SetZooming(100);
         }},
    };
    Wrap = true;
    // Both settings matter here: without wrapping the bar's width would not change the line
    // breaks, and without scroll bars there would be nothing to appear.
    Bars = ssBoth;
    // Only at 100, the zoom at which the text is meant to fit the view before a step acts.
    Check(text.c_str(), steps, {100}, "scroll bar");
    PageBreaks = false;
    Check(text.c_str(), steps, {100}, "scroll bar moved");
}

}  // namespace
