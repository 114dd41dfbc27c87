// Objects in the editor: insertion of graphics at the cursor, the hit test with the resize
// handles, enumeration, and the rubber-band frame for moving positioned objects.
#include "engine/WPObjEnv.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "engine/WPMessages.h"
#include "engine/WPObj.h"
#include "platform/core/Canvas.h"
#include "platform/core/CanvasDevice.h"
#include "platform/core/ExtCtrls.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "platform/core/SysUtils.h"

namespace {

std::int32_t twipsOf(std::int32_t px, std::int32_t ppi) { return px > 0 ? MulDiv(px, 1440, ppi) : 1440; }

// A new picture object of the class registered for ext, holding a copy of graphic.
TWPObject* makePicture(TComponent* owner, std::string_view ext, TGraphic* graphic) {
    TWPObject* obj = CreateObjectForExt(owner, ext);
    if (!obj) throw Exception(WPLoadStr(56022));
    if (auto* image = dynamic_cast<TWPOImageObject*>(obj)) {
        try {
            image->SetPicture(graphic);
        } catch (...) {
            FreeObject(obj);
            throw;
        }
    }
    const std::int32_t ppi = std::max(Screen().PixelsPerInch, 1);
    obj->WidthTW = twipsOf(graphic->Width(), ppi);
    obj->HeightTW = twipsOf(graphic->Height(), ppi);
    return obj;
}

}  // namespace

// ---------------------------------------------------------------- insertion

void TWPObjectEnv::InsertObject(TPersistent* Graphic, const std::string& Name, const std::string& StreamName, int Tag) {
    if (!Text) return;
    if (BeforeChange && !BeforeChange()) return;
    // Image controls and pictures stand for their graphic, before an update by name, so
    // that the update takes the new image.
    if (auto* image = dynamic_cast<TImage*>(Graphic)) Graphic = &image->Picture();
    if (auto* picture = dynamic_cast<TPicture*>(Graphic)) {
        if (picture->HoldsBitmap()) Graphic = &picture->Bitmap();
        else if (picture->HoldsMetafile()) Graphic = &picture->Metafile();
        else return;
    }
    auto* bitmap = dynamic_cast<TBitmap*>(Graphic);
    auto* metafile = dynamic_cast<TMetafile*>(Graphic);

    TWPObject* obj = nullptr;
    bool created = false;
    if (!Name.empty()) {
        PTTextObj found = Text->FindTextObjByName(Name);
        if (found && found->Obj && !found->Obj->NeverShared) {
            obj = found->Obj;
            if (auto* image = dynamic_cast<TWPOImageObject*>(obj)) {
                if (bitmap || metafile) image->SetPicture(static_cast<TGraphic*>(Graphic));
            }
            // A different object handed in is not needed any more; the one found may not be
            // freed, it is inserted once more.
            if (auto* given = dynamic_cast<TWPObject*>(Graphic); given && given != obj) FreeObject(given);
        }
    }
    if (!obj) {
        if (bitmap) {
            obj = makePicture(Owner, ".BMP", bitmap);
            created = true;
        } else if (metafile) {
            const std::int32_t ppi = std::max(Screen().PixelsPerInch, 1);
            if (metafile->Inch() == 0 && (metafile->Width() > 1000 || metafile->Height() > 1000))
                metafile->SetInch(static_cast<std::uint16_t>(ppi));
            obj = makePicture(Owner, ".WMF", metafile);
            created = true;
        } else {
            obj = dynamic_cast<TWPObject*>(Graphic);
            if (!obj) throw Exception(WPLoadStr(56021));
        }
    }
    if (dynamic_cast<TWPObjectField*>(obj)) {
        // The field takes the size of the typing attribute, which is in layout units.
        FieldSizing = true;
        const TTextHeader& h = Text->Header;
        FieldWidth = Text->LayoutInTwips ? Text->CurrentAttr.Width : MulDiv(Text->CurrentAttr.Width, 1440, std::max(h.XRes, 1));
        FieldHeight = Text->LayoutInTwips ? Text->CurrentAttr.Height : MulDiv(Text->CurrentAttr.Height, 1440, std::max(h.YRes, 1));
    }
    try {
        if (!Name.empty()) obj->ObjName = Name;
        if (!StreamName.empty()) obj->StreamName = StreamName;
        if (Tag != 0) obj->ObjTag = Tag;
        if (Text->OnTextObjectCheckProperties) {
            bool callAgain = false;
            Text->OnTextObjectCheckProperties(obj, callAgain);
            obj->PropertiesChecked = !callAgain;
        } else {
            obj->PropertiesChecked = true;
        }
        if (FieldSizing) {
            if (FieldWidth > 0) obj->WidthTW = FieldWidth;
            if (FieldHeight > 0) obj->HeightTW = FieldHeight;
            FieldSizing = false;
        }
        std::uint16_t number = 0;
        // The insertion is a step of its own for undo: taking back what follows it (a
        // deletion of the new object, say) must not take back the insertion too.
        Text->NewUndoGroup();
        PTTextObj rec = Text->InsertObjectAtCursor(number, obj, obj->WidthTW, obj->HeightTW);
        Text->NewUndoGroup();
        if (rec) {
            rec->Tag = Name.empty() ? obj->ObjTag : Tag;
            rec->Name = obj->Extra.substr(0, 60);
        } else if (created) {
            FreeObject(obj);
        }
    } catch (...) {
        FieldSizing = false;
        // An object made here that no record holds is not left behind.
        bool linked = false;
        for (PTTextObj r = Text->FirstTextObj; r && !linked; r = r->Next) linked = r->Obj == obj;
        if (created && !linked) FreeObject(obj);
        throw;
    }
    Text->CalcLayout(0);
    Text->Repaint();
}

