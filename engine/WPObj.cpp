// The object base: painting protocol, selection, window controls, late data, text fields,
// the natural size of pictures, and the class and extension registries.
#include "engine/WPObj.h"

#include <ctime>
#include <utility>
#include <vector>

#include "engine/WPRtfPA.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/core/Files.h"
#include "platform/core/Metafile.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

// Sets a re-entrancy flag for the lifetime of the guard.
class FlagGuard {
public:
    // The flag is cleared at the end, not restored to its earlier value, so callers test it before
    // making a guard. A nested guard on the same flag would clear it while the outer one still
    // needs it.
    explicit FlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~FlagGuard() { FFlag = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& FFlag;
};

}  // namespace

// ---------------------------------------------------------------- TWPObjectBase

void TWPObjectBase::Changed() {
    // A repaint that ends up calling Changed again returns here instead of recursing.
    if (FInChanged) return;
    FlagGuard guard(FInChanged);
    if (auto* self = dynamic_cast<TWPObject*>(this); self && Text) Text->PaintObjectControls(self);
}

void TWPObjectBase::PaintBackground() {
    if (!Text || !Canvas) return;
    // The object's own canvas starts at (0, 0); the offsets line its tiles up with the view's.
    const TRect r = Rect(0, 0, ScreenRect.Width(), ScreenRect.Height());
    // A true result means the text has painted the background itself. Otherwise the rectangle is
    // filled with the view's colour, or with clWindow when Text is not a painting view.
    if (Text->PaintBackground(Canvas, r, ScreenRect.Left, ScreenRect.Top)) return;
    TColor color = clWindow;
    if (auto* view = dynamic_cast<TWPRTFTextPaint*>(Text)) color = view->Color;
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(color);
    Canvas->FillRect(r);
}

// Fallback size in twips for classes that do not override these two; the image object also returns
// to it when it has no bitmap or metafile.
std::int32_t TWPObjectBase::GetNaturalWidthTW() { return 1001; }
std::int32_t TWPObjectBase::GetNaturalHeightTW() { return 721; }

void TWPObjectBase::SetSelected(bool Value) {
    if (Text) Text->SelectTextObject(Value ? TextObj : nullptr);
}

bool TWPObjectBase::HasScreenRect() {
    auto* self = dynamic_cast<TWPObject*>(this);
    return self && Text && Text->ObjectScreenRect(self);
}

// Answers true only with Text set, which Draw relies on when it reads Text->OptionFlags without a
// check of its own.
bool TWPObjectBase::HasObjectRect() {
    auto* self = dynamic_cast<TWPObject*>(this);
    return self && Text && Text->ObjectRect(self);
}

// ---------------------------------------------------------------- TWPObject

TWPObject::TWPObject(TComponent* AOwner) : TWPObjectBase(AOwner) {
    FFont.OnChange = [this](TFont&) { ChangedNotify(); };
}

// The callback holds a bare this pointer, so it is removed before the members are destroyed and a
// late font change cannot call into a dying object.
TWPObject::~TWPObject() { FFont.OnChange = nullptr; }

void TWPObject::shutdown() {
    // Only a control that was never given a parent window is freed here; one that sits in a window
    // is merely let go. The pointer is cleared next so that the base shutdown does not meet a
    // freed control.
    if (TControl* control = GetControl(); control && !ParentWindow) TComponent::Free(control);
    SetControl(nullptr);
    TWPObjectBase::shutdown();
}

void TWPObject::ChangedNotify() {
    // An inactive object repaints itself through Changed; an active one only tells its OnChange
    // handler. Font changes arrive here as well.
    if (!Active) Changed();
    else if (OnChange) OnChange(this);
}

TControl* TWPObject::SetParentWindow(TControl* Window) {
    TControl* control = GetControl();
    // The control is returned in every case, null if there is none. Passing null or the current
    // window leaves its parent as it is.
    if (!control || !Window || Window == ParentWindow) return control;
    control->Hide();
    ParentWindow = Window;
    control->SetParent(Window);
    return control;
}

void TWPObject::SetParentFont(bool Value) {
    if (Value == FParentFont) return;
    FParentFont = Value;
    Changed();
}

void TWPObject::SetParentColor(bool Value) {
    if (Value == FParentColor) return;
    FParentColor = Value;
    Changed();
}

void TWPObject::SetColor(TColor Value) {
    if (Value == FColor) return;
    FColor = Value;
    Changed();
}

void TWPObject::RequestData(TWPOCurrState State) {
    // Nothing here marks the data as loaded; while DataLoaded stays false, each Draw, Click and
    // DblClick asks again. LoadGuard stops a request made from inside the handler.
    if (DataLoaded || !OnLoadStream || LoadGuard) return;
    FlagGuard guard(LoadGuard);
    OnLoadStream(this, StreamName, State, DataLoaded);
}

