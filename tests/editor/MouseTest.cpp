// The edit control and the mouse, driven by QTest on the offscreen platform where the whole
// path matters (press, release, double click), and by the control's mouse entries where a
// pixel-exact drag or a modifier in the middle of a drag does: clicks and selections, words
// and hyperlinks, the right button's word, objects clicked, resized and moved, table
// columns dragged, and text dragged within an editor and to another.
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "engine/WPObj.h"
#include "engine/WPObjEnv.h"
#include "engine/WPUndo.h"
#include "platform/core/Bitmap.h"
#include "platform/testing/FakeServices.h"

using namespace edtest;

namespace {

class MouseTest : public EditorTest {
protected:
    int Changes = 0;
    void SetUp() override {
        EditorTest::SetUp();
        E().OnChange = [this](TObject*) { ++Changes; };
    }

    // Client point in the middle of the character at absolute position pos (first paragraph
    // lines only, or the given paragraph).
    QPoint At(int pos, PTParagraph par = nullptr) { return CharPoint(par ? par : T().FirstPar, pos); }

    std::string Selected() {
        std::string s;
        E().GetSelectedText(s);
        return s;
    }

    void DoubleClickAt(QPoint p) {
        QTest::mouseDClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, p);
        QApplication::processEvents();
    }

    // A 96 x 48 pixel picture in the line at position pos, painted so that it has its place.
    PTTextObj InsertPicture(int pos) {
        E().SetCPAbsolute(pos);
        TBitmap bmp(96, 48);
        E().ObjectEnv().InsertGraphic(&bmp);
        Image();
        PTTextObj rec = T().FirstTextObj;
        EXPECT_NE(rec, nullptr);
        EXPECT_GT(rec->WidthPx, 0);
        return rec;
    }

    QPoint CentreOf(PTTextObj r) { return QPoint(r->X + r->WidthPx / 2, r->Y + r->HeightPx / 2); }
};

TEST_F(MouseTest, ClickPlacesTheCursorDragSelectsAndShiftClickExtends) {
    Show();
    Load("hello wide world");
    Image();
    QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, At(3));
    EXPECT_EQ(E().GetCPAbsolute(), 3);
    EXPECT_EQ(Selected(), "");

    QTest::mousePress(Edit.get(), Qt::LeftButton, Qt::NoModifier, At(0));
    QTest::mouseMove(Edit.get(), At(3));
    QTest::mouseMove(Edit.get(), At(5));
    QTest::mouseRelease(Edit.get(), Qt::LeftButton, Qt::NoModifier, At(5));
    EXPECT_EQ(Selected(), "hello");

    // A click without movement drops the selection; Shift-click then extends from the cursor.
    QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, At(6));
    EXPECT_EQ(Selected(), "");
    QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::ShiftModifier, At(10));
    EXPECT_EQ(Selected(), "wide");
    QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::ShiftModifier, At(16));
    EXPECT_EQ(Selected(), "wide world");
}

TEST_F(MouseTest, DoubleClickSelectsTheWordWithNumbersKeepingTheirPoint) {
    Show(400, 120);
    struct Case {
        const char* text;
        int at;
        const char* word;
    };
    const Case cases[] = {
        {"pi 3.14 end", 4, "3.14"},
        {"pi 3.14 end", 9, "end"},
        {"the end.", 5, "end"},
        {"a \"Hello\" b", 5, "Hello"},
        {"x 1,000.5, y", 4, "1,000.5"},
        {"one;two", 5, "two"},
    };
    for (const Case& c : cases) {
        Load(c.text);
        Image();
        DoubleClickAt(At(c.at));
        EXPECT_EQ(Selected(), c.word) << c.text;
    }
}

