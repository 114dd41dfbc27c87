// The picture object in RTF (standard pictures and the include-picture field) and in HTML
// (the image tag).
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/WPRWBase.h"
#include "engine/WPRtfTxt.h"
#include "formats/WPHTMLUrl.h"
#include "formats/WPReadRTF.h"
#include "formats/WPWrtHT.h"
#include "objects/WPEmObj.h"
#include "platform/core/BitmapFile.h"
#include "platform/core/JPEG.h"
#include "platform/core/Metafile.h"
#include "platform/core/Picture.h"
#include "platform/core/Screen.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

// Assembled byte by byte, low byte first, so neither the host's byte order nor the alignment of p
// matters. The caller makes sure that two bytes can be read.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::int32_t i32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

std::string num(std::int64_t v) { return IntToStr(v); }

bool startsWith(const std::vector<std::uint8_t>& b, std::initializer_list<std::uint8_t> sig, std::size_t at = 0) {
    if (b.size() < at + sig.size()) return false;
    return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}

bool isJpeg(const std::vector<std::uint8_t>& b) { return startsWith(b, {0xFF, 0xD8, 0xFF}); }
bool isPng(const std::vector<std::uint8_t>& b) { return startsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}); }
// An enhanced metafile's first record is its header (type 1) with the signature " EMF".
bool isEmf(const std::vector<std::uint8_t>& b) {
    // The size test comes first: 44 bytes cover both the type field and the four signature bytes
    // at offset 40.
    return b.size() >= 44 && i32(b.data()) == 1 && startsWith(b, {' ', 'E', 'M', 'F'}, 40);
}

// Twips of a size in pixels at the constant 96 pixels per inch of RTF pictures; none for
// sizes that do not give a positive 32-bit result.
std::optional<std::int32_t> twipsOf(std::int32_t pixels) {
    if (pixels <= 0) return std::nullopt;
    // An inch is 1440 twips, so a pixel is 15: 100 pixels give 1500. MulDiv answers an overflow
    // with -1, which the test below turns into no size.
    const std::int32_t t = MulDiv(pixels, 1440, 96);
    return t > 0 ? std::optional<std::int32_t>(t) : std::nullopt;
}

std::int32_t scaledGoal(std::int32_t goal, std::int32_t scale) {
    // A scale of 0 counts as no scaling. 3000 twips at 50 percent give 1500; a negative or
    // overflowing result becomes 0, which setSize in ReadRTFPicture takes as no goal size.
    if (scale == 0) return goal;
    const std::int32_t v = MulDiv(goal, scale, 100);
    return v > 0 ? v : 0;
}

// The include-picture field for a file name: each "\" as four, and the whole field at most
// WPIncludePictureMax characters. A long name is shortened (never inside a four-backslash
// group or a UTF-8 sequence) so that the closing quote and braces always stay whole.
// Braces and double quotes cannot stand in the quoted name; they become "_".
std::string includePictureField(const std::string& fileName) {
    static const std::string head = "{\\field{\\*\\fldinst{INCLUDEPICTURE \"";
    static const std::string tail = "\" MERGEFORMAT}}}";
    // The fixed parts take 35 and 16 of the 400 characters, so 349 remain for the escaped name.
    // The leading CR is outside this count.
    const std::size_t room = WPIncludePictureMax - head.size() - tail.size();
    std::string name;
    for (std::size_t i = 0; i < fileName.size();) {
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(fileName[i]);
        // A lead byte takes its continuation bytes along, so the sequence is added or dropped
        // whole; the loop also stops at the end of a name cut inside one.
        if (c >= 0xC0) {
            while (i + len < fileName.size() && (static_cast<unsigned char>(fileName[i + len]) & 0xC0) == 0x80) ++len;
        }
        std::string piece;
        // RTF and the field instruction each strip one level of backslash escaping, hence four for
        // one.
        if (c == '\\') piece = "\\\\\\\\";
        else if (c == '{' || c == '}' || c == '"') piece = "_";
        else piece = fileName.substr(i, len);
        if (name.size() + piece.size() > room) break;
        name += piece;
        i += len;
    }
    return "\r" + head + name + tail;
}

