// The view's colour on paper: tables and pictures on a coloured page print and preview on
// white, as the rest of the page does, while the screen keeps showing the colour behind them.
#include "PrintFixture.h"
#include "engine/WPObj.h"

namespace {

constexpr TColor kPageColour = 0xFFE0C0;   // a light blue

// Fills in the page's colour among the calls, described by their rectangles.
std::vector<std::string> ColouredFills(const std::vector<TDrawCall>& calls) {
    std::vector<std::string> out;
    for (const TDrawCall& c : calls)
        if ((c.Kind == TDrawKind::FillRect && c.Color == kPageColour) ||
            (c.Kind == TDrawKind::Text && c.Opaque && c.BkColor == kPageColour))
            out.push_back(std::to_string(c.Rect.Left) + "," + std::to_string(c.Rect.Top) + "-" +
                          std::to_string(c.Rect.Right) + "," + std::to_string(c.Rect.Bottom));
    return out;
}

// The first page rendered for a preview at 50 and 100 % shows the page's colour nowhere.
void ExpectPreviewsOnWhite(TWPPrinterEngine& engine) {
    for (std::int32_t zoom : {50, 100}) {
        SCOPED_TRACE(zoom);
        TRecordingDevice preview;
        TCanvas pc(preview);
        engine.RenderPage(&pc, TRect{0, 0, 2000, 2000}, 0, wprfWholePage, zoom);
        EXPECT_EQ(ColouredFills(preview.Calls()), std::vector<std::string>{});
    }
}

// Draws nothing; covers its rectangle as a bitmap does, or not, as a metafile.
class InklessObject : public TWPObject {
public:
    using TWPObject::TWPObject;
    void Paint() override { Opaque = Covers; }
    bool Covers = false;
};

}  // namespace

TEST_F(PrintFixture, ATableOnAColouredPagePrintsOnWhite) {
    const std::vector<PTParagraph> p = Build({"before", "cellA", "cellB", "cellC", "after"});
    p[1]->Flags |= parTableCell | parCellHasNext;
    p[2]->Flags |= parTableCell | parCellHasPrev | parCellHasNext;
    p[3]->Flags |= parTableCell | parCellHasPrev;
    const int rowId = T->AddListRecord("", 16, 0, 0);
    for (int i = 1; i <= 3; ++i) {
        TParObjectTable* c = T->GetParObjectTable(p[i]);
        c->CellLeft = static_cast<std::uint8_t>((i - 1) * 85);
        c->CellWidth = 85;
        c->RowId = rowId;
        T->MarkForReformat(p[i]);
    }
    T->ReformatAll();
    T->Color = kPageColour;
    for (TWPScreenResMode mode : {rmNormal, rm1440}) {
        SCOPED_TRACE(mode == rm1440 ? "twips" : "pixels");
        T->SetScreenResMode(mode);
        ClearPrinter();
        E.Print();
        EXPECT_EQ(SheetTexts(), (std::vector<std::string>{"before|cellA|cellB|cellC|after"}));
        ASSERT_EQ(Prn->Sheets.size(), 1u);
        EXPECT_EQ(ColouredFills(Prn->Sheets[0]), std::vector<std::string>{});
        if (mode == rm1440) {
            ExpectPreviewsOnWhite(E);
        }
        // The screen shows the colour behind every cell, from the row's left to its right.
        Dev.Clear();
        T->Paint();
        const std::int32_t top = T->ScaleToScreen(p[1]->FirstLine->Y);
        const std::int32_t bottom = T->ScaleToScreen(p[1]->FirstLine->Y + p[1]->FirstLine->Height) + 1;
        int cells = 0;
        for (const TDrawCall& c : Dev.Calls()) {
            if (c.Kind == TDrawKind::FillRect && c.Color == kPageColour && c.Rect.Top >= top && c.Rect.Bottom <= bottom)
                ++cells;
        }
        EXPECT_GE(cells, 3);
    }
}

TEST_F(PrintFixture, PicturesOnAColouredPagePrintOnWhite) {
    // Two pictures lower than their line: one covers its own rectangle, one does not.
    const std::vector<PTParagraph> p = Build({"before", "a\x01" "b\x01", "after"});
    PTLine l = p[1]->FirstLine;
    std::vector<PTTextObj> recs;
    for (int i : {1, 3}) {
        auto* obj = new InklessObject;
        obj->Covers = i == 1;
        PTTextObj rec = T->AddTextObj(obj);
        recs.push_back(rec);
        rec->WidthTW = 300;
        rec->HeightTW = 150;
        l->Attrs[i].Style |= afsIsObject;
        l->Attrs[i].Tag = rec->Number;
    }
    T->MarkForReformat(p[1]);
    T->ReformatAll();
    T->Color = kPageColour;
    T->SetScreenResMode(rm1440);
    ClearPrinter();
    E.Print();
    EXPECT_EQ(SheetTexts(), (std::vector<std::string>{"before|a|b|after"}));
    ASSERT_EQ(Prn->Sheets.size(), 1u);
    EXPECT_EQ(ColouredFills(Prn->Sheets[0]), std::vector<std::string>{});
    ExpectPreviewsOnWhite(E);
    // On the screen the colour shows around both.
    Dev.Clear();
    T->Paint();
    l = p[1]->FirstLine;
    const std::int32_t top = T->ScaleToScreen(l->Y), bottom = T->ScaleToScreen(l->Y + l->Height) + 1;
    for (PTTextObj rec : recs) {
        SCOPED_TRACE(rec->Number);
        const std::int32_t left = T->ScaleToScreen(rec->X), right = T->ScaleToScreen(rec->X + rec->WidthPx);
        int around = 0;
        for (const TDrawCall& c : Dev.Calls())
            if (c.Kind == TDrawKind::FillRect && c.Color == kPageColour && c.Rect.Top >= top && c.Rect.Bottom <= bottom &&
                c.Rect.Left < right && c.Rect.Right > left && c.Rect.Width() <= right - left)
                ++around;
        EXPECT_GE(around, 1);
    }
}
