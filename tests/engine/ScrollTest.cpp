// Scrolling, the scroll-bar codes, keeping the cursor visible and clicks into the view.
#include <climits>

#include "engine/WPObj.h"
#include "tests/engine/ViewFixture.h"

namespace {

class ScrollTest : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        Pars = BuildLines(62);
        Calls.clear();
    }
    std::vector<PTParagraph> Pars;
};

TEST_F(ScrollTest, VerticalCodesWalkThePageAndStopAtTheEnd) {
    ASSERT_EQ(T->TextHeight, 992);
    struct Step {
        std::uint8_t code;
        int expected;
    } steps[] = {{3, 300}, {3, 600}, {3, 692}, {3, 692}, {1, 692}, {0, 676}, {2, 376},
                 {6, 0},   {7, 776}, {6, 0},   {1, 16}};
    for (const Step& s : steps) {
        T->VScroll(s.code, 0);
        EXPECT_EQ(T->VertScroll, s.expected) << "code " << int(s.code);
    }
    T->VScroll(5, 200);   // thumb track
    EXPECT_EQ(T->VertScroll, 200);
    T->VScroll(5, 700);   // more than a view: the view starts with a line
    EXPECT_EQ(T->VertScroll, 688);
    T->VScroll(4, 120);
    EXPECT_EQ(T->VertScroll, 120);
}

TEST_F(ScrollTest, LineUpAtTheTopStillHidesAndShowsTheCaret) {
    T->VScroll(0, 0);
    EXPECT_EQ(T->VertScroll, 0);
    // Hidden and shown around the (empty) move; shown once more by the caret update.
    EXPECT_EQ(Calls["hide"], 1);
    EXPECT_EQ(Calls["show"], 2);
    EXPECT_EQ(Calls["vbar"], 1);
    EXPECT_FALSE(T->CaretFrozen);
}

TEST_F(ScrollTest, HorizontalCodesStopAtTheTextsRightEdge) {
    T->WrapWidth = 1000;
    T->HScroll(7, 0);
    EXPECT_EQ(T->HorzScroll, -600);
    T->HScroll(6, 0);
    EXPECT_EQ(T->HorzScroll, 0);
    T->HScroll(3, 0);
    EXPECT_EQ(T->HorzScroll, -300);
    T->HScroll(2, 0);
    EXPECT_EQ(T->HorzScroll, 0);
    T->HScroll(5, 250);
    EXPECT_EQ(T->HorzScroll, -250);
    T->HScroll(1, 0);
    EXPECT_EQ(T->HorzScroll, -266);
    int offset = 1;
    T->OnRulerOffset = [&](TObject*, int o) { offset = o; };
    T->HScroll(0, 0);
    EXPECT_EQ(T->HorzScroll, -250);
    EXPECT_EQ(offset, -250);

    // A text narrower than the view does not scroll and tells nobody.
    T->HScroll(6, 0);
    T->WrapWidth = 300;
    Calls.clear();
    T->HScroll(7, 0);
    EXPECT_EQ(T->HorzScroll, 0);
    EXPECT_TRUE(Calls.empty());
}

