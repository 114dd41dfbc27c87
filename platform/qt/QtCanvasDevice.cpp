/*
 * Carries out canvas drawing with QPainter, on a QImage or straight on a bitmap's pixels. A
 * drawing method opens a TPaint, which gets the painter from BeginPaint, applies the state's clip
 * and hands the painter back through EndPaint; the method then reports the changed area through
 * Touch. Measuring and drawing text share a cache of one font, so both use the same widths.
 * TextOut also remembers a word left open at the end of a run, which makes the order of text calls
 * matter.
 */
#include "platform/qt/QtCanvasDevice.h"

#include <QGlyphRun>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/Canvas.h"
#include "platform/core/Screen.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtText.h"

namespace {

QColor qcolor(TColor c) {
    const TColor rgb = ColorToRGB(c);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

// Built from position and size, because QRect's own right and bottom are inclusive while TRect's
// are exclusive.
QRect qrect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

TRect inflated(TRect r, std::int32_t d) {
    return {r.Left - d, r.Top - d, r.Right + d, r.Bottom + d};
}

// Needs at least one point. Each point counts as a rectangle of one pixel, since UnionRect would
// ignore one without area: (2,3) and (5,3) give 2,3 to 6,4.
TRect boundsOf(const TPoint* pts, int count) {
    TRect r{pts[0].X, pts[0].Y, pts[0].X + 1, pts[0].Y + 1};
    for (int i = 1; i < count; ++i)
        r = UnionRect(r, TRect{pts[i].X, pts[i].Y, pts[i].X + 1, pts[i].Y + 1});
    return r;
}

// Dash patterns of one-pixel pens, in pixels: on, off, ...
QPen qpen(const TDevicePen& p) {
    if (p.Style == psClear) return QPen(Qt::NoPen);
    QPen pen(qcolor(p.Color));
    pen.setWidth(std::max<std::int32_t>(1, p.Width));
    // A wider cap would lengthen each dash by half the pen width at both ends and close the
    // one-pixel gaps of psDot.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Qt counts dash lengths in pen widths, so they are pixels only for a pen of width 1; at width
    // 3 psDot draws 3 on, 3 off.
    switch (p.Style) {
        case psDot: pen.setDashPattern({1, 1}); break;
        case psDash: pen.setDashPattern({4, 2}); break;
        case psDashDot: pen.setDashPattern({4, 2, 1, 2}); break;
        case psDashDotDot: pen.setDashPattern({4, 2, 1, 2, 1, 2}); break;
        default: break;
    }
    return pen;
}

QBrush qbrush(const TDeviceBrush& b) {
    if (b.Style == bsClear) return QBrush(Qt::NoBrush);
    // Every style other than bsClear fills with the solid colour.
    return QBrush(qcolor(b.Color));
}

// The code page, one character per byte.
const QChar* byteChars() {
    static const std::vector<QChar> table = [] {
        std::vector<QChar> t(256);
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            const QString s = cpToQString(std::string_view(&c, 1));
            // A byte that does not convert to exactly one UTF-16 unit gets the replacement
            // character, so the table keeps one entry per byte value.
            t[b] = s.size() == 1 ? s[0] : QChar(0xFFFD);
        }
        return t;
    }();
    return table.data();
}

bool isWingDings(const TDeviceFont& f) { return SameText(f.Name, "WingDings"); }

bool isSymbolFont(const TDeviceFont& f) { return SameText(f.Name, "Symbol"); }

// The characters the bytes of the Symbol font stand for (Greek letters, arrows and
// mathematical signs); 0 where the byte keeps its code-page character. Without this, a
// machine that lacks the font, or maps its text through the code page, shows "a" for alpha
// and letters of the code page for the signs above 0x7F.
char16_t symbolFontChar(unsigned char c) {
    static constexpr char16_t low[0x7F - 0x20] = {
        0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
        0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
        0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
        0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
        0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
        0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
        0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
        0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C,
    };
    static constexpr char16_t high[0xFF - 0xA0] = {
        0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
        0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
        0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
        0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
        0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
        0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
        0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x232A, 0x222B, 0x2320,
        0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,
    };
    // The tables leave out the bytes before their first character: "a" is 0x61, so it reads
    // low[65], which is U+03B1.
    if (c >= 0x20 && c < 0x7F) return low[c - 0x20];
    // Byte 0xF0 reads the zero entry at index 80, which means the same as the return below: the
    // code-page character is used.
    if (c >= 0xA0 && c < 0xFF) return high[c - 0xA0];
    return 0;
}

// What is drawn for byte c in font f.
QChar drawnChar(const TDeviceFont& f, unsigned char c) {
    // Only the lower-case l of WingDings is replaced, by a filled circle; its other bytes are
    // drawn as code-page characters. Cached measures through this function too, so a replaced
    // character has the width of what is drawn.
    if (c == 'l' && isWingDings(f)) return QChar(0x25CF);
    if (isSymbolFont(f))
        if (const char16_t u = symbolFontChar(c)) return QChar(u);
    return byteChars()[c];
}

// UTF-8 text split into code points, each as a QString.
std::vector<QString> utf8Units(std::string_view text) {
    std::vector<QString> out;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A code point above U+FFFF takes two UTF-16 units that must stay together, or neither
        // half could be drawn. The number of strings returned is the number of advances a UTF-8
        // run must bring.
        if (s[i].isHighSurrogate() && i + 1 < s.size()) {
            out.push_back(s.mid(i, 2));
            ++i;
        } else {
            out.push_back(QString(s[i]));
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- painting frame

// One drawing call: the painter with the state's clip, restored afterwards.
class TQtPainterDevice::TPaint {
public:
    // BeginPaint gives null when there is nothing to paint on; the drawing methods must then leave
    // before they use P or report an area.
    TPaint(TQtPainterDevice& d, const TDrawState& s) : FDevice(d), P(d.BeginPaint()) {
        if (!P) return;
        P->save();
        P->setRenderHint(QPainter::Antialiasing, false);
        P->setRenderHint(QPainter::TextAntialiasing, d.Antialias);
        P->setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (s.HasClip) P->setClipRect(qrect(s.Clip));
        // This holds for the outlines and fills of figures. FillRect, TextOut and DrawBitmap set
        // the normal mode again, so a pmNot pen does not invert them.
        if (s.Pen.Mode == pmNot) P->setCompositionMode(QPainter::RasterOp_NotDestination);
    }
    ~TPaint() {
        if (!P) return;
        // The state is restored first, because EndPaint of the devices below destroys the painter.
        P->restore();
        FDevice.EndPaint(P);
    }
    TPaint(const TPaint&) = delete;
    TPaint& operator=(const TPaint&) = delete;

private:
    TQtPainterDevice& FDevice;

public:
    QPainter* P;
};

void TQtPainterDevice::Touch(const TDrawState& s, TRect area) {
    // Only what the clip lets through is reported, and an area outside it is not reported at all.
    if (s.HasClip) area = IntersectRect(area, s.Clip);
    if (!area.IsEmpty()) Touched(area);
}

// ---------------------------------------------------------------- fonts

QFont TQtPainterDevice::MakeFont(const TDeviceFont& font) {
    QFont f;
    f.setFamily(cpToQString(font.Name));
    f.setBold((font.Style & fsBold) != 0);
    f.setItalic((font.Style & fsItalic) != 0);
    f.setUnderline((font.Style & fsUnderline) != 0);
    f.setStrikeOut((font.Style & fsStrikeOut) != 0);
    // Characters are measured and placed one by one, so an adjustment between pairs would not
    // agree with the stored widths.
    f.setKerning(false);
    int px = 12;   // no height asked for: a plain reading size
    // A negative height is the character height itself and becomes the pixel size directly: -16
    // gives 16 pixels.
    if (font.Height < 0) {
        px = -font.Height;
    } else if (font.Height > 0) {
        // A cell height: the character height that gives that cell.
        f.setPixelSize(font.Height);
        // The font is first made at the wanted cell height to learn its ratio of cell to
        // character. If 20 pixels give a cell of 23, the size becomes 20 * 20 / 23, rounded to 17.
        const int cell = QFontMetrics(f).height();
        px = cell > 0 ? static_cast<int>(std::lround(double(font.Height) * font.Height / cell)) : font.Height;
    }
    f.setPixelSize(std::max(1, px));
    return f;
}

const TQtPainterDevice::TFontCache& TQtPainterDevice::Cached(const TDeviceFont& font) {
    // There is a single entry, so the reference returned describes this font only until another
    // font is asked for.
    if (FCache.Valid && FCache.Key == font) return FCache;
    FCache.Valid = true;
    FCache.Key = font;
    FCache.RawMade = false;   // the glyph-run font belongs to the old key
    FCache.Font = MakeFont(font);
    const QFontMetrics fm(FCache.Font);
    // One width per byte value, taken from the character really drawn, so GetCharWidths and
    // GetTextExtent need only look it up.
    for (int c = 0; c < 256; ++c) FCache.Widths[c] = fm.horizontalAdvance(drawnChar(font, static_cast<unsigned char>(c)));
    TTextMetric& tm = FCache.Metrics;
    tm.Ascent = fm.ascent();
    tm.Descent = fm.descent();
    tm.Height = tm.Ascent + tm.Descent;
    tm.ExternalLeading = std::max(0, fm.leading());
    // The part of the cell above the character height: a cell of 23 at a pixel size of 20 leaves
    // 3.
    tm.InternalLeading = std::max(0, tm.Height - FCache.Font.pixelSize());
    tm.AveCharWidth = fm.averageCharWidth();
    tm.MaxCharWidth = fm.maxWidth();
    return FCache;
}

bool TQtPainterDevice::GetTextMetrics(const TDeviceFont& font, TTextMetric& tm) {
    tm = Cached(font).Metrics;
    return true;
}

bool TQtPainterDevice::GetCharWidths(const TDeviceFont& font, int first, int last, std::int32_t* widths) {
    // Refused ranges leave widths untouched. For an accepted one the caller provides last - first
    // + 1 entries, and widths[0] belongs to first.
    if (first < 0 || last > 255 || first > last) return false;
    const TFontCache& c = Cached(font);
    for (int i = first; i <= last; ++i) widths[i - first] = c.Widths[i];
    return true;
}

bool TQtPainterDevice::GetTextExtent(const TDeviceFont& font, std::string_view text, bool utf8, TSize& size) {
    const TFontCache& c = Cached(font);
    std::int64_t w = 0;
    if (utf8) {
        const QFontMetrics fm(c.Font);
        for (const QString& u : utf8Units(text)) w += fm.horizontalAdvance(u);
    } else {
        // The cast keeps bytes above 0x7F from becoming negative indexes where char is signed. The
        // sum is 64 bits wide and is limited to 32 bits only at the end, so a very long text
        // cannot wrap to a negative width.
        for (char ch : text) w += c.Widths[static_cast<unsigned char>(ch)];
    }
    size = {saturate<std::int32_t>(w), c.Metrics.Height};
    return true;
}

// ---------------------------------------------------------------- figures

void TQtPainterDevice::FillRect(const TDrawState& s, const TRect& r, TColor color) {
    TPaint paint(*this, s);
    if (!paint.P) return;
    // The colour is laid down as given, even when the state's pen inverts.
    paint.P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    paint.P->fillRect(qrect(r), qcolor(color));
    Touch(s, r);
}

void TQtPainterDevice::InvertRect(const TDrawState& s, const TRect& r) {
    if (!CanInvert()) return;
    TPaint paint(*this, s);
    if (!paint.P) return;
    paint.P->setCompositionMode(QPainter::RasterOp_NotDestination);
    // The raster operation flips what is already there and ignores the source, so the black only
    // marks which pixels are covered.
    paint.P->fillRect(qrect(r), Qt::black);
    Touch(s, r);
}

void TQtPainterDevice::Polyline(const TDrawState& s, const TPoint* points, int count) {
    if (s.Pen.Style == psClear || SkipInversion(s)) return;
    // Zero-length segments draw nothing (the toolkit would set a pixel).
    std::vector<QPoint> pts;
    // Repeated neighbours collapse: (0,0), (0,0), (5,0) leave two points and one segment. If fewer
    // than two remain, the method returns before a painter is opened, which also means boundsOf
    // below has a point to start from.
    for (int i = 0; i < count; ++i)
        if (pts.empty() || pts.back() != QPoint(points[i].X, points[i].Y)) pts.emplace_back(points[i].X, points[i].Y);
    if (pts.size() < 2) return;
    TPaint paint(*this, s);
    if (!paint.P) return;
    paint.P->setPen(qpen(s.Pen));
    paint.P->setBrush(Qt::NoBrush);
    paint.P->drawPolyline(pts.data(), static_cast<int>(pts.size()));
    Touch(s, inflated(boundsOf(points, count), s.Pen.Width));
}

void TQtPainterDevice::Polygon(const TDrawState& s, const TPoint* points, int count) {
    // The count is checked here because boundsOf reads the first point unconditionally.
    if (SkipInversion(s) || count < 2) return;
    std::vector<QPoint> pts;
    for (int i = 0; i < count; ++i) pts.emplace_back(points[i].X, points[i].Y);
    TPaint paint(*this, s);
    if (!paint.P) return;
    paint.P->setPen(qpen(s.Pen));
    paint.P->setBrush(qbrush(s.Brush));
    // Areas the outline encloses twice stay unfilled, such as the middle of a five-pointed star
    // drawn in one stroke.
    paint.P->drawPolygon(pts.data(), count, Qt::OddEvenFill);
    Touch(s, inflated(boundsOf(points, count), s.Pen.Width));
}

void TQtPainterDevice::Rectangle(const TDrawState& s, const TRect& r) {
    if (SkipInversion(s)) return;
    TPaint paint(*this, s);
    if (!paint.P) return;
    QPainter& p = *paint.P;
    const std::int32_t w = r.Width(), h = r.Height();
    // Without an outline the brush covers the whole rectangle up to its exclusive edges.
    if (s.Pen.Style == psClear) {
        if (s.Brush.Style != bsClear) p.fillRect(qrect(r), qbrush(s.Brush));
    } else {
        // Half the pen width, rounded up: 1 for a pen of 1, 2 for a pen of 3. A rectangle of 10 x
        // 10 with a one-pixel pen keeps 8 x 8 for the brush; one only 2 wide has no inside left.
        const std::int32_t inset = (s.Pen.Width + 1) / 2;
        if (w <= 2 * inset || h <= 2 * inset) {
            // Nothing inside the outline: the pen covers it all.
            p.fillRect(qrect(r), qcolor(s.Pen.Color));
        } else {
            // The brush stays within the outline, so the gaps of a dashed one-pixel pen show what
            // was there before and not the brush colour.
            if (s.Brush.Style != bsClear)
                p.fillRect(QRect(r.Left + inset, r.Top + inset, w - 2 * inset, h - 2 * inset), qbrush(s.Brush));
            p.setPen(qpen(s.Pen));
            p.setBrush(Qt::NoBrush);
            // Qt's outline reaches one pixel beyond the size given. With 9 for a width of 10
            // starting at 0, the sides fall on columns 0 and 9, inside the exclusive edge.
            p.drawRect(QRect(r.Left, r.Top, w - 1, h - 1));
        }
    }
    Touch(s, inflated(r, s.Pen.Width));
}

void TQtPainterDevice::RoundRect(const TDrawState& s, const TRect& r, std::int32_t cw, std::int32_t ch) {
    if (SkipInversion(s)) return;
    TPaint paint(*this, s);
    if (!paint.P) return;
    const bool pen = s.Pen.Style != psClear;
    paint.P->setPen(qpen(s.Pen));
    paint.P->setBrush(qbrush(s.Brush));
    // With a pen the shape is one pixel smaller, for the reason given in Rectangle; without one
    // the fill takes the full size.
    const QRect q = pen ? QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1) : qrect(r);
    // cw and ch are the full width and height of the corner ellipse while Qt wants radii, so a
    // corner of 10 gives 5.
    paint.P->drawRoundedRect(q, cw / 2.0, ch / 2.0, Qt::AbsoluteSize);
    Touch(s, inflated(r, s.Pen.Width));
}

void TQtPainterDevice::Ellipse(const TDrawState& s, const TRect& r) {
    if (SkipInversion(s)) return;
    TPaint paint(*this, s);
    if (!paint.P) return;
    const bool pen = s.Pen.Style != psClear;
    paint.P->setPen(qpen(s.Pen));
    paint.P->setBrush(qbrush(s.Brush));
    // The same one-pixel reduction as in RoundRect when an outline is drawn.
    paint.P->drawEllipse(pen ? QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1) : qrect(r));
    Touch(s, inflated(r, s.Pen.Width));
}

// ---------------------------------------------------------------- text

namespace {

// Positions are relative to the run's origin, so the caller adds the origin to get device
// coordinates.
struct TPlacement {
    std::vector<std::int64_t> Starts;   // of each character along the base line; [n]: the run's end
    bool OpenEnd = false;               // the run ends inside a word...
    std::int64_t OwnEnd = 0;            // ...whose letters reach this far
};

// Where each character of a run starts. Normally at the run's advances. With own spacing
// every word (the characters between blanks) is drawn with the font's advances on this
// device, centred on the span the run's advances give it: blanks and word spans stay where
// the layout put them, and what the layout's rounding at another resolution took from or
// added to a word goes to the blanks either side instead of opening gaps between its
// letters. A word that the previous run left open continues at ownStart.
TPlacement placeRun(const TTextRun& run, std::size_t n, bool ownSpacing, std::optional<std::int64_t> ownStart,
                    const std::function<bool(std::size_t)>& blank,
                    const std::function<std::int32_t(std::size_t)>& own) {
    // run.Advances must hold at least n entries. blank and own are asked by index, which lets
    // bytes and UTF-8 code points share this code.
    TPlacement out;
    std::vector<std::int64_t>& starts = out.Starts;
    starts.assign(n + 1, 0);
    // Advances 5, 6, 7 give starts 0, 5, 11, 18. An empty run still has the one entry 0, so taking
    // the last element is valid.
    for (std::size_t i = 0; i < n; ++i) starts[i + 1] = starts[i] + run.Advances[i];
    if (!ownSpacing) return out;
    std::vector<std::int64_t> placed = starts;
    for (std::size_t i = 0; i < n;) {
        if (blank(i)) {
            ++i;
            continue;
        }
        std::size_t j = i;
        std::int64_t width = 0;
        for (; j < n && !blank(j); ++j) width += own(j);
        // A word whose span starts at 10 and is 30 wide, with letters 26 wide, begins at 12;
        // letters 34 wide begin at 8. Only a word at the very start of the run can continue an
        // earlier one, and it is not centred.
        std::int64_t x = i == 0 && ownStart ? *ownStart : starts[i] + (starts[j] - starts[i] - width) / 2;
        for (std::size_t k = i; k < j; ++k) {
            placed[k] = x;
            x += own(k);
        }
        // No blank closed this word, so the next run may go on with it from where the letters
        // really ended.
        if (j == n) {
            out.OpenEnd = true;
            out.OwnEnd = x;
        }
        i = j;
    }
    // The end of the run remains the layout's, however far the last word's letters reach.
    placed[n] = starts[n];
    starts = std::move(placed);
    return out;
}

}  // namespace

void TQtPainterDevice::TextOut(const TDrawState& s, const TTextRun& run) {
    TPaint paint(*this, s);
    if (!paint.P) return;
    QPainter& p = *paint.P;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // With a clip in the state the run may only narrow it. Without one the run's rectangle becomes
    // the clip, and it also limits the opaque background filled next.
    if (run.Clipped) p.setClipRect(qrect(run.ClipRect), s.HasClip ? Qt::IntersectClip : Qt::ReplaceClip);
    if (run.Opaque) p.fillRect(qrect(run.OpaqueRect), qcolor(run.BkColor));

    const TFontCache& cache = Cached(s.Font);
    QFont font = cache.Font;
    // Set on a copy, so the cached font stays independent of Antialias.
    if (!Antialias) font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(qcolor(s.TextColor));

    // The angle is in tenths of a degree and runs against QPainter's direction, so 900 turns the
    // painter by -90 degrees. The translation already moves the painter to the origin, which is
    // why text is then placed from (0, 0).
    if (s.Font.Orientation != 0) {
        p.translate(run.Origin.X, run.Origin.Y);
        p.rotate(-s.Font.Orientation / 10.0);
    }
    const QPoint origin = s.Font.Orientation != 0 ? QPoint(0, 0) : QPoint(run.Origin.X, run.Origin.Y);
    auto at = [&](std::int64_t x) { return QPoint(origin.x() + static_cast<int>(x), origin.y()); };

    // A run that starts where the last one left a word open (an attribute change or a cut
    // inside the word) continues that word's letters. Both ends come from logical units
    // through separate roundings, so they may be a pixel apart.
    std::optional<std::int64_t> ownStart;
    const bool level = s.Font.Orientation == 0;
    // The ends are compared as the layout placed them, but the letters go on from their own end.
    // If the last run ended at 140 with letters up to 143, and this one starts at 141, its first
    // letter goes to 2 from the origin.
    if (OwnLetterSpacing && level && FOpenWord && FOpenWordAt.Y == run.Origin.Y &&
        std::llabs(std::int64_t{FOpenWordAt.X} - run.Origin.X) <= 1)
        ownStart = FOpenWordOwnEnd - run.Origin.X;
    TPlacement placement;
    if (run.Utf8) {
        const std::vector<QString> units = utf8Units(run.Text);
        const QFontMetrics fm(cache.Font);
        // Only single units up to the space separate words here; a no-break space belongs to its
        // word.
        placement = placeRun(
            run, units.size(), OwnLetterSpacing, ownStart,
            [&](std::size_t i) { return units[i].size() == 1 && units[i][0] <= QChar(' '); },
            [&](std::size_t i) { return fm.horizontalAdvance(units[i]); });
        for (std::size_t i = 0; i < units.size(); ++i) p.drawText(at(placement.Starts[i]), units[i]);
    } else {
        const std::size_t n = run.Text.size();
        auto byte = [&](std::size_t i) { return static_cast<unsigned char>(run.Text[i]); };
        // A Thai combining mark adds no width of its own, so a base letter 8 wide with its mark
        // still takes 8.
        placement = placeRun(
            run, n, OwnLetterSpacing, ownStart, [&](std::size_t i) { return byte(i) <= 32; },
            [&](std::size_t i) { return IsThaiCombiningByte(byte(i)) ? 0 : cache.Widths[byte(i)]; });
        // DrawGlyphRun answers false only before it has drawn anything, so the loop below cannot
        // draw the text twice.
        if (level && DrawGlyphRun(p, font, run, origin, placement.Starts)) {
            // Drawn in one call.
        } else {
            // The cluster goes out in one call so that the marks are positioned on their base.
            // Bytes below 32 draw nothing, but their advance still moves what follows.
            for (std::size_t i = 0; i < n;) {
                // A base character with the marks that follow it, as one cluster.
                std::size_t j = i + 1;
                while (j < n && IsThaiCombiningByte(byte(j))) ++j;
                QString cluster;
                for (std::size_t k = i; k < j; ++k)
                    if (byte(k) >= 32) cluster.append(drawnChar(s.Font, byte(k)));
                if (!cluster.isEmpty()) p.drawText(at(placement.Starts[i]), cluster);
                i = j;
            }
        }
    }
    const std::vector<std::int64_t>& starts = placement.Starts;
    // Set anew by each run that is painted: a run ending in a blank closes the word, and so does
    // rotated text.
    FOpenWord = OwnLetterSpacing && level && placement.OpenEnd;
    if (FOpenWord) {
        // Two ends are kept in device coordinates: the layout's, by which the next run is
        // recognised, and the letters' own, from which it continues.
        FOpenWordAt = {addSat32(run.Origin.X, starts.back()), run.Origin.Y};
        FOpenWordOwnEnd = run.Origin.X + placement.OwnEnd;
    }

    // What the characters may cover along the base line: the run's span, and words that
    // keep their own spacing may reach beyond it.
    std::int64_t from = 0, to = starts.back();
    // A centred word may begin left of the origin or end past the run's span. The widest character
    // of the font serves as the bound for each letter, so no letter has to be measured again.
    if (OwnLetterSpacing) {
        for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
            from = std::min(from, starts[i]);
            to = std::max(to, starts[i] + cache.Metrics.MaxCharWidth);
        }
    }