// A double-clicked word is extended by Shift and the keys from its start, as a word selected
// by dragging over it is: the end at the cursor moves.
TEST_F(MouseTest, ShiftKeysExtendADoubleClickedWordFromItsStart) {
    Show(400, 120);
    struct Case {
        Qt::Key key;
        const char* selected;
    };
    const Case cases[] = {
        {Qt::Key_Left, "thre"},
        {Qt::Key_Right, "three "},
        {Qt::Key_Home, "one two "},
        {Qt::Key_End, "three four five"},
    };
    for (int zoom : {100, 200}) {
        E().SetZooming(zoom);
        for (const Case& c : cases) {
            Load("one two three four five");
            Image();
            // As a person double-clicks: the first click, then the double click and its release.
            const QPoint p = At(9);
            QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, p);
            QTest::mouseDClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, p);
            QTest::mouseRelease(Edit.get(), Qt::LeftButton, Qt::NoModifier, p);
            ASSERT_EQ(Selected(), "three") << zoom;
            QTest::keyClick(Edit.get(), c.key, Qt::ShiftModifier);
            EXPECT_EQ(Selected(), c.selected) << zoom << " key " << c.key;
            // Typing replaces what is selected.
            QTest::keyClicks(Edit.get(), "X");
            std::string expected = "one two three four five";
            expected.replace(expected.find(c.selected), std::string(c.selected).size(), "X");
            EXPECT_EQ(Text(), expected) << zoom << " key " << c.key;
        }
    }
}

TEST_F(MouseTest, DoubleClickOnAHyperlinkReportsItsTextAndTargetAndSelectsNothing) {
    Show(400, 120);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}see linkhttp://t.example here\\par}");
    PTLine l = T().FirstPar->FirstLine;
    for (int i = 4; i < 8; ++i) l->Attrs[i].Style |= afsHyperLink;
    for (int i = 8; i < 24; ++i) l->Attrs[i].Style |= afsHyperLink | afsHidden;
    T().MarkForReformat(T().FirstPar);
    E().ReformatAll();
    Image();
    std::vector<std::string> got;
    E().HyperLinkEvent = [&](TObject* s, const std::string& text, const std::string& stamp, int) {
        EXPECT_EQ(s, Edit.get());
        got = {text, stamp};
    };
    DoubleClickAt(At(6));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "link");
    EXPECT_EQ(got[1], "http://t.example");
    EXPECT_EQ(Selected(), "");
    // One click follows the link only with OneClickHyperlink.
    got.clear();
    QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, At(5));
    EXPECT_TRUE(got.empty());
    E().OneClickHyperlink = true;
    QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, At(5));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "link");
}

TEST_F(MouseTest, RightClickReportsTheWordUnderTheMouse) {
    Show(400, 120);
    struct Case {
        const char* text;
        int at;
        int pos, len;   // len 0: no event
        const char* word;
    };
    const Case cases[] = {
        {"hello, world", 1, 0, 5, "hello"},
        {"hello, world", 4, 0, 5, "hello"},    // the right half of the last letter
        {"say (word) now", 6, 5, 4, "word"},
        {"don't go", 4, 0, 5, "don't"},
        {"a   b", 2, 0, 0, ""},                 // a blank
        {"x \xA1\xA2\xA3 y", 3, 2, 3, "\xA1\xA2\xA3"},   // Thai letters are word characters
    };
    for (const Case& c : cases) {
        Load(c.text);
        Image();
        int pos = -1, len = -1;
        std::string word;
        E().OnMouseDownRight = [&](TObject*, TMouseButton b, TShiftState, int, int, int p, int n, std::string& text,
                                   TAttr&) {
            EXPECT_EQ(b, mbRight);
            pos = p;
            len = n;
            word = text;
        };
        QPoint p = At(c.at);
        if (c.at == 4 && c.len == 5 && c.text[0] == 'h') p.rx() = T().CharX(T().FirstPar, T().FirstPar->FirstLine, 5) - 1;
        QTest::mouseClick(Edit.get(), Qt::RightButton, Qt::NoModifier, p);
        if (c.len == 0) {
            EXPECT_EQ(len, -1) << c.text;
            continue;
        }
        EXPECT_EQ(pos, c.pos) << c.text;
        EXPECT_EQ(len, c.len) << c.text;
        EXPECT_EQ(word, c.word) << c.text;
    }
}

