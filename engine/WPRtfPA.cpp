// Set-up of the layout layer: canvas binding, resolution and zoom, mapping mode, page
// metrics and the reformat driver.
#include "engine/WPRtfPA.h"

#include <algorithm>

#include "platform/core/Canvas.h"
#include "platform/core/Guard.h"

TWPRTFTextPaint::TWPRTFTextPaint(TObject* AOwner) : TWPRTFTextIo(AOwner) {
    VertScroll = 0;
    HorzScroll = 0;
    OriginX = OriginY = 0;
    Zooming = Resizing = 100;
    OptionFlags = wpoHidePageBreaks;
    CaretHeight = 16;
}

TWPRTFTextPaint::~TWPRTFTextPaint() {
    Header.OnChange = nullptr;
}

void TWPRTFTextPaint::AfterConstruction() {
    TWPRTFTextIo::AfterConstruction();
    Header.Text = this;
    // Every change of page size or margins recomputes the page metrics.
    Header.OnChange = [this] { UpdatePageMetrics(); };
}

void TWPRTFTextPaint::Clear() {
    InvalidateLayout();
    FDirty.clear();
    ClearPaintState();
    TWPRTFTextIo::Clear();
}

// ---------------------------------------------------------------- canvas and resolution

void TWPRTFTextPaint::SetCanvas(TCanvas* canvas) {
    if (canvas != Canvas) Canvas = canvas;
    InvalidateLayout();
    if (canvas) InitCanvasMetrics();
    else OptionFlags = wpoNoCanvas;
}

void TWPRTFTextPaint::InitCanvasMetrics() {
    if (!Canvas || (OptionFlags & wpoNoCanvas)) return;
    DeviceTechnology = Canvas->GetDeviceCaps(TECHNOLOGY);
    UpdateResolution();
    {
        const std::int32_t zoom = Zooming;
        Zooming = 100;
        struct Restore {
            std::int32_t& z;
            std::int32_t v;
            ~Restore() { z = v; }
        } restore{Zooming, zoom};
        TAttr a{};
        a.Size = 10;
        SelectAttrFont(&a);
        TSize sz{};
        if (Canvas->GetTextExtentPoint32("A", sz)) DefaultLineHeight = sz.cy;
    }
    CalcLayout(0);
}

void TWPRTFTextPaint::UpdateResolution() {
    LayoutInTwips = ScreenResMode == rm1440;
    LayoutBaseRes = LayoutInTwips ? 1440 : 0;
    if (LayoutInTwips) {
        if (Zooming < 1) Zooming = 1;
        LayoutPPI = (OptionFlags & wpoLayoutAtZoom100) ? LayoutBaseRes : MulDiv(LayoutBaseRes, 100, Zooming);
        LayoutHeight = ScaleToLayout(ScreenHeight);
        LayoutWidth = ScaleToLayout(ScreenWidth);
        SetResolution(LayoutPPI, LayoutPPI);
    } else if (Canvas) {
        SetResolution(Canvas->GetDeviceCaps(LOGPIXELSX), Canvas->GetDeviceCaps(LOGPIXELSY));
    } else {
        SetResolution(0, 0);
    }
    ZoomedScreenPPI = Zooming < 1 ? ScreenPPI : MulDiv(ScreenPPI, Zooming, 100);
}

void TWPRTFTextPaint::SetResolution(std::int32_t xppi, std::int32_t yppi) {
    const std::int32_t fallback = LayoutInTwips ? LayoutBaseRes : ScreenPPI;
    if (xppi == 0) xppi = fallback;
    if (yppi == 0) yppi = fallback;
    std::int32_t x, y;
    if (LayoutInTwips) {
        // Layout in twips stays at 1440 per inch whatever the zoom: the zoom is the
        // mapping mode's, so line breaks never move with it.
        x = y = LayoutBaseRes;
    } else {
        x = std::max(MulDiv(xppi, Zooming, 100), 1);
        y = std::max(MulDiv(yppi, Zooming, 100), 1);
    }
    const bool changed = x != Header.XRes || y != Header.YRes;
    Header.XRes = x;
    Header.YRes = y;
    if (LayoutInTwips)
        LayoutPPI = (OptionFlags & wpoLayoutAtZoom100) ? LayoutBaseRes : MulDiv(LayoutBaseRes, 100, std::max(Zooming, 1));
    else
        LayoutPPI = MulDiv(LayoutBaseRes, 100, std::max(Zooming, 1));
    if (Canvas) Canvas->Font().SetPixelsPerInch(Header.YRes);
    if (OptionFlags & wpoNoCanvas) return;
    Header.RecalcPixels();
    Header.RulerStepPx = Header.UsedUnit == UnitCm ? MulDiv(Header.XRes, 100, 254) : MulDiv(Header.XRes, 100, 300);
    Header.TextWidthPx = MulDiv(Header.PageWidth() - Header.LeftMargin() - Header.RightMargin(), Header.XRes, 1440);
    Header.TextHeightPx = MulDiv(Header.PageHeight() - Header.TopMargin() - Header.BottomMargin(), Header.YRes, 1440);
    Header.RecalcPixels();
    UpdatePageMetrics();
    if (Header.XRes == 0) Header.XRes = 96;
    if (changed) InvalidateLayout();
    if (changed && !Busy && !LayoutInTwips) ReformatAll();
}

