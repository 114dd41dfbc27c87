// The window side of the edit control: the emulated window lifecycle, the text area that
// follows the client size less the margins, paint requests that reach the engine, the
// margins, focus and the font kept in step with the writing attribute.
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "editor/WPCaret.h"
#include "editor/WpWinCtr.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/core/Guard.h"
#include "platform/core/Screen.h"
#include "platform/qt/QtCaret.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtWindowSurface.h"

namespace {

int scaled(std::int32_t v, qreal ratio) { return static_cast<int>(std::lround(v * ratio)); }

}  // namespace

// ---------------------------------------------------------------- margins

TEditorMargins::TEditorMargins(TWPCustomRtfEdit* owner) : FOwner(owner) {
    // The pen gets its starting values before OnChange is attached, so construction cannot call
    // back into the owner. With psClear, PaintEditorMargins draws no margin lines until another
    // style is set.
    FPen.SetStyle(psClear);
    FPen.SetColor(clBlack);
    FPen.SetWidth(1);
    // The handler captures this, so the margins object must outlive any pen change. A pen alters
    // the look and not the text area, so a repaint is enough and no new sizes are worked out.
    FPen.OnChange = [this](TPen&) {
        if (FOwner && FOwner->HandleAllocated()) FOwner->Invalidate();
    };
}

void TEditorMargins::Assign(const TPersistent* Source) {
    // The cast also gives null for a null Source, so that case goes to the base class along with
    // foreign types.
    const auto* m = dynamic_cast<const TEditorMargins*>(Source);
    if (!m) {
        TPersistent::Assign(Source);
        return;
    }
    SetLeft(m->FLeft);
    SetRight(m->FRight);
    SetTop(m->FTop);
    SetBottom(m->FBottom);
    FPen.Assign(m->FPen);
    ClearMargins = m->ClearMargins;
}

// The new value is stored before the owner is called, because UpdateTextAreaSize reads the margins
// back through their getters. An equal value returns early and spares a layout. Before the window
// exists the value is just kept, and CreateWnd picks it up.
void TEditorMargins::Changed(std::int32_t& field, std::int32_t v) {
    if (field == v) return;
    field = v;
    if (FOwner && FOwner->HandleAllocated()) {
        FOwner->UpdateTextAreaSize();
        FOwner->Invalidate();
    }
}

void TEditorMargins::SetLeft(std::int32_t v) { Changed(FLeft, v); }
void TEditorMargins::SetRight(std::int32_t v) { Changed(FRight, v); }
void TEditorMargins::SetTop(std::int32_t v) { Changed(FTop, v); }
void TEditorMargins::SetBottom(std::int32_t v) { Changed(FBottom, v); }

// ---------------------------------------------------------------- size and resolution

qreal TWPCustomRtfEdit::DevicePixelRatio() const {
    // A forced ratio wins over the widget's own. Setting it to zero or less returns to the real
    // one.
    if (FForcedRatio > 0) return FForcedRatio;
    const qreal r = devicePixelRatioF();
    return r > 0 ? r : 1;
}

void TWPCustomRtfEdit::SetDevicePixelRatioForTesting(qreal r) {
    FForcedRatio = r;
    ResizeSurface();
    if (FHandleAllocated) {
        UpdateTextAreaSize();
        Invalidate();
    }
}

// The client area is what the shown scroll bars leave.
int TWPCustomRtfEdit::ClientWidth() const {
    // isHidden asks whether the bar was explicitly hidden, not whether it is on screen, so a bar
    // due to appear already takes its space while the control itself is not shown yet.
    const int bar = FVertBar && !FVertBar->isHidden() ? FVertBar->width() : 0;
    // Rounding up keeps a partly covered last pixel column in the image: 101 units at ratio 1.25
    // are 126.25 and give 127.
    return static_cast<int>(std::ceil(std::max(width() - bar, 0) * DevicePixelRatio()));
}
int TWPCustomRtfEdit::ClientHeight() const {
    const int bar = FHorzBar && !FHorzBar->isHidden() ? FHorzBar->height() : 0;
    return static_cast<int>(std::ceil(std::max(height() - bar, 0) * DevicePixelRatio()));
}

