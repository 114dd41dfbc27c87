// The edit control's exchanges with the outside of its text: the clipboard (RTF and plain
// text, pictures on paste), the print entry, rendering body lines into a foreign canvas,
// the background picture and the two magnifications.
//
// Every engine field a paste or copy changes for its own time (the progress event, the
// update lock, the undo kind of inserted text, the paste hook, the save format) is held by
// a guard, so data from other programs that makes a reader raise leaves the editor as it
// was; the exception goes on to the event entry that reports it.
#include <algorithm>

#include "editor/WpWinCtr.h"
#include "engine/WPMessages.h"
#include "engine/WPObjEnv.h"
#include "engine/WPUndo.h"
#include "formats/WPWrtRTF.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/core/Clipboard.h"
#include "platform/core/Guard.h"
#include "platform/core/Metafile.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtWindowSurface.h"

#include <utility>

namespace {

constexpr int msgWrongResMode = 56028;
constexpr int msgOnlyBitmaps = 56032;
constexpr int msgReaderNotFound = 56036;
constexpr std::size_t CellPasteMax = 255;

std::string bytesOf(TMemoryStream& s) {
    return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
}

void appendZeros(TMemoryStream& s) {
    static constexpr char zeros[4] = {0, 0, 0, 0};
    s.Seek(0, soEnd);
    s.WriteBuffer(zeros, 4);
}

std::unique_ptr<TWPCustomTextReader> readerOf(const std::string& name) {
    auto r = CreateTextReader(name);
    if (!r) throw EClassNotFound(WPLoadStr(msgReaderNotFound) + name);
    return r;
}

}  // namespace

// ---------------------------------------------------------------- clipboard

void TWPCustomRtfEdit::CopyToClipboard() {
    CopyAllowed = true;
    if (OnBeforeCopyEvent) OnBeforeCopyEvent(this, CopyAllowed);
    if (!CopyAllowed) return;
    TWPRTFTextInput* t = FRtfText.get();
    TRestore<std::string> format(t->TextSaveFormat, t->TextSaveFormat);
    if (!t->HasSelection()) return;
    // Both ends at one place (Shift+Right, then Shift+Left) select nothing: copying that
    // would only wipe out what the clipboard holds.
    if (!t->SelectedObject && t->MarkedCount == 0 && t->GetSelText(nullptr, nullptr, 0) == 0) return;
    TClipboardContent content;
    // Each format is made on its own: one that fails leaves the others on the clipboard.
    try {
        TMemoryStream rtf;
        t->TextSaveFormat = "RTF";
        if (WPWriteRTFSelection(*t, rtf, true) == wprOK && rtf.Size() > 4) content.Rtf = bytesOf(rtf);
    } catch (const std::bad_alloc&) {
    }
    try {
        TMemoryStream text;
        t->TextSaveFormat = "ANSI";
        t->SaveSelectionToStream(text);
        appendZeros(text);
        content.Text = bytesOf(text);
    } catch (const std::bad_alloc&) {
    }
    // A selected picture, or a selection that is one picture, also goes as an image.
    TWPObject* selected = t->SelectedObject;
    if (!selected) {
        std::string one;
        std::vector<TAttr> attrs;
        if (t->GetSelText(one, &attrs) == 1 && one.size() == 1 && attrs.size() == 1 &&
            static_cast<unsigned char>(one[0]) == WPObjectChar && (attrs[0].Style & afsIsObject))
            if (PTTextObj rec = t->FindTextObj(attrs[0].Tag)) selected = rec->Obj;
    }
    if (auto* image = dynamic_cast<TWPOImageObject*>(selected)) {
        if (TPicture* p = image->GetPicture(); p && p->HoldsBitmap())
            content.Picture = std::make_shared<TBitmap>(p->Bitmap());
    }
    if (content.Rtf || content.Text || content.Picture) Clipboard().SetContent(content);
}

