// Playback of Windows metafile records on a canvas: the drawing records that pictures in
// documents use, mapped from the metafile's window into the destination rectangle.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/BitmapFile.h"
#include "platform/core/Canvas.h"
#include "platform/core/Metafile.h"
#include "platform/core/SysUtils.h"

namespace {

// Compared with the word at byte 4 of a record. Numbers not listed here end in the default branch
// of Record and draw nothing.
enum : std::uint16_t {
    META_EOF = 0x0000,
    META_SETBKCOLOR = 0x0201,
    META_SETBKMODE = 0x0102,
    META_SETTEXTCOLOR = 0x0209,
    META_SETTEXTALIGN = 0x012E,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_MOVETO = 0x0214,
    META_LINETO = 0x0213,
    META_RECTANGLE = 0x041B,
    META_ELLIPSE = 0x0418,
    META_ROUNDRECT = 0x061C,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_POLYPOLYGON = 0x0538,
    META_TEXTOUT = 0x0521,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHDIB = 0x0F43,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SELECTOBJECT = 0x012D,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEPALETTE = 0x00F7,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_CREATEREGION = 0x06FF,
};

// Objects the records create; each takes the lowest free slot of the object table.
struct MetaObject {
    // Other marks an object that only occupies its slot; selecting it changes nothing.
    enum Kind { Pen, Brush, Font, Other } kind = Other;
    TPenStyle penStyle = psSolid;
    // Sizes stay in metafile units until the object is selected, so they are mapped with the
    // window in force at that moment, not at creation.
    std::int32_t width = 0;             // pen width, metafile units
    TColor color = clBlack;
    TBrushStyle brushStyle = bsSolid;
    std::int32_t height = 0;            // font height, metafile units
    std::int32_t style = 0;
    std::int32_t escapement = 0;
    std::uint8_t charset = DEFAULT_CHARSET;
    std::string face;
};

// A record's parameters: 16-bit words read with bounds checks (0 past the end).
struct Params {
    const std::uint8_t* p;
    std::size_t size;   // bytes
    // Because missing words read as 0, a truncated record cannot lead outside the data. With 4
    // bytes of parameters, word 2 would end at byte 6 and gives 0.
    std::uint16_t u(std::size_t word) const {
        const std::size_t at = word * 2;
        return at + 2 <= size ? static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8)) : 0;
    }
    std::int16_t i(std::size_t word) const { return static_cast<std::int16_t>(u(word)); }
    std::uint32_t u32(std::size_t word) const { return u(word) | (static_cast<std::uint32_t>(u(word + 1)) << 16); }
    std::size_t words() const { return size / 2; }
};

// Carries the state that one record leaves for the next: the window, the object table and the
// background. Play creates one for each playback and feeds it the records in file order, since a
// record's meaning depends on those before it.
class Player {
public:
    Player(TCanvas& c, const TRect& dest, TRect window) : C(c), Dest(dest), WinOrg{window.Left, window.Top},
        WinExt{window.Width(), window.Height()} {
        // A zero extent would be a divisor of 0 in Device. Taking the destination's size instead
        // makes one metafile unit one pixel until a record sets the extent.
        if (WinExt.cx == 0) WinExt.cx = Dest.Width() != 0 ? Dest.Width() : 1;
        if (WinExt.cy == 0) WinExt.cy = Dest.Height() != 0 ? Dest.Height() : 1;
    }

