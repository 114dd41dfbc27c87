// The OLE object as a keeper of its stream: placeholder picture, opaque data.
#include "objects/WPOleObj.h"

#include "engine/WPRtfTxt.h"
#include "platform/core/Canvas.h"
#include "platform/core/Filer.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

constexpr std::uint8_t Signature[4] = {'B', 'D', 'O', 'C'};

// Bytes are put together one at a time, so the result depends neither on the machine's byte order
// nor on the alignment of p.
std::uint32_t getU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
           (static_cast<std::uint32_t>(p[3]) << 24);
}

void putU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

TWPOOLEBox::TWPOOLEBox(TComponent* AOwner) : TWPObject(AOwner) {}

// The redraw is asked of the control that owns the text; when there is no text, or its owner is
// not a TControl, only the flags are reset.
void TWPOOLEBox::Deactivate() {
    Active = false;
    FPainted = false;
    if (TWPRTFText* text = Text) {
        if (auto* editor = dynamic_cast<TControl*>(text->Owner)) editor->Invalidate();
    }
}

void TWPOOLEBox::Paint() {
    if (!Canvas) return;
    TCanvas& canvas = *Canvas;
    const TRect r = CanvasRect;
    // One unit scaled to the layout serves as both frame width and text margin unit, so the two
    // grow together; without a text it is 1.
    const std::int32_t px = Text ? Text->ScaleToLayout(1) : 1;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetMode(pmCopy);
    canvas.Pen().SetWidth(px);
    canvas.Rectangle(r);
    Opaque = true;
    // In place of the content picture, which only the object's own application can draw.
    const std::string caption = FOleClassName.empty() ? std::string("<OLE>") : FOleClassName;
    canvas.Brush().SetStyle(bsClear);
    // The canvas is shared with other drawing, so the previous alignment is kept and put back
    // after the caption.
    const std::uint32_t oldAlign = canvas.SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    canvas.TextRect(r, r.Left + 2 * px, r.Top + 2 * px, caption);
    canvas.SetTextAlign(oldAlign);
}

// Everything is read into locals and the fields are set last, so a stream that fails part way
// leaves the old aspect and storage in place.
void TWPOOLEBox::ReadData(TStream& Stream) {
    std::uint8_t head[12];
    Stream.ReadBuffer(head, sizeof head);
    if (head[0] != Signature[0] || head[1] != Signature[1] || head[2] != Signature[2] || head[3] != Signature[3]) {
        throw EReadError("Invalid stream format");
    }
    const std::uint32_t aspect = getU32(head + 4);
    // The size is taken as signed, so values from 0x80000000 up turn negative and are refused
    // below; 0xFFFFFFFF becomes -1.
    const auto n = static_cast<std::int32_t>(getU32(head + 8));
    // Measured after the header has been read, so it counts only what can still be storage: a
    // 20-byte stream read from its start leaves 8, and n = 9 is refused.
    const std::int64_t left = Stream.Size() - Stream.Position();
    if (n < 0 || n > left) throw EReadError("Invalid stream format");
    std::vector<std::uint8_t> storage(static_cast<std::size_t>(n));
    if (n > 0) Stream.ReadBuffer(storage.data(), n);
    FDrawAspect = aspect;
    FStorage = std::move(storage);
}

// The layout must match ReadData byte for byte. Empty storage writes the 12-byte header alone with
// size 0, which ReadData accepts.
void TWPOOLEBox::WriteData(TStream& Stream) {
    std::uint8_t head[12];
    for (int i = 0; i < 4; ++i) head[i] = Signature[i];
    putU32(head + 4, FDrawAspect);
    putU32(head + 8, static_cast<std::uint32_t>(FStorage.size()));
    Stream.WriteBuffer(head, sizeof head);
    if (!FStorage.empty()) Stream.WriteBuffer(FStorage.data(), static_cast<std::int64_t>(FStorage.size()));
}

const TPropertyTable& TWPOOLEBox::ClassProperties() {
    static const TPropertyTable table = [] {
        TPropertyTable t(&TWPObject::ClassProperties());
        t.Publish<TWPOOLEBox>()
            .String("OleClassName", [](const TWPOOLEBox& o) { return o.OleClassName(); },
                    [](TWPOOLEBox& o, const std::string& v) { o.SetOleClassName(v); }, std::string())
            .Color("Color", [](const TWPOOLEBox& o) { return o.Color(); }, [](TWPOOLEBox& o, TColor v) { o.SetColor(v); }, clWindow);
        return t;
    }();
    return table;
}

void RegisterWPOleObj() { RegisterObjectClass<TWPOOLEBox>("TWPOOLEBox"); }
