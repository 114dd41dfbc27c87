// The background picture, objects in the view and the table of their areas, placeholders,
// positioned objects, object rectangles and object selection, on the recording device.
#include <gtest/gtest.h>

#include <stdexcept>

#include "PaintFixture.h"
#include "engine/WPObj.h"
#include "platform/core/Bitmap.h"

namespace {

// Records where it was painted; raises when told to.
class RecordingObject : public TWPObject {
public:
    using TWPObject::TWPObject;
    // Throws before it records anything, so a failed paint leaves Painted unchanged. CanvasRect
    // must already hold the target rectangle when this is called.
    void Paint() override {
        if (Fail) throw std::runtime_error("broken picture");
        Painted.push_back(CanvasRect);
    }
    bool Fail = false;
    std::vector<TRect> Painted;
};

class PaintObjects : public PaintFixture {
protected:
    // Hands the new object to the engine and returns its record. The caller keeps obj just to look
    // at it and does not delete it.
    PTTextObj AddObject(RecordingObject*& obj) {
        obj = new RecordingObject;
        return T->AddTextObj(obj);
    }

    // A line holding "a", the object character of rec, and "b".
    PTParagraph LineWithObject(PTTextObj rec) {
        // The literal is split because a hex escape takes every hex digit that follows: written in
        // one piece, "b" would become part of the character code.
        PTParagraph p = One("a\x01" "b", Plain());
        PTLine l = p->FirstLine;
        l->Attrs[1].Style |= afsIsObject;
        // The tag holds the record's number, which is how the character in the text finds its
        // object.
        l->Attrs[1].Tag = rec->Number;
        T->MarkForReformat(p);
        // Laying out again gives the object character its size. Wrapping can replace the lines, so
        // callers take FirstLine from the returned paragraph.
        T->ReformatMarked(true);
        return p;
    }

    std::vector<TDrawCall> Bitmaps() const { return Dev.CallsOf(TDrawKind::Bitmap); }
};

TEST_F(PaintObjects, BackgroundAnswersWithoutDrawingForTransparentOrNoPicture) {
    const TRect r{0, 0, 25, 15};
    EXPECT_FALSE(T->PaintBackground(Cv.get(), r, 0, 0));   // no picture
    // A picture without width or without height counts as no picture, so the answer stays false.
    T->BackgroundBitmap = std::make_shared<TBitmap>(0, 10);
    EXPECT_FALSE(T->PaintBackground(Cv.get(), r, 0, 0));
    T->BackgroundBitmap = std::make_shared<TBitmap>(10, 0);
    EXPECT_FALSE(T->PaintBackground(Cv.get(), r, 0, 0));
    for (std::uint32_t bit : {wpoTransparent, wpoNoMarginFill}) {
        T->OptionFlags |= bit;
        // True does not mean that something was drawn: with either option the background is
        // settled without a single bitmap call, as the empty list at the end confirms.
        EXPECT_TRUE(T->PaintBackground(Cv.get(), r, 0, 0));
        T->OptionFlags &= ~bit;
    }
    EXPECT_TRUE(Bitmaps().empty());
}

TEST_F(PaintObjects, BackgroundTilesFromItsOriginOrWithTheScroll) {
    T->BackgroundBitmap = std::make_shared<TBitmap>(10, 10);
    struct Piece {
        TRect dst, src;
    };
    auto tiles = [&](int offsetY, bool scrolling, std::int32_t vert) {
        Dev.Clear();
        T->BackgroundScrolling = scrolling;
        T->VertScroll = vert;
        EXPECT_TRUE(T->PaintBackground(Cv.get(), TRect{0, 0, 25, 15}, 0, offsetY));
        std::vector<Piece> out;
        for (const TDrawCall& b : Bitmaps()) out.push_back({b.Rect, b.SourceRect});
        return out;
    };
    auto fixed = tiles(0, false, 3);
    // An area of 25 x 15 under tiles of 10 x 10 takes three columns and two rows. The last column
    // is cut to 5 px and the last row to 5 px; the scroll of 3 has no effect on a fixed
    // background.
    ASSERT_EQ(fixed.size(), 6u);
    const TRect dst[] = {{0, 0, 10, 10}, {10, 0, 20, 10}, {20, 0, 25, 10},
                         {0, 10, 10, 15}, {10, 10, 20, 15}, {20, 10, 25, 15}};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(fixed[k].dst, dst[k]) << k;
        EXPECT_EQ(fixed[k].src.Width(), dst[k].Width()) << k;
        EXPECT_EQ(fixed[k].src.Top, 0) << k;
    }
    auto moving = tiles(0, true, 3);
    ASSERT_EQ(moving.size(), 6u);
    // Scrolled by 3, the first row shows picture rows 3 to 10, 7 px high. The second row therefore
    // starts at 7 and needs 8 px to reach 15.
    EXPECT_EQ(moving[0].src, (TRect{0, 3, 10, 10}));
    EXPECT_EQ(moving[3].src, (TRect{0, 0, 10, 8}));
    EXPECT_EQ(moving[3].dst.Top, 7);
    // A band that starts above the origin still starts inside the picture.
    auto above = tiles(-3, false, 0);
    ASSERT_FALSE(above.empty());
    // An offset of -3 wraps around the picture height of 10 to row 7, so the source rectangle
    // never starts at a negative row.
    EXPECT_EQ(above[0].src, (TRect{0, 7, 10, 10}));
}