// The backing image has the client size in device pixels, and its canvas the matching
// resolution, so that the text is laid out and drawn at the screen's own pixels.
void TWPCustomRtfEdit::ResizeSurface() {
    FSurface->Resize(ClientWidth(), ClientHeight(), FColor);
    const std::int32_t ppi = scaled(Screen().PixelsPerInch, DevicePixelRatio());
    TQtImageDevice& device = FSurface->Device();
    // A device resolution of zero counts as the screen's, so a fresh surface at ratio 1 causes no
    // recreation. At ratio 1.5 a screen of 96 gives 144, which differs and goes on.
    if ((device.PixelsPerInch == 0 ? Screen().PixelsPerInch : device.PixelsPerInch) == ppi) return;
    // This must be stored before RecreateWnd: CreateWnd calls ResizeSurface again, and the
    // comparison above then finds equal values and ends the recursion.
    device.PixelsPerInch = ppi;
    // A new resolution is measured afresh.
    if (FHandleAllocated) RecreateWnd();
}

void TWPCustomRtfEdit::UpdateTextAreaSize() {
    TWPRTFTextInput* t = FRtfText.get();
    // While this flag is up, a scroll bar that appears or goes does not make SetScrollBarInfo
    // start another UpdateTextAreaSize inside this one.
    TFlagGuard resizing(t->ResizingTextArea);
    const qreal r = DevicePixelRatio();
    const int top = scaled(FMargins->Top(), r), bottom = scaled(FMargins->Bottom(), r);
    const int left = scaled(FMargins->Left(), r), right = scaled(FMargins->Right(), r);
    t->OriginY = top;
    t->OriginX = left;
    // Margins are logical units scaled to device pixels, while the client size is in device pixels
    // already. A client height of 600 with margins 10 and 20 at ratio 2 leaves 600 - 20 - 40 =
    // 540.
    t->SetScreenHeight(ClientHeight() - top - bottom);
    t->SetScreenWidth(ClientWidth() - left - right);
    if (FTransparent) {
        if (!t->BackgroundBitmap) t->BackgroundBitmap = std::make_shared<TBitmap>();
        // Margins larger than the client area make the screen size negative, so the bitmap size is
        // held at zero or more.
        t->BackgroundBitmap->SetSize(std::max(t->ScreenWidth, 0), std::max(t->ScreenHeight, 0));
        t->BackgroundScrolling = false;
        Invalidate();
    }
}

// A wider or taller view, a smaller zoom or smaller fonts can leave the scroll position
// past the end of the text, so that the view shows little or nothing of it. The view then
// moves back until the end of the text meets its bottom.
void TWPCustomRtfEdit::KeepViewOnText() {
    TWPRTFTextInput* t = FRtfText.get();
    if (t->UpdateLock) return;
    // The cheap test comes first, so a view that is already within the text never forces a full
    // layout.
    if (t->VertScroll <= t->LastVertScroll()) return;
    // The height of a text laid out only in part is not its end yet.
    if (t->LayoutDeferred()) t->EnsureLayout();
    // The test is repeated because finishing the layout can make the text taller and the old
    // position valid again.
    if (t->VertScroll <= t->LastVertScroll()) return;
    // The position is corrected first, since UpdateVertScrollBar computes the thumb from
    // VertScroll.
    t->VertScroll = t->LastVertScroll();
    UpdateVertScrollBar();
    t->UpdateCaret();
    Invalidate();
}

// ---------------------------------------------------------------- window lifecycle

void TWPCustomRtfEdit::HandleNeeded() {
    if (!FHandleAllocated) CreateWnd();
}