// Rows of a device-dependent bitmap stored with bytesPerLine bytes each, repacked to the
// 2-byte padding the decoder reads; nullopt when the rows cannot hold a line of pixels or
// the data is short.
std::optional<std::vector<std::uint8_t>> repackDeviceRows(const std::vector<std::uint8_t>& bits, std::int32_t width,
                                                          std::int32_t height, std::int32_t bpp, std::int32_t bytesPerLine) {
    if (width <= 0 || height <= 0 || bpp <= 0 || bpp > 32) return std::nullopt;
    // The bytes a row's pixels need, and below the same rounded up to 2-byte padding: 17 pixels at
    // 1 bit need 3 bytes, padded to 4. With bytesPerLine 8, three bytes of every eight are copied
    // and the fourth output byte stays 0.
    const std::int64_t used = (static_cast<std::int64_t>(width) * bpp + 7) / 8;
    const std::int64_t padded = (static_cast<std::int64_t>(width) * bpp + 15) / 16 * 2;
    // No row length given, or rows already padded as wanted: the data goes back unchanged, and its
    // length is not tested here.
    if (bytesPerLine <= 0 || bytesPerLine == padded) return bits;
    // Dividing the data size avoids a large product. Once height whole rows are known to be
    // present, no copy below reads past bits.
    if (bytesPerLine < used || static_cast<std::int64_t>(bits.size()) / bytesPerLine < height) return std::nullopt;
    if (padded * height > MaxBitmapPixels * 4) return std::nullopt;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(padded * height), 0);
    for (std::int64_t y = 0; y < height; ++y)
        std::memcpy(&out[static_cast<std::size_t>(y * padded)], &bits[static_cast<std::size_t>(y * bytesPerLine)],
                    static_cast<std::size_t>(used));
    return out;
}

}  // namespace

// ---------------------------------------------------------------- RTF

void TWPOImage::WriteHex(const std::uint8_t* data, std::size_t size) {
    if (WriteHexData && size > 0) WriteHexData(data, static_cast<std::int64_t>(size));
}

void TWPOImage::WriteRTF(TStream& Stream) {
    if (!FileName.empty()) {
        Stream.WriteString(includePictureField(FileName));
        return;
    }
    const TPicture* picture = GetPicture();
    const auto* metafile = dynamic_cast<const TMetafile*>(picture->Graphic());
    const auto* bitmap = dynamic_cast<const TBitmap*>(picture->Graphic());
    if (metafile && metafile->Empty()) metafile = nullptr;
    if (bitmap && bitmap->Empty()) bitmap = nullptr;
    // An enhanced metafile has no form under "\wmetafile8": it travels in the object stream.
    if (metafile && metafile->Enhanced()) return;
    if (!metafile && !bitmap && FKept) {
        WriteKeptRTF(Stream);
        return;
    }
    // The line break also ends the last number: without it, hex digits such as 01 would be read as
    // part of the goal height.
    const std::string goals = "\\picwgoal" + num(WidthTW) + "\\pichgoal" + num(HeightTW) + "\r\n";
    if (metafile) {
        TMemoryStream data;
        // Saving puts the placeable header in front. RTF carries the records without it, so the
        // hex starts behind it.
        metafile->SaveToStream(data);
        Stream.WriteString("{\\pict\\wmetafile8\\picw" + num(metafile->Width()) + "\\pich" + num(metafile->Height()) + goals);
        if (data.Size() > static_cast<std::int64_t>(PlaceableHeaderSize))
            WriteHex(data.Memory() + PlaceableHeaderSize, static_cast<std::size_t>(data.Size()) - PlaceableHeaderSize);
    } else if (bitmap) {
        const std::vector<std::uint8_t> file = writeBitmapFile(*bitmap);
        const std::uint8_t* info = file.data() + BitmapFileHeaderSize;
        const std::int32_t w = i32(info + 4), h = i32(info + 8);
        const int planes = u16(info + 12), bpp = u16(info + 14);
        // The row length is in whole bytes without row padding: 10 pixels at 24 bits give (240 +
        // 7) / 8 = 30.
        Stream.WriteString("{\\pict\\dibitmap0\\wbmbitspixel" + num(bpp) + "\\wbmplanes" + num(planes) + "\\wbmwidthbytes" +
                           num((static_cast<std::int64_t>(w) * bpp + 7) / 8) + "\\picw" + num(w) + "\\pich" + num(h) + goals);
        WriteHex(file.data() + BitmapFileHeaderSize, file.size() - BitmapFileHeaderSize);
    } else {
        Stream.WriteString("{\\pict");
    }
    Stream.WriteString("}");
}