    // Generous bounds: overhangs of italics and marks above and below the cell.
    const std::int32_t h = cache.Metrics.Height + 2;
    TRect area;
    if (s.Font.Orientation == 0) {
        area = {addSat32(run.Origin.X, from - h), run.Origin.Y - 2 * h, addSat32(run.Origin.X, to + h), run.Origin.Y + h};
    } else {
        // Rotated text can run in any direction, so the area is a square around the origin. A run
        // 100 long with h = 20 reaches 140 to each side.
        const std::int32_t reach = addSat32(std::max(to, -from), 2 * h);
        area = {run.Origin.X - reach, run.Origin.Y - reach, run.Origin.X + reach, run.Origin.Y + reach};
    }
    // The run's clip limits the area of the letters; the background is joined afterwards, as it
    // may be larger than the text.
    if (run.Clipped) area = IntersectRect(area, run.ClipRect);
    if (run.Opaque) area = UnionRect(area, run.OpaqueRect);
    Touch(s, area);
}

bool TQtPainterDevice::DrawGlyphRun(QPainter& p, const QFont& font, const TTextRun& run, const QPoint& origin,
                                    const std::vector<std::int64_t>& starts) {
    const std::size_t n = run.Text.size();
    // An empty run counts as drawn, which spares the caller its slower path.
    if (n == 0) return true;
    for (char c : run.Text)
        if (IsThaiCombiningByte(static_cast<unsigned char>(c))) return false;   // clusters are shaped
    // FCache must describe the font of this run; a call for another font in between would give the
    // wrong glyphs.
    TFontCache& cache = FCache;   // Cached() was just asked for this font
    // The raw font is made on first use and again when the font or Antialias changes, because
    // fromFont takes over the smoothing setting.
    if (!cache.RawMade || cache.RawAntialias != Antialias) {
        cache.RawMade = true;
        cache.RawAntialias = Antialias;
        cache.Raw = QRawFont::fromFont(font);
        cache.Glyphs.fill(0);
        if (cache.Raw.isValid()) {
            QString all;
            for (int c = 0; c < 256; ++c) all.append(drawnChar(cache.Key, static_cast<unsigned char>(c)));
            const QList<quint32> g = cache.Raw.glyphIndexesForString(all);
            // The glyphs are accepted only when there is one for each character, since the index
            // is the byte value. Otherwise the entries stay 0 and printable text goes back to the
            // caller's drawText loop.
            if (g.size() == 256)
                for (int c = 32; c < 256; ++c) cache.Glyphs[c] = g[c];
        }
    }
    if (!cache.Raw.isValid()) return false;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(static_cast<qsizetype>(n));
    positions.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(run.Text[i]);
        if (c >= 32) {
            // Glyph 0 means that the font lacks the character. The whole run is then refused, as
            // drawText can take the character from another font.
            if (cache.Glyphs[c] == 0) return false;
            glyphs.append(cache.Glyphs[c]);
            // Positions lie on the base line, relative to the origin handed to drawGlyphRun.
            positions.append(QPointF(static_cast<qreal>(starts[i]), 0));
        }
    }
    QGlyphRun gr;
    gr.setRawFont(cache.Raw);
    gr.setGlyphIndexes(glyphs);
    gr.setPositions(positions);
    // A raw font carries no line decorations, so they are passed on separately.
    gr.setStrikeOut(font.strikeOut());
    gr.setUnderline(font.underline());
    p.drawGlyphRun(QPointF(origin), gr);
    return true;
}