void TWPRTFTextPaint::PrepareDC(TCanvas* dc) {
    if (LayoutInTwips && dc) dc->SetMapMode(MM_TEXT);
}

void TWPRTFTextPaint::SetupMapMode() { SetupMapMode(false); }

void TWPRTFTextPaint::SetupMapMode(bool force) {
    if (!LayoutInTwips || MapModeSuppressed || !Canvas) return;
    if (Canvas->GetMapMode() == MM_ISOTROPIC && !force) return;
    TCanvas* dc = (UseMapDevice && MapDevice) ? MapDevice : Canvas;
    dc->SetMapMode(MM_ISOTROPIC);
    dc->SetWindowExtEx(LayoutPPI, LayoutPPI);
    if (dc == Canvas) dc->SetWindowOrgEx(0, 0);
    dc->SetViewportExtEx(dc->GetDeviceCaps(LOGPIXELSX), dc->GetDeviceCaps(LOGPIXELSY));
    dc->SetViewportOrgEx(0, 0);
}

void TWPRTFTextPaint::UpdatePageMetrics() {
    const std::int32_t xres = Header.XRes, yres = Header.YRes;
    const std::int32_t textTw = Header.PageWidth() - Header.LeftMargin() - Header.RightMargin();
    Header.TextWidthPx = MulDiv(textTw, xres, 1440);
    Header.TextHeightPx = MulDiv(Header.PageHeight() - Header.TopMargin() - Header.BottomMargin(), yres, 1440);
    std::int32_t w, tw;
    if (WordWrap) {
        w = LayoutWidth - ScaleToLayout(XOffset);
        tw = xres > 0 ? MulDiv(w, 1440, xres) : 0;
    } else {
        tw = textTw;
        w = ScaleToLayout(2) + Header.TextWidthPx;
    }
    const std::int32_t s = LayoutInTwips ? ScaleToScreen(tw) : w;
    // The twips width counts too: cells are placed by it, and the same pixel width stands for
    // other twips at another resolution (the screen's after a print job at the printer's).
    if (w == WrapWidth && tw == WrapWidthTw && s == WrapWidthScreen) return;
    WrapWidth = w;
    WrapWidthTw = tw;
    WrapWidthScreen = s;
    ReformatAll();
}

// ---------------------------------------------------------------- the reformat driver

void TWPRTFTextPaint::Reformat(int mode) {
    if (UpdateLock || !Canvas) return;
    UpdateCharMetrics(&CurrentAttr);
    if (!CursorPar && FirstPar) {
        CursorPar = FirstPar;
        CursorLine = FirstPar->FirstLine;
        CursorPos = 0;
    }
    if (!Busy && !(OptionFlags & wpoNoCanvas)) {
        TFlagGuard busy(Busy);
        if (WordWrap && !(OptionFlags & wpoNoRewrapOnWidth)) HorzScroll = 0;
        UpdatePageMetrics();
        Header.SortTabs();
        FormatChain(TextPart == 1 ? nullptr : HeaderPar);
        FormatChain(TextPart == 2 ? nullptr : FooterPar);
        ReformatMarked(mode != 0);
    }
    CheckTextHeightLimit();
    if (OnCaretPosChanged) OnCaretPosChanged(Owner);
    Repaint();
}

void TWPRTFTextPaint::RunPendingReformatAll() {
    // A full re-wrap asked for while it could not run is done now, through the marks.
    if (!FPendingReformatAll) return;
    FPendingReformatAll = false;
    for (PTParagraph p = FirstPar; p; p = p->Next) MarkForReformat(p);
    FDirtyOverflow = true;
}