// A picture of a pixel or two is not copied pixel by pixel: a few pieces cover the area,
// each from inside a picture whose pixels repeat the small one.
TEST_F(PaintObjects, ATinyBackgroundIsTiledInFewPieces) {
    struct Case {
        std::int32_t w, h;
    };
    for (Case c : {Case{1, 1}, Case{3, 2}, Case{1, 40}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto bmp = std::make_shared<TBitmap>(c.w, c.h);
        for (std::int32_t y = 0; y < c.h; ++y)
            for (std::int32_t x = 0; x < c.w; ++x) bmp->SetPixel(x, y, pixelRGB(x, y, 7));
        T->BackgroundBitmap = bmp;
        for (bool scrolling : {false, true}) {
            T->BackgroundScrolling = scrolling;
            T->VertScroll = 5;
            Dev.Clear();
            // 200 x 100 px from an origin that is not a multiple of the tile sizes. Copied one by
            // one, the 1 x 1 picture would need 20,000 pieces.
            const TRect area{3, 1, 203, 101};
            EXPECT_TRUE(T->PaintBackground(Cv.get(), area, 0, 0));
            const std::vector<TDrawCall> pieces = Bitmaps();
            EXPECT_LE(pieces.size(), 64u);
            std::int64_t covered = 0;
            for (const TDrawCall& b : pieces) {
                covered += static_cast<std::int64_t>(b.Rect.Width()) * b.Rect.Height();
                // The piece's source lines up with the small picture's own tiles.
                EXPECT_EQ(b.BitmapSize.cx % c.w, 0);
                // The bitmap handed to the device may be larger than the small picture but must be
                // a whole multiple of it, or the pattern would break at the seams.
                EXPECT_EQ(b.BitmapSize.cy % c.h, 0);
                EXPECT_EQ((b.SourceRect.Left - b.Rect.Left) % c.w, 0);
                // Source and target may differ by whole tiles only. A scrolling background shifts
                // this vertically by the scroll of 5, while the horizontal phase stays the same.
                EXPECT_EQ((b.SourceRect.Top - b.Rect.Top - (scrolling ? 5 : 0)) % c.h, 0);
            }
            // The piece areas add up to the whole target area, so gaps cannot go unnoticed unless
            // an overlap of equal size makes up for them.
            EXPECT_EQ(covered, static_cast<std::int64_t>(area.Width()) * area.Height());
        }
    }
    T->VertScroll = 0;
}

TEST_F(PaintObjects, ObjectIsFittedToItsSizeOnTheRectanglesBottom) {
    RecordingObject* obj;
    PTTextObj rec = AddObject(obj);
    rec->WidthPx = 20;
    rec->HeightPx = 16;
    // The rectangle is 50 x 30, larger than the object. The object keeps its left edge at 10 and
    // stands on the bottom, so its top is 30 - 16 = 14.
    T->PaintObject(TRect{10, 0, 60, 30}, 20, 16, rec);
    EXPECT_EQ(rec->X, 10);
    EXPECT_EQ(rec->Y, 14);
    EXPECT_TRUE(rec->InText);
    ASSERT_EQ(obj->Painted.size(), 1u);
    EXPECT_EQ(obj->Painted[0], (TRect{10, 14, 30, 30}));
    ASSERT_EQ(T->ObjectAreaCount, 1);
    const TWPObjectArea& a = T->ObjectAreas[0];
    EXPECT_EQ((TRect{a.X, a.Y, a.X + a.W, a.Y + a.H}), (TRect{10, 14, 30, 30}));
    EXPECT_EQ(T->ObjectAreaAt(15, 20), rec);
    // This point is inside the rectangle passed in but above the object: the table holds the
    // fitted area, not the room offered.
    EXPECT_EQ(T->ObjectAreaAt(15, 5), nullptr);
}

TEST_F(PaintObjects, AreaEntriesAreScrollInvariant) {
    RecordingObject* obj;
    PTTextObj rec = AddObject(obj);
    rec->WidthPx = 20;
    rec->HeightPx = 16;
    T->HorzScroll = -5;
    T->VertScroll = 40;
    T->PaintObject(TRect{10, 0, 30, 16}, 20, 16, rec);
    // Entries are kept in document coordinates: 10 - (-5) = 15 across and 0 + 40 = 40 down. They
    // stay valid when the view scrolls.
    EXPECT_EQ(T->ObjectAreas[0].X, 15);
    EXPECT_EQ(T->ObjectAreas[0].Y, 40);
    // The lookup takes window coordinates: (12, 3) becomes (17, 43), inside the area from (15, 40)
    // to (35, 56).
    EXPECT_EQ(T->ObjectAreaAt(12, 3), rec);
    // Canvas rectangle and window rectangle are the painted one.
    EXPECT_EQ(obj->Painted[0], (TRect{10, 0, 30, 16}));
    // The object is linked to its record by hand before its window rectangle is asked for.
    obj->TextObj = rec;
    ASSERT_TRUE(T->ObjectScreenRect(obj));
    EXPECT_EQ(obj->ScreenRect, (TRect{10, 0, 30, 16}));
}

TEST_F(PaintObjects, FullAreaTableReplacesItsLastEntryAndRepaintsUpdateInPlace) {
    std::vector<PTTextObj> recs;
    for (int k = 0; k < 31; ++k) {
        RecordingObject* obj;
        recs.push_back(AddObject(obj));
        recs.back()->WidthPx = recs.back()->HeightPx = 5;
        T->PaintObject(TRect{k * 5, 0, k * 5 + 5, 5}, 5, 5, recs.back());
    }
    // The table holds 30 entries. The 31st object does not extend it but takes over the last one,
    // index 29.
    EXPECT_EQ(T->ObjectAreaCount, 30);
    EXPECT_EQ(T->ObjectAreas[29].TextObj, recs[30]);
    // A record already in the table is found again and its entry updated, so a repaint uses no new
    // slot even when the table is full.
    T->PaintObject(TRect{0, 50, 5, 55}, 5, 5, recs[0]);
    EXPECT_EQ(T->ObjectAreaCount, 30);
    EXPECT_EQ(T->ObjectAreas[0].TextObj, recs[0]);
    EXPECT_EQ(T->ObjectAreas[0].Y, 50);
    T->Clear();
    EXPECT_EQ(T->ObjectAreaCount, 0);
    // The pointers are emptied along with the count, so no entry refers to a record of the cleared
    // text.
    for (const TWPObjectArea& a : T->ObjectAreas) EXPECT_EQ(a.TextObj, nullptr);
}

TEST_F(PaintObjects, PlaceholdersShowTheNameInAFrameOrACrossedBox) {
    PTTextObj rec = T->AddTextObj(nullptr);
    rec->Name = "pic";
    T->PaintObject(TRect{10, 0, 40, 20}, 30, 20, rec);
    auto texts = Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].Text, "pic");
    EXPECT_EQ(texts[0].Origin, (TPoint{12, 10}));
    auto strokes = Strokes();
    ASSERT_EQ(strokes.size(), 1u);
    // The frame is one closed polyline. Right and bottom of the rectangle are exclusive, so its
    // strokes run along 39 and 19, not 40 and 20.
    EXPECT_EQ(strokes[0].Points,
              (std::vector<TPoint>{{10, 0}, {39, 0}, {39, 19}, {10, 19}, {10, 0}}));

    Dev.Clear();
    rec->Name.clear();
    T->PaintObject(TRect{10, 0, 40, 20}, 30, 20, rec);
    EXPECT_TRUE(Texts().empty());
    strokes = Strokes();
    // Without a name there is nothing to write, so the frame gets two diagonals: three strokes in
    // all.
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[1].Points, (std::vector<TPoint>{{10, 0}, {39, 19}}));
    EXPECT_EQ(strokes[2].Points, (std::vector<TPoint>{{39, 0}, {10, 19}}));
    for (const TDrawCall& s : strokes) EXPECT_EQ(s.State.Pen.Color, clBlack);
}