// ---------------------------------------------------------------- pictures

void TQtPainterDevice::DrawBitmap(const TDrawState& s, const TRect& dst, const TBitmap& bitmap, const TRect& src,
                                  bool blend) {
    if (bitmap.Empty()) return;
    TPaint paint(*this, s);
    if (!paint.P) return;
    // A view of the bitmap's rows; without blending the alpha byte is ignored.
    const QImage image(reinterpret_cast<const uchar*>(bitmap.ScanLine(0)), bitmap.Width(), bitmap.Height(),
                       static_cast<qsizetype>(bitmap.Width()) * 4, blend ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    paint.P->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A source and target of different size are scaled; TPaint has switched smoothing off, so
    // pixels stay hard-edged.
    paint.P->drawImage(qrect(dst), image, qrect(src));
    Touch(s, dst);
}

// ---------------------------------------------------------------- image device

std::int32_t TQtImageDevice::GetDeviceCaps(int index) const {
    // A resolution set on the device wins; 0 or less takes the screen's.
    const std::int32_t ppi = PixelsPerInch > 0 ? PixelsPerInch : Screen().PixelsPerInch;
    switch (index) {
        case TECHNOLOGY: return DT_RASDISPLAY;
        case LOGPIXELSX:
        case LOGPIXELSY: return ppi;
        case HORZRES:
        case PHYSICALWIDTH: return FImage ? FImage->width() : 0;
        case VERTRES:
        case PHYSICALHEIGHT: return FImage ? FImage->height() : 0;
        default: return 0;
    }
}

QPainter* TQtImageDevice::BeginPaint() {
    // Without an image the null painter turns the drawing methods into no-ops.
    if (!FImage || FImage->isNull()) return nullptr;
    FPainter.emplace(FImage);
    return &*FPainter;
}

// The painter lives for one drawing call only, which leaves the image free for direct access such
// as ScrollRect's.
void TQtImageDevice::EndPaint(QPainter*) { FPainter.reset(); }

void TQtImageDevice::Touched(const TRect& area) {
    if (OnTouched) OnTouched(area);
}

bool TQtImageDevice::ScrollRect(std::int32_t dx, std::int32_t dy, const TRect& rect, const TRect& clip,
                                TRect& uncovered) {
    // The offsets below assume four bytes per pixel. On false nothing has been moved.
    if (!FImage || FImage->isNull() || FImage->depth() != 32) return false;
    QImage& img = *FImage;
    const TRect bounds{0, 0, img.width(), img.height()};
    const TRect area = IntersectRect(clip, bounds);
    TRect moved = IntersectRect(rect, bounds);
    // Source pixels are limited to the image before the shift and targets to the clip after it. In
    // an image of 100 x 100 scrolled whole by dy = -10, moved spans -10 to 90 and dst rows 0 to
    // 90, so row 0 is read from row 10.
    OffsetRect(moved, dx, dy);
    const TRect dst = IntersectRect(moved, area);
    if (!dst.IsEmpty()) {
        const qsizetype rowBytes = static_cast<qsizetype>(dst.Width()) * 4;
        // Rows in the order that never overwrites a source row before it is read.
        for (std::int32_t k = 0; k < dst.Height(); ++k) {
            // Moving down starts at the bottom: with dy = 10, row 99 takes row 89 before row 89 is
            // itself overwritten. Moving up starts at the top for the same reason.
            const std::int32_t y = dy > 0 ? dst.Bottom - 1 - k : dst.Top + k;
            uchar* to = img.scanLine(y) + static_cast<qsizetype>(dst.Left) * 4;
            const uchar* from = img.constScanLine(y - dy) + static_cast<qsizetype>(dst.Left - dx) * 4;
            // With dy = 0 source and target share a row and may overlap, which memmove allows and
            // memcpy does not.
            std::memmove(to, from, static_cast<std::size_t>(rowBytes));
        }
    }
    // Only pixels of the image move: what would come from beyond it stays to be repainted.
    uncovered = ScrolledOutRect(dx, dy, IntersectRect(rect, bounds), area);
    if (!area.IsEmpty()) Touched(IntersectRect(rect, area));
    return true;
}

// ---------------------------------------------------------------- bitmap device

std::int32_t TQtBitmapDevice::GetDeviceCaps(int index) const {
    switch (index) {
        case TECHNOLOGY: return DT_RASDISPLAY;
        case LOGPIXELSX:
        case LOGPIXELSY: return Screen().PixelsPerInch;
        case HORZRES:
        case PHYSICALWIDTH: return FBitmap.Width();
        case VERTRES:
        case PHYSICALHEIGHT: return FBitmap.Height();
        default: return 0;
    }
}

QPainter* TQtBitmapDevice::BeginPaint() {
    if (FBitmap.Empty()) return nullptr;
    // The image wraps the bitmap's own pixels, so painting changes the bitmap directly and nothing
    // is copied back.
    FImage.emplace(reinterpret_cast<uchar*>(FBitmap.ScanLine(0)), FBitmap.Width(), FBitmap.Height(),
                   static_cast<qsizetype>(FBitmap.Width()) * 4, QImage::Format_ARGB32);
    FPainter.emplace(&*FImage);
    return &*FPainter;
}

void TQtBitmapDevice::EndPaint(QPainter*) {
    // The painter has to end before the image it paints on is destroyed. The bitmap is told of the
    // change last, when its pixels are final.
    FPainter.reset();
    FImage.reset();
    FBitmap.Changed();
}

// ---------------------------------------------------------------- set-up

void InstallQtGraphics() {
    // The classic dialog face has no metric twin here; the sans face of the same widths does.
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    // Lets core code obtain a device for a bitmap without knowing about Qt.
    SetBitmapDeviceFactory([](TBitmap& b) -> std::unique_ptr<TCanvasDevice> {
        return std::make_unique<TQtBitmapDevice>(b);
    });
}

void TakeScreenFromQt() {
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no primary screen the values already in Screen() stay in force.
    if (!s) return;
    // Rounded to a whole number, so 95.6 becomes 96, and kept at 1 or more.
    Screen().PixelsPerInch = std::max(1, static_cast<int>(std::lround(s->logicalDotsPerInchY())));
    Screen().Width = s->geometry().width();
    Screen().Height = s->geometry().height();
}
