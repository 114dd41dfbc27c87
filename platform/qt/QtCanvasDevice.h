// Canvas devices that draw with QPainter: into a QImage (the backing store of a window),
// into a TBitmap's own pixels, or onto a printer (QtPrinter.h). Figures are never smoothed,
// so edges land on exactly the pixels the canvas rules name; text is smoothed unless
// Antialias is off (tests that compare pixels turn it off).
//
// Text: fonts are sized in device pixels; every code-page byte is converted on its own and
// placed at the x its advance gives, so the toolkit never lays out (or kerns) a run; a
// device with OwnLetterSpacing places the letters of each word by its own advances. A base
// character and the Thai marks after it are drawn as one string at the base's x, so that
// stacked marks take the font's positions. In the font "WingDings" the byte "l" is drawn
// as a filled round bullet (U+25CF); the text itself keeps "l".
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/CanvasDevice.h"

class TBitmap;

class TQtPainterDevice : public TCanvasDevice {
public:
    bool Antialias = true;
    // Words of a run keep the font's letter spacing on this device (see TextOut); for
    // targets that draw text measured on another device, such as printers.
    bool OwnLetterSpacing = false;

    bool GetTextMetrics(const TDeviceFont& font, TTextMetric& tm) override;
    bool GetCharWidths(const TDeviceFont& font, int first, int last, std::int32_t* widths) override;
    bool GetTextExtent(const TDeviceFont& font, std::string_view text, bool utf8, TSize& size) override;

    void FillRect(const TDrawState& s, const TRect& r, TColor color) override;
    void InvertRect(const TDrawState& s, const TRect& r) override;
    void Polyline(const TDrawState& s, const TPoint* points, int count) override;
    void Polygon(const TDrawState& s, const TPoint* points, int count) override;
    void Rectangle(const TDrawState& s, const TRect& r) override;
    void RoundRect(const TDrawState& s, const TRect& r, std::int32_t cw, std::int32_t ch) override;
    void Ellipse(const TDrawState& s, const TRect& r) override;
    void TextOut(const TDrawState& s, const TTextRun& run) override;
    void DrawBitmap(const TDrawState& s, const TRect& dst, const TBitmap& bitmap, const TRect& src, bool blend) override;

    // The QFont a device font becomes (measuring form: no antialiasing strategy).
    static QFont MakeFont(const TDeviceFont& font);

protected:
    // An active painter on the target with a plain device-pixel transform, or nullptr when
    // nothing can be drawn now (an empty bitmap, a printer outside a document).
    virtual QPainter* BeginPaint() = 0;
    virtual void EndPaint(QPainter* p) = 0;
    // Raster targets invert pixels; printers and PDF files have none to invert.
    virtual bool CanInvert() const { return true; }
    // Told the device-pixel area each call may have changed (clipped to the state's clip).
    virtual void Touched(const TRect& area) { (void)area; }

private:
    class TPaint;
    struct TFontCache {
        bool Valid = false;
        TDeviceFont Key;
        QFont Font;
        std::array<std::int32_t, 256> Widths{};
        TTextMetric Metrics;
        // The font's own glyphs for runs drawn in one call (made when first needed).
        bool RawMade = false;
        bool RawAntialias = false;
        QRawFont Raw;
        std::array<quint32, 256> Glyphs{};   // 0: the font has no glyph for the byte
    };
    // Draws a run without Thai marks in one glyph-run call, character i at starts[i]; false
    // when a glyph is missing (the toolkit's font fallback is needed) and nothing was drawn.
    bool DrawGlyphRun(QPainter& p, const QFont& font, const TTextRun& run, const QPoint& origin,
                      const std::vector<std::int64_t>& starts);
    const TFontCache& Cached(const TDeviceFont& font);
    void Touch(const TDrawState& s, TRect area);
    bool SkipInversion(const TDrawState& s) const { return s.Pen.Mode == pmNot && !CanInvert(); }
    TFontCache FCache;
    // Where the last run left a word open (OwnLetterSpacing): the layout's end of that run
    // and the device x its letters reached.
    bool FOpenWord = false;
    TPoint FOpenWordAt;
    std::int64_t FOpenWordOwnEnd = 0;
};

// Draws into a QImage that someone else owns (RGB32 or ARGB32). Pixels per inch default to
// the screen's.
class TQtImageDevice : public TQtPainterDevice {
public:
    explicit TQtImageDevice(QImage* image) : FImage(image) {}
    void SetImage(QImage* image) { FImage = image; }
    QImage* Image() const { return FImage; }
    std::int32_t PixelsPerInch = 0;   // 0: Screen().PixelsPerInch

    std::int32_t GetDeviceCaps(int index) const override;
    bool ScrollRect(std::int32_t dx, std::int32_t dy, const TRect& rect, const TRect& clip, TRect& uncovered) override;

    // Called with every area drawn (or scrolled) in device pixels.
    std::function<void(const TRect&)> OnTouched;

protected:
    QPainter* BeginPaint() override;
    void EndPaint(QPainter* p) override;
    void Touched(const TRect& area) override;

private:
    QImage* FImage;
    std::optional<QPainter> FPainter;
};

// Draws into a TBitmap's own pixels; its size is the bitmap's at each call. Each drawing
// call fires the bitmap's change event.
class TQtBitmapDevice : public TQtPainterDevice {
public:
    explicit TQtBitmapDevice(TBitmap& bitmap) : FBitmap(bitmap) {}
    std::int32_t GetDeviceCaps(int index) const override;

protected:
    QPainter* BeginPaint() override;
    void EndPaint(QPainter* p) override;

private:
    TBitmap& FBitmap;
    std::optional<QImage> FImage;
    std::optional<QPainter> FPainter;
};

// Font substitutions for the faces documents name, and the bitmap device factory. Called
// once after the application object exists.
void InstallQtGraphics();
// Screen().PixelsPerInch, Width and Height from the primary screen.
void TakeScreenFromQt();