TEST_F(PaintObjects, ObjectInALineIsPaintedInItsRunAndItsRecordTakesThePosition) {
    RecordingObject* obj;
    PTTextObj rec = AddObject(obj);
    PTParagraph p = LineWithObject(rec);
    PTLine l = p->FirstLine;
    ASSERT_EQ(l->Attrs[1].Width, 96);
    Dev.Clear();
    T->PaintRect(0, 0, 200, 100);
    ASSERT_EQ(obj->Painted.size(), 1u);
    EXPECT_EQ(obj->Painted[0].Left, 10);
    EXPECT_EQ(obj->Painted[0].Bottom, l->Height);
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"a", "b"}));
    // The object ends the first run, and the text goes on after its full width: 10 + 96 = 106.
    EXPECT_EQ(Texts()[1].Origin.X, 106);
    EXPECT_EQ(rec->X, 10);
}

TEST_F(PaintObjects, ObjectInALineStandsOnTheTextsBaseLineWhateverTheSpacing) {
    // A picture 30 px high (31 with its pixel, ascent 27): it stands where the text stands,
    // not at the bottom of the space after or of the room that line spacing adds; a line
    // lower than the picture never pushes it below the line.
    struct Spacing {
        const char* name;
        std::int16_t before, after, between;
        bool multiple;
    };
    for (const Spacing& c : {Spacing{"none", 0, 0, 0, false}, Spacing{"space after", 0, 720, 0, false},
                             Spacing{"space before", 720, 0, 0, false}, Spacing{"at least", 0, 0, 720, false},
                             Spacing{"double", 0, 0, 480, true}, Spacing{"exactly", 0, 0, -240, false}}) {
        RecordingObject* obj;
        PTTextObj rec = AddObject(obj);
        // 300 x 450 twips are 20 x 30 px at 15 twips to the pixel.
        rec->WidthTW = 300;
        rec->HeightTW = 450;
        PTParagraph p = LineWithObject(rec);
        p->SpaceBefore = c.before;
        p->SpaceAfter = c.after;
        p->LineSpacing = c.between;
        if (c.multiple) p->Flags |= parLineSpacingMultiple;
        T->MarkForReformat(p);
        T->ReformatMarked(true);
        PTLine l = p->FirstLine;
        ASSERT_EQ(l->Attrs[1].Height, 31) << c.name;
        // The part below the base line is 31 - 27 = 4 px. The limit to the line height is for
        // "exactly", where 240 twips are 16 px, less than the picture needs.
        const std::int32_t standing = std::min<std::int32_t>(l->BaseLine + 31 - l->Attrs[1].Ascent, l->Height);
        PaintOnly(p, l);
        ASSERT_EQ(obj->Painted.size(), 1u) << c.name;
        EXPECT_EQ(obj->Painted[0].Bottom, standing) << c.name;
        EXPECT_EQ(obj->Painted[0].Height(), 31) << c.name;
        EXPECT_EQ(rec->Y, standing - 31) << c.name;
        T->Clear();
    }
}

