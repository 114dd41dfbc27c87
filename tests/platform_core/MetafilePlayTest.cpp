/*
 * Builds a Windows metafile in memory, plays it on a canvas over a recording device and compares
 * the recorded calls with coordinates worked out by hand. The writer appends records to a buffer
 * and puts the file header in front at the end; sample() uses it for one picture that has shapes,
 * text, a bitmap and reused object slots. The first test plays it at twice its size, the second
 * through a twips mapping and then from truncated copies. The expected numbers depend on the
 * sample's window of 200 x 100 units, so a change there shifts them all.
 */
#include <gtest/gtest.h>

#include "platform/core/BitmapFile.h"
#include "platform/core/Canvas.h"
#include "platform/core/Metafile.h"
#include "platform/core/Streams.h"
#include "platform/testing/RecordingDevice.h"

namespace {

// Builds a Windows metafile record by record.
class MetafileWriter {
public:
    // A record is a 32-bit size counted in 16-bit words, the function number and the parameters.
    // The size includes its own two words and the function, hence the 3: the triangle with 7
    // parameter words gives 10. Parameters are cut to 16 bits, so negative values are stored in
    // two's complement. An odd tail is padded first, because the size can only express whole
    // words.
    MetafileWriter& Record(std::uint16_t function, std::vector<std::int32_t> words, std::string tail = "") {
        if (tail.size() % 2) tail += '\0';
        const std::uint32_t size = static_cast<std::uint32_t>(3 + words.size() + tail.size() / 2);
        put16(size & 0xFFFF);
        put16(size >> 16);
        put16(function);
        for (std::int32_t w : words) put16(static_cast<std::uint16_t>(w));
        FRecords += tail;
        return *this;
    }
    // A record whose parameters are words, then text bytes, then more words.
    MetafileWriter& Text(std::uint16_t function, std::vector<std::int32_t> before, std::string text,
                         std::vector<std::int32_t> after) {
        // The scratch writer only collects raw bytes, without a record header, and Record() then
        // adds one header around them. The text is padded before the later words so that these
        // start on a word boundary: "abc" takes 4 bytes, and the whole record is 3 + (8 + 4 + 6) /
        // 2 = 12 words.
        MetafileWriter inner;
        for (std::int32_t w : before) inner.put16(static_cast<std::uint16_t>(w));
        if (text.size() % 2) text += '\0';
        inner.FRecords += text;
        for (std::int32_t w : after) inner.put16(static_cast<std::uint16_t>(w));
        return Record(function, {}, inner.FRecords);
    }
    // Appends the end record to the buffer itself, so it has to be called once, after the last
    // record.
    std::string Bytes() {
        Record(0, {});
        std::string h;
        auto add = [&](std::uint16_t v) { h += static_cast<char>(v & 0xFF), h += static_cast<char>(v >> 8); };
        add(1), add(9), add(0x300);
        // The file size is also in words and counts the 18-byte header. The object count and
        // largest record size that follow are left 0, so the player can't rely on them for this
        // sample.
        const std::uint32_t words = static_cast<std::uint32_t>((18 + FRecords.size()) / 2);
        add(words & 0xFFFF), add(words >> 16), add(0), add(0), add(0), add(0);
        return h + FRecords;
    }

private:
    void put16(std::uint16_t v) {
        FRecords += static_cast<char>(v & 0xFF);
        FRecords += static_cast<char>(v >> 8);
    }
    std::string FRecords;
};

// Splits a colour into the two words a record stores: green and red in the low word, blue in the
// high one. 0xFF0000 becomes {0, 0xFF}.
std::vector<std::int32_t> rgb(TColor c) { return {c & 0xFFFF, (c >> 16) & 0xFF}; }

TMetafile sample() {
    TBitmap dot(2, 2);
    dot.SetPixelBits(24);
    const auto file = writeBitmapFile(dot);
    // A bitmap inside a record has no file header, so the first 14 bytes are dropped and the info
    // header comes first.
    const std::string dib(file.begin() + 14, file.end());
    std::vector<std::int32_t> font = {-20, 0, 0, 0, 700, 1, 0, 0, 0};   // bold italic, 20 units
    std::string face = "Tahoma";
    // The face name fills a fixed field of 32 bytes, zero-padded.
    face.resize(32, '\0');
    MetafileWriter w;
    // Parameters stand in reverse order of the drawing call, so y comes before x and bottom before
    // right: {60, 110, 10, 10} is the rectangle 10, 10, 110, 60. Created objects take the lowest
    // free slot, here pen 0, brush 1 and font 2, and the select records refer to those numbers.
    // Moving a create or delete record renumbers what follows.
    w.Record(0x020B, {0, 0})                                   // window origin (0, 0)
        .Record(0x020C, {100, 200})                            // window extent 200 x 100
        .Record(0x02FA, {0, 2, 0, clRed & 0xFFFF, 0})          // pen: solid, 2 wide, red
        .Record(0x012D, {0})
        .Record(0x02FC, [] { auto v = std::vector<std::int32_t>{0}; auto c = rgb(clBlue); v.insert(v.end(), c.begin(), c.end()); v.push_back(0); return v; }())
        .Record(0x012D, {1})
        .Record(0x041B, {60, 110, 10, 10})                     // rectangle 10, 10, 110, 60
        .Record(0x0214, {0, 0})                                // move to (0, 0)
        .Record(0x0213, {100, 200})                            // line to (200, 100)
        .Record(0x0324, {3, 0, 0, 50, 0, 50, 25})              // triangle
        .Record(0x02FB, font, face)
        .Record(0x012D, {2})
        .Record(0x0209, rgb(clGreen))
        .Record(0x0102, {1})                                   // transparent background
        .Text(0x0521, {2}, "Hi", {30, 20})                     // "Hi" at (20, 30)
        .Text(0x0A32, {40, 20, 3, 0}, "abc", {10, 10, 10})     // at (20, 40), 10 units apart
        .Record(0x01F0, {0})                                   // delete the pen: its slot is free
        .Record(0x02FA, {5, 1, 0, 0, 0})                       // a null pen takes slot 0
        .Record(0x012D, {0})
        .Record(0x0418, {100, 200, 50, 100})                   // ellipse 100, 50, 200, 100
        .Record(0x0F43, {0x0020, 0x00CC, 0, 2, 2, 0, 0, 25, 50, 50, 100}, dib)
        .Record(0x7777, {1, 2, 3});                            // unknown: passed over
    const auto header = placeableMetafileHeader(0, 0, 200, 100, 1440);
    TMemoryStream s(std::string(header.begin(), header.end()) + w.Bytes());
    TMetafile m;
    m.LoadFromStream(s);
    return m;
}

}  // namespace