    void Record(std::uint16_t function, const Params& a);

private:
    // Metafile units -> device pixels of dest -> the canvas's logical units.
    TPoint Device(std::int32_t x, std::int32_t y) const {
        // With window origin 0, extent 1000 and a destination 200 wide starting at 50, x = 500
        // becomes 50 + 500 * 200 / 1000 = 150. A negative extent mirrors the axis.
        return {static_cast<std::int32_t>(Dest.Left + mulDiv64(x - WinOrg.X, Dest.Width(), WinExt.cx)),
                static_cast<std::int32_t>(Dest.Top + mulDiv64(y - WinOrg.Y, Dest.Height(), WinExt.cy))};
    }
    // The canvas draws in its own logical units, so the device point is converted back through the
    // canvas's mapping.
    TPoint At(std::int32_t x, std::int32_t y) const { return C.DPtoLP(Device(x, y)); }
    // Maps a length, not a position: subtracting the mapped zero point removes the canvas's
    // origin. The extent is taken without its sign, so a mirrored window does not turn the length
    // negative.
    std::int32_t LogicalHeight(std::int32_t h) const {
        const std::int64_t dev = mulDiv64(h, Dest.Height(), WinExt.cy < 0 ? -WinExt.cy : WinExt.cy);
        return C.DPtoLP(TPoint{0, static_cast<std::int32_t>(dev)}).Y - C.DPtoLP(TPoint{0, 0}).Y;
    }
    std::int32_t LogicalWidth(std::int32_t w) const {
        const std::int64_t dev = mulDiv64(w, Dest.Width(), WinExt.cx < 0 ? -WinExt.cx : WinExt.cx);
        return C.DPtoLP(TPoint{static_cast<std::int32_t>(dev), 0}).X - C.DPtoLP(TPoint{0, 0}).X;
    }
    // Mirrored windows and rectangles stored backwards swap their edges, so the mapped corners are
    // sorted.
    TRect Box(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) const {
        const TPoint a = At(l, t), z = At(r, b);
        return TRect{std::min(a.X, z.X), std::min(a.Y, z.Y), std::max(a.X, z.X), std::max(a.Y, z.Y)};
    }
    // Reads x, y pairs and stops where the parameters end, whatever count the record claims. With
    // 5 words and first = 1 at most two points come back.
    std::vector<TPoint> Points(const Params& a, std::size_t first, std::size_t count) const {
        std::vector<TPoint> pts;
        for (std::size_t k = 0; k < count && first + 2 * k + 1 < a.words(); ++k)
            pts.push_back(At(a.i(first + 2 * k), a.i(first + 2 * k + 1)));
        return pts;
    }
    void Create(MetaObject o);
    void Select(std::size_t index);
    void Text(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect, std::string text,
              const Params& a, std::size_t dxAt);
    void StretchDib(const Params& a, std::size_t dibAt, std::int32_t srcH, std::int32_t srcW, std::int32_t ySrc,
                    std::int32_t xSrc, std::int32_t dstH, std::int32_t dstW, std::int32_t yDst, std::int32_t xDst);
    // Selecting a brush changes the canvas's background; the metafile's own stays.
    void ApplyBackground() {
        C.SetBkColor(BkColor);
        C.SetBkMode(BkMode);
    }

    TCanvas& C;
    TRect Dest;
    TPoint WinOrg;
    TSize WinExt;
    // The index is the number by which records name an object. Deleting empties a slot without
    // moving the others, so the remaining numbers stay valid.
    std::vector<std::optional<MetaObject>> Objects;
    TColor BkColor = clWhite;
    int BkMode = OPAQUE;
    std::int32_t FontHeight = 0;   // of the selected font, metafile units
};

// Records do not state the number of a new object, so it must follow from the order of creation.
// After objects 0, 1 and 2 are created and 1 is deleted, the next one becomes 1, not 3.
void Player::Create(MetaObject o) {
    for (auto& slot : Objects)
        if (!slot) {
            slot = std::move(o);
            return;
        }
    // Records name objects with a 16-bit word, so the table is capped; an object beyond the cap is
    // dropped.
    if (Objects.size() < 65535) Objects.push_back(std::move(o));
}