void TWPCustomRtfEdit::CreateWnd() {
    // The flag goes up before the rest because UpdateHorzScrollBar and UpdateVertScrollBar return
    // at once without it, and the steps below may lead to them.
    FHandleAllocated = true;
    ResizeSurface();
    TWPRTFTextInput* t = FRtfText.get();
    const qreal r = DevicePixelRatio();
    const int top = scaled(FMargins->Top(), r), bottom = scaled(FMargins->Bottom(), r);
    const int left = scaled(FMargins->Left(), r), right = scaled(FMargins->Right(), r);
    t->OriginY = top;
    t->OriginX = left;
    t->SetScreenHeight(ClientHeight() - top - bottom);
    t->SetScreenWidth(ClientWidth() - left - right);
    // DestroyWnd replaced the engine's flags with wpoNoCanvas, so the real ones are put back here.
    // The page break flag is added to the passed value and SavedOptionWord stays as it was.
    t->SetOptionFlags(FShowPageBreak ? SavedOptionWord : (SavedOptionWord | wpoHidePageBreaks));
    t->SetLimitTextHeight(FLimitTextHeight);
    if (PTParagraph p = t->CursorPar) {
        PTLine l = t->CursorLine;
        // The writing attribute comes from the character at the cursor. With CursorPos equal to
        // Length there is none at that place, so the search below looks further on.
        if (l && l->Attrs && t->CursorPos < l->Length) {
            t->CurrentAttr = l->Attrs[t->CursorPos];
        } else {
            // The first following line with characters and attributes.
            bool found = false;
            // The rest of this paragraph is searched first, then the paragraphs after it. If no
            // line has characters and attributes, CurrentAttr keeps its value.
            for (PTLine k = l ? l->Next : nullptr; k && !found; k = k->Next)
                if (k->Length > 0 && k->Attrs) t->CurrentAttr = k->Attrs[0], found = true;
            for (PTParagraph q = p->Next; q && !found; q = q->Next)
                for (PTLine k = q->FirstLine; k && !found; k = k->Next)
                    if (k->Length > 0 && k->Attrs) t->CurrentAttr = k->Attrs[0], found = true;
        }
    }
    BackgroundChanged();
    Invalidate();
}

void TWPCustomRtfEdit::DestroyWnd() {
    // The text and its position stay in the engine. It is told to do without a canvas while there
    // is no window, until CreateWnd sets the flags again.
    FRtfText->SetOptionFlags(wpoNoCanvas);
    if (FCaret) FCaret->SetVisible(false);
    FHandleAllocated = false;
}

void TWPCustomRtfEdit::RecreateWnd() {
    // Without a window there is nothing to rebuild, and a changed setting takes effect at the
    // first CreateWnd.
    if (!FHandleAllocated) return;
    DestroyWnd();
    CreateWnd();
}

void TWPCustomRtfEdit::Loaded() {
    FSavedFont.Assign(FFont);
    FRtfText->VertScroll = 0;
    FRtfText->HorzScroll = 0;
    NormalCursor = FCursor;
    TWPCustomRtfEditClass::Loaded();
}

void TWPCustomRtfEdit::Invalidate() {
    // A request made under UpdateLock is dropped, not remembered, so code that holds the lock has
    // to invalidate again after releasing it.
    if ((ComponentState() & csDestroying) || FRtfText->UpdateLock) return;
    if (FTransparent && parentWidget()) parentWidget()->update();
    // FInvalid is in device pixels and marks that the engine must draw again. A plain update()
    // leaves it empty, and paintEvent then just copies the existing image.
    FInvalid = QRect(0, 0, ClientWidth(), ClientHeight());
    update();
}

bool TWPCustomRtfEdit::Focused() const { return ForceFocus || hasFocus(); }

void TWPCustomRtfEdit::SetColor(TColor c) {
    FColor = c;
    FRtfText->Color = c;
}

void TWPCustomRtfEdit::SetBorderStyle(TBorderStyle s) {
    if (s == FBorderStyle) return;
    FBorderStyle = s;
    RecreateWnd();
}

void TWPCustomRtfEdit::SetTransparent(bool on) {
    if (on == FTransparent) return;
    FTransparent = on;
    RecreateWnd();
    BackgroundChanged();
    UpdateVertScrollBar();
    // Transparent painting forces BackgroundScrolling off in the engine. FBackgroundScrolling
    // holds the chosen setting, which returns once transparency ends.
    if (!on) FRtfText->BackgroundScrolling = FBackgroundScrolling;
}

// ---------------------------------------------------------------- painting