void TWPOImage::WriteKeptRTF(TStream& Stream) {
    const TKept& k = *FKept;
    const std::string size = "\\picw" + num(k.Width) + "\\pich" + num(k.Height);
    const std::string depth = "\\wbmbitspixel" + num(k.BitsPerPixel) + "\\wbmplanes" + num(k.Planes) + "\\wbmwidthbytes" + num(k.BytesPerLine);
    std::string head = "{\\pict";
    std::size_t from = 0;
    switch (k.RtfKind) {
        case rtfPictDib: head += "\\dibitmap0" + depth + size; break;
        case rtfPictDeviceBitmap: head += "\\wbitmap0" + depth + size; break;
        case rtfPictBitmapFile: head += "\\wbmpfile" + size; break;
        default:
            if (!k.Blip.empty()) {
                head += "\\" + k.Blip + size;
            } else {
                head += "\\wmetafile8" + size;
                // Kept metafile bytes begin with the header or the room reserved for it, which
                // stays out of the RTF as in WriteRTF.
                from = PlaceableHeaderSize;
            }
    }
    Stream.WriteString(head + "\\picwgoal" + num(WidthTW) + "\\pichgoal" + num(HeightTW) + "\r\n");
    if (k.Bytes.size() > from) WriteHex(k.Bytes.data() + from, k.Bytes.size() - from);
    Stream.WriteString("}");
}

void TWPOImage::ReadRTF(TStream* Stream) {
    auto* reader = dynamic_cast<TWPRtfReader*>(ReaderWriter);
    if (!Stream || !reader) return;
    const TReadPicture& p = reader->Picture();
    TWPRTFPictureProps props;
    props.GoalWidth = p.GoalWidth;
    props.GoalHeight = p.GoalHeight;
    props.Width = p.Width;
    props.Height = p.Height;
    props.ScaleX = p.ScaleX;
    props.ScaleY = p.ScaleY;
    props.FileName = p.FileName;
    props.Kind = p.Kind;
    props.BitsPerPixel = p.BitsPerPixel;
    props.Planes = p.Planes;
    props.BytesPerLine = p.BytesPerLine;
    ReadRTFPicture(*Stream, props);
}