void TWPObject::RefreshControl() {
    if (TControl* control = GetControl()) control->Invalidate();
}

void TWPObject::SetScreenRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    // The rectangle stores edges while the control takes a size: x 10 and w 50 give Left 10 and
    // Right 60.
    ScreenRect = Rect(x, y, x + w, y + h);
    if (TControl* control = GetControl()) control->SetBounds(x, y, w, h);
}

void TWPObject::ActivateIfPlaced() {
    if (!ParentWindow || !HasScreenRect()) return;
    // Active is set before Activate runs, so a ChangedNotify raised during activation goes to
    // OnChange and not to a repaint.
    Active = true;
    Activate();
}

void TWPObject::SetupFontAndPaint() {
    if (Text && Canvas) {
        Text->SetupMapMode();
        TFont& font = Canvas->Font();
        font.Assign(FFont);
        std::int32_t size = FFont.Size();
        if (size < 1) size = 10;
        const std::int32_t res = Text->LayoutInTwips ? Text->LayoutBaseRes : Text->Header.YRes;
        // Points become layout units at 72 points per inch: size 10 gives 200 at a resolution of
        // 1440, and 13 at 96. The negative sign asks for character height rather than cell height.
        font.SetHeight(-MulDiv(size, res, 72));
    }
    Paint();
}

void TWPObject::Draw() {
    if (FInPaint) return;
    FlagGuard guard(FInPaint);
    // Data is requested before the rectangle is tested, so the handler runs even for an object
    // that has no place yet.
    if (!DataLoaded) RequestData(wpoBeforePaint);
    if (HasObjectRect()) {
        // Three outcomes: a selected object with bit 0x1000 clear is painted with its frame, bit
        // 0x02 paints it without one, and otherwise ShowControl takes over.
        if (TextObj && TextObj->Selected && !(Text->OptionFlags & 0x1000)) {
            SetupFontAndPaint();
            PaintSelectionFrame();
        } else if (Text->OptionFlags & 0x02) {
            SetupFontAndPaint();
        } else {
            ShowControl();
        }
    }
    FPaintedOnce = true;
}

void TWPObject::PaintSelectionFrame() {
    if (!Text || !Canvas || (Text->ViewOptions & wpHideObjectFrame)) return;
    std::int32_t s = 5, lw = 1;
    if (Text->LayoutInTwips) {
        s = Text->ScaleToLayout(5);
        lw = Text->ScaleToLayout(1);
    }
    const TWPEditOptions opts = Text->EditOptions;
    if (opts & (wpObjectResizingWidth | wpObjectResizingHeight | wpObjectResizingKeepRatio)) {
        // Handles sit inside the frame line. With CanvasRect running from 0 to 101, lw 1 and s 5,
        // r runs from 1 to 100 and midX is 1 + (99 - 5) / 2 = 48, so the handle covers 48 to 53.
        const TRect r = Rect(CanvasRect.Left + lw, CanvasRect.Top + lw, CanvasRect.Right - lw, CanvasRect.Bottom - lw);
        const std::int32_t midX = r.Left + (r.Width() - s) / 2;
        const std::int32_t midY = r.Top + (r.Height() - s) / 2;
        std::vector<TPoint> handles;
        if (opts & wpObjectResizingKeepRatio) {
            handles.insert(handles.end(), {Point(r.Left, r.Top), Point(r.Right - s, r.Top),
                                           Point(r.Left, r.Bottom - s), Point(r.Right - s, r.Bottom - s)});
        }
        if (opts & wpObjectResizingHeight) handles.insert(handles.end(), {Point(midX, r.Top), Point(midX, r.Bottom - s)});
        if (opts & wpObjectResizingWidth) handles.insert(handles.end(), {Point(r.Left, midY), Point(r.Right - s, midY)});
        // Inverting the pixels needs no colour of its own, but drawing the same handle twice would
        // erase it.
        for (const TPoint& p : handles) Canvas->PatBlt(p.X, p.Y, s, s, DSTINVERT);
    }
    TPen& pen = Canvas->Pen();
    // Saved by value, since pen and brush refer to the canvas's own objects and are changed below.
    const TPen savedPen = pen;
    TBrush& brush = Canvas->Brush();
    const TBrush savedBrush = brush;
    pen.SetColor(clBlack);
    pen.SetStyle(psSolid);
    pen.SetMode(pmCopy);
    pen.SetWidth(lw);
    // A clear brush keeps Rectangle from filling over the object just painted.
    brush.SetStyle(bsClear);
    Canvas->Rectangle(CanvasRect);
    pen.Assign(savedPen);
    brush.Assign(savedBrush);
}

void TWPObject::Click() {
    if (!TextObj) return;
    if (!DataLoaded) RequestData(wpoClick);
    // Each click toggles the selection. Changed is called directly, so the repaint happens even
    // while the object is active.
    SetSelected(!TextObj->Selected);
    Changed();
}

