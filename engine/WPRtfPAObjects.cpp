// Embedded objects in the view: positioned objects, painting an object into its rectangle
// (or a placeholder), the table of painted object areas, the object's rectangles on the
// canvas and on the screen, object selection and the redrawing of a changed object.
#include <algorithm>

#include "engine/WPObj.h"
#include "engine/WPRtfPA.h"
#include "platform/core/Canvas.h"

void TWPRTFTextPaint::PaintFloatingObjects() {
    if (UpdateLock || !Canvas || (OptionFlags & wpoNoCanvas)) return;
    TPaintScope scope(*this);
    for (PTTextObj rec = FirstTextObj; rec; rec = rec->Next) {
        if (rec->Anchor == 0) continue;
        std::int32_t anchorTop = 0;
        if (rec->Anchor == 1) {
            for (PTParagraph p = FirstPar; p; p = p->Next) {
                // Numbers and positions past the deferred layout are not the true ones yet.
                if (p == FTail) CompleteAtTail(p);
                if (static_cast<std::int32_t>(p->Number) == rec->AnchorPar) {
                    if (p->FirstLine) anchorTop = p->FirstLine->Y;
                    break;
                }
            }
        }
        const std::int32_t x = MulDiv(rec->RelX, Header.XRes, 1440);
        const std::int32_t y = anchorTop + MulDiv(rec->RelY, Header.YRes, 1440);
        const std::int32_t left = ScaleToLayout(OriginX) + HorzScroll + x;
        const std::int32_t top = ScaleToLayout(OriginY) + y - VertScroll;
        rec->WidthPx = MulDiv(rec->WidthTW, Header.XRes, 1440);
        rec->HeightPx = MulDiv(rec->HeightTW, Header.YRes, 1440);
        PaintObject(TRect{left, top, left + rec->WidthPx, top + rec->HeightPx}, rec->WidthPx, rec->HeightPx, rec);
    }
}

