// Pictures through the RTF writer and reader of whole documents, damaged pictures inside a
// document, and the pictures of other programs' RTF from the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfIO.h"
#include "formats/WPRegister.h"
#include "objects/WPEmObj.h"
#include "platform/core/BitmapFile.h"
#include "platform/core/Canvas.h"
#include "platform/core/JPEG.h"
#include "platform/core/Picture.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/TestSupport.h"
#include "PictureTestSupport.h"

using namespace pictest;

namespace {

// Sends pictures through whole documents in RTF and HTML and checks that sizes, pixels, names and
// undecodable bytes come back. The helpers load a text from a string, save it to a string, collect
// its linked object records and cast a record's object to a picture. Most tests go round twice: a
// picture is put into a small page or document, loaded, saved by the document writer and loaded
// again, so that reader and writer are checked against each other. Loading registers the object
// classes first and leaves the result code for the caller to check. Picture pointers taken from a
// text are used only while that text lives.
std::unique_ptr<TWPRTFTextIo> loadAs(const std::string& bytes, const char* format) {
    WPRegisterAllClasses();
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    t->TextLoadFormat = format;
    TMemoryStream in(bytes);
    t->LoadFromStream(in);
    return t;
}

// A failed save is reported but doesn't stop the test, because gtest's fatal ASSERT macros can't
// be used in a function that returns a value. The caller then gets whatever reached the stream.
std::string saveAs(TWPRTFTextIo& t, const char* format) {
    t.TextSaveFormat = format;
    TMemoryStream out;
    t.SaveToStream(out);
    EXPECT_EQ(t.IOResult, 0);
    return out.AsString();
}

std::unique_ptr<TWPRTFTextIo> load(const std::string& bytes) { return loadAs(bytes, "RTF"); }
std::string save(TWPRTFTextIo& t) { return saveAs(t, "RTF"); }

// Follows the Next links from FirstTextObj, so the order is that of the text's own list. The
// vector holds plain pointers into the text and must not be used after the text is gone.
std::vector<PTTextObj> records(const TWPRTFText& t) {
    std::vector<PTTextObj> out;
    for (PTTextObj r = t.FirstTextObj; r; r = r->Next) out.push_back(r);
    return out;
}

// Gives null both for a null record and for an object of another kind, so callers assert on the
// result before they use it.
TWPOImage* imageOf(PTTextObj rec) { return rec ? dynamic_cast<TWPOImage*>(rec->Obj) : nullptr; }

// The standard RTF the object writes for itself, with its data.
std::string pictureRTF(TWPOImage& obj) {
    // The object hands its picture data to the WriteHexData event instead of the stream, so the
    // data is collected apart from the group's words. The handler points at this local sink and
    // has to be cleared before the function returns, since the object lives on.
    HexSink sink;
    obj.WriteHexData = sink.event();
    TMemoryStream out;
    obj.WriteRTF(out);
    obj.WriteHexData = nullptr;
    std::string s = out.AsString();
    // The collected hex goes right behind the first line break, between the group's words and its
    // end. Output without a line break is returned as it is.
    const std::size_t crlf = s.find("\r\n");
    return crlf == std::string::npos ? s : s.substr(0, crlf + 2) + sink.hex + s.substr(crlf + 2);
}

// The blank after \ansi only ends the control word, so the text starts with "before". The words on
// both sides show whether the reader lost its place in the group between them.
std::string document(const std::string& body) { return "{\\rtf1\\ansi before" + body + "after\\par}"; }

// The one picture object of a text read without error (null, with a failure, otherwise).
TWPOImage* onlyPicture(const TWPRTFTextIo& doc) {
    EXPECT_EQ(doc.IOResult, 0);
    auto recs = records(doc);
    EXPECT_EQ(recs.size(), 1u);
    return recs.size() == 1 ? imageOf(recs[0]) : nullptr;
}

}  // namespace

