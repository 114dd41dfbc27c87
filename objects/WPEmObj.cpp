// The picture object and the paint box: the graphic, its data, painting with a scaled copy
// kept per device size, and registration. RTF and HTML are in WPEmObjIO.cpp.
#include "objects/WPEmObj.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "engine/WPMessages.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/BitmapScale.h"
#include "platform/core/Canvas.h"
#include "platform/core/ExtCtrls.h"
#include "platform/core/Filer.h"
#include "platform/core/GIF.h"
#include "platform/core/JPEG.h"
#include "platform/core/Metafile.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

namespace {

// The graphic the object shows: a bitmap with pixels or a metafile with data.
const TBitmap* shownBitmap(const TPicture* picture) {
    const auto* b = picture ? dynamic_cast<const TBitmap*>(picture->Graphic()) : nullptr;
    return b && !b->Empty() ? b : nullptr;
}

const TMetafile* shownMetafile(const TPicture* picture) {
    const auto* m = picture ? dynamic_cast<const TMetafile*>(picture->Graphic()) : nullptr;
    return m && !m->Empty() ? m : nullptr;
}

bool isPictureType(const std::string& type, const char* wanted) { return SameText(type, wanted); }

}  // namespace

// The object copies its bitmap onto the page as it is, so a pixel that is not fully opaque
// would show its colour bytes: black in the transparent parts of most GIF and 32-bit
// pictures. Such pixels take the window's white beneath them.
void WPMakeBitmapOpaque(TBitmap& bitmap) {
    if (!bitmap.HasTransparency()) return;
    // Blends one channel over white, with 127 added so that the division by 255 rounds to nearest.
    // A colour of 200 at alpha 128 gives (25600 + 32385 + 127) / 255 = 227; alpha 0 gives 255
    // whatever the colour.
    const auto over = [](int c, int a) { return (c * a + 255 * (255 - a) + 127) / 255; };
    for (std::int32_t y = 0; y < bitmap.Height(); ++y) {
        TPixel* row = bitmap.ScanLine(y);
        for (std::int32_t x = 0; x < bitmap.Width(); ++x) {
            const TPixel p = row[x];
            const int a = pixelA(p);
            if (a != 0xFF) row[x] = pixelRGB(over(pixelR(p), a), over(pixelG(p), a), over(pixelB(p), a));
        }
    }
}

void WPShowOpaqueBitmap(TPicture& picture, TBitmap bitmap) {
    WPMakeBitmapOpaque(bitmap);
    picture.SetGraphic(std::make_unique<TBitmap>(std::move(bitmap)));
}

// ---------------------------------------------------------------- TWPOImage

TWPOImage::TWPOImage(TComponent* AOwner) : TWPOImageObject(AOwner) { GetPicture(); }

TWPOImage::~TWPOImage() {
    // The handler holds this object's address. Detached here, the image cannot call PictureChanged
    // on a destroyed object if its picture changes later.
    if (FImage) FImage->Picture().OnChange = nullptr;
}

const TPropertyTable& TWPOImage::ClassProperties() {
    static const TPropertyTable table = [] {
        TPropertyTable t(&TWPObject::ClassProperties());
        t.Publish<TWPOImage>().String("FileName", [](const TWPOImage& o) { return o.FileName; },
                                      [](TWPOImage& o, const std::string& v) { o.FileName = v; }, std::string());
        return t;
    }();
    return table;
}

TPicture* TWPOImage::GetPicture() {
    // The image is made on demand, as SetControl and Notification can leave FImage null. Callers
    // therefore get a picture even after the control was freed, and its changes report back here.
    if (!FImage) {
        FImage = TComponent::Create<TImage>(this);
        FImage->Picture().OnChange = [this](TObject*) { PictureChanged(); };
    }
    return &FImage->Picture();
}

void TWPOImage::SetControl(TControl* Control) {
    if (FImage && FImage != Control) FImage->Picture().OnChange = nullptr;
    // A control that is no TImage leaves FImage null, and the next GetPicture then creates a fresh
    // image.
    FImage = dynamic_cast<TImage*>(Control);
    if (FImage) FImage->Picture().OnChange = [this](TObject*) { PictureChanged(); };
}

void TWPOImage::Notification(TComponent* AComponent, TOperation Operation) {
    // The image goes first when it is freed before the object.
    if (Operation == opRemove && AComponent == FImage) FImage = nullptr;
    TWPOImageObject::Notification(AComponent, Operation);
}