void TWPRTFTextPaint::PaintObject(const TRect& R, std::int32_t W, std::int32_t H, PTTextObj TextObj) {
    if (!TextObj || !Canvas) return;
    TPaintScope scope(*this);
    TCanvas& cv = *Canvas;
    if (OnHideCaret) OnHideCaret(this);

    // The object stands on the bottom of its rectangle and is as wide as itself.
    TRect r = R;
    if (r.Width() > W) r.Right = r.Left + W;
    if (r.Height() != H) r.Top = r.Bottom - H;

    // The area table holds the drawn rectangle, free of the scroll position.
    TWPObjectArea area{r.Left - HorzScroll, r.Top + VertScroll, r.Width(), r.Height(), TextObj};
    int k = 0;
    while (k < ObjectAreaCount && ObjectAreas[k].TextObj != TextObj) ++k;
    if (k < ObjectAreaCount) ObjectAreas[k] = area;
    else if (ObjectAreaCount < WPObjectAreaMax) ObjectAreas[ObjectAreaCount++] = area;
    else ObjectAreas[WPObjectAreaMax - 1] = area;

    TWPObject* obj = TextObj->Obj;
    if (!obj) {
        // A placeholder: the name in a frame, or a crossed box.
        const TPoint frame[5] = {{r.Left, r.Top}, {r.Right - 1, r.Top}, {r.Right - 1, r.Bottom - 1},
                                 {r.Left, r.Bottom - 1}, {r.Left, r.Top}};
        if (!TextObj->Name.empty()) {
            const std::uint32_t align = cv.SetTextAlign(TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
            cv.TextOut(r.Left + 2, r.Top + r.Height() / 2, TextObj->Name);
            cv.SetTextAlign(align);
            cv.Polyline(frame, 5);
        } else {
            TPen& pen = cv.Pen();
            pen.SetColor(clBlack);
            pen.SetWidth(1);
            pen.SetStyle(psSolid);
            pen.SetMode(pmCopy);
            cv.Polyline(frame, 5);
            cv.MoveTo(r.Left, r.Top);
            cv.LineTo(r.Right - 1, r.Bottom - 1);
            cv.MoveTo(r.Right - 1, r.Top);
            cv.LineTo(r.Left, r.Bottom - 1);
        }
        return;
    }

    TextObj->InText = true;
    TextObj->Y = VertScroll + r.Top - ScaleToLayout(OriginY);
    TextObj->X = r.Left - HorzScroll;
    PTTextObj savedLink = obj->TextObj;
    obj->TextObj = TextObj;
    cv.SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    obj->Canvas = Canvas;
    obj->Text = this;
    try {
        obj->Draw();
        // What the object's own rectangle leaves of the fitted one.
        const TRect& own = obj->CanvasRect;
        if (own.Top > r.Top) FillWithBackground(TRect{r.Left, r.Top, r.Right, std::min(own.Top, r.Bottom)}, cv.Brush().Color());
        if (own.Bottom < r.Bottom)
            FillWithBackground(TRect{r.Left, std::max(own.Bottom, r.Top), r.Right, r.Bottom}, cv.Brush().Color());
    } catch (const std::exception&) {
        // Unlinked, and painted as a placeholder from now on; the number stays, so the
        // character still finds its record. The object is released after the paint.
        TextObj->Obj = nullptr;
        FFailedObjects.push_back(obj);
        if (OnShowCaret) OnShowCaret(this);
    }
    obj->TextObj = savedLink;
    SetupMapMode(true);
    cv.SetTextAlign(TA_BASELINE | TA_UPDATECP);
}

bool TWPRTFTextPaint::ObjectRect(TWPObject* obj) {
    if (!Canvas || !obj || !obj->TextObj) return false;
    const PTTextObj rec = obj->TextObj;
    SetupMapMode(false);
    obj->Canvas = Canvas;
    const std::int32_t left = rec->X + HorzScroll;
    const std::int32_t top = rec->Y - VertScroll + ScaleToLayout(OriginY);
    obj->CanvasRect = TRect{left, top, left + rec->WidthPx, top + rec->HeightPx};
    return true;
}

bool TWPRTFTextPaint::ObjectScreenRect(TWPObject* obj) {
    if (!Canvas || !obj || !obj->TextObj) return false;
    const PTTextObj rec = obj->TextObj;
    // The painted rectangle, in window pixels.
    const std::int32_t left = ScaleToScreen(rec->X + HorzScroll);
    const std::int32_t top = ScaleToScreen(rec->Y - VertScroll + ScaleToLayout(OriginY));
    obj->SetScreenRect(left, top, ScaleToScreen(rec->WidthPx), ScaleToScreen(rec->HeightPx));
    obj->Canvas = Canvas;
    return true;
}

PTTextObj TWPRTFTextPaint::ObjectAreaAt(std::int32_t x, std::int32_t y) const {
    const std::int32_t ax = x - HorzScroll, ay = y + VertScroll;
    for (int k = 0; k < ObjectAreaCount && k < WPObjectAreaMax; ++k) {
        const TWPObjectArea& a = ObjectAreas[k];
        if (!a.TextObj || ax < a.X || ax >= a.X + a.W || ay < a.Y || ay >= a.Y + a.H) continue;
        // The record may have been freed since it was painted.
        for (PTTextObj r = FirstTextObj; r; r = r->Next)
            if (r == a.TextObj) return r;
    }
    return nullptr;
}

void TWPRTFTextPaint::RedrawObject(PTTextObj rec) {
    TWPObject* obj = rec->Obj;
    if (!obj || !Canvas || (OptionFlags & wpoNoCanvas) || UpdateLock || PaintSuppressed) return;
    TPaintScope scope(*this);
    PTTextObj saved = obj->TextObj;
    obj->TextObj = rec;
    obj->Canvas = Canvas;
    obj->Text = this;
    Canvas->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    try {
        obj->Draw();
    } catch (const std::exception&) {
        rec->Obj = nullptr;
        FFailedObjects.push_back(obj);
    }
    obj->TextObj = saved;
    SetupMapMode(true);
    Canvas->SetTextAlign(TA_BASELINE | TA_UPDATECP);
}

void TWPRTFTextPaint::SelectTextObject(PTTextObj TextObj) {
    // Selecting the selected object again changes nothing.
    if (TextObj && TextObj->Selected) return;
    SelectedObjectNr = 0;
    if (TextObj && SelStartPar) {
        // The text selection goes; its lines are shown unselected.
        SelStartPar = SelEndPar = nullptr;
        SelStartLine = SelEndLine = nullptr;
        SelStartPos = SelEndPos = 0;
        for (PTParagraph p = FirstPar; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next)
                if (l->SelState != 0) {
                    l->SelState = 0;
                    PaintLine(p, l);
                }
    }
    SelectedObject = nullptr;
    SelectedTextObj = nullptr;
    for (PTTextObj r = FirstTextObj; r; r = r->Next) {
        if (r == TextObj || !r->Selected || !r->Obj) continue;
        r->Selected = false;
        RedrawObject(r);
        if (OnTextObjectSelect) OnTextObjectSelect(Owner, r, false);
    }
    if (!TextObj) return;
    SelectedObject = TextObj->Obj;
    SelectedTextObj = TextObj;
    TextObj->Selected = true;
    SelectedObjectNr = TextObj->Number;
    if (TextObj->Obj) {
        RedrawObject(TextObj);
        if (OnTextObjectSelect) OnTextObjectSelect(Owner, TextObj, true);
    }
}

void TWPRTFTextPaint::PaintObjectControls(TWPObject* obj) {
    if (!Canvas || !Owner || !obj || (OptionFlags & wpoNoCanvas)) return;
    TPaintScope scope(*this);
    Canvas->RemoveClip();
    for (PTTextObj r = FirstTextObj; r; r = r->Next) {
        if (r->Obj != obj || !r->InText) continue;
        const std::int32_t widthTW = r->WidthTW != 0 ? r->WidthTW : obj->WidthTW;
        const std::int32_t heightTW = r->HeightTW != 0 ? r->HeightTW : obj->HeightTW;
        r->WidthPx = MulDiv(widthTW, Header.XRes, 1440);
        r->HeightPx = MulDiv(heightTW, Header.YRes, 1440);
        RedrawObject(r);
    }
}