TEST(PictureRoundTrip, StandardPicturesComeBackFromTheWriterAndTheReader) {
    struct Case {
        const char* name;
        std::unique_ptr<TGraphic> graphic;
        std::int32_t w, h;   // the record's size, twips
    };
    // The sizes of the unresized cases are the natural ones at 96 dots per inch, 15 twips a pixel:
    // 10 x 5 pixels give 150 x 75 twips, and the metafile's 100 x 50 units give 1500 x 750. The
    // resized case has a size that can't be worked out from its pixels, so it must travel in the
    // RTF itself.
    Case cases[] = {{"24 bpp", std::make_unique<TBitmap>(gradient(10, 5)), 150, 75},
                    {"8 bpp", std::make_unique<TBitmap>(paletted(9, 4)), 135, 60},
                    {"resized", std::make_unique<TBitmap>(gradient(10, 5)), 2000, 1000},
                    {"metafile", std::make_unique<TMetafile>(rectangleMetafile()), 1500, 750}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWPOImage first;
        // The size is set after the picture, so the case's own values are the ones written.
        first.SetPicture(c.graphic.get());
        first.WidthTW = c.w;
        first.HeightTW = c.h;
        auto doc = load(document(pictureRTF(first)));
        ASSERT_EQ(doc->IOResult, 0);
        auto recs = records(*doc);
        ASSERT_EQ(recs.size(), 1u);
        TWPOImage* obj = imageOf(recs[0]);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->WidthTW, c.w);
        EXPECT_EQ(obj->HeightTW, c.h);
        // Written by the document writer as standard RTF only, and read again.
        obj->WriteRTFMode = wobOnlyRTF;
        const std::string rtf = save(*doc);
        // Without the private group in the file, the second reading can take the picture only from
        // the standard RTF.
        EXPECT_EQ(rtf.find("razevaz"), std::string::npos);
        auto again = load(rtf);
        ASSERT_EQ(again->IOResult, 0);
        recs = records(*again);
        ASSERT_EQ(recs.size(), 1u);
        TWPOImage* back = imageOf(recs[0]);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->WidthTW, c.w);
        EXPECT_EQ(back->HeightTW, c.h);
        EXPECT_EQ(back->GetDataType(), first.GetDataType());
        // Bitmaps must match in pixels, depth and colour table. The cast in the other branch holds
        // because the cases contain nothing but bitmaps and metafiles; a new kind of graphic needs
        // its own branch.
        if (const auto* b = dynamic_cast<const TBitmap*>(c.graphic.get())) {
            const TBitmap& got = back->GetPicture()->Bitmap();
            EXPECT_EQ(got.Pixels(), b->Pixels());
            EXPECT_EQ(got.PixelBits(), b->PixelBits());
            EXPECT_EQ(got.Palette(), b->Palette());
        } else {
            EXPECT_EQ(back->GetPicture()->Metafile().Data(), static_cast<const TMetafile*>(c.graphic.get())->Data());
        }
        // The same picture data as the first writing.
        back->WidthTW = c.w, back->HeightTW = c.h;
        // This compares the words of the group as well as the hex data. The size is put back just
        // before, so a wrong size, already reported above, doesn't show up here a second time.
        EXPECT_EQ(pictureRTF(*back), pictureRTF(first));
    }
}

TEST(PictureRoundTrip, TheObjectStreamCarriesThePictureByDefault) {
    TWPOImage first;
    TBitmap b = paletted(6, 6);
    first.SetPicture(&b);
    auto doc = load(document(pictureRTF(first)));
    const std::string rtf = save(*doc);   // wobOnlyStandard: the private stream only
    EXPECT_NE(rtf.find("{\\*\\razevaz"), std::string::npos);
    EXPECT_EQ(rtf.find("{\\pict"), std::string::npos);
    auto again = load(rtf);
    auto recs = records(*again);
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_NE(imageOf(recs[0]), nullptr);
    // The saved text has no \pict group, so these pixels can only have come through the private
    // stream.
    EXPECT_EQ(imageOf(recs[0])->GetPicture()->Bitmap().Pixels(), b.Pixels());
}

