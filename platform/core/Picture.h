// TPicture holds one graphic of any registered class; the class comes from the file's
// extension through the graphic-class registry. decodePictureFile turns a GIF, JPEG or BMP
// file into a bitmap without ever raising.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Bitmap.h"
#include "platform/core/Classes.h"
#include "platform/core/Graphic.h"
#include "platform/core/Metafile.h"

class TPicture : public TPersistent {
public:
    TPicture() = default;
    ~TPicture() override;
    // The graphic's change handler points at this picture, so pictures stay where they are.
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    std::string ClassName() const override { return "TPicture"; }

    // nullptr when the picture is empty.
    TGraphic* Graphic() const { return FGraphic.get(); }
    // A copy of graphic becomes the picture's graphic; nullptr empties the picture.
    void SetGraphic(const TGraphic* graphic);
    // Takes graphic over without copying.
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    void SetGraphic(std::nullptr_t) { SetGraphic(static_cast<const TGraphic*>(nullptr)); }

    bool HoldsBitmap() const;
    bool HoldsMetafile() const;
    // The bitmap; when the picture holds anything else, or nothing, a new empty bitmap
    // becomes its graphic first. Metafile() likewise.
    TBitmap& Bitmap();
    TMetafile& Metafile();

    std::int32_t Width() const { return FGraphic ? FGraphic->Width() : 0; }
    std::int32_t Height() const { return FGraphic ? FGraphic->Height() : 0; }

    // From a picture: a copy of its graphic; from a graphic: a copy of it; nullptr empties.
    void Assign(const TPersistent* Source) override;
    void Assign(const TPicture& source) { Assign(static_cast<const TPersistent*>(&source)); }

    // Creates the graphic of the class registered for the file's extension and loads it.
    // An unknown extension or a failed load raises (EInvalidGraphic, stream errors) and
    // leaves the picture as it was.
    void LoadFromFile(const std::string& path);
    // Saves the graphic; an empty picture writes nothing.
    void SaveToFile(const std::string& path) const;

    // Raised when the graphic is replaced or changes; the sender is the picture.
    TNotifyEvent OnChange;
    void Changed() { if (OnChange) OnChange(this); }

protected:
    // A graphic assigned from a picture takes a copy of the picture's graphic.
    void AssignTo(TPersistent* Dest) const override;

private:
    void Take(std::unique_ptr<TGraphic> graphic);
    std::unique_ptr<TGraphic> FGraphic;
};

// ---------------------------------------------------------------- graphic classes

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;

// Registers the class that loads files with this extension (with or without its dot, any
// case); a later registration of an extension wins.
void RegisterGraphicClass(std::string_view extension, TGraphicFactory factory);
// nullptr when no class is registered for the extension.
std::unique_ptr<TGraphic> CreateGraphicForExtension(std::string_view extension);
// The extension of a file name without its dot ("" when none); "/" and "\" both separate.
std::string pictureFileExtension(std::string_view path);

// The program's picture classes: "bmp" TBitmap, "wmf" and "emf" TMetafile, "jpg" and
// "jpeg" TJPEGImage, "gif" TGIFImage. Called at program start and by tests; calling it
// again changes nothing.
void RegisterPictureClasses();

// Decodes a GIF (its first frame), JPEG or BMP file, told apart by their first bytes, into
// a bitmap. Never raises: any failure answers nullopt, with the reason in *error when given.
std::optional<TBitmap> decodePictureFile(const std::string& path, std::string* error = nullptr);
