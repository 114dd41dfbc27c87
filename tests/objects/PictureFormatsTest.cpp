// The picture object in RTF (standard pictures, the include-picture field, the picture
// data the RTF reader collects) and in HTML (the image tag).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/WPRWBase.h"
#include "formats/WPRegister.h"
#include "objects/WPEmObj.h"
#include "platform/core/BitmapFile.h"
#include "platform/core/Metafile.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "PictureTestSupport.h"

using namespace pictest;

namespace {

std::string rtfOf(TWPOImage& obj, HexSink* sink) {
    // The hex digits go to the sink and not into the returned text, so a test can compare the two
    // separately. The event is cleared again after writing because the object may be written later
    // without a sink or with another one.
    if (sink) obj.WriteHexData = sink->event();
    TMemoryStream out;
    obj.WriteRTF(out);
    obj.WriteHexData = nullptr;
    return out.AsString();
}

// The data stream as the RTF reader hands it over.
TMemoryStream dataOf(const std::vector<std::uint8_t>& bytes) {
    // The length is passed along with the pointer because picture data contains zero bytes.
    return TMemoryStream(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// A reader that answers attributes of one tag.
class TagReader : public TWPCustomTextReader {
public:
    explicit TagReader(std::map<std::string, std::string> attrs) : FAttrs(std::move(attrs)) {}
    void ParseEscapeChar(int) override {}
    bool ParseChar(int) override { return true; }
    void PrintChar(int) override {}
    void SetStream(TStream*) override {}
    int ReadText(TStream*, PTParagraph&) override { return 0; }
    std::optional<std::string> GetAttribute(std::string_view name) override {
        // The lookup is exact, including case, so the keys in a test must be spelled as the
        // picture object asks for them.
        auto it = FAttrs.find(std::string(name));
        if (it == FAttrs.end()) return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, std::string> FAttrs;
};

}  // namespace

TEST(PictureRTF, AFileNameIsWrittenAsAnIncludePictureField) {
    struct Case {
        const char* name;
        std::string file, field;
    };
    const Case cases[] = {
        {"one backslash", "C:\\a.bmp", "{\\field{\\*\\fldinst{INCLUDEPICTURE \"C:\\\\\\\\a.bmp\" MERGEFORMAT}}}"},
        {"two backslashes", "\\\\srv\\p.gif", "{\\field{\\*\\fldinst{INCLUDEPICTURE \"\\\\\\\\\\\\\\\\srv\\\\\\\\p.gif\" MERGEFORMAT}}}"},
        {"plain", "pics/a.gif", "{\\field{\\*\\fldinst{INCLUDEPICTURE \"pics/a.gif\" MERGEFORMAT}}}"},
        {"braces and quotes", "a{b}\"c.gif", "{\\field{\\*\\fldinst{INCLUDEPICTURE \"a_b__c.gif\" MERGEFORMAT}}}"},
    };
    // One backslash of the name comes out as four in the field, so "C:\a.bmp" has four after the
    // colon and the two leading ones of a network path become eight. Braces and quotes would end
    // the group or the quoted name, so each turns into an underscore: a{b}"c.gif gives a_b__c.gif.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPOImage obj;
        obj.FileName = c.file;
        TBitmap b = gradient(2, 2);
        obj.SetPicture(&b);   // the field stands alone, no picture data
        HexSink sink;
        EXPECT_EQ(rtfOf(obj, &sink), "\r" + c.field);
        EXPECT_EQ(sink.hex, "");
    }
    // A long name is shortened; the field keeps its end and at most 400 characters.
    for (const std::string& name : {std::string(500, 'n'), std::string(200, '\\'), "x" + std::string(150, '\\'),
                                    std::string(300, 'a') + "\xE0\xB8\x81\xE0\xB8\x81\xE0\xB8\x81" + std::string(100, 'b')}) {
        // The fixed text takes 35 characters before the name and 16 after it, which leaves 349 of
        // the 400. Names made of backslashes grow fourfold, so at most 87 groups, 348 characters,
        // fit. The leading "x" in one name shifts the groups by one against the limit.
        TWPOImage obj;
        obj.FileName = name;
        const std::string rtf = rtfOf(obj, nullptr);
        ASSERT_EQ(rtf[0], '\r');
        // The leading \r is not part of the field, so it is taken off before counting.
        EXPECT_LE(rtf.size() - 1, 400u);
        // Cutting at a whole group of four can leave up to three characters unused, which gives
        // 397. The bound allows three more.
        EXPECT_GE(rtf.size() - 1, 397u - 3u);
        EXPECT_EQ(rtf.substr(rtf.size() - 16), "\" MERGEFORMAT}}}");
        const std::size_t open = rtf.find('"') + 1;
        const std::string written = rtf.substr(open, rtf.size() - 16 - open);
        // Backslashes come in whole groups of four; UTF-8 sequences are not cut.
        std::size_t run = 0;
        // The added "!" ends a run of backslashes at the very end of the name, so that the last
        // group is checked as well.
        for (char ch : written + "!") {
            if (ch == '\\') ++run;
            else {
                EXPECT_EQ(run % 4, 0u);
                run = 0;
            }
        }
        // Read back (four backslashes as one), the name's beginning.
        std::string decoded;
        // A backslash stands for a group of four, so the index skips the whole group and takes one
        // character from it.
        for (std::size_t i = 0; i < written.size(); i += written[i] == '\\' ? 4 : 1) decoded += written[i];
        EXPECT_EQ(name.substr(0, decoded.size()), decoded);
        const std::size_t thai = written.find('\xE0');
        if (thai != std::string::npos) {
            // Each of the Thai characters in the test name is three bytes long, so fewer bytes
            // after the first lead byte would mean a cut character.
            EXPECT_GE(written.size() - thai, 3u);
        }
    }
}

TEST(PictureRTF, BitmapsAreWrittenAsDeviceIndependentPictures) {
    struct Case {
        int bpp;
        const char* words;
    };
    // The row widths are for 10 pixels, rounded up to an even number of bytes: 24 bits give 30, 8
    // bits give 10, and 1 bit needs 10 bits, which take 2 bytes.
    const Case cases[] = {{24, "\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes30"},
                          {1, "\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2"},
                          {8, "\\wbmbitspixel8\\wbmplanes1\\wbmwidthbytes10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        TWPOImage obj;
        TBitmap b(10, 5);
        b.Fill(pixelRGB(0, 0, 0));
        b.SetPixel(3, 2, c.bpp == 1 ? pixelRGB(255, 255, 255) : pixelRGB(200, 10, 10));
        // The palettes hold the colours the bitmap uses and are set before the depth is reduced.
        // That way the reduction loses nothing, and the pixels can be compared exactly after the
        // round trip.
        if (c.bpp == 1) b.SetPalette({pixelRGB(0, 0, 0), pixelRGB(255, 255, 255)});
        if (c.bpp == 8) {
            std::vector<TPixel> pal(256, pixelRGB(0, 0, 0));
            pal[1] = pixelRGB(200, 10, 10);
            b.SetPalette(pal);
        }
        b.SetPixelBits(c.bpp);
        obj.SetPicture(&b);
        obj.WidthTW = 150;
        obj.HeightTW = 75;
        HexSink sink;
        const std::string rtf = rtfOf(obj, &sink);
        EXPECT_EQ(rtf, std::string("{\\pict\\dibitmap0") + c.words + "\\picw10\\pich5\\picwgoal150\\pichgoal75\r\n}");
        // The data: the bitmap file from byte 14 on.
        const std::vector<std::uint8_t> file = writeBitmapFile(b);
        // The first 14 bytes are the header that a bitmap has only as a file. A picture in RTF
        // starts with the info header that follows it.
        EXPECT_EQ(unhex(sink.hex), std::vector<std::uint8_t>(file.begin() + 14, file.end()));
        // Numbers are stored low byte first, so the 10 by 5 pixels show up as 0a000000 and
        // 05000000.
        EXPECT_EQ(sink.hex.substr(0, 24), "280000000a00000005000000");
        // Read back as the RTF reader hands "\dibitmap" data over: the same picture.
        TWPOImage back;
        // These are the values the reader would have taken from the control words written above.
        TWPRTFPictureProps props;
        props.Kind = rtfPictDib;
        props.Width = 10, props.Height = 5, props.GoalWidth = 150, props.GoalHeight = 75, props.BitsPerPixel = c.bpp;
        TMemoryStream data = dataOf(unhex(sink.hex));
        back.ReadRTFPicture(data, props);
        ASSERT_EQ(back.GetDataType(), "BMP");
        const TBitmap& got = back.GetPicture()->Bitmap();
        EXPECT_EQ(got.Pixels(), b.Pixels());
        EXPECT_EQ(got.PixelBits(), c.bpp);
        EXPECT_EQ(got.Palette(), b.Palette());
        EXPECT_EQ(back.WidthTW, 150);
        EXPECT_EQ(back.HeightTW, 75);
        // Writing the picture that was read back must give the same words and the same data, so
        // repeated saving does not change a document.
        HexSink again;
        EXPECT_EQ(rtfOf(back, &again), rtf);
        EXPECT_EQ(again.hex, sink.hex);
    }
}

TEST(PictureRTF, MetafilesAreWrittenWithoutTheirPlaceableHeader) {
    TWPOImage obj;
    TMetafile m = rectangleMetafile();
    obj.SetPicture(&m);
    obj.WidthTW = 1500;
    obj.HeightTW = 750;
    HexSink sink;
    const std::string rtf = rtfOf(obj, &sink);
    EXPECT_EQ(rtf, "{\\pict\\wmetafile8\\picw100\\pich50\\picwgoal1500\\pichgoal750\r\n}");
    // The sink holds the bare records, without the 22 bytes of placeable header that a metafile
    // has as a file.
    EXPECT_EQ(unhex(sink.hex), bytesOf(metafileRecords()));
    // Without a hex-data writer the group has no data.
    EXPECT_EQ(rtfOf(obj, nullptr), rtf);

    // An enhanced metafile has no standard form here; a picture without graphic an empty one.
    std::string emf(88, '\0');
    emf[0] = 1;
    emf[40] = ' ', emf[41] = 'E', emf[42] = 'M', emf[43] = 'F';
    emf[8] = 88;   // record size
    TMemoryStream es(emf);
    TMetafile enhanced;
    ASSERT_NO_THROW(enhanced.LoadFromStream(es));
    obj.SetPicture(&enhanced);
    EXPECT_EQ(obj.GetDataType(), "EMF");
    // No group is written at all here, not even an empty one. The sink was already used above, so
    // the check looks at the returned text alone.
    EXPECT_EQ(rtfOf(obj, &sink), "");
    obj.SetPicture(nullptr);
    EXPECT_EQ(rtfOf(obj, &sink), "{\\pict}");
}

TEST(PictureRTF, MetafileDataGetsThePlaceableHeader) {
    // As the reader collects "\wmetafile8" data: 22 bytes reserved, then the records.
    std::vector<std::uint8_t> data(22, 0);
    const std::string records = metafileRecords();
    // The reserved bytes are zero on purpose: the object has to fill in the header itself, from
    // the picture size in the properties.
    data.insert(data.end(), records.begin(), records.end());
    TWPRTFPictureProps props;
    props.Kind = rtfPictMetafile;
    props.Width = 100, props.Height = 50;
    TWPOImage obj;
    TMemoryStream in = dataOf(data);
    obj.ReadRTFPicture(in, props);
    ASSERT_EQ(obj.GetDataType(), "WMF");
    // Without goals the size follows from \picw and \pich at 15 twips a unit: 100 gives 1500 and
    // 50 gives 750.
    EXPECT_EQ(obj.WidthTW, 1500);
    EXPECT_EQ(obj.HeightTW, 750);
    TMemoryStream saved;
    obj.GetPicture()->Graphic()->SaveToStream(saved);
    const std::vector<std::uint8_t> header(saved.Bytes().begin(), saved.Bytes().begin() + 22);
    // 0x64 and 0x32 are the width of 100 and the height of 50 from the properties, low byte first.
    EXPECT_EQ(header, (std::vector<std::uint8_t>{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0x64, 0, 0x32, 0, 0xEC, 0x09,
                                                 0, 0, 0, 0, 0xAB, 0x5E}));
    // Goal sizes win; scales apply to them.
    props.GoalWidth = 2000, props.GoalHeight = 1000, props.ScaleX = 50, props.ScaleY = 200;
    TMemoryStream in2 = dataOf(data);
    obj.ReadRTFPicture(in2, props);
    // The scales are percentages of the goal: 50 percent of 2000 is 1000, and 200 percent of 1000
    // is 2000. The width of 100 in the properties no longer counts.
    EXPECT_EQ(obj.WidthTW, 1000);
    EXPECT_EQ(obj.HeightTW, 2000);
    // Without "\picw" and "\pich" the records' own extent gives the size.
    TWPRTFPictureProps bare;
    TMemoryStream in3 = dataOf(data);
    TWPOImage unsized;
    unsized.ReadRTFPicture(in3, bare);
    ASSERT_EQ(unsized.GetDataType(), "WMF");
    EXPECT_EQ(unsized.GetPicture()->Width(), 100);
    EXPECT_EQ(unsized.GetPicture()->Height(), 50);
    EXPECT_EQ(unsized.WidthTW, 1500);
}

TEST(PictureRTF, BitmapKindsAndSizes) {
    // "\dibitmap": 96 x 48 pixels without goals give 1440 x 720 twips.
    {
        const std::vector<std::uint8_t> file = writeBitmapFile(gradient(96, 48));
        TWPOImage obj;
        TWPRTFPictureProps props;
        props.Kind = rtfPictDib;
        TMemoryStream in = dataOf(std::vector<std::uint8_t>(file.begin() + 14, file.end()));
        obj.ReadRTFPicture(in, props);
        EXPECT_EQ(obj.WidthTW, 1440);
        EXPECT_EQ(obj.HeightTW, 720);
    }
    // "\wbitmap": rows padded to 2 bytes, or to the row width the file gives.
    {
        // 2 pixels of 3 bytes: 6 bytes a row, already even.
        const std::vector<std::uint8_t> padded = {0xFF, 0xFF, 0xFF, 0, 0, 0,    // row 0: white, black
                                                  0, 0, 0, 0xFF, 0xFF, 0xFF};   // row 1: black, white
        std::vector<std::uint8_t> wide;
        // Each row gets four filler bytes after its 6 bytes of pixels, which makes the 10 bytes a
        // line given below. The filler must not turn up as pixels.
        for (int row = 0; row < 2; ++row) {
            wide.insert(wide.end(), padded.begin() + row * 6, padded.begin() + row * 6 + 6);
            wide.insert(wide.end(), {9, 9, 9, 9});
        }
        // A row width of 0 means none was given, so it has to be worked out from the pixels: 2
        // pixels of 24 bits are 6 bytes. The same data with an explicit 6 must read alike.
        for (const auto& [bytes, perLine] : {std::pair{padded, 0}, std::pair{padded, 6}, std::pair{wide, 10}}) {
            SCOPED_TRACE(perLine);
            TWPOImage obj;
            TWPRTFPictureProps props;
            props.Kind = rtfPictDeviceBitmap;
            props.Width = 2, props.Height = 2, props.BitsPerPixel = 24, props.Planes = 1, props.BytesPerLine = perLine;
            TMemoryStream in = dataOf(bytes);
            obj.ReadRTFPicture(in, props);
            ASSERT_EQ(obj.GetDataType(), "BMP");
            const TBitmap& b = obj.GetPicture()->Bitmap();
            EXPECT_EQ(b.Pixel(0, 0), pixelRGB(255, 255, 255));
            EXPECT_EQ(b.Pixel(1, 0), pixelRGB(0, 0, 0));
            // This pixel shows whether the row width is respected. Stepping 6 bytes through the
            // wide data would take it from the filler and the next row's start, as 9, 0, 0 instead
            // of white.
            EXPECT_EQ(b.Pixel(1, 1), pixelRGB(255, 255, 255));
            EXPECT_EQ(obj.WidthTW, 30);
        }
    }
    // "\wbmpfile": a whole bitmap file.
    {
        const std::vector<std::uint8_t> file = writeBitmapFile(gradient(4, 2));
        TWPOImage obj;
        TWPRTFPictureProps props;
        props.Kind = rtfPictBitmapFile;
        TMemoryStream in = dataOf(file);
        obj.ReadRTFPicture(in, props);
        EXPECT_EQ(obj.GetPicture()->Bitmap().Pixels(), gradient(4, 2).Pixels());
        EXPECT_EQ(obj.WidthTW, 60);
    }
    // A picture file name: the data comes later by that name, at the goal size.
    {
        TWPOImage obj;
        TWPRTFPictureProps props;
        props.FileName = "pic.bmp";
        props.GoalWidth = 300, props.GoalHeight = 200;
        // The stream is empty because the properties name a file. No picture exists yet, so the
        // name and the goal size are what the object has to remember.
        TMemoryStream in;
        obj.ReadRTFPicture(in, props);
        EXPECT_EQ(obj.StreamName, "pic.bmp");
        EXPECT_EQ(obj.WidthTW, 300);
        EXPECT_EQ(obj.HeightTW, 200);
        EXPECT_EQ(obj.GetPicture()->Graphic(), nullptr);
    }
}

// A whole bitmap file takes the picture's size when that cuts it; a size past the file's own
// would only add blank pixels, as many as the numbers ask for, so the file's size stays.
TEST(PictureRTF, ABitmapFileIsCutToThePictureSizeButNotEnlarged) {
    const TBitmap source = gradient(10, 6);
    const std::vector<std::uint8_t> file = writeBitmapFile(source);
    struct Case {
        const char* name;
        std::int32_t picW, picH, wantW, wantH;
    };
    // A cut needs both sides to fit inside the file's 10 by 6 pixels. In "taller, narrower" the
    // width of 5 would fit but the height of 60 does not, so neither side is changed and the
    // bitmap stays 10 by 6.
    const Case cases[] = {
        {"no picture size", 0, 0, 10, 6},
        {"the file's own size", 10, 6, 10, 6},
        {"smaller on both sides", 4, 3, 4, 3},
        {"smaller width only", 7, 6, 7, 6},
        {"one pixel wider", 11, 6, 10, 6},
        {"taller, narrower", 5, 60, 10, 6},
        {"the largest bitmap", MaxBitmapSide, MaxBitmapPixels / MaxBitmapSide, 10, 6},
        {"past the largest side", MaxBitmapSide + 1, 3, 10, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPOImage obj;
        TWPRTFPictureProps props;
        props.Kind = rtfPictBitmapFile;
        props.Width = c.picW, props.Height = c.picH;
        TMemoryStream in = dataOf(file);
        obj.ReadRTFPicture(in, props);
        ASSERT_NE(obj.GetPicture()->Graphic(), nullptr);
        const TBitmap& b = obj.GetPicture()->Bitmap();
        ASSERT_EQ(b.Width(), c.wantW);
        ASSERT_EQ(b.Height(), c.wantH);
        // The size in twips follows the bitmap that was kept, at 15 twips a pixel, and not the
        // size that was asked for. A cut to 4 by 3 gives 60 by 45.
        EXPECT_EQ(obj.WidthTW, c.wantW * 15);
        EXPECT_EQ(obj.HeightTW, c.wantH * 15);
        // The cut keeps the top left corner, so each remaining pixel is found at its old
        // coordinates.
        for (std::int32_t y = 0; y < c.wantH; ++y)
            for (std::int32_t x = 0; x < c.wantW; ++x) ASSERT_EQ(b.Pixel(x, y), source.Pixel(x, y)) << x << "," << y;
    }
}

TEST(PictureRTF, DamagedPictureDataGivesThePlaceholderAndIsWrittenBack) {
    std::vector<std::uint8_t> dib;
    {
        const std::vector<std::uint8_t> file = writeBitmapFile(gradient(10, 5));
        dib.assign(file.begin() + 14, file.end());
    }
    // The height is the four bytes from offset 8 of the info header, low byte first. The pixel
    // data stays as it was, so a larger height promises rows that are not there.
    auto withHeight = [&](std::int32_t h) {
        std::vector<std::uint8_t> d = dib;
        for (int i = 0; i < 4; ++i) d[8 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(h) >> (8 * i));
        return d;
    };
    // The bit depth starts at offset 14 of the info header. Its low byte is enough for the small
    // values used here.
    auto withDepth = [&](int bpp) {
        std::vector<std::uint8_t> d = dib;
        d[14] = static_cast<std::uint8_t>(bpp);
        return d;
    };
    struct Case {
        const char* name;
        std::uint8_t kind;
        std::vector<std::uint8_t> data;
        // The defaults describe the intact 10 by 5 picture, so a case names just the values in
        // which it differs.
        std::int32_t w = 10, h = 5, bpp = 24, perLine = 0;
    };
    // A device bitmap of 10 by 5 pixels at 24 bits needs 30 bytes a row, 150 in all. The short
    // case has 20 bytes, while the cases with 400 have more than enough, so there it is the plane
    // count or the row width of 4 that makes the picture unreadable.
    const Case cases[] = {
        {"more rows than data", rtfPictDib, withHeight(500)},
        {"height past the caps", rtfPictDib, withHeight(0x7FFFFFFF)},
        {"bit depth 3", rtfPictDib, withDepth(3)},
        {"short header", rtfPictDib, {0x28, 0, 0}},
        {"empty group", rtfPictMetafile, {}},
        {"metafile of 10 bytes", rtfPictMetafile, std::vector<std::uint8_t>(10, 1)},
        {"metafile records of nothing", rtfPictMetafile, std::vector<std::uint8_t>(60, 0xAA)},
        {"device bitmap short", rtfPictDeviceBitmap, std::vector<std::uint8_t>(20, 0)},
        {"device bitmap of 5 planes", rtfPictDeviceBitmap, std::vector<std::uint8_t>(400, 0), 10, 5, 24, 0},
        {"device rows narrower than pixels", rtfPictDeviceBitmap, std::vector<std::uint8_t>(400, 0), 10, 5, 24, 4},
        {"device bitmap 0 wide", rtfPictDeviceBitmap, std::vector<std::uint8_t>(40, 0), 0, 5, 24, 0},
        {"bitmap file garbage", rtfPictBitmapFile, bytesOf("BMxxxxxxxxxxxxxxxxxxxxxxxx")},
        {"truncated JPEG", rtfPictMetafile, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F'}},
        {"PNG", rtfPictMetafile, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPOImage obj;
        TWPRTFPictureProps props;
        props.Kind = c.kind;
        props.Width = c.w, props.Height = c.h, props.BitsPerPixel = c.bpp, props.BytesPerLine = c.perLine;
        // The plane count hangs on the case name: a name containing "planes" gets 5, any other
        // gets 1. Renaming a case can therefore change what it tests.
        props.Planes = std::string(c.name).find("planes") != std::string::npos ? 5 : 1;
        // The goal size is known even if the data is unreadable, so the placeholder can take the
        // place the picture would have had.
        props.GoalWidth = 600, props.GoalHeight = 300;
        TMemoryStream in = dataOf(c.data);
        EXPECT_NO_THROW(obj.ReadRTFPicture(in, props));
        // A failed read shows in two ways: there is no graphic, and the raw data is kept for
        // writing it back. This holds for the empty group as well.
        EXPECT_EQ(obj.GetPicture()->Graphic(), nullptr);
        EXPECT_TRUE(obj.HasKeptData());
        EXPECT_EQ(obj.WidthTW, 600);
        EXPECT_EQ(obj.HeightTW, 300);
        // Written again, the group carries the same data (a metafile's reserved header aside).
        HexSink sink;
        const std::string rtf = rtfOf(obj, &sink);
        EXPECT_EQ(rtf.substr(0, 6), "{\\pict");
        EXPECT_EQ(rtf.back(), '}');
        // Metafile data is expected to begin with 22 reserved bytes unless its first byte is that
        // of a JPEG (0xFF) or a PNG (0x89). The test for empty data comes first because data[0]
        // would not exist then.
        const bool reserved = c.kind == rtfPictMetafile && (c.data.empty() || (c.data[0] != 0xFF && c.data[0] != 0x89));
        // Of the 60-byte case 38 bytes remain. The 10-byte case is shorter than the reserved part,
        // and the minimum keeps the iterator inside the data, so nothing remains.
        const std::vector<std::uint8_t> expected =
            reserved ? std::vector<std::uint8_t>(c.data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(22, c.data.size())), c.data.end())
                     : c.data;
        EXPECT_EQ(unhex(sink.hex), expected);
    }
}

TEST(PictureRTF, JPEGPicturesOfOtherProgramsAreDecoded) {
    TMemoryStream file;
    file.LoadFromFile(std::string(WP_TEST_DATA) + "/pictures/photo-101x75.jpg");
    TWPOImage obj;
    TWPRTFPictureProps props;   // "\jpegblip" is not a word of ours: kind 0, no reserved bytes
    props.Width = 101, props.Height = 75;
    obj.ReadRTFPicture(file, props);
    // The JPEG is held as a decoded bitmap, which is why the type is "BMP". Its width of 101
    // pixels gives 101 * 15 = 1515 twips.
    ASSERT_EQ(obj.GetDataType(), "BMP");
    EXPECT_EQ(obj.GetPicture()->Bitmap().Width(), 101);
    EXPECT_EQ(obj.WidthTW, 1515);
}

TEST(PictureHTML, TheImageTag) {
    // The expected sizes hold at 96 pixels an inch, where 1440 twips are 96 pixels and 720 are 48.
    // At another density the cases below would fail for no fault of the writer.
    ASSERT_EQ(Screen().PixelsPerInch, 96);
    struct Case {
        const char* name;
        std::string file, recName;
        std::uint8_t anchor;
        std::int32_t relX;
        bool withRecord;
        std::string html;
    };
    // ALIGN appears for anchor 1 alone, and RelX picks the side: 2879 is still left, 2880 is
    // right. Anchors 0 and 2 get no ALIGN even at 5000. The two attributes are escaped
    // differently: a quote becomes %22 in SRC but &quot; in ALT. Without a file name nothing is
    // written, even if there is a caption.
    const Case cases[] = {
        {"left", "a.gif", "cap", 1, 2879, true, "<IMG SRC=\"a.gif\" WIDTH=\"96\" HEIGHT=\"48\" ALT=\"cap\" ALIGN=left>"},
        {"right", "a.gif", "cap", 1, 2880, true, "<IMG SRC=\"a.gif\" WIDTH=\"96\" HEIGHT=\"48\" ALT=\"cap\" ALIGN=right>"},
        {"in the text", "a.gif", "", 0, 5000, true, "<IMG SRC=\"a.gif\" WIDTH=\"96\" HEIGHT=\"48\">"},
        {"page anchor", "a.gif", "", 2, 5000, true, "<IMG SRC=\"a.gif\" WIDTH=\"96\" HEIGHT=\"48\">"},
        {"no record", "a.gif", "", 1, 0, false, "<IMG SRC=\"a.gif\" WIDTH=\"96\" HEIGHT=\"48\">"},
        {"escaped", "a\"b<&>.gif", "x\"<y>&", 0, 0, true,
         "<IMG SRC=\"a%22b%3C&amp;%3E.gif\" WIDTH=\"96\" HEIGHT=\"48\" ALT=\"x&quot;&lt;y&gt;&amp;\">"},
        {"UTF-8 name", "\xE0\xB8\x81.gif", "", 0, 0, true, "<IMG SRC=\"%E0%B8%81.gif\" WIDTH=\"96\" HEIGHT=\"48\">"},
        {"no file", "", "cap", 1, 0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPOImage obj;
        obj.FileName = c.file;
        obj.WidthTW = 1440;
        obj.HeightTW = 720;
        TTextObj rec;
        rec.Name = c.recName;
        rec.Anchor = c.anchor;
        rec.RelX = c.relX;
        // The caption and the position live in the record, not in the picture, so an object
        // without one can write neither ALT nor ALIGN.
        if (c.withRecord) obj.TextObj = &rec;
        TMemoryStream out;
        obj.WriteHTML(out, "");
        EXPECT_EQ(out.AsString(), c.html);
    }
    TWPOImage obj;
    obj.FileName = "a.gif";
    TMemoryStream out;
    // The second argument is put in front of the file name, inside the quotes.
    obj.WriteHTML(out, "img/");
    EXPECT_EQ(out.AsString().substr(0, 19), "<IMG SRC=\"img/a.gif");
}

TEST(PictureHTML, ReadingTheImageTag) {
    struct Case {
        const char* name;
        std::string tag;
        std::map<std::string, std::string> attrs;
        std::string file, alt;
        std::int32_t w, h;
    };
    // Pixels become twips at 15 each, so 48 by 24 gives 720 by 360. The huge width is held at
    // 32768 pixels, which is 491520 twips, and a negative height counts as 0. Quotes around the
    // SRC value are removed, and an ALT of 80 characters is cut to 60.
    const Case cases[] = {
        {"full", "IMG", {{"SRC", "\"b.bmp\""}, {"WIDTH", "48"}, {"HEIGHT", "24"}, {"ALT", "x"}}, "b.bmp", "x", 720, 360},
        {"lower case, no size", "img", {{"SRC", "c.gif"}}, "c.gif", "", 0, 0},
        {"huge size", "Img", {{"SRC", "d.gif"}, {"WIDTH", "99999999999"}, {"HEIGHT", "-5"}}, "d.gif", "", 491520, 0},
        {"long ALT", "IMG", {{"ALT", std::string(80, 'a')}}, "", std::string(60, 'a'), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagReader reader(c.attrs);
        TWPOImage obj;
        TTextObj rec;
        obj.TextObj = &rec;
        // The result is false even though the tag was read, so it cannot be used to tell whether
        // the attributes were taken over.
        EXPECT_FALSE(obj.ReadHTMLTag(c.tag, &reader));
        EXPECT_EQ(obj.FileName, c.file);
        // The name is stored twice, as the file name that is written out again and as the stream
        // name.
        EXPECT_EQ(obj.StreamName, c.file);
        EXPECT_EQ(rec.Name, c.alt);
        EXPECT_EQ(obj.WidthTW, c.w);
        EXPECT_EQ(obj.HeightTW, c.h);
    }
    // Another tag, or no reader, changes nothing.
    TagReader reader(std::map<std::string, std::string>{{"SRC", "x.gif"}});
    TWPOImage obj;
    // "IMAGE" begins like the right tag but must not match: the whole name is compared, though
    // "img" and "Img" are accepted above.
    EXPECT_FALSE(obj.ReadHTMLTag("IMAGE", &reader));
    EXPECT_FALSE(obj.ReadHTMLTag("IMG", nullptr));
    EXPECT_EQ(obj.FileName, "");
    // 1440 is the width of an untouched object. A matching tag without a size would have set it to
    // 0, as in the cases above.
    EXPECT_EQ(obj.WidthTW, 1440);
}