TEST(PictureRoundTrip, ADamagedPictureKeepsTheDocumentAndItsBytes) {
    std::vector<std::uint8_t> file = writeBitmapFile(gradient(10, 5));
    // A DIB inside RTF has no file header, so the 14 bytes of the BITMAPFILEHEADER are cut off.
    // Offset 8 of what remains is the height field, low byte first: F4 01 is 0x01F4, or 500.
    std::vector<std::uint8_t> dib(file.begin() + 14, file.end());
    dib[8] = 0xF4, dib[9] = 0x01;   // 500 rows claimed, 5 present
    const std::string hex = wptest::hexOf(std::string(dib.begin(), dib.end()));
    // Three kinds of damage: a complete header whose height doesn't fit the data, a group with
    // nothing in it, and a metafile with only two bytes of data.
    const std::string groups[] = {"{\\pict\\dibitmap0\\wbmbitspixel24\\wbmplanes1\\picw10\\pich5\\picwgoal300\\pichgoal150\r\n" + hex + "}",
                                  "{\\pict}", "{\\pict\\wmetafile8\\picw10\\pich10 0102}"};
    for (const std::string& g : groups) {
        SCOPED_TRACE(g.substr(0, 30));
        auto doc = load(document(g));
        // \x01 is the object's place in the text. The literal is split after it because "a" is a
        // hex digit, and the compiler would otherwise take it into the escape.
        EXPECT_EQ(doc->FirstPar->FirstLine->Str(), "before\x01" "after");
        TWPOImage* obj = onlyPicture(*doc);
        ASSERT_NE(obj, nullptr);
        // A damaged picture gives no graphic at all, not the rows that could be read.
        EXPECT_EQ(obj->GetPicture()->Graphic(), nullptr);
        // It paints its box, and goes out again with the bytes it came with.
        TRecordingDevice dev;
        TCanvas canvas(dev);
        obj->Canvas = &canvas;
        obj->CanvasRect = Rect(0, 0, 20, 10);
        obj->Paint();
        EXPECT_EQ(dev.CallsOf(TDrawKind::Rectangle).size(), 1u);
        // The canvas is local to this pass of the loop, while the object belongs to the document
        // and is still used for saving.
        obj->Canvas = nullptr;
        obj->WriteRTFMode = wobOnlyRTF;
        const std::string rtf = save(*doc);
        // Only the DIB group has data worth searching for. Its hex must appear in one unbroken
        // run, with the false height still in it.
        if (g.find("dibitmap") != std::string::npos) {
            EXPECT_NE(rtf.find(hex), std::string::npos);
        }
        auto again = load(rtf);
        EXPECT_EQ(again->IOResult, 0);
        EXPECT_EQ(records(*again).size(), 1u);
    }
}

TEST(PictureRoundTrip, IncludePictureFieldsGiveTheFileNameBack) {
    TWPOImage first;
    first.FileName = "C:\\pics\\a.bmp";
    auto doc = load(document(pictureRTF(first)));
    ASSERT_EQ(doc->IOResult, 0);
    auto recs = records(*doc);
    ASSERT_EQ(recs.size(), 1u);
    TWPOImage* obj = imageOf(recs[0]);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->FileName, "C:\\pics\\a.bmp");
    EXPECT_EQ(obj->StreamName, "C:\\pics\\a.bmp");
    // The pictures of pages, GIF and JPEG files, are picture objects too; their pixels come
    // by the load event.
    for (const char* name : {"p.gif", "q.JPG", "r.jpeg"}) {
        // The three closing braces end the instruction text, the \fldinst group and the field. The
        // field has no result group, so the name is all the reader gets, and the extension counts
        // in either case, as "q.JPG" shows.
        auto page = load(document(std::string("{\\field{\\*\\fldinst{INCLUDEPICTURE \"") + name + "\" MERGEFORMAT}}}"));
        recs = records(*page);
        ASSERT_EQ(recs.size(), 1u) << name;
        ASSERT_NE(imageOf(recs[0]), nullptr) << name;
        EXPECT_EQ(imageOf(recs[0])->StreamName, name);
    }
}