void TWPCustomRtfEdit::CutToClipboard() {
    TWPRTFTextInput* t = FRtfText.get();
    if (!t->SelStartPar || !t->SelEndPar) return;
    CopyToClipboard();
    if (!CopyAllowed) return;
    if ((!(FEditOptions & wpNoEditOutsideTable) || InCell()) && !GetReadOnly() && BeforeChange()) {
        ResetMouseState();
        t->DeleteSelection();
    }
    t->ShowCursor();
    Invalidate();
    Change();
}

// Text for a table cell, as pasted or dropped there: at most CellPasteMax characters,
// without the blanks and control characters that end it, typed in.
void TWPCustomRtfEdit::InputCellText(std::string bytes) {
    if (bytes.size() > CellPasteMax) bytes.resize(CellPasteMax);
    while (!bytes.empty() && static_cast<unsigned char>(bytes.back()) < 33) bytes.pop_back();
    // Typing drops line feeds as the second half of CR LF; a lone LF, the line
    // end of text from this platform's programs, ends its line as CR does.
    bool afterCR = false;
    for (char& c : bytes) {
        const bool cr = c == '\r';
        if (c == '\n' && !afterCR) c = '\r';
        afterCR = cr;
    }
    InputPastedText(bytes);
}

void TWPCustomRtfEdit::PasteFromClipboard() {
    TWPRTFTextInput* t = FRtfText.get();
    if (GetReadOnly() || ((FEditOptions & wpNoEditOutsideTable) && !InCell())) return;
    if (!BeforeChange()) return;
    ResetMouseState();
    TClipboard& clipboard = Clipboard();
    {
        TRestore<TWPSetGaugeValueEvent> gauge(t->OnSetGaugeValue, nullptr);
        TRestore<bool> lock(t->UpdateLock, true);
        TRestore<std::uint8_t> undoKind(t->InsertUndoKind, 0);
        TRestore<TBeforePasteEvent> beforePaste(t->OnBeforePasteEvent, nullptr);
        TRestore<bool> ignoreLf(t->IgnoreLineFeed, t->IgnoreLineFeed);
        struct TFinish {
            TWPCustomRtfEdit* e;
            TWPRTFTextInput* t;
            ~TFinish() {
                // Also after a reader that raised: the view and the modified mark follow
                // what the paste did before it failed.
                t->UpdateLock = false;
                try {
                    // The reader's own re-wrap waited for the lock: the pasted paragraphs are
                    // measured and wrapped now, or they stay unlaid and are never seen.
                    t->Reformat(1);
                    t->CalcLayout(0);
                    t->Repaint();
                    t->ShowCursor();
                    e->Change();
                } catch (...) {
                }
            }
        };
        const TFinish finish{this, t};
        const bool inCell = InCell();
        std::optional<std::string> data;
        std::string readerClass;
        if (!inCell) {
            data = clipboard.GetRtf();
            readerClass = WPFormatClasses.RTFReader;
        }
        if (!data) {
            data = clipboard.GetText();
            readerClass = WPFormatClasses.TextReader;
        }
        bool pasted = false;
        if (data) {
            std::string bytes = *data;
            const std::size_t nul = bytes.find('\0');
            if (nul != std::string::npos) bytes.resize(nul);
            t->EnsureLayoutTo(t->CursorPar);
            // A paste is an undo step of its own: text typed before or after it is not
            // taken back with it. Right after a selection was deleted it joins that
            // deletion, as a paste over the selection does.
            if (t->LastUndoKind() != wpuDeletion) t->NewUndoGroup();
            if (t->SaveForUNDO) t->SaveForUNDO(this);
            t->DeleteSelection();
            // An anchor without an end (Delete leaves one at the cursor) would stay where
            // the paste began, in a line the paste may cut or re-wrap: the next Shift move
            // starts from the cursor instead.
            if (t->SelStartPar && !t->SelEndPar) {
                t->SelStartPar = nullptr;
                t->SelStartLine = nullptr;
                t->SelStartPos = 0;
                t->SelAnchorSet = false;
            }
            t->InsertUndoKind = wpuPaste;
            t->OnBeforePasteEvent = OnBeforePasteEvent;
            if (inCell) {
                // Typing into the cell lays out and paints; the paste's lock would hold that back.
                t->UpdateLock = false;
                InputCellText(std::move(bytes));
            } else {
                auto reader = readerOf(readerClass);
                TMemoryStream stream(bytes);
                t->ReadFromStream(&stream, reader.get());
            }
            t->InsertUndoKind = 0;
            t->NewUndoGroup();
            pasted = true;
        }
        if (!pasted && clipboard.HasPicture()) {
            if (std::unique_ptr<TGraphic> picture = clipboard.GetPicture(); picture && !picture->Empty()) {
                t->UpdateLock = false;
                FObjectEnv->InsertGraphic(picture.get());
            }
        }
    }
}