// With the view scrolled sideways, the word of a double click, the right button's word and a
// press that may start a drag are all found under the mouse, not where the unscrolled text is.
TEST_F(MouseTest, AViewScrolledSidewaysFindsTheWordUnderTheMouse) {
    Show(200, 120);
    E().SetWordWrap(false);
    const std::string text = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda";
    for (int zoom : {100, 200}) {
        E().SetZooming(zoom);
        Load(text);
        Image();
        // "theta" near the view's left edge.
        T().ScrollRight(T().CharX(T().FirstPar, T().FirstPar->FirstLine, static_cast<int>(text.find("theta"))) - 20);
        Image();
        ASSERT_LT(T().HorzScroll, 0) << zoom;
        auto onScreen = [&](int pos) { return At(pos) + QPoint(T().HorzScroll, 0); };
        for (const char* word : {"iota", "kappa"}) {
            const int pos = static_cast<int>(text.find(word)) + 2;
            ASSERT_GT(onScreen(pos).x(), 0) << word;
            ASSERT_LT(onScreen(pos).x(), Edit->width()) << word;
            DoubleClickAt(onScreen(pos));
            EXPECT_EQ(Selected(), word) << zoom;

            std::string right;
            E().OnMouseDownRight = [&](TObject*, TMouseButton, TShiftState, int, int, int, int, std::string& w, TAttr&) {
                right = w;
            };
            QTest::mouseClick(Edit.get(), Qt::RightButton, Qt::NoModifier, onScreen(pos));
            EXPECT_EQ(right, word) << zoom;
            E().OnMouseDownRight = nullptr;
        }
        // "theta" is selected: a press on it may start a drag, one on "iota" beside it does not.
        const int theta = static_cast<int>(text.find("theta")), iota = static_cast<int>(text.find("iota"));
        ASSERT_GT(onScreen(theta).x(), 0);
        for (const auto& [pos, drag] : {std::pair{theta + 2, true}, std::pair{iota + 2, false}}) {
            T().SetSelection(theta, 5);
            const QPoint p = onScreen(pos);
            E().MouseDown(mbLeft, ssLeft, p.x(), p.y());
            EXPECT_EQ(E().DragPending, drag) << zoom << " " << pos;
            E().MouseUp(mbLeft, 0, p.x(), p.y());
        }
    }
}

TEST_F(MouseTest, ARightClickHandlerReplacesOrRestylesTheWordOnlyWhenChangesAreAllowed) {
    Show(400, 120);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}teh cat\\par}");
    Image();
    E().OnMouseDownRight = [](TObject*, TMouseButton, TShiftState, int, int, int, int, std::string& text, TAttr&) {
        if (text == "teh") text = "the";
    };
    const int before = Changes;
    E().SetReadOnly(true);
    QTest::mouseClick(Edit.get(), Qt::RightButton, Qt::NoModifier, At(1));
    EXPECT_EQ(Text(), "teh cat|");
    EXPECT_EQ(Changes, before);
    E().SetReadOnly(false);
    QTest::mouseClick(Edit.get(), Qt::RightButton, Qt::NoModifier, At(1));
    EXPECT_EQ(Text(), "the cat|");
    EXPECT_EQ(Changes, before + 1);

    E().OnMouseDownRight = [](TObject*, TMouseButton, TShiftState, int, int, int, int, std::string&, TAttr& atr) {
        atr.Style |= afsBold;
    };
    Image();
    QTest::mouseClick(Edit.get(), Qt::RightButton, Qt::NoModifier, At(5));
    PTLine l = T().FirstPar->FirstLine;
    std::string bold;
    for (int i = 0; i < l->Length; ++i) bold += (l->Attrs[i].Style & afsBold) ? 'b' : '-';
    EXPECT_EQ(bold, "----bbb");
    EXPECT_EQ(Changes, before + 2);
}