// Every JPEG and Windows metafile picture of the RTF corpus reaches the object as the
// reader collects it, decodes, and paints as a picture rather than as the box.
TEST(PictureRoundTrip, CorpusPicturesDecodeAndPaint) {
    const std::filesystem::path root = std::filesystem::path(WP_CORPUS) / "rtf";
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no corpus at " << WP_CORPUS;
    int jpegs = 0, metafiles = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".rtf") continue;
        const std::string s = wptest::readFile(entry.path().string());
        // The search goes on one character after the last hit, not after the group's end, so a
        // picture group nested in another is found too.
        for (std::size_t at = s.find("{\\pict"); at != std::string::npos; at = s.find("{\\pict", at + 1)) {
            SCOPED_TRACE(entry.path().filename().string() + " at " + std::to_string(at));
            // The group's words and its hex data, nested groups left out.
            TWPRTFPictureProps props;
            std::vector<std::uint8_t> data;
            bool jpeg = false, wmf = false;
            // depth counts the groups opened inside the picture group. high holds the first digit
            // of a hex pair until the second arrives, and -1 means none is waiting, so line breaks
            // between two digits do no harm.
            int depth = 0, high = -1;
            for (std::size_t j = at + 6; j < s.size(); ++j) {
                const char c = s[j];
                if (c == '{') ++depth;
                else if (c == '}') {
                    // A closing brace at depth 0 is the picture group's own, and ends the scan.
                    if (depth-- == 0) break;
                } else if (depth == 0 && c == '\\') {
                    std::size_t k = j + 1;
                    while (k < s.size() && std::isalpha(static_cast<unsigned char>(s[k]))) ++k;
                    const std::string word = s.substr(j + 1, k - j - 1);
                    std::size_t e = k;
                    while (e < s.size() && (std::isdigit(static_cast<unsigned char>(s[e])) || s[e] == '-')) ++e;
                    // At most nine characters are converted, so the largest value is 999999999,
                    // which fits an int. A word without a number counts as 0.
                    const int value = e > k ? std::atoi(s.substr(k, std::min<std::size_t>(e - k, 9)).c_str()) : 0;
                    if (word == "jpegblip") jpeg = true;
                    // A metafile's data starts with 22 zero bytes, the length of a placeable
                    // header, because RTF carries the records without one. assign also drops
                    // anything collected before this word.
                    if (word == "wmetafile") wmf = true, data.assign(22, 0);
                    if (word == "picw") props.Width = value;
                    if (word == "pich") props.Height = value;
                    if (word == "picwgoal") props.GoalWidth = value;
                    if (word == "pichgoal") props.GoalHeight = value;
                    if (word == "picscalex") props.ScaleX = value;
                    if (word == "picscaley") props.ScaleY = value;
                    // The loop's own step then lands on the character after the number. Without
                    // the jump, letters of the word itself, such as the "c" in \picw, would be
                    // taken for hex data.
                    j = e - 1;
                } else if (depth == 0 && std::isxdigit(static_cast<unsigned char>(c))) {
                    // Setting bit 0x20 turns capitals into small letters: "F" becomes "f", which
                    // gives 5 + 10 = 15.
                    const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (c | 0x20) - 'a' + 10;
                    if (high < 0) high = v;
                    else data.push_back(static_cast<std::uint8_t>(high * 16 + v)), high = -1;
                }
            }
            // Groups of other picture kinds are passed over and don't enter the counts below.
            if (!jpeg && !wmf) continue;
            TWPOImage obj;
            TMemoryStream in(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            obj.ReadRTFPicture(in, props);
            EXPECT_FALSE(obj.HasKeptData());
            // A JPEG is held as a decoded bitmap, so its type is "BMP" and not a JPEG type of its
            // own.
            EXPECT_EQ(obj.GetDataType(), jpeg ? "BMP" : "WMF");
            EXPECT_GT(obj.WidthTW, 0);
            TRecordingDevice dev;
            TCanvas canvas(dev);
            obj.Canvas = &canvas;
            obj.CanvasRect = Rect(0, 0, 200, 150);
            obj.Paint();
            // The box of an undecoded picture shows the single text "<Graphic>". A metafile may
            // draw text of its own, so only that exact label counts as failure; the size test
            // comes first and guards the index.
            EXPECT_EQ(dev.CallsOf(TDrawKind::Text).size() == 1 && dev.CallsOf(TDrawKind::Text)[0].Text == "<Graphic>", false);
            if (jpeg) {
                ASSERT_EQ(dev.CallsOf(TDrawKind::Bitmap).size(), 1u);
                // The painted copy against the decoded picture at its corners and centre.
                const TJPEGResult decoded = decodeJPEG(data.data(), data.size());
                const TBitmap& shown = obj.GetPicture()->Bitmap();
                // The same bytes are decoded a second time apart from the object, and all pixels
                // must agree.
                EXPECT_EQ(shown.Pixels(), decoded.Bitmap.Pixels());
                ++jpegs;
            } else {
                EXPECT_FALSE(dev.Calls().empty());
                ++metafiles;
            }
        }
    }
    // The totals belong to the present corpus and change with its files. They also catch a scan
    // that finds too few pictures and would otherwise pass without testing much.
    EXPECT_EQ(jpegs, 16);
    EXPECT_EQ(metafiles, 14);
}