// ---------------------------------------------------------------- printing

void TWPCustomRtfEdit::PrintPages(int FromPage, int ToPage) {
    HandleNeeded();
    // The pages are the body's, with their header and footer; from the header or footer
    // being edited the job would print that chain alone.
    SetWorkOnText(0);
    TWPPrinterEngine& p = *FPrinter;
    p.PrintHeader = PrintHeader;
    p.PrintFooter = PrintFooter;
    p.Text = FRtfText.get();
    p.Editor = this;
    p.OwnerName = Name();
    FRtfText->EnsureLayout();
    p.PrintPages(FromPage == 0 ? 1 : FromPage, ToPage);
}

// ---------------------------------------------------------------- rendering into a canvas

int TWPCustomRtfEdit::PaintToCanvas(TCanvas* Canvas, int X, int Y, int Width, int Height, int StartLine, int Mode) {
    TWPRTFTextInput* t = FRtfText.get();
    if (t->ScreenResMode == rm1440) throw Exception(WPLoadStr(msgWrongResMode) + Name());
    auto restore = [&](bool reformat) {
        t->SetOptionFlags(0x402);
        t->SetWordWrap(FSavedWordWrap);
        t->HorzScroll = FSavedHorzScroll;
        t->VertScroll = FSavedVertScroll;
        t->SetCanvas(&FSurface->Canvas());
        // Origins and sizes as the window gives them (its margins).
        UpdateTextAreaSize();
        t->SetOptionFlags(FSavedOptionFlags);
        if (reformat) t->ReformatAll();
    };
    auto begin = [&] {
        FSavedWordWrap = t->WordWrap;
        FSavedOptionFlags = t->OptionFlags;
        FSavedHorzScroll = t->HorzScroll;
        FSavedVertScroll = t->VertScroll;
    };
    if (Mode == 2) {
        begin();
        t->SetOptionFlags(0x400);
        t->SetCanvas(Canvas);
        t->SetWordWrap(true);
        t->OriginX = X;
        t->OriginY = Y;
        t->SetScreenHeight(Height);
        t->SetScreenWidth(Width);
        t->UpdatePageMetrics();
        t->HorzScroll = t->VertScroll = 0;
        PaintBatch = true;
        t->SetOptionFlags(0x4032);
        BackgroundChanged();
        return 0;
    }
    if (Mode == 4) {
        if (!PaintBatch) return 0;
        PaintBatch = false;
        restore(true);
        return 0;
    }
    if (!PaintBatch) {
        begin();
        t->SetOptionFlags(0x402);
        t->SetCanvas(Canvas);
        t->SetWordWrap(true);
        t->HorzScroll = t->VertScroll = 0;
    }
    struct TRestoreAfter {
        std::function<void()> f;
        ~TRestoreAfter() {
            if (f) f();
        }
    } after{PaintBatch ? std::function<void()>() : std::function<void()>([&] { restore(false); })};
    t->OriginX = X;
    t->OriginY = Y;
    t->SetScreenHeight(Height);
    t->SetScreenWidth(Width);
    t->SetOptionFlags(0x4032 | 0x808000);
    t->EnsureLayout();
    PTParagraph par = t->FirstPar;
    PTLine line = par ? par->FirstLine : nullptr;
    auto next = [&] {
        line = line->Next;
        while (!line && par) {
            par = par->Next;
            line = par ? par->FirstLine : nullptr;
        }
    };
    int n = 0;
    while (line && n < StartLine) {
        next();
        ++n;
    }
    if (!line) return 0;
    t->VertScroll = line->Y;
    const int height = t->ScaleToLayout(Height);
    bool first = true;
    int result = 0;
    while (line) {
        const std::int64_t bottom = static_cast<std::int64_t>(line->Y) - t->VertScroll + line->Height;
        if (!first && bottom > height) {
            result = n;
            break;
        }
        if (Mode != 0) t->PaintLine(par, line);
        first = false;
        ++n;
        next();
    }
    if (Mode != 0 && Canvas) Canvas->SetTextAlign(0);
    return result;
}