// ---------------------------------------------------------------- hit test

PTTextObj TWPObjectEnv::ObjectAtXY(int X, int Y) {
    HandleHit = 0;
    if (!Text) return nullptr;
    PTTextObj taken = nullptr;
    for (PTTextObj r = Text->FirstTextObj; r && !taken; r = r->Next) {
        if (X < r->X || X >= r->X + r->WidthPx || Y < r->Y || Y >= r->Y + r->HeightPx) continue;
        if (r->Anchor != 0) {
            taken = r;
            break;
        }
        // An object in the line counts only while its character is in the line under the
        // point (the rectangle may be left from an earlier paint).
        PTParagraph par = nullptr;
        PTLine line = nullptr;
        if (!Text->FindLineAtY(par, line, X, Y + Text->ScaleToLayout(Text->OriginY)) || !line || !line->Attrs) continue;
        for (int i = 0; i < line->Length; ++i) {
            const TAttr& a = line->Attrs[i];
            if ((a.Style & afsIsObject) && Text->FindTextObj(static_cast<std::uint16_t>(a.Tag)) == r) {
                taken = r;
                break;
            }
        }
    }
    if (!taken) return nullptr;
    const TWPEditOptions opts = Text->EditOptions;
    const bool keep = (opts & wpObjectResizingKeepRatio) != 0;
    const bool width = (opts & wpObjectResizingWidth) != 0;
    const bool height = (opts & wpObjectResizingHeight) != 0;
    if (keep || width || height) {
        const int h = Text->LayoutInTwips ? Text->ScaleToLayout(5) : 5;
        const int dx = X - taken->X, dy = Y - taken->Y;
        const int w = taken->WidthPx, ht = taken->HeightPx;
        // Corners go with the ratio or the size across them; the middle of the top and
        // bottom edges changes the height, that of the left and right edges the width,
        // as the handles are drawn.
        if ((keep || width) && dx < h) HandleHit |= wphLeft;
        else if ((keep || width) && dx >= w - h) HandleHit |= wphRight;
        else if (height && std::abs(dx - w / 2) <= h) HandleHit |= wphHorzMiddle;
        if ((keep || height) && dy < h) HandleHit |= wphTop;
        else if ((keep || height) && dy >= ht - h) HandleHit |= wphBottom;
        else if (width && std::abs(dy - ht / 2) <= h) HandleHit |= wphVertMiddle;
        const bool single = HandleHit != 0 && (HandleHit & (HandleHit - 1)) == 0;
        if (single || HandleHit == (wphHorzMiddle | wphVertMiddle)) HandleHit = 0;
    }
    if (HandleHit & wphVertMiddle) HandleCursor = crSizeWE;
    else if (HandleHit & wphHorzMiddle) HandleCursor = crSizeNS;
    else if (HandleHit & wphLeft) HandleCursor = (HandleHit & wphTop) ? crSizeNWSE : crSizeNESW;
    else HandleCursor = (HandleHit & wphBottom) ? crSizeNWSE : crSizeNESW;
    if (taken->Obj) taken->Obj->TextObj = taken;
    return taken;
}

// ---------------------------------------------------------------- enumeration

TWPObject* TWPObjectEnv::GetObjectByIndex(int Index) {
    if (!Text || Index < 0) return nullptr;
    std::unordered_set<TWPObject*> seen;
    int n = 0;
    for (PTTextObj r = Text->FirstTextObj; r; r = r->Next) {
        if (!r->Obj || !seen.insert(r->Obj).second) continue;
        if (n == Index) return r->Obj;
        ++n;
    }
    return nullptr;
}