TEST(PictureRoundTrip, ImageTagsThroughTheHTMLReaderAndWriter) {
    WPRegisterAllClasses();
    auto doc = TWPRTFText::Create<TWPRTFTextIo>();
    doc->TextLoadFormat = "HTML";
    TMemoryStream in(std::string("<html><body><p>a<IMG SRC=\"pic&amp;1.gif\" WIDTH=48 HEIGHT=24 ALT=\"cap\">b</p></body></html>"));
    doc->LoadFromStream(in);
    ASSERT_EQ(doc->IOResult, 0);
    auto recs = records(*doc);
    ASSERT_EQ(recs.size(), 1u);
    TWPOImage* obj = imageOf(recs[0]);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->FileName, "pic&1.gif");
    EXPECT_EQ(obj->StreamName, "pic&1.gif");
    // HTML sizes are in pixels, 15 twips each: 48 gives 720 and 24 gives 360. The writer below has
    // to divide back to the same numbers.
    EXPECT_EQ(obj->WidthTW, 720);
    EXPECT_EQ(obj->HeightTW, 360);
    EXPECT_EQ(recs[0]->Name, "cap");
    doc->TextSaveFormat = "HTML";
    TMemoryStream out;
    doc->SaveToStream(out);
    EXPECT_NE(out.AsString().find("<IMG SRC=\"pic&amp;1.gif\" WIDTH=\"48\" HEIGHT=\"24\" ALT=\"cap\">"), std::string::npos)
        << out.AsString();
}

namespace {

std::unique_ptr<TWPRTFTextIo> loadHTML(const std::string& page) {
    auto doc = loadAs(page, "HTML");
    EXPECT_EQ(doc->IOResult, 0);
    return doc;
}

std::string saveHTML(TWPRTFTextIo& doc) { return saveAs(doc, "HTML"); }

}  // namespace