// ---------------------------------------------------------------- background

void TWPCustomRtfEdit::SetBackgroundImage(const TPicture* picture) {
    if (!picture || !picture->Graphic()) {
        ClearBackgroundImage();
        return;
    }
    if (picture->HoldsMetafile()) throw Exception(WPLoadStr(msgOnlyBitmaps));
    FBackgroundImage->Assign(*picture);
    UpdateBackgroundBitmap();
    Invalidate();
}

void TWPCustomRtfEdit::UpdateBackgroundBitmap() {
    if (FTransparent) return;
    TWPRTFTextInput* t = FRtfText.get();
    if (FBackgroundImage->HoldsBitmap()) {
        t->BackgroundBitmap = std::make_shared<TBitmap>(FBackgroundImage->Bitmap());
        t->HasBackgroundImage = true;
        t->BackgroundScrolling = FBackgroundScrolling;
    } else {
        t->BackgroundBitmap = std::make_shared<TBitmap>();
        t->HasBackgroundImage = false;
    }
}

void TWPCustomRtfEdit::ClearBackgroundImage() {
    if (!FBackgroundImage->Graphic()) return;
    FBackgroundImage->SetGraphic(nullptr);
    if (!FTransparent) {
        FRtfText->BackgroundBitmap = std::make_shared<TBitmap>();
        FRtfText->HasBackgroundImage = false;
    }
    Invalidate();
}

void TWPCustomRtfEdit::BackgroundChanged() { UpdateBackgroundBitmap(); }

// ---------------------------------------------------------------- magnification

namespace {

std::int32_t magnification(std::int32_t v) {
    if (v < 1) return 100;
    return std::max(v, 10);
}

}  // namespace

void TWPCustomRtfEdit::SetZooming(std::int32_t value) {
    TWPRTFTextInput* t = FRtfText.get();
    const std::int32_t z = magnification(value);
    if (z == t->Zooming) return;
    if (FHandleAllocated) {
        // The engine re-measures under its own lock; held here too it would measure nothing.
        t->SetZooming(z);
        KeepViewOnText();
        UpdateVertScrollBar();
        UpdateEnvironment();
        t->ShowCursor();
        t->CalcLayout(0);
        UpdateVertScrollBar();
        UpdateHorzScrollBar();
        if (t->OnXPosChanged) t->OnXPosChanged(this);
        if (t->OnYPosChanged) t->OnYPosChanged(this);
    } else {
        t->Zooming = z;
    }
    Invalidate();
}

void TWPCustomRtfEdit::SetResizing(std::int32_t value) {
    TWPRTFTextInput* t = FRtfText.get();
    const std::int32_t r = magnification(value);
    if (r == t->Resizing) return;
    if (FHandleAllocated) {
        t->SetResizing(r);
        KeepViewOnText();
        UpdateVertScrollBar();
        t->ShowCursor();
        Invalidate();
    } else {
        t->Resizing = r;
    }
    t->Repaint();
}