void Player::Select(std::size_t index) {
    // An unknown or deleted number leaves the current pen, brush and font selected.
    if (index >= Objects.size() || !Objects[index]) return;
    const MetaObject& o = *Objects[index];
    switch (o.kind) {
    case MetaObject::Pen:
        C.Pen().SetStyle(o.penStyle);
        C.Pen().SetColor(o.color);
        // A thin pen scaled down would reach width 0; it is kept at one unit or more.
        C.Pen().SetWidth(std::max(1, LogicalWidth(o.width)));
        break;
    case MetaObject::Brush:
        C.Brush().SetColor(o.color);
        C.Brush().SetStyle(o.brushStyle);
        ApplyBackground();
        break;
    case MetaObject::Font: {
        // The sign of a font height chooses between character height (negative) and cell height
        // (positive). The length is therefore mapped without it and the sign put back below: -240
        // at a tenth of the scale becomes -24. Height 0 asks for a default, taken as 12 metafile
        // units.
        const std::int32_t h = LogicalHeight(o.height < 0 ? -o.height : o.height);
        // The colour is left alone here, because the text colour is set by its own record and must
        // outlast a change of font.
        C.Font().SetName(o.face.empty() ? "Arial" : o.face);
        C.Font().SetHeight(o.height < 0 ? -std::max(1, h) : o.height == 0 ? -std::max(1, LogicalHeight(12)) : std::max(1, h));
        C.Font().SetStyle(o.style);
        C.Font().SetCharset(o.charset);
        C.Font().SetOrientation(o.escapement);
        FontHeight = o.height;
        break;
    }
    case MetaObject::Other:
        break;
    }
}

void Player::Text(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect, std::string text,
                  const Params& a, std::size_t dxAt) {
    std::vector<std::int32_t> dx;
    // dxAt 0 means no advances. It cannot be a real position, since the array comes after the
    // string and the words in front of it.
    if (dxAt != 0 && dxAt + text.size() <= a.words()) {
        // Advances are metafile lengths; placing each character at the mapped running sum
        // keeps rounding from adding up.
        std::int64_t sum = 0;
        std::int32_t last = At(x, y).X;
        for (std::size_t k = 0; k < text.size(); ++k) {
            // From the window's origin at a scale of 0.4, ten advances of 4 units end at 16.
            // Rounding each 1.6 to 2 would end at 20.
            sum += a.i(dxAt + k);
            const std::int32_t next = At(static_cast<std::int32_t>(saturate<std::int32_t>(x + sum)), y).X;
            dx.push_back(next - last);
            last = next;
        }
    }
    const TPoint p = At(x, y);
    TRect r;
    if (rect) r = Box(rect->Left, rect->Top, rect->Right, rect->Bottom);
    // Only the two flags that concern the rectangle are passed on; other option bits are masked
    // out.
    C.ExtTextOut(p.X, p.Y, options & (ETO_OPAQUE | ETO_CLIPPED), rect ? &r : nullptr, text, dx.empty() ? nullptr : dx.data());
}

void Player::StretchDib(const Params& a, std::size_t dibAt, std::int32_t srcH, std::int32_t srcW, std::int32_t ySrc,
                        std::int32_t xSrc, std::int32_t dstH, std::int32_t dstW, std::int32_t yDst, std::int32_t xDst) {
    // dibAt counts words. A record that ends before its bitmap has nothing to draw.
    if (dibAt * 2 >= a.size) return;
    TBitmap bmp;
    try {
        bmp = readDib(a.p + dibAt * 2, a.size - dibAt * 2);
    } catch (const EInvalidGraphic&) {
        return;   // a damaged picture inside the metafile is left out
    }
    // The source origin counts from the bottom of a bottom-up bitmap.
    const std::int32_t top = bmp.Height() - ySrc - srcH;
    const TRect src{xSrc, top, xSrc + srcW, top + srcH};
    // Both corners are mapped instead of one corner and a size, so pictures stored in strips meet
    // without gaps: the end of one strip and the start of the next are the same point.
    C.StretchBlt(Box(xDst, yDst, xDst + dstW, yDst + dstH), bmp, src, SRCCOPY);
}