TControl* TWPOImage::GetControl() { return FImage; }

// Runs through the picture's OnChange. A new graphic makes the scaled copy stale and replaces data
// kept from a failed read, except while Keep is emptying the picture. ChangedNotify comes last,
// when both are settled.
void TWPOImage::PictureChanged() {
    InvalidateScaledCopy();
    if (!FKeeping) FKept.reset();
    ChangedNotify();
}

// Puts undecoded bytes in the place of the graphic. The picture is emptied first and the bytes are
// stored afterwards, because the writing methods prefer a graphic and would ignore kept data
// beside it. While FKeeping is set, PictureChanged leaves earlier kept data alone until the
// assignment at the end replaces it.
void TWPOImage::Keep(TKept kept) {
    {
        FKeeping = true;
        // Clears the flag when the block ends, also if SetGraphic throws. A flag left set would
        // make PictureChanged hold on to old bytes after a new graphic arrives.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{FKeeping};
        GetPicture()->SetGraphic(nullptr);
    }
    FKept = std::move(kept);
}

const std::vector<std::uint8_t>& TWPOImage::KeptBytes() const {
    // An empty vector that lives as long as the program lets the method return a reference when
    // nothing is kept. With kept data the reference lasts only until the next graphic or Keep.
    static const std::vector<std::uint8_t> none;
    return FKept ? FKept->Bytes : none;
}

void TWPOImage::SetPicture(TGraphic* Graphic) {
    // JPEG images go straight to their decoded bitmap, since the format has no alpha; GIF frames
    // and bitmaps with transparency are blended over white first. A null Graphic fails every cast
    // and reaches the last branch, which empties the picture.
    TPicture* picture = GetPicture();
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(Graphic)) picture->SetGraphic(&jpeg->Bitmap());
    else if (const auto* gif = dynamic_cast<const TGIFImage*>(Graphic)) WPShowOpaqueBitmap(*picture, gif->FrameBitmap());
    else if (const auto* bitmap = dynamic_cast<const TBitmap*>(Graphic); bitmap && bitmap->HasTransparency())
        WPShowOpaqueBitmap(*picture, *bitmap);
    else picture->SetGraphic(static_cast<const TGraphic*>(Graphic));
}

void TWPOImage::Assign(const TPersistent* Source) {
    if (const auto* image = dynamic_cast<const TImage*>(Source)) Source = &image->Picture();
    if (const auto* picture = dynamic_cast<const TPicture*>(Source)) {
        if (picture->HoldsBitmap() || picture->HoldsMetafile()) {
            GetPicture()->SetGraphic(picture->Graphic());
            return;
        }
    } else if (const auto* other = dynamic_cast<const TWPOImage*>(Source)) {
        if (other == this) return;
        // Reads FImage directly, because GetPicture would create an image in the source, which is
        // const here.
        const TPicture* from = other->FImage ? &other->FImage->Picture() : nullptr;
        // Kept bytes are looked at first, since their owner has no graphic to copy. Keep takes its
        // argument by value, so the source retains its own bytes.
        if (other->FKept) Keep(*other->FKept);
        else GetPicture()->SetGraphic(from ? from->Graphic() : nullptr);
        return;
    }
    TWPOImageObject::Assign(Source);
}

std::string TWPOImage::GetFileFilter() { return WPLoadStr(56018); }

std::string TWPOImage::GetDataType() {
    const TPicture* picture = GetPicture();
    // What is shown decides before what is kept. The result is empty without a graphic or kept
    // data, and also for kept data without a type, such as JPEG bytes from RTF.
    if (shownBitmap(picture)) return "BMP";
    if (const TMetafile* m = shownMetafile(picture)) return m->Enhanced() ? "EMF" : "WMF";
    if (FKept) return FKept->DataType;
    return {};
}