void TWPCustomRtfEdit::PaintPending() {
    // A paint request always has an update rectangle: what was invalidated.
    const QRect area = FInvalid;
    // The area is cleared before painting, so an Invalidate made during the paint is kept for the
    // next pass instead of being wiped at the end.
    FInvalid = QRect();
    if (area.isEmpty() || !FHandleAllocated) return;
    TWPRTFTextInput* t = FRtfText.get();
    if (FTransparent) {
        // What lies behind the control is the engine's background; it does not scroll.
        if (!t->BackgroundBitmap) t->BackgroundBitmap = std::make_shared<TBitmap>();
        t->BackgroundScrolling = false;
        t->HasBackgroundImage = true;
    }
    if (t->UpdateLock) return;
    // Scrolling ends here. If UpdateHorzScrollBar put off hiding the horizontal bar, it is hidden
    // now, which can change the client height, so the screen height is set again below.
    if (ScrollState) SetScrollState(false);
    if (FVisible) {
        const qreal r = DevicePixelRatio();
        t->SetScreenHeight(ClientHeight() - scaled(FMargins->Top(), r) - scaled(FMargins->Bottom(), r));
        TCanvas& canvas = FSurface->Canvas();
        TFlagGuard inPaint(FInPaint);
        TRestore<bool> flag(t->ClipRectValid, true);
        // The far edges are computed as left plus width because QRect::right() and bottom() lie
        // one pixel short of them.
        const TRect clip = Rect(area.left(), area.top(), area.left() + area.width(), area.top() + area.height());
        // In rm1440 mode the engine compares the clip in layout units, while the canvas clip
        // further down stays in device pixels.
        if (t->ScreenResMode == rm1440)
            t->ClipRect = Rect(t->ScaleToLayout(clip.Left), t->ScaleToLayout(clip.Top), t->ScaleToLayout(clip.Right),
                               t->ScaleToLayout(clip.Bottom));
        else
            t->ClipRect = clip;
        canvas.SetClipRect(clip);
        t->Paint();
        canvas.RemoveClip();
    }
    if (Focused()) FCaret->SetVisible(true);
}

void TWPCustomRtfEdit::paintEvent(QPaintEvent* e) {
    GuardedCall([&] {
        // The engine draws into the backing image first, and the widget then copies from it.
        if (!FInvalid.isEmpty()) PaintPending();
        QPainter p(this);
        const qreal r = DevicePixelRatio();
        const QImage& image = FSurface->Image();
        for (const QRect& rect : e->region()) {
            // The exposed region is in logical units and the image in device pixels: at ratio 1.5,
            // a rectangle at 10, 20 of size 100 by 40 reads from 15, 30 with size 150 by 60.
            const QRectF source(rect.x() * r, rect.y() * r, rect.width() * r, rect.height() * r);
            p.drawImage(QRectF(rect), image, source);
        }
        // The caret goes on top of the copied image and not into it, so blinking needs no redraw
        // of the text.
        TQtSystemCaret::PaintOver(this, p);
    });
}

void TWPCustomRtfEdit::PaintEditorMargins() {
    if (!FVisible) return;
    TCanvas& c = FSurface->Canvas();
    FRtfText->PrepareDC(&c);
    c.Pen().SetMode(pmCopy);
    c.Brush().SetStyle(bsClear);
    const qreal ratio = DevicePixelRatio();
    const int w = ClientWidth(), h = ClientHeight();
    const int l = scaled(FMargins->Left(), ratio), r = scaled(FMargins->Right(), ratio);
    const int t = scaled(FMargins->Top(), ratio), b = scaled(FMargins->Bottom(), ratio);
    if (FMargins->ClearMargins) {
        c.Pen().SetStyle(psClear);
        c.Brush().SetColor(FColor);
        c.Brush().SetStyle(bsSolid);
        // The right and bottom bands start one pixel inside the text area.
        if (l > 0) c.FillRect(Rect(0, 0, l, h));
        if (r > 0) c.FillRect(Rect(w - r - 1, 0, w, h));
        if (t > 0) c.FillRect(Rect(0, 0, w, t));
        if (b > 0) c.FillRect(Rect(0, h - b - 1, w, h));
    }
    // Lines run along the inner edge of the margins, across the full client size, and a side with
    // margin zero gets none.
    if (FMargins->Pen().Style() != psClear) {
        c.Pen().Assign(FMargins->Pen());
        auto line = [&](int x0, int y0, int x1, int y1) {
            c.MoveTo(x0, y0);
            c.LineTo(x1, y1);
        };
        if (l > 0) line(l, 0, l, h);
        if (r > 0) line(w - r, 0, w - r, h);
        if (t > 0) line(0, t, w, t);
        if (b > 0) line(0, h - b, w, h - b);
    }
}