TEST(MetafilePlay, RecordsAreDrawnStretchedIntoTheRectangle) {
    const TMetafile m = sample();
    TRecordingDevice device;
    TCanvas canvas(device);
    // These settings differ from what the metafile sets, so the checks at the end can tell whether
    // playing restored the canvas.
    canvas.Pen().SetColor(clYellow);
    canvas.SetTextAlign(TA_BASELINE | TA_UPDATECP);
    canvas.MoveTo(7, 8);
    // Twice the metafile's size, 10 right and 20 down.
    canvas.StretchDraw(Rect(10, 20, 410, 220), m);

    const auto rects = device.CallsOf(TDrawKind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    // The target is 400 x 200 for a 200 x 100 window, a factor of 2, then moved by (10, 20): 10 *
    // 2 + 10 = 30 and 10 * 2 + 20 = 40. Pen width, font height and character advances are doubled
    // too, but not moved.
    EXPECT_EQ(rects[0].Rect, Rect(30, 40, 230, 140));
    EXPECT_EQ(rects[0].State.Pen.Color, clRed);
    EXPECT_EQ(rects[0].State.Pen.Width, 4);
    EXPECT_EQ(rects[0].State.Brush.Color, clBlue);

    const auto lines = device.CallsOf(TDrawKind::Polyline);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].Points.front(), Point(10, 20));
    EXPECT_EQ(lines[0].Points.back(), Point(410, 220));

    const auto polys = device.CallsOf(TDrawKind::Polygon);
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(polys[0].Points, (std::vector<TPoint>{{10, 20}, {110, 20}, {110, 70}}));

    const auto texts = device.CallsOf(TDrawKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "Hi");
    EXPECT_EQ(texts[0].State.Font.Name, "Tahoma");
    EXPECT_EQ(texts[0].State.Font.Height, -40);
    EXPECT_EQ(texts[0].State.Font.Style, fsBold | fsItalic);
    EXPECT_EQ(texts[0].State.TextColor, clGreen);
    EXPECT_FALSE(texts[0].Opaque);
    EXPECT_EQ(texts[1].Text, "abc");
    EXPECT_EQ(texts[1].Advances, (std::vector<std::int32_t>{20, 20, 20}));

    const auto ellipses = device.CallsOf(TDrawKind::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].State.Pen.Style, psClear);   // the null pen in the freed slot
    // The expected rectangle comes from the same ellipse drawn directly with a clear pen, so the
    // test needs no knowledge of how the canvas adjusts an ellipse's bounds to its pen.
    TRecordingDevice reference;
    TCanvas direct(reference);
    direct.Pen().SetStyle(psClear);
    direct.Ellipse(210, 120, 410, 220);
    EXPECT_EQ(ellipses[0].Rect, reference.CallsOf(TDrawKind::Ellipse)[0].Rect);

    const auto bitmaps = device.CallsOf(TDrawKind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].Rect, Rect(210, 120, 310, 170));
    // The bitmap arrives in its own size; the stretching is expressed by the target rectangle
    // alone.
    EXPECT_EQ(bitmaps[0].BitmapSize, (TSize{2, 2}));

    // The canvas is as it was.
    EXPECT_EQ(canvas.Pen().Color(), clYellow);
    EXPECT_EQ(canvas.GetTextAlign(), TA_BASELINE | TA_UPDATECP);
    EXPECT_EQ(canvas.PenPos(), Point(7, 8));
}