void TWPOImage::ReadData(TStream& Stream) {
    const std::string type = DataType();
    const bool bitmap = isPictureType(type, "BMP");
    if (!bitmap && !isPictureType(type, "WMF") && !isPictureType(type, "EMF")) return;
    // All bytes are taken before decoding, because a load that fails halfway must still leave the
    // original data to keep.
    std::vector<std::uint8_t> bytes = readStreamToEnd(Stream);
    try {
        TMemoryStream in(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        std::unique_ptr<TGraphic> graphic;
        if (bitmap) graphic = std::make_unique<TBitmap>();
        else graphic = std::make_unique<TMetafile>();
        graphic->LoadFromStream(in);
        if (bitmap) WPMakeBitmapOpaque(static_cast<TBitmap&>(*graphic));
        // The picture changes only once loading has succeeded; if it throws, the half-read graphic
        // is freed and the picture is emptied by Keep instead.
        GetPicture()->SetGraphic(std::move(graphic));
    } catch (const EInvalidGraphic&) {
        TKept kept;
        // Stored in upper case, since WriteData compares the kept type with an upper-case one
        // exactly.
        kept.DataType = UpperCase(type);
        kept.Bytes = std::move(bytes);
        kept.RtfKind = bitmap ? rtfPictBitmapFile : rtfPictMetafile;
        Keep(std::move(kept));
    } catch (const std::bad_alloc&) {
        TKept kept;
        kept.DataType = UpperCase(type);
        kept.Bytes = std::move(bytes);
        kept.RtfKind = bitmap ? rtfPictBitmapFile : rtfPictMetafile;
        Keep(std::move(kept));
    }
}

void TWPOImage::WriteData(TStream& Stream) {
    const std::string type = UpperCase(DataType());
    if (type != "BMP" && type != "WMF" && type != "EMF") return;
    const TPicture* picture = GetPicture();
    const TMetafile* metafile = shownMetafile(picture);
    // Data is never converted: the graphic is written only when its own format is the type asked
    // for. An enhanced metafile asked for as WMF falls through to the kept bytes, and without
    // these to the error.
    if (type == "BMP" && shownBitmap(picture)) {
        picture->Graphic()->SaveToStream(Stream);
    } else if (type != "BMP" && metafile && metafile->Enhanced() == (type == "EMF")) {
        metafile->SaveToStream(Stream);
    } else if (FKept && FKept->DataType == type) {
        Stream.WriteBuffer(FKept->Bytes.data(), static_cast<std::int64_t>(FKept->Bytes.size()));
    } else {
        // Writing nothing would leave an empty file behind a save that looked successful.
        throw EWriteError("The picture holds no " + type + " data");
    }
}

// ---------------------------------------------------------------- painting

void TWPOImage::Paint() {
    if (!Canvas) return;
    const TPicture* picture = GetPicture();
    if (const TBitmap* bitmap = shownBitmap(picture)) {
        Opaque = true;
        PaintBitmap(*bitmap);
        return;
    }
    const TMetafile* metafile = shownMetafile(picture);
    // An enhanced metafile is kept and saved but cannot be played: it shows as a box.
    if (!metafile || metafile->Enhanced()) {
        PaintPlaceholder();
        return;
    }
    Opaque = false;
    // Text records in a metafile count on the default alignment. Afterwards the canvas is set to
    // baseline with the current position, whatever it had before.
    Canvas->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    Canvas->StretchDraw(CanvasRect, *metafile);
    Canvas->SetTextAlign(TA_BASELINE | TA_UPDATECP);
}

void TWPOImage::PaintBitmap(const TBitmap& bitmap) {
    const TRect device = Canvas->LPtoDP(CanvasRect);
    const std::int32_t w = device.Width(), h = device.Height();
    if (w <= 0 || h <= 0) return;
    const TBitmap* source = &bitmap;
    // On the screen the same picture is painted at the same size again and again: it is
    // resampled once per size and then copied pixel for pixel. A size no bitmap can have
    // (a long thin picture, zoomed) is stretched directly, as large pictures are.
    const bool resample = (w != bitmap.Width() || h != bitmap.Height()) &&
                          static_cast<std::int64_t>(w) * h <= WPScaledCopyMaxPixels && w <= MaxBitmapSide &&
                          h <= MaxBitmapSide &&
                          Canvas->GetDeviceCaps(TECHNOLOGY) == DT_RASDISPLAY;
    // The 64-bit product keeps the size test from overflowing. With a limit of 4194304 pixels a
    // 2048 by 2048 target still gets a scaled copy, a 2049 by 2048 one does not.
    if (resample) {
        // The copy is reused while both the generation and the device size match.
        // FScaledGeneration starts at 0 and FGeneration at 1, so the first paint that needs a copy
        // makes one. Just one size is held: painting two sizes in turn resamples each time.
        if (FScaledGeneration != FGeneration || FScaled.Width() != w || FScaled.Height() != h) {
            FScaled = scaleBitmap(bitmap, w, h);
            FScaledGeneration = FGeneration;
            ++FScaledCopies;
        }
        source = &FScaled;
    }
    Canvas->StretchBlt(CanvasRect, *source, Rect(0, 0, source->Width(), source->Height()), SRCCOPY);
}

void TWPOImage::PaintPlaceholder() {
    Opaque = true;
    TPen& pen = Canvas->Pen();
    TBrush& brush = Canvas->Brush();
    const TPen savedPen = pen;
    const TBrush savedBrush = brush;
    pen.SetStyle(psSolid);
    pen.SetMode(pmCopy);
    pen.SetColor(clWindow);
    brush.SetStyle(bsSolid);
    brush.SetColor(clWindow);
    Canvas->SetTextAlign(TA_LEFT | TA_TOP | TA_NOUPDATECP);
    Canvas->Rectangle(CanvasRect);
    std::string caption;
    if (TextObj && !TextObj->Name.empty()) caption = TextObj->Name;
    else if (!ObjName.empty()) caption = ObjName;
    else caption = "<Graphic>";
    Canvas->ExtTextOut(CanvasRect.Left + 1, CanvasRect.Top + 1, ETO_CLIPPED, &CanvasRect, caption);
    Canvas->SetTextAlign(TA_BASELINE | TA_UPDATECP);
    pen.Assign(savedPen);
    brush.Assign(savedBrush);
}

// ---------------------------------------------------------------- TWPOPaintBox

const TPropertyTable& TWPOPaintBox::ClassProperties() {
    static const TPropertyTable table = [] {
        TPropertyTable t(&TWPOImage::ClassProperties());
        auto b = t.Publish<TWPOPaintBox>();
        b.Boolean("Stretch", [](const TWPOPaintBox& o) { return o.Stretch; },
                  [](TWPOPaintBox& o, bool v) { o.Stretch = v; }, false);
        b.Nested<TFont>("Font", [](TWPOPaintBox& o) -> TFont& { return o.Font(); },
                        [](const TWPOPaintBox& o) { return !o.ParentFont(); })
            .String("Name", [](const TFont& f) { return f.Name(); }, [](TFont& f, const std::string& v) { f.SetName(v); })
            .Integer("Height", [](const TFont& f) { return f.Height(); }, [](TFont& f, std::int32_t v) { f.SetHeight(v); })
            .Color("Color", [](const TFont& f) { return f.Color(); }, [](TFont& f, TColor v) { f.SetColor(v); })
            .Integer("Style", [](const TFont& f) { return f.Style(); }, [](TFont& f, std::int32_t v) { f.SetStyle(v); }, 0);
        b.Color("Color", [](const TWPOPaintBox& o) { return o.Color(); }, [](TWPOPaintBox& o, TColor v) { o.SetColor(v); },
                std::nullopt, [](const TWPOPaintBox& o) { return !o.ParentColor(); });
        return t;
    }();
    return table;
}

void TWPOPaintBox::Paint() {
    if (OnPaint && !Painted()) {
        TPicture* picture = GetPicture();
        TBitmap& bitmap = picture->Bitmap();
        HasScreenRect();
        // With Stretch, a bitmap that has a size keeps it. Otherwise it takes the size of
        // ScreenRect, within the limits below.
        if (!(Stretch && bitmap.Width() > 0 && bitmap.Height() > 0)) {
            const std::int32_t w = std::clamp(ScreenRect.Width(), 0, MaxBitmapSide);
            std::int32_t h = std::clamp(ScreenRect.Height(), 0, MaxBitmapSide);
            // The width is kept and the height cut down until the area fits. If the limit were
            // 1000 pixels, a width of 30 would leave a height of 33; testing w first guards the
            // division.
            if (w > 0 && static_cast<std::int64_t>(w) * h > MaxBitmapPixels)
                h = static_cast<std::int32_t>(MaxBitmapPixels / w);
            if (bitmap.Width() != w || bitmap.Height() != h) bitmap.SetSize(w, h);
        }
        OnPaint(this);
        // Set after the handler, so one that throws is called again at the next paint.
        FPainted = true;
        // The handler may have drawn through the pixels directly.
        InvalidateScaledCopy();
    }
    TWPOImage::Paint();
}

// ---------------------------------------------------------------- registration

void RegisterWPEmObj() {
    RegisterObjectClass<TWPOPaintBox>("TWPOPaintBox");
    RegisterObjectClass<TWPOImage>("TWPOImage");
    for (const char* ext : {".BMP", ".WMF", ".EMF", ".GIF", ".JPG", ".JPEG"}) RegisterObjectExt(ext, "TWPOImage");
}