// Most records store their parameters last first, so a rectangle arrives as bottom, right, top,
// left. Fixed fields need no length check because Params returns 0 past the end; branches that
// take bytes through a.p check the size themselves.
void Player::Record(std::uint16_t function, const Params& a) {
    switch (function) {
    case META_SETWINDOWORG:
        WinOrg = {a.i(1), a.i(0)};
        break;
    case META_SETWINDOWEXT:
        // A zero extent, which a truncated record also yields, is ignored because Device divides
        // by it.
        if (a.i(0) != 0 && a.i(1) != 0) WinExt = {a.i(1), a.i(0)};
        break;
    case META_SETBKCOLOR:
        // Only the three colour bytes are kept; the top byte is not part of the colour.
        BkColor = static_cast<TColor>(a.u32(0) & 0xFFFFFF);
        C.SetBkColor(BkColor);
        break;
    case META_SETBKMODE:
        BkMode = a.u(0) == TRANSPARENT ? TRANSPARENT : OPAQUE;
        C.SetBkMode(BkMode);
        break;
    case META_SETTEXTCOLOR:
        C.Font().SetColor(static_cast<TColor>(a.u32(0) & 0xFFFFFF));
        break;
    case META_SETTEXTALIGN:
        // In the Windows values TA_CENTER contains the TA_RIGHT bit and TA_BASELINE the TA_BOTTOM
        // bit, so this mask lets those alignments through as well.
        C.SetTextAlign(a.u(0) & (TA_UPDATECP | TA_CENTER | TA_BASELINE));
        break;
    case META_MOVETO: {
        const TPoint p = At(a.i(1), a.i(0));
        // The position is kept by the canvas, where the next line record starts from it.
        C.MoveTo(p.X, p.Y);
        break;
    }
    case META_LINETO: {
        const TPoint p = At(a.i(1), a.i(0));
        C.LineTo(p.X, p.Y);
        break;
    }
    case META_RECTANGLE:
        C.Rectangle(Box(a.i(3), a.i(2), a.i(1), a.i(0)));
        break;
    case META_ELLIPSE:
        C.Ellipse(Box(a.i(3), a.i(2), a.i(1), a.i(0)));
        break;
    case META_ROUNDRECT: {
        const TRect r = Box(a.i(5), a.i(4), a.i(3), a.i(2));
        // The corner sizes can come out negative when the canvas's axis runs the other way, hence
        // the absolute values.
        C.RoundRect(r.Left, r.Top, r.Right, r.Bottom, std::abs(LogicalWidth(a.i(1))), std::abs(LogicalHeight(a.i(0))));
        break;
    }
    case META_POLYGON:
    case META_POLYLINE: {
        // The count is unsigned. Without the cast, one above 32767 would be sign-extended to a
        // huge value.
        const std::vector<TPoint> pts = Points(a, 1, static_cast<std::uint16_t>(a.i(0)));
        if (pts.size() < 2) break;
        if (function == META_POLYGON) C.Polygon(pts);
        else C.Polyline(pts);
        break;
    }
    case META_POLYPOLYGON: {
        // The point counts of all polygons come first, then the points. For two polygons of 3 and
        // 4 points, words 1 and 2 hold the counts, the first points start at word 3 and the second
        // at 3 + 6 = 9.
        const std::size_t polys = a.u(0);
        std::size_t at = 1 + polys;
        for (std::size_t k = 0; k < polys && at < a.words(); ++k) {
            const std::size_t n = a.u(1 + k);
            const std::vector<TPoint> pts = Points(a, at, n);
            if (pts.size() >= 2) C.Polygon(pts);
            // Advances by the declared count even when the polygon was too short to draw, so that
            // the following ones are still read from their own points.
            at += 2 * n;
        }
        break;
    }
    case META_TEXTOUT: {
        const std::size_t n = static_cast<std::uint16_t>(a.i(0));
        // The string is padded to whole words. Five characters take 3 words, which puts y at word
        // 4 and x at word 5.
        const std::size_t strWords = (n + 1) / 2;
        if (1 + strWords + 2 > a.words()) break;
        std::string text(reinterpret_cast<const char*>(a.p + 2), n);
        Text(a.i(1 + strWords + 1), a.i(1 + strWords), 0, nullptr, std::move(text), a, 0);
        break;
    }
    case META_EXTTEXTOUT: {
        const std::int32_t y = a.i(0), x = a.i(1);
        const std::size_t n = a.u(2);
        const std::uint16_t options = a.u(3);
        std::size_t at = 4;
        TRect rect;
        // The rectangle is stored only when one of these flags is set, and it moves the string
        // from word 4 to word 8. Unlike most parameters it runs forwards: left, top, right,
        // bottom.
        const bool hasRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        if (hasRect) {
            rect = TRect{a.i(4), a.i(5), a.i(6), a.i(7)};
            at = 8;
        }
        if (at * 2 + n > a.size) break;
        std::string text(reinterpret_cast<const char*>(a.p + at * 2), n);
        // Five characters after a rectangle occupy words 8 to 10, so their advances are words 11
        // to 15. If the record ends earlier, 0 is passed and the text is drawn without them.
        const std::size_t dxAt = at + (n + 1) / 2;
        Text(x, y, options, hasRect ? &rect : nullptr, std::move(text), a, dxAt + n <= a.words() ? dxAt : 0);
        break;
    }
    // The raster operation fills words 0 and 1 and the usage word 2, so the source height is word
    // 3. The record below has no usage word, and its fields lie one word earlier.
    case META_STRETCHDIB:
        // rop, usage, source height, width, y, x, destination height, width, y, x, bitmap
        StretchDib(a, 11, a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9), a.i(10));
        break;
    case META_DIBSTRETCHBLT:
        // rop, source height, width, y, x, destination height, width, y, x, bitmap
        StretchDib(a, 10, a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), a.i(7), a.i(8), a.i(9));
        break;
    case META_CREATEPENINDIRECT: {
        MetaObject o;
        o.kind = MetaObject::Pen;
        // The low four bits hold the line style; 5 is the invisible pen, and styles not listed
        // become solid.
        const std::uint16_t style = a.u(0) & 0x0F;
        o.penStyle = style == 1 ? psDash : style == 2 ? psDot : style == 3 ? psDashDot : style == 4 ? psDashDotDot
                     : style == 5 ? psClear : psSolid;
        // The width is stored as a point. Its second word is passed over, which is why the colour
        // starts at word 3.
        o.width = a.i(1);
        o.color = static_cast<TColor>(a.u32(3) & 0xFFFFFF);
        Create(std::move(o));
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        MetaObject o;
        o.kind = MetaObject::Brush;
        o.brushStyle = a.u(0) == 1 ? bsClear : bsSolid;   // hatches and patterns fill solid
        o.color = static_cast<TColor>(a.u32(1) & 0xFFFFFF);
        Create(std::move(o));
        break;
    }
    case META_CREATEFONTINDIRECT: {
        MetaObject o;
        o.kind = MetaObject::Font;
        o.height = a.i(0);
        o.escapement = a.i(2);
        const int weight = a.i(4);
        // From here on the fields are single bytes, two to a word: italic and underline, then
        // strike-out and character set, the first of each pair in the low byte.
        const std::uint16_t italicUnder = a.u(5), strikeCharset = a.u(6);
        o.style = (weight >= 600 ? fsBold : 0) | ((italicUnder & 0xFF) ? fsItalic : 0) |
                  ((italicUnder >> 8) ? fsUnderline : 0) | ((strikeCharset & 0xFF) ? fsStrikeOut : 0);
        o.charset = static_cast<std::uint8_t>(strikeCharset >> 8);
        // The name follows five words and eight single bytes, so it starts at byte 18. It ends at
        // a zero, after 32 bytes or with the record.
        for (std::size_t k = 18; k < a.size && k < 18 + 32 && a.p[k] != 0; ++k) o.face += static_cast<char>(a.p[k]);
        Create(std::move(o));
        break;
    }
    case META_CREATEPALETTE:
    case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEREGION:
        // These objects are not drawn with, but they must still take a slot; otherwise each object
        // created later would get a number the records do not expect.
        Create(MetaObject{});
        break;
    case META_SELECTOBJECT:
        Select(a.u(0));
        break;
    case META_DELETEOBJECT:
        // The canvas keeps its current pen, brush or font, since Select copied the values into it.
        if (a.u(0) < Objects.size()) Objects[a.u(0)].reset();
        break;
    default:
        break;
    }
}

}  // namespace