TEST(MetafilePlay, PlaysThroughTheCanvasMapping) {
    // Logical twips on a 96 ppi device: the destination is given in device pixels and the
    // figures land there.
    const TMetafile m = sample();
    TRecordingDevice device;
    TCanvas canvas(device);
    // The mode comes first because fixed modes ignore extents, and in isotropic mode the window
    // extent has to precede the viewport extent. 1440 units to 96 pixels makes 15 units per pixel,
    // so 3000 x 1500 covers 200 x 100 pixels and the metafile plays at its own size.
    canvas.SetMapMode(MM_ISOTROPIC);
    canvas.SetWindowExtEx(1440, 1440);
    canvas.SetViewportExtEx(96, 96);
    canvas.StretchDraw(Rect(0, 0, 3000, 1500), m);   // 200 x 100 pixels
    const auto rects = device.CallsOf(TDrawKind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].Rect, Rect(10, 10, 110, 60));
    EXPECT_EQ(device.CallsOf(TDrawKind::Text)[0].State.Font.Height, -20);

    // Damaged record lists stop where they break; enhanced metafiles draw nothing.
    std::string bytes;
    {
        TMemoryStream s;
        m.SaveToStream(s);
        bytes = s.AsString();
    }
    // 40 bytes hold just the placeable header (22) and the file header (18), with no record.
    // Taking off 7 bytes removes the 6-byte end record and the last byte of the record before it.
    for (std::size_t cut : {std::size_t{40}, bytes.size() / 2, bytes.size() - 7}) {
        TMemoryStream s(bytes.substr(0, cut));
        TMetafile part;
        part.LoadFromStream(s);
        TRecordingDevice d;
        TCanvas c(d);
        c.StretchDraw(Rect(0, 0, 200, 100), part);
        // The target has the same pixel size as in the full run, so a truncated list may give
        // fewer calls but never more.
        EXPECT_LE(d.Calls().size(), device.Calls().size()) << cut;
    }
}