TEST(PictureRoundTrip, FileNamesInImageTagsAreWrittenAsURLsAndReadBackAsNames) {
    // The page declares no character set: what a URL cannot hold as it is goes out as %XX
    // of the name's own (UTF-8) bytes, and a reopened page gives the same name.
    struct Case {
        // src is the attribute as it stands in the page, after both URL and HTML escaping. An
        // ampersand is legal in a URL, so it becomes "&amp;" and not "%26", while a double quote
        // becomes "%22".
        const char* what;
        std::string name, src;
    };
    const Case cases[] = {
        {"plain ASCII", "pic_1-a.b~.gif", "pic_1-a.b~.gif"},
        {"a path", "img/sub/a.gif", "img/sub/a.gif"},
        {"blank", "my pic.gif", "my%20pic.gif"},
        {"per cent", "100%.gif", "100%25.gif"},
        {"per cent and digits", "a%41.gif", "a%2541.gif"},
        {"hash", "a#b.gif", "a%23b.gif"},
        {"question mark", "why?.gif", "why%3F.gif"},
        {"Thai", "\xE0\xB8\xA0\xE0\xB8\xB2\xE0\xB8\x9E.gif", "%E0%B8%A0%E0%B8%B2%E0%B8%9E.gif"},
        {"Latin-1-looking UTF-8", "caf\xC3\xA9.gif", "caf%C3%A9.gif"},
        {"tab", "a\tb.gif", "a%09b.gif"},
        {"ampersand and quotes", "a&\"<>'.gif", "a&amp;%22%3C%3E'.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // "x.gif" only gets a picture object into the text; its name is replaced before saving.
        auto doc = loadHTML("<html><body><p>a<IMG SRC=\"x.gif\" WIDTH=48 HEIGHT=24>b</p></body></html>");
        auto recs = records(*doc);
        ASSERT_EQ(recs.size(), 1u);
        imageOf(recs[0])->FileName = c.name;
        const std::string page = saveHTML(*doc);
        EXPECT_NE(page.find("<IMG SRC=\"" + c.src + "\" WIDTH=\"48\""), std::string::npos) << page;

        auto again = loadHTML(page);
        recs = records(*again);
        ASSERT_EQ(recs.size(), 1u);
        ASSERT_NE(imageOf(recs[0]), nullptr);
        EXPECT_EQ(imageOf(recs[0])->FileName, c.name);
        EXPECT_EQ(imageOf(recs[0])->StreamName, c.name);
        // Saving the reopened page must give the same page byte for byte, so escapes don't pile up
        // with each trip, as "%25" turning into "%2525" would.
        EXPECT_EQ(saveHTML(*again), page);
    }
}

TEST(PictureRoundTrip, SourcesOfOtherPagesNameTheirFiles) {
    // Escapes in a local name are decoded; a URL with a scheme is kept as it is, and so
    // are a "%" without two digits and "%00", which would cut the name short.
    struct Case {
        const char* what;
        std::string src, name;
        std::string written;   // SRC when the page is written again
    };
    // What is written may differ from what was read: "%7e" is decoded and goes out as a plain "~",
    // and the lone "%" of "50%.gif" goes out as "%25", so the next reading gives the same name. A
    // drive letter doesn't count as a scheme, so "C:\My%20Pics" is decoded.
    const Case cases[] = {
        {"escaped blank", "a%20b.gif", "a b.gif", "a%20b.gif"},
        {"small hex digits", "%7e%c3%a9.gif", "~\xC3\xA9.gif", "~%C3%A9.gif"},
        {"raw UTF-8 of an older page", "\xE0\xB8\x81.gif", "\xE0\xB8\x81.gif", "%E0%B8%81.gif"},
        {"lone per cent", "50%.gif", "50%.gif", "50%25.gif"},
        {"one digit at the end", "a.gif%4", "a.gif%4", "a.gif%254"},
        {"not hex", "%zz.gif", "%zz.gif", "%25zz.gif"},
        {"NUL", "a%00.gif", "a%00.gif", "a%2500.gif"},
        {"drive letter", "C:\\My%20Pics\\a.gif", "C:\\My Pics\\a.gif", "C:\\My%20Pics\\a.gif"},
        {"URL", "http://host/a%20b.gif?x=1#top", "http://host/a%20b.gif?x=1#top", "http://host/a%20b.gif?x=1#top"},
        {"URL with a blank", "https://host/a b.gif", "https://host/a b.gif", "https://host/a%20b.gif"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = loadHTML("<html><body><p>a<img src=\"" + c.src + "\" width=48 height=24>b</p></body></html>");
        auto recs = records(*doc);
        ASSERT_EQ(recs.size(), 1u);
        ASSERT_NE(imageOf(recs[0]), nullptr);
        EXPECT_EQ(imageOf(recs[0])->FileName, c.name);
        EXPECT_EQ(imageOf(recs[0])->StreamName, c.name);
        const std::string page = saveHTML(*doc);
        EXPECT_NE(page.find("<IMG SRC=\"" + c.written + "\""), std::string::npos) << page;
    }
}

// Picture data as raw bytes after "\bin" (braces and backslashes among them) and as hex,
// at a scale: the same pixels, and the goal size times the scale.
TEST(PictureRoundTrip, RawAndHexPictureDataGiveTheSamePictureAtItsScale) {
    TBitmap b(6, 3);
    // Colours whose bytes are "{", "}" and "\" in the data.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) b.SetPixel(x, y, pixelRGB('{' + x, '}' - y, '\\'));
    b.SetPixelBits(24);
    const std::vector<std::uint8_t> file = writeBitmapFile(b);
    const std::string dib(file.begin() + 14, file.end());
    const std::string hex = wptest::hexOf(dib);
    // Each goal size is multiplied by its own scale: 900 at 50 per cent is 450 wide, and 450 at
    // 200 per cent is 900 high.
    const std::string head = "{\\pict\\dibitmap0\\wbmbitspixel24\\wbmplanes1\\picw6\\pich3\\picwgoal900\\pichgoal450"
                             "\\picscalex50\\picscaley200";
    // After \bin come the byte count, one blank and then exactly that many bytes. The reader must
    // go by the count, since a brace in the data would otherwise end the group early and spill the
    // rest into the text.
    for (const std::string& group : {head + "\r\n" + hex + "}", head + "\\bin" + std::to_string(dib.size()) + " " + dib + "}"}) {
        SCOPED_TRACE(group.find("\\bin") != std::string::npos ? "bin" : "hex");
        auto doc = load(document(group));
        EXPECT_EQ(doc->FirstPar->FirstLine->Str(), "before\x01" "after");
        TWPOImage* obj = onlyPicture(*doc);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->WidthTW, 450);
        EXPECT_EQ(obj->HeightTW, 900);
        EXPECT_EQ(obj->GetPicture()->Bitmap().Pixels(), b.Pixels());
    }
}