// The second click on an object within 500 ms edits it; a later one toggles its selection.
// Elapsed time on the 64-bit clock: the first click ever counts as a first click, also at
// tick 0, and a 32-bit wrap in between changes nothing.
TEST_F(MouseTest, ObjectClicksSelectAndWithin500MsEdit) {
    for (std::uint64_t start : {std::uint64_t{0}, std::uint64_t{0xFFFFFFFFu} - 100}) {
        wptest::TManualClock clock({2024, 1, 1, 0, 0, 0, 0}, start);
        Edit.reset(TComponent::Create<TWPCustomRtfEdit>(nullptr));
        Show(400, 120);
        Load("ab");
        PTTextObj rec = InsertPicture(1);
        std::vector<std::string> log;
        E().OnTextObjectSelect = [&](TObject*, PTTextObj r, bool sel) {
            EXPECT_EQ(r, rec);
            log.push_back(sel ? "select" : "unselect");
        };
        E().OnTextObjectEdit = [&](TObject*, PTTextObj r, bool) {
            EXPECT_EQ(r, rec);
            log.push_back("edit");
        };
        const QPoint c = CentreOf(rec);
        QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, c);
        clock.Advance(499);
        QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, c);
        clock.Advance(500);
        QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, c);
        EXPECT_EQ(log, (std::vector<std::string>{"select", "edit", "select"})) << start;
        EXPECT_TRUE(rec->Selected);
    }
}

TEST_F(MouseTest, HandleDragsResizeInTwipsDownTo72AndOnlyAfterThePreparingPress) {
    Show(400, 160);
    Load("ab");
    PTTextObj rec = InsertPicture(1);
    rec->Selected = true;
    E().ChangeAllowed = false;
    const int right = rec->X + rec->WidthPx - 2, left = rec->X + 1, midY = rec->Y + rec->HeightPx / 2;
    const int bottom = rec->Y + rec->HeightPx - 2;

    // After a load the first handle press only asks the change frame.
    E().MouseDown(mbLeft, ssLeft, right, midY);
    EXPECT_EQ(E().ObjectRecord, nullptr);
    EXPECT_TRUE(E().ChangeAllowed);
    E().MouseUp(mbLeft, 0, right, midY);

    struct Case {
        int x, y;      // the press
        int dx, dy;    // one step
        int dW, dH;    // twips
    };
    const Case cases[] = {
        {right, midY, 3, 0, 45, 0},        // width only
        {left, midY, 3, 0, -45, 0},        // the left handle works the other way
        {right, bottom, 4, -2, -30, -30},  // a corner: the smaller step for both
    };
    for (const Case& c : cases) {
        rec->Selected = true;
        Image();
        const std::int32_t w0 = rec->WidthTW, h0 = rec->HeightTW;
        const int changes = Changes;
        E().MouseDown(mbLeft, ssLeft, c.x, c.y);
        ASSERT_EQ(E().ObjectRecord, rec);
        E().MouseMove(ssLeft, c.x + c.dx, c.y + c.dy);
        EXPECT_EQ(rec->WidthTW - w0, c.dW);
        EXPECT_EQ(rec->HeightTW - h0, c.dH);
        EXPECT_EQ(rec->Obj->WidthTW, rec->WidthTW);
        E().MouseUp(mbLeft, 0, c.x + c.dx, c.y + c.dy);
        EXPECT_EQ(E().ObjectRecord, nullptr);
        EXPECT_EQ(Changes, changes + 1);   // a resize marks the document changed
    }
    // Never below 72 twips.
    rec->Selected = true;
    Image();
    const int x = rec->X + rec->WidthPx - 2, y = rec->Y + rec->HeightPx - 2;
    E().MouseDown(mbLeft, ssLeft, x, y);
    E().MouseMove(ssLeft, x - 500, y - 500);
    E().MouseUp(mbLeft, 0, x - 500, y - 500);
    EXPECT_EQ(rec->WidthTW, 72);
    EXPECT_EQ(rec->HeightTW, 72);

    // A read-only editor never starts a resize.
    E().SetReadOnly(true);
    E().ChangeAllowed = false;
    rec->Selected = true;
    Image();
    for (int i = 0; i < 2; ++i) {
        E().MouseDown(mbLeft, ssLeft, rec->X + rec->WidthPx - 2, rec->Y + rec->HeightPx - 2);
        EXPECT_EQ(E().ObjectRecord, nullptr);
        E().MouseUp(mbLeft, 0, rec->X + rec->WidthPx - 2, rec->Y + rec->HeightPx - 2);
    }
}