TEST_F(PaintObjects, ObjectWhosePaintingFailsBecomesAPlaceholderAndThePaintGoesOn) {
    RecordingObject* obj;
    PTTextObj rec = AddObject(obj);
    rec->Name = "gone";
    const std::uint16_t number = rec->Number;
    PTParagraph p = LineWithObject(rec);
    (void)p;
    // Set after the layout, so the failure comes in the middle of painting the line, with text
    // still to follow.
    obj->Fail = true;
    Dev.Clear();
    T->PaintRect(0, 0, 200, 100);
    // The last callback is the caret coming back, so PaintRect ran to its end in spite of the
    // exception.
    EXPECT_EQ(Log.back(), "show");
    // The record loses its object but keeps its number, so the character in the text still finds
    // it. The failing paint leaves the place empty; the name appears from the next paint on.
    EXPECT_EQ(rec->Obj, nullptr);
    EXPECT_EQ(rec->Number, number);
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"a", "b"}));
    Dev.Clear();
    T->PaintRect(0, 0, 200, 100);
    EXPECT_EQ(TextStrings(), (std::vector<std::string>{"a", "gone", "b"}));
}

TEST_F(PaintObjects, PositionedObjectsStandRelativeToThePageOrTheirParagraph) {
    auto pars = Build({"one", "two"});
    pars[1]->FirstLine->Y = 200;
    pars[1]->Number = 7;
    struct Case {
        std::uint8_t anchor;
        std::int32_t anchorPar;
        TRect want;
    };
    // 1440 and 720 twips are 96 and 48 px. From the page the top is 48 - 100 = -52; from paragraph
    // 7 at 200 it is 200 + 48 - 100 = 148. Number 99 matches no paragraph, and the object then
    // stands as if placed on the page.
    const Case cases[] = {{2, 0, {96, -52, 192, -4}}, {1, 7, {96, 148, 192, 196}}, {1, 99, {96, -52, 192, -4}}};
    for (const Case& c : cases) {
        RecordingObject* obj;
        PTTextObj rec = AddObject(obj);
        rec->Anchor = c.anchor;
        rec->AnchorPar = c.anchorPar;
        rec->RelX = 1440;
        rec->RelY = 720;
        rec->WidthTW = 1440;
        rec->HeightTW = 720;
        T->VertScroll = 100;
        T->PaintFloatingObjects();
        ASSERT_EQ(obj->Painted.size(), 1u) << int(c.anchor) << " " << c.anchorPar;
        EXPECT_EQ(obj->Painted[0], c.want) << int(c.anchor) << " " << c.anchorPar;
        rec->Anchor = 0;   // the next case paints its own object only
        T->UpdateLock = true;
        T->PaintFloatingObjects();
        T->UpdateLock = false;
        EXPECT_EQ(obj->Painted.size(), 1u);
    }
}