void TWPOImage::ReadRTFPicture(TStream& Data, const TWPRTFPictureProps& Props) {
    const std::int32_t goalW = scaledGoal(Props.GoalWidth, Props.ScaleX);
    const std::int32_t goalH = scaledGoal(Props.GoalHeight, Props.ScaleY);
    if (!Props.FileName.empty()) {
        // A named file is a link: only the name and the goal size are taken, and Data is not read.
        // The size may be 0 here, as there are no pixels to fall back on.
        StreamName = Props.FileName;
        WidthTW = goalW;
        HeightTW = goalH;
        return;
    }
    // The goal sizes are the size the picture had where it was written; without them the
    // pixels at 96 per inch.
    const auto setSize = [&](std::int32_t pw, std::int32_t ph) {
        // Both goals or both pixel sizes are needed; one alone is not mixed with the other kind.
        // With no goals, 200 by 100 pixels give 3000 by 1500 twips. A false result means that the
        // object's size is untouched.
        if (goalW > 0 && goalH > 0) {
            WidthTW = goalW;
            HeightTW = goalH;
        } else if (const auto w = twipsOf(pw), h = twipsOf(ph); w && h) {
            WidthTW = *w;
            HeightTW = *h;
        } else {
            return false;
        }
        return true;
    };
    Data.SetPosition(0);
    std::vector<std::uint8_t> bytes = readStreamToEnd(Data);
    TKept kept;
    // Filled in before decoding, so that a failure finds the properties ready. Branches that know
    // a type or keyword for the bytes add it before they decode; after a success the record is
    // simply dropped.
    kept.RtfKind = Props.Kind;
    kept.Width = Props.Width;
    kept.Height = Props.Height;
    kept.BitsPerPixel = Props.BitsPerPixel;
    kept.Planes = Props.Planes;
    kept.BytesPerLine = Props.BytesPerLine;
    try {
        TPicture* picture = GetPicture();
        switch (Props.Kind) {
            case rtfPictDib: {
                kept.DataType = "BMP";
                TBitmap b = readDib(bytes.data(), bytes.size());
                // The size is set before the graphic, whose arrival calls ChangedNotify through
                // PictureChanged; by then the new size is in place.
                setSize(b.Width(), b.Height());
                WPShowOpaqueBitmap(*picture, std::move(b));
                return;
            }
            case rtfPictDeviceBitmap: {
                const auto rows = repackDeviceRows(bytes, Props.Width, Props.Height, Props.BitsPerPixel, Props.BytesPerLine);
                // The throw leads to the handler below, which keeps the original bytes and not the
                // repacked rows. No DataType is set, so raw device rows can go back to RTF but not
                // through WriteData.
                if (!rows) throw EInvalidGraphic("Damaged device bitmap");
                TBitmap b = bitmapFromDeviceBits(Props.Width, Props.Height, Props.Planes, Props.BitsPerPixel, rows->data(),
                                                 rows->size());
                setSize(b.Width(), b.Height());
                WPShowOpaqueBitmap(*picture, std::move(b));
                return;
            }
            case rtfPictBitmapFile: {
                kept.DataType = "BMP";
                TBitmap b = readBitmapFile(bytes.data(), bytes.size());
                // The picture's size may cut the file's bitmap; past the file's own size it
                // would only add blank pixels, as many as two numbers of a few bytes ask for.
                if (Props.Width > 0 && Props.Height > 0 && Props.Width <= b.Width() && Props.Height <= b.Height())
                    b.SetSize(Props.Width, Props.Height);
                setSize(b.Width(), b.Height());
                WPShowOpaqueBitmap(*picture, std::move(b));
                return;
            }
            default: break;
        }
        // Metafile data, or the pictures other programs write in its place.
        if (isJpeg(bytes)) {
            kept.Blip = "jpegblip";
            TJPEGResult r = decodeJPEG(bytes.data(), bytes.size());
            setSize(r.Bitmap.Width(), r.Bitmap.Height());
            picture->SetGraphic(std::make_unique<TBitmap>(std::move(r.Bitmap)));
            return;
        }
        if (isPng(bytes)) {
            kept.Blip = "pngblip";
            setSize(Props.Width, Props.Height);
            // Raising is the way into the handler that keeps the bytes; the keyword set above lets
            // WriteKeptRTF write them as PNG again.
            throw EInvalidGraphic("PNG pictures are not decoded");
        }
        auto metafile = std::make_unique<TMetafile>();
        if (isEmf(bytes)) {
            kept.Blip = "emfblip";
            kept.DataType = "EMF";
            TMemoryStream in(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            metafile->LoadFromStream(in);
        } else {
            kept.DataType = "WMF";
            // The first 22 bytes are room for the header. Fewer would leave no space to write it,
            // and the unsigned subtraction below would wrap around.
            if (bytes.size() < PlaceableHeaderSize) throw EInvalidGraphic("Metafile data too short");
            // The header stores the extent as signed 16-bit numbers, hence 32767.
            const bool sized = Props.Width > 0 && Props.Height > 0 && Props.Width <= 32767 && Props.Height <= 32767;
            if (sized) {
                const auto header = placeableMetafileHeader(0, 0, static_cast<std::int16_t>(Props.Width),
                                                            static_cast<std::int16_t>(Props.Height), 2540);
                // Overwrites the reserved bytes in place. If loading then fails, they are kept
                // too, and WriteKeptRTF skips them.
                std::copy(header.begin(), header.end(), bytes.begin());
            }
            // Without a size the records alone are read, and their own extent gives it.
            const std::size_t from = sized ? 0 : PlaceableHeaderSize;
            TMemoryStream in(std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, bytes.size() - from));
            metafile->LoadFromStream(in);
        }
        // Goal sizes win, then the stated size, then the metafile's own extent.
        if (!setSize(Props.Width, Props.Height)) setSize(metafile->Width(), metafile->Height());
        picture->SetGraphic(std::move(metafile));
    } catch (const Exception&) {
        // The declared size still applies, so the placeholder takes the picture's place on the
        // page.
        setSize(Props.Width, Props.Height);
        kept.Bytes = std::move(bytes);
        Keep(std::move(kept));
    } catch (const std::bad_alloc&) {
        setSize(Props.Width, Props.Height);
        kept.Bytes = std::move(bytes);
        Keep(std::move(kept));
    }
}