TEST_F(MouseTest, AMovedFrameShiftsAPositionedObjectInTwips) {
    Show(400, 160);
    Load("ab");
    PTTextObj rec = InsertPicture(1);
    rec->Anchor = 2;
    rec->RelX = 100;
    rec->RelY = 200;
    E().TextObjectMoved(rec, 2, 1);
    EXPECT_EQ(rec->RelX, 130);
    EXPECT_EQ(rec->RelY, 215);
    // An object anchored to the first paragraph cannot go above it.
    rec->Anchor = 1;
    rec->AnchorPar = 0;
    E().TextObjectMoved(rec, 0, -100);
    EXPECT_EQ(rec->RelY, 0);
}

TEST_F(MouseTest, TextDragsMoveOrCopyAndAShortDragIsAClick) {
    Show(400, 120);
    struct Case {
        TShiftState shift;
        int dropAt;
        const char* result;
    };
    const Case cases[] = {
        {0, 9, " worhellold"},
        {ssCtrl, 9, "hello worhellold"},
        {0, 2, "hello world"},   // inside the dragged text: it stays where it was
        {0, 0, "hello world"},
    };
    for (const Case& c : cases) {
        Load("hello world");
        Image();
        T().SetSelection(0, 5);
        const int changes = Changes;
        const QPoint from = At(1), to = At(c.dropAt);
        E().MouseDown(mbLeft, ssLeft, from.x(), from.y());
        ASSERT_TRUE(E().DragPending);
        E().MouseMove(ssLeft | c.shift, from.x() + 4, from.y() + 3);   // 7: the drag begins
        E().MouseMove(ssLeft | c.shift, to.x(), to.y());
        E().MouseUp(mbLeft, c.shift, to.x(), to.y());
        EXPECT_EQ(Text(), c.result) << c.dropAt;
        if (std::string(c.result) != "hello world") {
            EXPECT_EQ(Changes, changes + 1);
            ASSERT_NE(T().UndoStack, nullptr);
            EXPECT_EQ(T().UndoStack->Kind, wpuDragDrop);
            EXPECT_EQ(T().InsertUndoKind, 0);
            E().Undo();
            EXPECT_EQ(Text(), "hello world");
        }
    }

    // Six pixels is a click: OnMouseDown comes at the release with the press point.
    Load("hello world");
    Image();
    T().SetSelection(0, 5);
    std::vector<QPoint> downs;
    E().OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) { downs.emplace_back(x, y); };
    const QPoint from = At(1);
    E().MouseDown(mbLeft, ssLeft, from.x(), from.y());
    E().MouseMove(ssLeft, from.x() + 3, from.y() + 3);
    EXPECT_TRUE(E().DragPending);
    ASSERT_EQ(downs.size(), 1u);
    E().MouseUp(mbLeft, 0, from.x() + 3, from.y() + 3);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[1], from);
    EXPECT_EQ(Text(), "hello world");
}