std::vector<TWPObject*> TWPObjectEnv::Objects() const {
    std::vector<TWPObject*> list;
    if (!Text) return list;
    std::unordered_set<TWPObject*> seen;
    for (PTTextObj r = Text->FirstTextObj; r; r = r->Next) {
        if (r->Obj && seen.insert(r->Obj).second) list.push_back(r->Obj);
    }
    return list;
}

// ---------------------------------------------------------------- resize frame

void TWPObjectEnv::StartResizeFrame(const TRect& R, PTTextObj Rec) {
    if (Rec != FRecord) EndResizeFrame();
    if (!Rec) return;
    FRecord = Rec;
    FActive = true;
    FFrame = R;
    FMoveX = FMoveY = FGrowW = FGrowH = 0;
    FDrawn = false;
    // The first frame stays as the starting place until the window is painted again.
    DrawResizeFrame();
}

void TWPObjectEnv::MoveResizeFrame(int DX, int DY, int DW, int DH) {
    if (!FActive) return;
    if (FDrawn) DrawResizeFrame();
    FFrame.Left += DX;
    FFrame.Right += DX + DW;
    FFrame.Top += DY;
    FFrame.Bottom += DY + DH;
    FMoveX += DX;
    FMoveY += DY;
    FGrowW += DW;
    FGrowH += DH;
    FDrawn = true;
    DrawResizeFrame();
}

void TWPObjectEnv::EndResizeFrame() {
    if (!FActive) return;
    if (FDrawn) DrawResizeFrame();
    FDrawn = false;
    PTTextObj rec = FRecord;
    FRecord = nullptr;
    FActive = false;
    if (OnObjectMoved && (FMoveX || FMoveY || FGrowW || FGrowH)) OnObjectMoved(rec, FMoveX, FMoveY, FGrowW, FGrowH);
}

void TWPObjectEnv::DrawResizeFrame() {
    if (!Text || !Text->Canvas || (Text->ViewOptions & wpHideObjectFrame)) return;
    if (Text->OnHideCaret) Text->OnHideCaret(Text);
    TCanvas& cv = *Text->Canvas;
    TPen& pen = cv.Pen();
    TBrush& brush = cv.Brush();
    // Everything the frame changes on the canvas goes back afterwards.
    const TPenMode mode = pen.Mode();
    const TPenStyle penStyle = pen.Style();
    const std::int32_t penWidth = pen.Width();
    const TColor penColor = pen.Color();
    const TColor brushColor = brush.Color();
    const TBrushStyle brushStyle = brush.Style();
    const int mapMode = cv.GetMapMode();
    pen.SetMode(pmNot);
    Text->PrepareDC(&cv);
    const TWPEditOptions opts = Text->EditOptions;
    if (opts & (wpObjectResizingWidth | wpObjectResizingHeight | wpObjectResizingKeepRatio)) {
        brush.SetColor(clBlack);
        brush.SetStyle(bsSolid);
        const TRect r{FFrame.Left + 1, FFrame.Top + 1, FFrame.Right - 1, FFrame.Bottom - 1};
        auto square = [&](std::int32_t x, std::int32_t y) { cv.PatBlt(x, y, 5, 5, DSTINVERT); };
        if (opts & wpObjectResizingKeepRatio) {
            square(r.Left, r.Top);
            square(r.Right - 5, r.Top);
            square(r.Left, r.Bottom - 5);
            square(r.Right - 5, r.Bottom - 5);
        }
        if (opts & wpObjectResizingHeight) {
            const std::int32_t x = (r.Left + r.Right) / 2 - 2;
            square(x, r.Top);
            square(x, r.Bottom - 5);
        }
        if (opts & wpObjectResizingWidth) {
            const std::int32_t y = (r.Top + r.Bottom) / 2 - 2;
            square(r.Left, y);
            square(r.Right - 5, y);
        }
    }
    pen.SetStyle(psDot);
    pen.SetWidth(1);
    pen.SetColor(clBlack);
    brush.SetStyle(bsClear);
    cv.Rectangle(FFrame);
    pen.SetMode(mode);
    pen.SetStyle(penStyle);
    pen.SetWidth(penWidth);
    pen.SetColor(penColor);
    brush.SetColor(brushColor);
    brush.SetStyle(brushStyle);
    cv.SetMapMode(mapMode);
    if (Text->OnShowCaret) Text->OnShowCaret(Text);
}