void TWPRTFTextPaint::ReformatMarked(bool remeasure) {
    if (FReformatRunning || (OptionFlags & wpoNoCanvas) || UpdateLock || !Canvas) return;
    TFlagGuard running(FReformatRunning);
    if (FPendingReformatAll) {
        RunPendingReformatAll();
        remeasure = true;
    }
    FLastReformatVisited = 0;
    auto reformat = [&](PTParagraph p) {
        ++FLastReformatVisited;
        if (!(p->Flags & parNeedsReformat)) return;
        if (remeasure) MeasureParagraph(p);
        WrapParagraph(p, false);
        p->Flags &= ~parNeedsReformat;
    };
    auto walk = [&] {
        std::int32_t n = 0;
        for (PTParagraph p = FirstPar; p; p = p->Next) ++n;
        // Long chains report progress while they are re-wrapped.
        const bool progress = n > 100;
        if (progress) BeginProgress(n);
        std::int32_t k = 0;
        for (PTParagraph p = FirstPar; p; p = p->Next) {
            ++k;
            if (progress) Progress(k);
            reformat(p);
        }
        if (progress) EndProgress();
    };
    {
        TFlagGuard lock(LayoutSuppressed);
        if (const std::vector<PTParagraph>* listed = ListedReformatMarks()) {
            // Every mark was kept where it was set: only those paragraphs are visited.
#ifndef NDEBUG
            for (PTParagraph p = FirstPar; p; p = p->Next)
                if ((p->Flags & parNeedsReformat) && std::find(listed->begin(), listed->end(), p) == listed->end())
                    throw Exception("A paragraph was marked for reformat without MarkForReformat");
#endif
            // Measuring marks an empty paragraph after the measured one (added to the list, or
            // marked again when it was wrapped already): the list is gone through until none is
            // left marked; a list that overflows meanwhile leaves the rest to the walk.
            bool again = true;
            for (int pass = 0; again && pass < 4 && ListedReformatMarks(); ++pass) {
                again = false;
                for (std::size_t i = 0; ListedReformatMarks() && i < listed->size(); ++i) {
                    PTParagraph p = (*listed)[i];
                    if (!(p->Flags & parNeedsReformat)) continue;
                    reformat(p);
                    again = true;
                }
            }
            if (!ListedReformatMarks() || again) walk();
        } else {
            walk();
        }
    }
    ReformatMarksCleared();
    CalcLayout(0);
    // The layout can show or hide the vertical scroll bar, which changes the wrap width
    // while this reformat holds the engine: the lines wrap again at the new width now.
    for (int again = 0; again < 2 && FPendingReformatAll && !UpdateLock && !(OptionFlags & wpoNoCanvas); ++again) {
        RunPendingReformatAll();
        FullReformatWidth = WrapWidth;
        remeasure = true;
        {
            TFlagGuard lock(LayoutSuppressed);
            walk();
        }
        ReformatMarksCleared();
        CalcLayout(0);
    }
    if (!PaintSuppressed) {
        if (OnCaretPosChanged) OnCaretPosChanged(Owner);
        if (OnCharAttrChanged && !(OptionFlags & wpoRenderingPage)) {
            OnCharAttrChanged(Owner);
            if (OnParAttrChanged) OnParAttrChanged(Owner);
        }
    }
}

void TWPRTFTextPaint::ReformatAll() {
    if (UpdateLock) {
        FPendingReformatAll = true;
        return;
    }
    if (!ResizingTextArea) ClearInTextMarks();
    FormatChain(TextPart == 1 ? nullptr : HeaderPar);
    FormatChain(TextPart == 2 ? nullptr : FooterPar);
    if (TextPart != 0) FormatPutAsideBody();
    if ((OptionFlags & wpoNoCanvas) || !Canvas) return;
    if (LayoutSuppressed || Busy) {
        FPendingReformatAll = true;
        return;
    }
    FPendingReformatAll = false;
    Header.ColorUsed.fill(false);
    FullReformatWidth = WrapWidth;
    {
        TFlagGuard busy(Busy);
        MeasureParagraph(nullptr);
        Header.RecalcPixels();
        for (PTParagraph p = FirstPar; p; p = p->Next) {
            MeasureParagraph(p);
            WrapParagraph(p, false);
        }
        InvalidateLayout();
        CalcLayout(0);
        // Objects of the body are only seen while the body is measured.
        if (!ResizingTextArea && TextPart == 0) PurgeUnusedTextObjs();
        if (OnCaretPosChanged) OnCaretPosChanged(Owner);
        if (OnCharAttrChanged && !(OptionFlags & wpoRenderingPage)) OnCharAttrChanged(Owner);
    }
    // A scroll bar that the layout showed or hid changed the wrap width meanwhile.
    if (FPendingReformatAll && !Busy && !LayoutSuppressed) ReformatMarked(true);
}