TEST_F(MouseTest, TextDraggedToAnotherEditorIsCopiedThereUnlessItIsReadOnly) {
    Show(200, 100);
    Edit->move(0, 0);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\b bold} plain\\par}");
    Image();
    TComponentPtr<TWPCustomRtfEdit> other(TComponent::Create<TWPCustomRtfEdit>(nullptr));
    other->resize(200, 100);
    other->move(300, 0);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
    other->SetTextFromBuffer("xy");
    other->PaintPending();
    int otherChanges = 0;
    other->OnChange = [&](TObject*) { ++otherChanges; };
    const QPoint inOther = Edit->mapFromGlobal(other->mapToGlobal(QPoint(2, 5)));

    for (bool readOnly : {true, false}) {
        other->SetReadOnly(readOnly);
        T().SetSelection(0, 4);
        const QPoint from = At(1);
        E().MouseDown(mbLeft, ssLeft, from.x(), from.y());
        E().MouseMove(ssLeft, from.x() + 10, from.y());
        E().MouseMove(ssLeft, inOther.x(), inOther.y());
        E().MouseUp(mbLeft, 0, inOther.x(), inOther.y());
        std::string o;
        for (PTLine l = other->RtfText()->FirstPar->FirstLine; l; l = l->Next) o.append(l->Str());
        EXPECT_EQ(Text(), "bold plain|");
        if (readOnly) {
            EXPECT_EQ(o, "xy");
            EXPECT_EQ(otherChanges, 0);
        } else {
            EXPECT_EQ(o, "boldxy");
            EXPECT_TRUE(other->RtfText()->FirstPar->FirstLine->Attrs[0].Style & afsBold);
            EXPECT_EQ(otherChanges, 1);
        }
    }
}

TEST_F(MouseTest, EscapeCancelsATextDrag) {
    Show(400, 120);
    Load("hello world");
    Image();
    T().SetSelection(0, 5);
    const QPoint from = At(1), to = At(9);
    E().MouseDown(mbLeft, ssLeft, from.x(), from.y());
    E().MouseMove(ssLeft, from.x() + 10, from.y());
    QTest::keyClick(Edit.get(), Qt::Key_Escape);
    E().MouseMove(ssLeft, to.x(), to.y());
    E().MouseUp(mbLeft, 0, to.x(), to.y());
    EXPECT_EQ(Text(), "hello world");
}

TEST_F(MouseTest, ATableCellBorderIsDraggedWithTheSplitCursor) {
    Show(400, 160);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx2000\\cellx4000\\intbl A\\cell B\\cell\\row"
         "\\trowd\\cellx2000\\cellx4000\\intbl C\\cell D\\cell\\row\\pard after\\par}");
    Image();
    PTParagraph a = T().FirstPar;
    PTParagraph c = a->Next->Next;
    const TParObjectTable* cellA = TWPRTFTextPaint::FindParObjectTable(a);
    const TParObjectTable* cellC = TWPRTFTextPaint::FindParObjectTable(c);
    ASSERT_TRUE(cellA && cellC);
    const int w0 = cellA->Right - cellA->Left;
    const int border = cellA->Right - 1, y = a->FirstLine->Y + a->FirstLine->Height / 2;
    E().MouseMove(0, border, y);
    EXPECT_EQ(E().Cursor(), crHSplit);
    E().MouseDown(mbLeft, ssLeft, border, y);
    E().MouseMove(ssLeft, border + 30, y);
    E().MouseUp(mbLeft, 0, border + 30, y);
    EXPECT_TRUE(E().ColumnChanged);
    EXPECT_GT(cellA->Right - cellA->Left, w0 + 20);
    // The whole column follows.
    EXPECT_EQ(cellC->Right - cellC->Left, cellA->Right - cellA->Left);
}