// ---------------------------------------------------------------- Qt events

void TWPCustomRtfEdit::resizeEvent(QResizeEvent* e) {
    GuardedCall([&] {
        QWidget::resizeEvent(e);
        TControl::SetBounds(x(), y(), width(), height());
        // Bars are placed before the surface is sized, because ClientWidth and ClientHeight
        // subtract their actual width and height.
        PlaceScrollBars();
        ResizeSurface();
        if (FHandleAllocated) {
            UpdateTextAreaSize();
            // This follows UpdateTextAreaSize, as the last valid scroll position depends on the
            // new view height.
            KeepViewOnText();
            Invalidate();
        }
    });
}

void TWPCustomRtfEdit::showEvent(QShowEvent* e) {
    GuardedCall([&] {
        QWidget::showEvent(e);
        // The first show creates the emulated window; later shows find it allocated and do
        // nothing.
        HandleNeeded();
    });
}

void TWPCustomRtfEdit::focusInEvent(QFocusEvent* e) {
    GuardedCall([&] {
        QWidget::focusInEvent(e);
        if (!FHandleAllocated || (ComponentState() & csDesigning) || !Focused()) return;
        // The caret is moved to its place before it becomes visible, so it does not flash at an
        // old position.
        if (FRtfText->CursorPar) FRtfText->UpdateCaret();
        FCaret->SetActive(true);
        FCaret->SetVisible(true);
        UpdateEditState();
    });
}

void TWPCustomRtfEdit::focusOutEvent(QFocusEvent* e) {
    GuardedCall([&] {
        if (FHandleAllocated) FCaret->SetVisible(false);
        QWidget::focusOutEvent(e);
    });
}

// Tab and Backtab reach the keyboard handling only with WantTabs; without it they move the
// focus, as the dialog code 133 asks.
bool TWPCustomRtfEdit::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Tab is taken here because QWidget::event would use it to move the focus before
        // keyPressEvent saw it.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && WantTabs) {
            keyPressEvent(k);
            return true;
        }
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // Editing keys belong to the editor, not to the window's shortcuts.
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift and the keypad flag are masked out, so Shift+A still counts as plain typing.
        const Qt::KeyboardModifiers m = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const bool editing = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete ||
                             k->key() == Qt::Key_Insert || k->key() == Qt::Key_Home || k->key() == Qt::Key_End ||
                             k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Up ||
                             k->key() == Qt::Key_Down || k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown;
        const bool clip = m == Qt::ControlModifier &&
                          (k->key() == Qt::Key_C || k->key() == Qt::Key_V || k->key() == Qt::Key_X);
        // Accepting the override makes Qt deliver the key as an ordinary key press. Editing keys
        // are claimed with any modifiers, but characters just without Ctrl, Alt or Meta: Ctrl+C
        // stays here, while Ctrl+S goes on to the window's shortcuts.
        if (editing || clip || (m == Qt::NoModifier && !k->text().isEmpty())) {
            e->accept();
            return true;
        }
    }
    return QWidget::event(e);
}

bool TWPCustomRtfEdit::focusNextPrevChild(bool next) {
    // Returning false tells Qt that the focus did not move.
    if (WantTabs) return false;
    return QWidget::focusNextPrevChild(next);
}

// The toolkit's own font changes (parent propagation, style) are not the control's font.
void TWPCustomRtfEdit::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) return;
    QWidget::changeEvent(e);
}

// ---------------------------------------------------------------- font

TFont& TWPCustomRtfEdit::Font() {
    // The font is refreshed from the writing attribute at each call. During loading this is
    // skipped, so that the values being read in are not overwritten.
    if (!(ComponentState() & csLoading)) SyncFontFromDefaultAttr();
    return FFont;
}