void TWPObject::DblClick() {
    if (!DataLoaded) RequestData(wpoDblClick);
    SetSelected(false);
    // Without a parent window or screen rectangle this does nothing, and the double click has only
    // requested data and dropped the selection.
    ActivateIfPlaced();
}

namespace {

// The data type of a file: up to 3 characters of its extension, upper case, so that "a.bmp"
// and "A.BMP" load alike.
std::string dataTypeOfFile(const std::string& fileName) {
    const std::string ext = ExtractFileExt(fileName);
    // Longer extensions are cut: "page.html" gives "HTM". A missing extension or a bare dot gives
    // an empty type.
    return ext.size() > 1 ? UpperCase(ext.substr(1, 3)) : std::string();
}

}  // namespace

void TWPObject::LoadFromFile(const std::string& AFileName) {
    // The type must be set first, because ReadData receives the stream but not the file name.
    SetDataType(dataTypeOfFile(AFileName));
    {
        TFileStream file(AFileName, fmOpenRead);
        ReadData(file);
    }
    // Comes after reading because the natural size may depend on the data just loaded, as it does
    // for pictures.
    TakeNaturalSizeIfUnsized();
}

void TWPObject::TakeNaturalSizeIfUnsized() {
    // One nonzero dimension is enough to count as sized, and then neither is touched.
    if (WidthTW != 0 || HeightTW != 0) return;
    WidthTW = GetNaturalWidthTW();
    HeightTW = GetNaturalHeightTW();
    if (TextObj) {
        TextObj->WidthTW = WidthTW;
        TextObj->HeightTW = HeightTW;
    }
}

void TWPObject::SaveToFile(const std::string& AFileName) {
    SetDataType(dataTypeOfFile(AFileName));
    // A write that fails or raises leaves the file that was there whole.
    atomicReplace(AFileName, [this](TStream& file) {
        WriteData(file);
        return true;
    });
}

// ---------------------------------------------------------------- TWPObjectField

TWPObjectField::TWPObjectField(TComponent* AOwner) : TWPObject(AOwner) { Selectable = false; }

// The event handler has first say, then the built-in fields. Text that is still empty, even from a
// handler that reported done, is replaced by the name in angle brackets, such as "<Total>".
void TWPObjectField::GetText(std::string& s) {
    bool done = false;
    if (Text && Text->OnTextFieldGetText) Text->OnTextFieldGetText(Text->Owner, this, s, done);
    if (!done) s = GetFieldText();
    if (s.empty()) s = "<" + FieldName + ">";
}

std::string TWPObjectField::GetFieldText() {
    const std::string name = UpperCase(FieldName);
    const std::int32_t page = Text ? Text->FieldPageNumber : 0;
    if (name == "PAGE") return IntToStr(page);
    // Widened to 64 bits so that adding one cannot overflow at the largest page number.
    if (name == "NEXTPAGE") return IntToStr(static_cast<std::int64_t>(page) + 1);
    // A single blank, not an empty string: GetText would replace an empty one with "<PRIORPAGE>"
    // on the first page.
    if (name == "PRIORPAGE") return page <= 1 ? std::string(" ") : IntToStr(static_cast<std::int64_t>(page) - 1);
    if (name == "NUMPAGES") return IntToStr(Text ? Text->FieldPageCount : 0);
    if (name == "TIME") return FormatFieldTime(false);
    if (name == "DATE") return FormatFieldTime(true);
    if (name == "PARNUM") return IntToStr(static_cast<std::int64_t>(ParNumber) + 1);
    return {};
}

void TWPObjectField::RequestBounds() {
    // Reset on every request so that old bounds never linger; without a handler the natural width
    // and height are -1. Each of the two getters raises the event anew.
    FieldWidth = FieldHeight = FieldBase = -1;
    if (Text && Text->OnTextFieldGetBounds) Text->OnTextFieldGetBounds(Text->Owner, this, FieldWidth, FieldHeight, FieldBase);
}

std::int32_t TWPObjectField::GetNaturalWidthTW() {
    RequestBounds();
    return FieldWidth;
}

std::int32_t TWPObjectField::GetNaturalHeightTW() {
    RequestBounds();
    return FieldHeight;
}

namespace {

std::string localClock(bool date) {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[64];
    // A result that does not fit the buffer returns length 0, which gives an empty string and
    // leaves the buffer unread.
    const std::size_t n = std::strftime(buf, sizeof buf, date ? "%x" : "%X", &tm);
    return std::string(buf, n);
}

TWPFieldClock& fieldClock() {
    // Built on first use, so a clock can be set even during static initialisation of another unit.
    static TWPFieldClock clock = localClock;
    return clock;
}

}  // namespace