// What a person sees after selecting with the mouse: a word selected by a double click, a
// picture selected by a click with its handles, and the vertical scroll bar of a long text.
TEST_F(MouseTest, ScreenshotOfMouseSelectionsAndTheScrollBar) {
    Show(320, 160);
    E().SetScrollBars(ssVertical);
    std::string doc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}pick a word here\\par ";
    for (int i = 0; i < 30; ++i) doc += "more text\\par ";
    doc += "}";
    Load(doc);
    Image();
    PTTextObj rec = InsertPicture(16);
    QTest::mouseClick(Edit.get(), Qt::LeftButton, Qt::NoModifier, CentreOf(rec));
    ASSERT_TRUE(rec->Selected);
    Image();
    DoubleClickAt(At(7));
    ASSERT_EQ(Selected(), "word");
    QApplication::processEvents();
    const QImage shot = E().grab().toImage();
    const QString dir = QStringLiteral(WP_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/edit-control-mouse.png")));

    ASSERT_FALSE(E().VertScrollBar()->isHidden());
    const QImage& img = Image();
    // The selected word is drawn inverted: its middle is not the window colour.
    const QPoint w = At(7);
    EXPECT_NE(img.pixel(w.x(), w.y()), Rgb(clWindow));
    // Outside the word the background stays.
    EXPECT_EQ(img.pixel(At(1).x(), T().FirstPar->FirstLine->Y + 1), Rgb(clWindow));
    // The bar stands right of the text area, which ends before it.
    EXPECT_EQ(E().ClientWidth(), 320 - E().VertScrollBar()->width());
    EXPECT_EQ(shot.width(), 320);
}

}  // namespace
// The pointer resting on a column border keeps that cell for the press that starts the drag.
// When the keyboard dropped the table meanwhile (a new text, the rows deleted, also with the
// button already down on the border), the press and the drag must not reach for the cell
// that is gone.
TEST_F(MouseTest, AColumnBorderHoveredBeforeTheTableWentStartsNoDrag) {
    const std::string table = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard before\\par\\trowd\\cellx2000\\cellx4000"
                              "\\intbl A\\cell B\\cell\\row\\pard after\\par}";
    struct Case {
        const char* name;
        std::function<void()> dropTable;
        bool pressedFirst;
    };
    auto deleteRows = [&] {
        T().SetSelection(0, 13);
        QTest::keyClick(Edit.get(), Qt::Key_Delete);
    };
    const Case cases[] = {
        {"a new text", [&] { Load("plain new text"); }, false},
        {"the rows deleted", deleteRows, false},
        {"the rows deleted under the held button", deleteRows, true},
    };
    Show(400, 160);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(table);
        Image();
        PTParagraph a = T().FirstPar->Next;
        const TParObjectTable* cellA = TWPRTFTextPaint::FindParObjectTable(a);
        ASSERT_TRUE(cellA);
        const int border = cellA->Right - 1, y = a->FirstLine->Y + a->FirstLine->Height / 2;
        E().MouseMove(0, border, y);
        ASSERT_EQ(E().Cursor(), crHSplit);
        if (c.pressedFirst) E().MouseDown(mbLeft, ssLeft, border, y);
        c.dropTable();
        const std::string left = Text();
        ASSERT_EQ(left.find('A'), std::string::npos);
        Image();
        if (!c.pressedFirst) E().MouseDown(mbLeft, ssLeft, border, y);
        E().MouseMove(ssLeft, border + 30, y);
        E().MouseUp(mbLeft, 0, border + 30, y);
        EXPECT_FALSE(E().ColumnChanged);
        EXPECT_EQ(Text(), left);
    }
}

// A picture's handle held while a new text comes (a shortcut for New or Open): the drag
// goes on over the new text, never with the picture of the old one.
TEST_F(MouseTest, AHandleHeldWhileANewTextComesResizesNothing) {
    Show(400, 160);
    Load("ab");
    PTTextObj rec = InsertPicture(1);
    rec->Selected = true;
    E().ChangeAllowed = true;
    Image();
    const int right = rec->X + rec->WidthPx - 2, midY = rec->Y + rec->HeightPx / 2;
    E().MouseDown(mbLeft, ssLeft, right, midY);
    ASSERT_EQ(E().ObjectRecord, rec);
    Load("plain new text");
    const int changes = Changes;
    EXPECT_EQ(E().ObjectRecord, nullptr);
    E().MouseMove(ssLeft, right + 5, midY);
    E().MouseUp(mbLeft, 0, right + 5, midY);
    EXPECT_EQ(Text(), "plain new text");
    EXPECT_EQ(Changes, changes) << "no resize was reported";
}