void TWPCustomRtfEdit::SetFont(const TFont& font) { FFont.Assign(font); }

void TWPCustomRtfEdit::FontChanged() {
    // SyncFontFromDefaultAttr holds the same guard, so a font filled from the text is not applied
    // back to the text.
    if (FFontGuard) return;
    TFlagGuard guard(FFontGuard);
    ApplyFont(FFont);
}

void TWPCustomRtfEdit::SyncFontFromDefaultAttr() {
    TFlagGuard guard(FFontGuard);
    const TAttr a = FRtfText->CurrentAttr;
    const TTextHeader& h = FRtfText->Header;
    // The low four bits are an index into the header's colour table. Index 0 gives black without a
    // look at the table.
    const int color = a.Colors & 0x0F;
    FFont.SetColor(color == 0 ? clBlack : ColorToRGB(h.Colors[static_cast<std::size_t>(color)]));
    // An index of 99 or more, or one past the end of the table, leaves the font name as it was.
    if (a.FontIndex < 99 && a.FontIndex < h.FontNames.size()) FFont.SetName(h.FontNames[a.FontIndex]);
    FFont.SetSize(a.Size);
    std::int32_t style = 0;
    if (a.Style & afsBold) style |= fsBold;
    if (a.Style & afsItalic) style |= fsItalic;
    if (a.Style & afsUnderline) style |= fsUnderline;
    if (a.Style & afsStrikeOut) style |= fsStrikeOut;
    FFont.SetStyle(style);
}

void TWPCustomRtfEdit::ApplyFont(const TFont& font) {
    TWPRTFTextInput* t = FRtfText.get();
    TAttr a = t->CurrentAttr;
    // The mask gathers which parts of the attribute are to be taken over: 0x0001 font, 0x0002
    // size, 0x0010 colour, 0x0100 styles.
    std::uint16_t mask = 0;
    if (!font.Name().empty()) {
        const int index = FontIndex(font.Name());
        if (index >= 0 && index != a.FontIndex) {
            a.FontIndex = static_cast<std::uint8_t>(index);
            mask |= 0x0001;
        }
    }
    if (font.Size() != a.Size) {
        // A size byte: 1 to 255 points.
        a.Size = static_cast<std::uint8_t>(std::clamp(font.Size(), 1, 255));
        mask |= 0x0002;
    }
    const std::int32_t st = font.Style();
    // Just these four style bits are rebuilt from the font; any others in the attribute survive.
    a.Style &= ~(afsBold | afsItalic | afsUnderline | afsStrikeOut);
    if (st & fsBold) a.Style |= afsBold;
    if (st & fsItalic) a.Style |= afsItalic;
    if (st & fsUnderline) a.Style |= afsUnderline;
    if (st & fsStrikeOut) a.Style |= afsStrikeOut;
    // Both sides are converted to RGB, so a system colour can match a table entry. The first match
    // wins, and a colour missing from the table leaves the text colour alone.
    const TColor want = ColorToRGB(font.Color());
    for (int i = 0; i <= 14; ++i)
        if (ColorToRGB(t->Header.Colors[static_cast<std::size_t>(i)]) == want) {
            // The upper four bits are kept: 0x35 with a match at index 2 becomes 0x32.
            a.Colors = static_cast<std::uint8_t>((a.Colors & 0xF0) | i);
            mask |= 0x0010;
            break;
        }
    // Styles are part of the mask even when nothing else differs, so turning bold off is applied
    // too.
    mask |= 0x0100;
    // A read-only text keeps its characters: only the writing attribute takes the font.
    if (GetReadOnly()) {
        TWPRTFTextPaint::ApplyAttrMask(t->CurrentAttr, a, mask);
        return;
    }
    // Selected characters that take the font are a change of the document like any other
    // format command, so the application's modified mark follows.
    const bool formatsText = (t->SelStartPar && t->SelEndPar) || t->MarkedCount > 0;
    t->ApplyAttrToSelection(a, mask);
    // Without a selection just the writing attribute has changed, so no document change is
    // reported.
    if (formatsText) Change();
}