// The body put aside while a header or footer is edited is measured and wrapped for a new
// resolution or width as well, or it comes back laid out for the old ones. Its put-aside
// cursor is an offset in its paragraph, which wrapping leaves as it is.
void TWPRTFTextPaint::FormatPutAsideBody() {
    if (!BodyPar || UpdateLock) return;
    FormatChain(BodyPar);
    // Measured and wrapped now: nothing of it waits for the reformat of the active chain.
    for (PTParagraph p = BodyPar; p; p = p->Next) p->Flags &= ~parNeedsReformat;
}

void TWPRTFTextPaint::FormatChain(PTParagraph first) {
    if (!first || UpdateLock) return;
    TFlagGuard chain(FFormattingChain);
    bool cells = false;
    for (PTParagraph p = first; p; p = p->Next) {
        MeasureParagraph(p);
        WrapParagraph(p, false);
        if (p->Flags & parTableCell) cells = true;
    }
    if (first == FirstPar || first == FLayoutChain) InvalidateLayout();
    if (!cells) {
        std::int32_t y = 0;
        for (PTParagraph p = first; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next) {
                l->Y = y;
                y += l->Height;
            }
    } else {
        LayoutChain(first, false);
    }
}

int TWPRTFTextPaint::CalcLayout(int arg) {
    if (UpdateLock || LayoutSuppressed || (OptionFlags & wpoNoCanvas) || !Canvas) return 0;
    const std::int32_t result = PageLayout(arg == 0);
    TextHeight = result;
    // Screen pixels at the current zoom in both modes.
    TextHeightScreen = LayoutInTwips ? ScaleToScreen(result) : result;
    if (!(OptionFlags & wpoNoScrollBarUpdate) && arg == 0) {
        const bool pending = FPendingReformatAll;
        if (OnUpdateVertScrollBar) OnUpdateVertScrollBar(Owner);
        if (OnUpdateHorzScrollBar) OnUpdateHorzScrollBar(Owner);
        // A scroll bar shown or hidden changed the wrap width: the lines wrap again now
        // (a reformat running already does it when it ends).
        if (!pending && FPendingReformatAll && !Busy && !FReformatRunning) {
            ReformatMarked(true);
            return TextHeight;
        }
    }
    return result;
}

// ---------------------------------------------------------------- text-height limit

void TWPRTFTextPaint::SetLimitTextHeight(bool on) {
    if (!on) FLimitBackup.reset();
    else if (!FLimitBackup) FLimitBackup = TWPRTFText::Create<TWPRTFTextIo>(Owner);
    LimitTextHeight = on;
    LimitBackupPending = false;
}

void TWPRTFTextPaint::TakeLimitBackup() {
    if (!FLimitBackup) return;
    FLimitBackup->Assign(this);
    LimitBackupAttr = CurrentAttr;
    int lineNo = 0, posInPar = 0, parNo = 0;
    GetCursorPosition(LimitBackupCursor, lineNo, posInPar, parNo);
    LimitBackupPending = true;
}

bool TWPRTFTextPaint::CheckTextHeightLimit() {
    if (!LimitBackupPending || !FLimitBackup) return false;
    LimitBackupPending = false;
    bool tooHigh;
    if (OptionFlags & wpoTabAtX) {
        // Only the number of lines counts: a text of more than one line is too high.
        tooHigh = FirstPar && (FirstPar->Next || (FirstPar->FirstLine && FirstPar->FirstLine->Next));
        if (!tooHigh && (OptionFlags & wpoLimitLineWidth) && FirstPar) {
            std::int32_t used, trailing;
            LineTextWidth(FirstPar->FirstLine, used, trailing);
            tooHigh = ScaleToScreen(used) > ScreenWidth;
        }
    } else {
        tooHigh = TextHeightScreen > ScreenHeight;
    }
    if (!tooHigh) return false;
    {
        TFlagGuard paint(PaintSuppressed);
        // The backup brings the text back with the body active; a header or footer being
        // edited must stay the part that input goes to, and the body keeps its cursor.
        const std::uint8_t part = TextPart;
        int bodyCursor = 0;
        if (part != 0) {
            SetTextPart(0);
            int lineNo = 0, posInPar = 0, parNo = 0;
            GetCursorPosition(bodyCursor, lineNo, posInPar, parNo);
        }
        Assign(FLimitBackup.get());
        if (part != 0) {
            SetCursorToPosition(bodyCursor, 0, 0, 0);
            SetTextPart(part);
        }
        SetCursorToPosition(LimitBackupCursor, 0, 0, 0);
    }
    CurrentAttr = LimitBackupAttr;
    ReformatMarked(true);
    if (OnCaretPosChanged) OnCaretPosChanged(Owner);
    if (!(OptionFlags & wpoRenderingPage) && OnCharAttrChanged) {
        OnCharAttrChanged(Owner);
        if (OnParAttrChanged) OnParAttrChanged(Owner);
    }
    return true;
}