TEST_F(PaintObjects, SelectingAnObjectDeselectsTheOtherOnceAndNeverTwice) {
    RecordingObject *a, *b;
    PTTextObj ra = AddObject(a), rb = AddObject(b);
    std::vector<std::pair<PTTextObj, bool>> events;
    T->OnTextObjectSelect = [&](TObject*, PTTextObj r, bool on) { events.emplace_back(r, on); };
    T->SelectTextObject(ra);
    events.clear();
    T->SelectTextObject(rb);
    // The old object is reported as deselected before the new one is reported as selected, so a
    // handler does not see two selected at once.
    EXPECT_EQ(events, (std::vector<std::pair<PTTextObj, bool>>{{ra, false}, {rb, true}}));
    EXPECT_EQ(T->SelectedObjectNr, rb->Number);
    EXPECT_EQ(T->SelectedObject, b);
    events.clear();
    T->SelectTextObject(rb);
    // Selecting the selected object again is silent and does not toggle it off.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(T->SelectedObjectNr, rb->Number);
    EXPECT_TRUE(rb->Selected);
    // Null clears the selection: one event for the object that had it, then number 0 and no
    // object.
    T->SelectTextObject(nullptr);
    EXPECT_EQ(events, (std::vector<std::pair<PTTextObj, bool>>{{rb, false}}));
    EXPECT_FALSE(ra->Selected || rb->Selected);
    EXPECT_EQ(T->SelectedObjectNr, 0);
    EXPECT_EQ(T->SelectedObject, nullptr);
}

}  // namespace
