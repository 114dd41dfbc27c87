// The picture object: a bitmap or a metafile in the text, held in a TImage, painted into
// the object's rectangle, and written as a standard RTF picture, an include-picture field
// or an HTML image tag. The paint box is a picture whose bitmap its owner draws.
//
// Picture data from files is hostile. Reading never raises for bad picture data: the
// object is left without a graphic (it paints its placeholder box) and keeps the bytes it
// was given, so that saving writes them back unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/WPObj.h"
#include "platform/core/Bitmap.h"

class TImage;
class TPicture;

// Kinds of picture data in RTF.
constexpr std::uint8_t rtfPictMetafile = 0;       // "\wmetafile": 22 bytes reserved for the header
constexpr std::uint8_t rtfPictDib = 1;            // "\dibitmap": a bitmap without its file header
constexpr std::uint8_t rtfPictDeviceBitmap = 2;   // "\wbitmap": rows padded to 2 bytes
constexpr std::uint8_t rtfPictBitmapFile = 3;     // "\wbmpfile": a whole bitmap file

// What the RTF reader knows of the picture whose data it collected.
struct TWPRTFPictureProps {
    std::int32_t GoalWidth = 0, GoalHeight = 0;   // twips
    std::int32_t Width = 0, Height = 0;           // "\picw", "\pich"
    std::int32_t ScaleX = 100, ScaleY = 100;      // percent
    std::string FileName;                         // "\picfile"
    std::uint8_t Kind = rtfPictMetafile;
    std::int32_t BitsPerPixel = 0, Planes = 1, BytesPerLine = 0;
};

// The include-picture field keeps to this many characters after its CR.
constexpr std::size_t WPIncludePictureMax = 400;
// Scaled copies of bitmaps are kept up to this many pixels; larger targets (printers) are
// stretched by the device at every paint.
constexpr std::int64_t WPScaledCopyMaxPixels = 4LL * 1024 * 1024;

class TWPOImage : public TWPOImageObject {
public:
    explicit TWPOImage(TComponent* AOwner = nullptr);
    ~TWPOImage() override;
    std::string ClassName() const override { return "TWPOImage"; }
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();   // adds FileName

    // A TImage stands for its picture; a picture holding a bitmap or a metafile, or another
    // picture object, gives its graphic; anything else raises the cannot-assign error.
    void Assign(const TPersistent* Source) override;
    void Paint() override;
    void WriteRTF(TStream& Stream) override;
    void WriteHTML(TStream& Stream, const std::string& ImagePath) override;
    // With the RTF reader as ReaderWriter: the data it collected, read with its picture
    // state (ReadRTFPicture). Nothing for another reader or without a stream.
    void ReadRTF(TStream* Stream) override;
    bool ReadHTMLTag(const std::string& Tag, TObject* Reader) override;
    void SetControl(TControl* Control) override;
    TControl* GetControl() override;
    // Data types "BMP", "WMF" and "EMF" (any case); other types are ignored.
    void ReadData(TStream& Stream) override;
    void WriteData(TStream& Stream) override;
    std::string GetFileFilter() override;
    std::string GetDataType() override;
    TPicture* GetPicture() override;
    // A copy of the graphic becomes the picture's; JPEG and GIF images become their
    // decoded bitmap, so that the object's data is always a bitmap or a metafile.
    void SetPicture(TGraphic* Graphic) override;

    // The picture data the RTF reader collected, read with the reader's picture state.
    void ReadRTFPicture(TStream& Data, const TWPRTFPictureProps& Props);

    // Undecodable data kept for saving; the object paints its placeholder meanwhile.
    bool HasKeptData() const { return FKept.has_value(); }
    const std::vector<std::uint8_t>& KeptBytes() const;
    // How many scaled copies of the bitmap painting has made (each one a full resample).
    int ScaledCopies() const { return FScaledCopies; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The placeholder: a box in the window colour with the caption.
    void PaintPlaceholder();
    // Forgets the scaled copy; the next paint makes a new one.
    void InvalidateScaledCopy() { ++FGeneration; }

private:
    struct TKept {
        std::string DataType;              // the object stream's type for the bytes, may be ""
        std::vector<std::uint8_t> Bytes;   // "BMP": a bitmap file; "WMF": with its placeable header
        std::uint8_t RtfKind = rtfPictMetafile;
        std::string Blip;                  // for data of other programs: "jpegblip", "pngblip"
        std::int32_t Width = 0, Height = 0, BitsPerPixel = 0, Planes = 1, BytesPerLine = 0;
    };
    void PictureChanged();
    void PaintBitmap(const TBitmap& bitmap);
    void Keep(TKept kept);
    void WriteHex(const std::uint8_t* data, std::size_t size);
    void WriteKeptRTF(TStream& Stream);

    TImage* FImage = nullptr;
    std::optional<TKept> FKept;
    bool FKeeping = false;                 // the picture is emptied to keep data
    // The scaled copy of the bitmap for the last device size painted.
    TBitmap FScaled;
    std::uint64_t FGeneration = 1;         // bumped by every change of the picture
    std::uint64_t FScaledGeneration = 0;   // the generation FScaled was made from
    int FScaledCopies = 0;
};

// A picture whose bitmap is drawn by OnPaint before it is painted, once until the object
// is invalidated (ClearPainted).
class TWPOPaintBox : public TWPOImage {
public:
    using TWPOImage::TWPOImage;
    std::string ClassName() const override { return "TWPOPaintBox"; }
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();   // adds Stretch, Font, Color

    void Paint() override;

    // Set, and the bitmap has a size: the bitmap keeps it and is stretched into the object.
    bool Stretch = false;
    TNotifyEvent OnPaint;
};

// Gives every pixel that is not fully opaque the colour it shows over white, as the object
// paints its bitmap without blending.
void WPMakeBitmapOpaque(TBitmap& bitmap);
// The bitmap, made opaque so, as the picture's graphic.
void WPShowOpaqueBitmap(TPicture& picture, TBitmap bitmap);

// Registers TWPOPaintBox and TWPOImage, and the picture extensions (".BMP", ".WMF",
// ".EMF", and the ".GIF", ".JPG", ".JPEG" files of pages) for TWPOImage.
void RegisterWPEmObj();