void TMetafile::Play(TCanvas& canvas, const TRect& deviceDest) const {
    // A valid Windows metafile has at least the 18-byte header, whose length field is read below.
    if (FEnhanced || FData.size() < 18 || deviceDest.IsEmpty()) return;
    // What the records change on the canvas is put back afterwards.
    TPen pen;
    // Copies are needed because the records change the canvas's own pen, brush and font in place.
    pen.Assign(canvas.Pen());
    TBrush brush;
    brush.Assign(canvas.Brush());
    TFont font;
    font.Assign(canvas.Font());
    const int bkMode = canvas.GetBkMode();
    const TColor bkColor = canvas.GetBkColor();
    const std::uint32_t align = canvas.GetTextAlign();
    const TPoint penPos = canvas.PenPos();

    // Playback starts from a fixed state, a black pen one unit wide, a white brush and an opaque
    // white background, so the caller's settings for these do not show in the picture.
    canvas.SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetColor(clBlack);
    canvas.Pen().SetWidth(1);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clWhite);
    // Set after the brush, because changing the brush also changes the background. The restoring
    // below keeps the same order.
    canvas.SetBkMode(OPAQUE);
    canvas.SetBkColor(clWhite);
    canvas.Font().SetColor(clBlack);

    // The placeable box is only the starting window; window records replace it as they are played.
    Player player(canvas, deviceDest, TRect{FBoxLeft, FBoxTop, FBoxLeft + FWidth, FBoxTop + FHeight});
    const std::uint8_t* p = FData.data();
    const std::size_t size = FData.size();
    // The header states its own length in words: 9 puts the first record at byte 18.
    std::size_t pos = static_cast<std::size_t>(p[2] | (p[3] << 8)) * 2;   // header words
    while (pos + 6 <= size) {
        const std::uint64_t bytes =
            2ull * (p[pos] | (p[pos + 1] << 8) | (static_cast<std::uint32_t>(p[pos + 2]) << 16) |
                    (static_cast<std::uint32_t>(p[pos + 3]) << 24));
        const std::uint16_t function = static_cast<std::uint16_t>(p[pos + 4] | (p[pos + 5] << 8));
        // A length below 6 would make the subtraction below wrap around. On a malformed record
        // playback stops, and what was drawn before it stays.
        if (function == META_EOF || bytes < 6 || bytes > size - pos) break;
        // The parameters are a view into FData, not a copy. A rectangle record of 7 words has 14
        // bytes, of which 8 are its four parameters.
        player.Record(function, Params{p + pos + 6, static_cast<std::size_t>(bytes) - 6});
        pos += static_cast<std::size_t>(bytes);
    }

    canvas.Pen().Assign(pen);
    canvas.Brush().Assign(brush);
    canvas.Font().Assign(font);
    canvas.SetBkMode(bkMode);
    canvas.SetBkColor(bkColor);
    canvas.SetTextAlign(align);
    canvas.MoveTo(penPos.X, penPos.Y);
}