// ---------------------------------------------------------------- HTML

void TWPOImage::WriteHTML(TStream& Stream, const std::string& ImagePath) {
    // The tag refers to a file; a picture without a file name writes nothing.
    if (FileName.empty()) return;
    const std::int32_t ppi = Screen().PixelsPerInch;
    std::string s = "<IMG SRC=\"" + WPHTMLFileUrlValue(ImagePath + FileName) + "\" WIDTH=\"" + num(MulDiv(WidthTW, ppi, 1440)) +
                    "\" HEIGHT=\"" + num(MulDiv(HeightTW, ppi, 1440)) + "\"";
    if (TextObj && !TextObj->Name.empty()) s += " ALT=\"" + WPHTMLAttrValue(TextObj->Name) + "\"";
    // Only an Anchor of 1 gets an alignment, a RelX of 2879 going left and one of 2880 right.
    if (TextObj && TextObj->Anchor == 1) s += TextObj->RelX < 2880 ? " ALIGN=left" : " ALIGN=right";
    s += ">";
    Stream.WriteString(s);
}

bool TWPOImage::ReadHTMLTag(const std::string& Tag, TObject* Reader) {
    auto* reader = dynamic_cast<TWPCustomTextReader*>(Reader);
    // The result is false on both paths, so it does not tell whether the tag was used.
    if (!SameText(Tag, "IMG") || !reader) return false;
    if (const auto src = reader->GetAttribute("SRC")) {
        FileName = WPHTMLUrlFileName(AttrValueString(*src));
        StreamName = FileName;
    }
    // The record is the caller's TextObj, or the newest record of the reader's document
    // that holds this object (the reader adds it just before the tag is read).
    PTTextObj rec = TextObj;
    // The loop runs to the end without a break, so the last matching record wins, which is the
    // newest.
    if (!rec && reader->Document) {
        for (PTTextObj r = reader->Document->FirstTextObj; r; r = r->Next)
            if (r->Obj == this) rec = r;
    }
    if (const auto alt = reader->GetAttribute("ALT"); alt && rec) rec->Name = AttrValueString(*alt).substr(0, 60);
    // Pixel sizes beyond the largest bitmap side are taken as that side.
    const std::int32_t ppi = std::max(1, Screen().PixelsPerInch);
    // Capping the pixels first keeps the product in range. At 96 pixels per inch, 200 gives 3000
    // twips.
    const auto twips = [ppi](const std::string& v) { return MulDiv(std::min(AttrValueInt(v), MaxBitmapSide), 1440, ppi); };
    // A missing attribute leaves 0 for that side instead of the size from before.
    WidthTW = 0;
    HeightTW = 0;
    if (const auto w = reader->GetAttribute("WIDTH")) WidthTW = twips(*w);
    if (const auto h = reader->GetAttribute("HEIGHT")) HeightTW = twips(*h);
    return false;
}