TEST_F(ScrollTest, ZoomingOutTakesBackAScrollPastTheTextsRightEdge) {
    // Text 8640 twips: 578 px wide at zoom 100 (576 + 2), 1154 at 200, 290 at 50, in a view
    // of 400. A zoom that leaves the view scrolled past the text's right edge scrolls back
    // as far as the text allows, and the ruler hears of it; a scroll still inside is kept.
    T->WordWrap = false;
    ASSERT_TRUE(T->SetPageSizeAndMargins(1800, 1800, -1000, -1000, 12240, -1000));
    struct Case {
        std::int32_t scrolled;   // at zoom 200; 0: to the end
        std::int32_t zoom, after;
    };
    const Case cases[] = {{0, 100, -178}, {0, 50, 0}, {-100, 100, -100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        T->SetZooming(200);
        ASSERT_EQ(T->WrapWidth, 1154);
        T->HScroll(6, 0);
        if (c.scrolled == 0) {
            T->HScroll(7, 0);
        } else {
            T->HScroll(5, -c.scrolled);
        }
        const std::int32_t before = T->HorzScroll;
        ASSERT_EQ(before, c.scrolled == 0 ? 400 - 1154 : c.scrolled);
        int offset = 1;
        T->OnRulerOffset = [&](TObject*, int o) { offset = o; };
        T->SetZooming(c.zoom);
        EXPECT_EQ(T->HorzScroll, c.after);
        EXPECT_EQ(offset, c.after == before ? 1 : c.after);
        T->OnRulerOffset = nullptr;
    }
}

TEST_F(ScrollTest, RefusalsByOption) {
    T->OptionFlags |= wpoRenderingPage;
    for (std::uint8_t code = 0; code <= 8; ++code) {
        T->VScroll(code, 100);
        T->HScroll(code, 100);
    }
    EXPECT_EQ(T->VertScroll, 0);
    EXPECT_EQ(T->HorzScroll, 0);
    T->OptionFlags = wpoNoScrollBarUpdate;
    T->WrapWidth = 1000;
    T->ScrollDown(50);
    T->ScrollRight(50);
    EXPECT_EQ(T->VertScroll, 0);
    EXPECT_EQ(T->HorzScroll, 0);
}

TEST_F(ScrollTest, ScrollToTheEndDoesNotOverflowAtAnyZoom) {
    // In rm1440 at zoom 10 a layout unit is a tenth of a twip: the scroll bar's "to the
    // end" distance is far beyond 32 bits in layout units.
    for (int zoom : {10, 500}) {
        T->Clear();
        T->ScreenResMode = rm1440;
        T->Zooming = zoom;
        T->UpdateResolution();
        T->LayoutHeight = T->ScaleToLayout(T->ScreenHeight);
        auto pars = BuildLines(62);
        T->EnsureLayout();
        PTLine last = TWPRTFText::LastLine(pars[61]);
        T->VScroll(7, 0);
        EXPECT_EQ(T->VertScroll, std::max(last->Y - (T->LayoutHeight / 3) * 2, 0)) << zoom;
        T->ScrollDown(INT_MAX);
        EXPECT_EQ(T->VertScroll, std::max(last->Y - (T->LayoutHeight / 3) * 2, 0)) << zoom;
        T->VScroll(6, 0);
        EXPECT_EQ(T->VertScroll, 0) << zoom;
        T->WrapWidth = T->LayoutWidth * 3;
        T->HScroll(7, 0);
        EXPECT_EQ(T->HorzScroll, -(T->WrapWidth - T->LayoutWidth)) << zoom;
    }
}

TEST_F(ScrollTest, ShowCursorScrollsTheCursorLineIntoView) {
    // Line at 290 (height 16): it ends 6 px above the bottom afterwards.
    PTLine l = Pars[18]->FirstLine;
    l->Y = 290;
    T->CursorPar = Pars[18];
    T->CursorLine = l;
    T->ShowCursor();
    EXPECT_EQ(T->VertScroll, 12);

    T->VertScroll = 100;
    T->CursorPar = Pars[3];
    T->CursorLine = Pars[3]->FirstLine;
    ASSERT_EQ(T->CursorLine->Y, 48);
    T->ShowCursor();
    EXPECT_EQ(T->VertScroll, 48);
}

TEST_F(ScrollTest, ShowCursorHorizontally) {
    FillLine(*T, Pars[0]->FirstLine, std::string(50, 'x'), Plain());
    T->MarkForReformat(Pars[0]);
    T->SetWordWrap(false);
    T->LayoutWidth = 300;
    T->WrapWidth = 2000;
    T->HorzScroll = -500;
    T->CursorPos = 45;
    const int x = T->CharX(Pars[0], Pars[0]->FirstLine, 45);
    ASSERT_EQ(x, 451);
    T->ShowCursor();
    // v = 451 - 500 = -49: the caret goes to a third of the view.
    EXPECT_EQ(T->HorzScroll, -500 + 100 + 49);
    EXPECT_EQ(T->CaretX + T->HorzScroll, 100);

    // Right of the view: two thirds without word wrap, no scroll with it.
    T->HorzScroll = 0;
    T->ShowCursor();
    EXPECT_EQ(T->CaretX + T->HorzScroll, 200);
    T->HorzScroll = 0;
    T->WordWrap = true;
    T->ShowCursor();
    EXPECT_EQ(T->HorzScroll, 0);
}

// A line taller than the view with its text at its top, as the cell beside a taller one
// is: moving to it, from above or below or by a click, leaves its caret in sight.
TEST_F(ScrollTest, TheCaretOfALineTallerThanTheViewStaysInSight) {
    struct Case {
        const char* how;
        int lineY, vertScroll, clickY;   // clickY < 0: ShowCursor alone
    };
    const Case cases[] = {
        {"line below the view", 320, 200, -1},
        {"line top above the view", 320, 500, -1},
        {"click into the line", 320, 300, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        PTLine tall = Pars[20]->FirstLine;
        tall->Y = c.lineY;
        tall->Height = 400;   // the view is 300 high
        T->VertScroll = c.vertScroll;
        if (c.clickY >= 0) {
            T->CursorPar = Pars[0];
            T->CursorLine = Pars[0]->FirstLine;
            // Where the tall line is found: the lines after it start below it.
            for (int k = 21; k < int(Pars.size()); ++k) Pars[k]->FirstLine->Y = 720 + (k - 21) * 16;
            T->SetCursorToXY(15, c.clickY, false, true);
            ASSERT_EQ(T->CursorLine, tall);
        } else {
            T->CursorPar = Pars[20];
            T->CursorLine = tall;
            T->CursorPos = 0;
            T->ShowCursor();
        }
        const int top = T->CaretY - T->ScaleToLayout(T->OriginY);
        EXPECT_GE(top, T->VertScroll);
        EXPECT_LE(top + T->CaretHeight, T->VertScroll + T->LayoutHeight);
        if (c.clickY >= 0) {
            EXPECT_EQ(T->VertScroll, 300) << "the clicked text stays where it was";
        }
    }
}

// A long jump starts the view with a line, but not back at the start of a line taller than
// the view (a tall picture or table row): that would undo the jump, and the line after it
// or the part of it scrolled to would never come into view.
TEST_F(ScrollTest, ALongJumpIntoALineTallerThanTheViewStaysThere) {
    PTLine tall = Pars[20]->FirstLine;
    tall->Y = 320;
    tall->Height = 1200;   // the view is 300 high
    for (int k = 21; k < int(Pars.size()); ++k) Pars[k]->FirstLine->Y = 1520 + (k - 21) * 16;
    T->TextHeight = 1520 + (int(Pars.size()) - 21) * 16;

    // The cursor goes to the line after the tall one, the view showing the tall one's top.
    T->VertScroll = 320;
    T->CursorPar = Pars[21];
    T->CursorLine = Pars[21]->FirstLine;
    T->CursorPos = 0;
    T->ShowCursor();
    EXPECT_LE(T->VertScroll, 1520);
    EXPECT_GE(T->VertScroll + T->LayoutHeight, 1520 + 16) << "the cursor line is in view";

    // The thumb dragged into the middle of the tall line shows that part of it.
    struct Step {
        int thumb, expected;
    } steps[] = {{0, 0}, {900, 900}, {1300, 1300}, {500, 500}, {0, 0}, {1600, 1600}};
    for (const Step& s : steps) {
        T->VScroll(5, s.thumb);
        EXPECT_EQ(T->VertScroll, s.expected) << "thumb " << s.thumb;
    }
    // Lines that fit the view still start it.
    T->VScroll(5, 0);
    T->VScroll(5, 1700);
    EXPECT_EQ(T->VertScroll, 1696);
}

// A long jump to the cursor starts the view with a line; when that line is a tall one
// (a big heading), starting the view with it must not push the cursor line back out.
TEST_F(ScrollTest, ALongJumpToTheCursorPastATallLineShowsTheCursorLine) {
    Pars[50]->FirstLine->Height = 250;   // the view is 300 high
    for (int k = 51; k < int(Pars.size()); ++k) Pars[k]->FirstLine->Y = 1050 + (k - 51) * 16;
    T->TextHeight = 1050 + (int(Pars.size()) - 51) * 16;
    for (int target : {55, 53, 60}) {
        SCOPED_TRACE(target);
        T->VertScroll = 0;
        T->CursorPar = Pars[target];
        T->CursorLine = Pars[target]->FirstLine;
        T->CursorPos = 0;
        T->ShowCursor();
        const int y = T->CursorLine->Y;
        EXPECT_GE(y, T->VertScroll);
        EXPECT_LE(y + T->CursorLine->Height, T->VertScroll + T->LayoutHeight) << "the cursor line is in view";
    }
}

TEST_F(ScrollTest, PositionEventsOnlyWhenTheScreenPositionChanged) {
    T->CursorPar = Pars[2];
    T->CursorLine = Pars[2]->FirstLine;
    T->ShowCursor();
    EXPECT_EQ(Calls["ypos"], 1);
    EXPECT_EQ(Calls["xpos"], 1);
    T->ShowCursor();
    EXPECT_EQ(Calls["ypos"], 1);
    EXPECT_EQ(Calls["xpos"], 1);
    T->CursorPos = 1;
    T->ShowCursor();
    EXPECT_EQ(Calls["ypos"], 1);
    EXPECT_EQ(Calls["xpos"], 2);
}

TEST_F(ScrollTest, ClickFindsTheLineWithTheOnePixelConvention) {
    struct Case {
        int y;
        int par;   // -1: the cursor stays
    } cases[] = {{20, 1}, {16, 0}, {32, 1}, {33, 2}, {0, -1}, {5000, -1}};
    for (const Case& c : cases) {
        T->CursorPar = Pars[40];
        T->CursorLine = Pars[40]->FirstLine;
        T->CursorPos = 0;
        T->VertScroll = 0;
        T->SetCursorToXY(15, c.y, false, false);
        const PTParagraph want = c.par < 0 ? Pars[40] : Pars[c.par];
        EXPECT_EQ(T->CursorPar, want) << "y " << c.y;
        if (c.par >= 0) {
            EXPECT_EQ(T->CursorPos, 1) << "y " << c.y;
        }
    }
    // Scrolled: the same point of the view is a line further down the text.
    T->VertScroll = 32;
    T->SetCursorToXY(0, 20, false, false);
    EXPECT_EQ(T->CursorPar, Pars[3]);
}

TEST_F(ScrollTest, ExtendingClicksSetTheAnchorThenMoveTheEnd) {
    T->SelAnchorSet = false;
    T->SetCursorToXY(15, 20, true, false);
    EXPECT_TRUE(T->SelAnchorSet);
    EXPECT_EQ(T->SelStartPar, Pars[1]);
    EXPECT_EQ(T->SelStartPos, 1);
    EXPECT_EQ(T->SelEndPar, nullptr);
    T->SetCursorToXY(25, 52, true, false);
    EXPECT_EQ(T->SelStartPar, Pars[1]);
    EXPECT_EQ(T->SelEndPar, Pars[3]);
    EXPECT_EQ(T->SelEndPos, 2);
    // A click without extend ends the extension; the selection stays until a new anchor.
    T->SetCursorToXY(5, 70, false, false);
    EXPECT_FALSE(T->SelAnchorSet);

    // A mouse-down where the cursor already stands still anchors there.
    T->SelAnchorSet = false;
    T->SetCursorToXY(5, 70, true, false);
    EXPECT_EQ(T->SelStartPar, T->CursorPar);
    EXPECT_EQ(T->SelEndPar, nullptr);
}

TEST_F(ScrollTest, BlockedCursorIgnoresClicks) {
    T->OptionFlags |= wpoCursorBlocked;
    T->SetCursorToXY(15, 20, false, false);
    EXPECT_EQ(T->CursorPar, Pars[0]);
}

// An object with a window control, as form fields have; the object frees it.
class ControlObject : public TWPObject {
public:
    using TWPObject::TWPObject;
    TControl* GetControl() override { return FControl; }
    void SetControl(TControl* c) override { FControl = c; }
    TControl* FControl = new TControl;
    TControl& Control = *FControl;
};

TEST_F(ScrollTest, MovedPixelsTakeTheShownObjectControlsAlong) {
    auto* shown = new ControlObject;
    auto* hidden = new ControlObject;
    T->AddTextObj(shown);
    T->AddTextObj(shown);   // a second placeholder of the same object moves it once
    T->AddTextObj(hidden);
    shown->Control.SetBounds(10, 100, 50, 20);
    shown->ScreenRect = Rect(10, 100, 60, 120);
    hidden->Control.SetBounds(10, 200, 50, 20);
    hidden->Control.Hide();
    T->ScrollDown(20);
    EXPECT_EQ(shown->Control.BoundsRect(), Rect(10, 80, 60, 100));
    EXPECT_EQ(shown->ScreenRect, Rect(10, 80, 60, 100));
    EXPECT_EQ(hidden->Control.BoundsRect(), Rect(10, 200, 60, 220));
    T->WrapWidth = 1000;
    T->ScrollRight(30);
    EXPECT_EQ(shown->Control.BoundsRect(), Rect(-20, 80, 30, 100));
    // A scroll that repaints leaves the controls to painting, which places them anew.
    Dev.CanScroll = false;
    T->ScrollUp(20);
    EXPECT_EQ(shown->Control.BoundsRect(), Rect(-20, 80, 30, 100));
}

TEST_F(ScrollTest, SmallScrollsMovePixelsAndLargeOnesDoNot) {
    Dev.Clear();
    T->ScrollDown(20);
    int scrolls = 0;
    for (const TDrawCall& c : Dev.Calls())
        if (c.Kind == TDrawKind::Scroll) {
            ++scrolls;
            EXPECT_EQ(c.Delta.Y, -20);
        }
    EXPECT_EQ(scrolls, 1);
    Dev.Clear();
    T->ScrollDown(300);
    T->OptionFlags |= wpoTransparent;
    T->ScrollUp(20);
    for (const TDrawCall& c : Dev.Calls()) EXPECT_NE(c.Kind, TDrawKind::Scroll);
}

}  // namespace