// An empty clock restores the local one, so FormatFieldTime always has a function to call.
void SetFieldClock(TWPFieldClock Clock) { fieldClock() = Clock ? std::move(Clock) : TWPFieldClock(localClock); }
std::string FormatFieldTime(bool Date) { return fieldClock()(Date); }

// ---------------------------------------------------------------- TWPOImageObject

namespace {

// The graphic whose pixels give a natural size: bitmaps and metafiles only.
const TGraphic* sizedGraphic(TPicture* picture) {
    // Casting a null graphic yields null, so a missing picture, an empty one and any other graphic
    // type all end in the fallback size.
    const TGraphic* g = picture ? picture->Graphic() : nullptr;
    if (dynamic_cast<const TBitmap*>(g) || dynamic_cast<const TMetafile*>(g)) return g;
    return nullptr;
}

}  // namespace

std::int32_t TWPOImageObject::GetNaturalWidthTW() {
    const TGraphic* g = sizedGraphic(GetPicture());
    // Pixels to twips, 1440 to the inch: 200 pixels at 96 per inch give 3000.
    return g ? MulDiv(g->Width(), 1440, Screen().PixelsPerInch) : TWPObject::GetNaturalWidthTW();
}

std::int32_t TWPOImageObject::GetNaturalHeightTW() {
    const TGraphic* g = sizedGraphic(GetPicture());
    return g ? MulDiv(g->Height(), 1440, Screen().PixelsPerInch) : TWPObject::GetNaturalHeightTW();
}

// ---------------------------------------------------------------- registries

namespace {

struct ExtEntry {
    std::string Ext;        // with its leading dot
    std::string ClassName;
};

std::vector<ExtEntry>& extensions() {
    static std::vector<ExtEntry> entries;
    return entries;
}

// Registration and lookup both pass through here, so "bmp" and ".bmp" name the same entry.
std::string withDot(std::string_view ext) {
    if (!ext.empty() && ext.front() == '.') return std::string(ext);
    return "." + std::string(ext);
}

}  // namespace

TClassRegistry<TWPObject>& ObjectClasses() {
    static TClassRegistry<TWPObject> registry(ckObject);
    return registry;
}

void FreeObject(TWPObject* obj) { TComponent::Free(obj); }

void WPRegisterObjectClasses() {
    RegisterObjectClass<TWPObject>("TWPObject");
    RegisterObjectClass<TWPObjectField>("TWPObjectField");
}

void RegisterObjectExt(std::string_view ext, std::string_view className) {
    extensions().push_back({withDot(ext), std::string(className)});
}

std::string FindObjectClassByExt(std::string_view ext) {
    const std::string wanted = withDot(ext);
    const std::vector<ExtEntry>& entries = extensions();
    // Searched from the newest entry back, so a later registration overrides an earlier one for
    // the same extension, whatever its case.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (SameText(it->Ext, wanted)) return it->ClassName.substr(0, 200);
    }
    return {};
}

TWPObject* CreateObjectByClassName(TComponent* AOwner, std::string_view className) {
    return ObjectClasses().CreateInstance(className, AOwner);
}

TWPObject* CreateObjectForExt(TComponent* AOwner, std::string_view ext) {
    const std::string className = FindObjectClassByExt(ext);
    // An extension with no entry, or one whose class is not registered, answers null before any
    // creation is tried.
    if (className.empty() || !ObjectClasses().GetClass(className)) return nullptr;
    TWPObject* obj = CreateObjectByClassName(AOwner, className);
    try {
        obj->WidthTW = obj->GetNaturalWidthTW();
        obj->HeightTW = obj->GetNaturalHeightTW();
    } catch (...) {
        // Asking for the size can run event handlers that throw; the caller has no pointer yet, so
        // the object is freed here.
        FreeObject(obj);
        throw;
    }
    return obj;
}

// ---------------------------------------------------------------- HTML attribute values

namespace {

// The value as the C string it stands for: it ends at the first NUL.
std::string_view cString(std::string_view p) {
    const std::size_t nul = p.find('\0');
    return nul == std::string_view::npos ? p : p.substr(0, nul);
}

}  // namespace

std::string AttrValueString(std::string_view p) {
    p = cString(p);
    std::size_t i = 0;
    if (i < p.size() && p[i] == '"') ++i;
    while (i < p.size() && p[i] == ' ') ++i;
    // For "\" Arial\" x" the quote and blank are skipped and the text ends at the closing quote,
    // giving Arial. Without a closing quote everything to the end is kept, blanks included.
    const std::size_t end = p.find('"', i);
    return std::string(p.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
}

std::int32_t AttrValueInt(std::string_view p) {
    p = cString(p);
    std::size_t i = 0;
    if (i < p.size() && p[i] == '"') ++i;
    // A value with no number reads as 0, so callers cannot tell it from a written zero.
    return parseDecimalSaturating(p, i, false).value_or(0);
}
