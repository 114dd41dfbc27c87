/*
 * Owns at most one graphic of whatever class and passes its changes on as changes of the picture.
 * Each replacement goes through Take, which connects the new graphic's OnChange. Files are loaded
 * by looking up their extension in a table of factories, so a class has to be registered before
 * its files can be loaded. decodePictureFile works apart from that table: it recognises a file by
 * its first bytes and returns a plain bitmap.
 */
#include "platform/core/Picture.h"

#include <filesystem>
#include <new>
#include <utility>
#include <vector>

#include "platform/core/BitmapFile.h"
#include "platform/core/GIF.h"
#include "platform/core/JPEG.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

// The handler refers to this picture, and the graphic is destroyed only after this body has run,
// so it is disconnected first.
TPicture::~TPicture() {
    if (FGraphic) FGraphic->OnChange = nullptr;
}

void TPicture::Take(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    // The handler captures this, so the picture must stay at its address while it holds the
    // graphic. It also replaces a handler that came along with a clone.
    if (FGraphic) FGraphic->OnChange = [this](TObject*) { Changed(); };
    Changed();
}

void TPicture::SetGraphic(const TGraphic* graphic) {
    // Setting the graphic already held would destroy it and leave references from Bitmap() or
    // Metafile() dangling.
    if (graphic == FGraphic.get() && graphic != nullptr) return;
    Take(graphic ? graphic->Clone() : nullptr);
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) { Take(std::move(graphic)); }

bool TPicture::HoldsBitmap() const { return dynamic_cast<const TBitmap*>(FGraphic.get()) != nullptr; }
bool TPicture::HoldsMetafile() const { return dynamic_cast<const TMetafile*>(FGraphic.get()) != nullptr; }

// Any other graphic held is discarded for an empty bitmap, so test HoldsBitmap first if it
// matters. The reference lasts until the graphic is replaced.
TBitmap& TPicture::Bitmap() {
    if (!HoldsBitmap()) Take(std::make_unique<TBitmap>());
    return static_cast<TBitmap&>(*FGraphic);
}

TMetafile& TPicture::Metafile() {
    if (!HoldsMetafile()) Take(std::make_unique<TMetafile>());
    return static_cast<TMetafile&>(*FGraphic);
}

void TPicture::Assign(const TPersistent* Source) {
    // The cast selects the pointer overload; a bare nullptr would fit the unique_ptr one equally
    // well.
    if (Source == nullptr) SetGraphic(static_cast<const TGraphic*>(nullptr));
    else if (const auto* p = dynamic_cast<const TPicture*>(Source)) {
        if (p != this) SetGraphic(p->Graphic());
    } else if (const auto* g = dynamic_cast<const TGraphic*>(Source)) SetGraphic(g);
    else TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) const {
    auto* g = dynamic_cast<TGraphic*>(Dest);
    if (g != nullptr && FGraphic) g->Assign(*FGraphic);
    else TPersistent::AssignTo(Dest);
}

void TPicture::LoadFromFile(const std::string& path) {
    const std::string ext = pictureFileExtension(path);
    std::unique_ptr<TGraphic> graphic = CreateGraphicForExtension(ext);
    if (!graphic) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
    // Loading happens before Take, so a file that fails to load leaves the present graphic in
    // place.
    graphic->LoadFromFile(path);
    Take(std::move(graphic));
}

void TPicture::SaveToFile(const std::string& path) const {
    if (FGraphic) FGraphic->SaveToFile(path);
}

// ---------------------------------------------------------------- graphic classes

namespace {

struct GraphicClass {
    std::string extension;   // lower case, no dot
    TGraphicFactory factory;
};

std::vector<GraphicClass>& graphicClasses() {
    // Built at the first call, so classes can be registered even while other static objects are
    // being initialised.
    static std::vector<GraphicClass> classes;
    return classes;
}

std::string normalised(std::string_view extension) {
    // Makes ".JPG" and "jpg" the same key; only one leading dot is removed.
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    return LowerCase(extension);
}

}  // namespace

void RegisterGraphicClass(std::string_view extension, TGraphicFactory factory) {
    graphicClasses().push_back({normalised(extension), std::move(factory)});
}

std::unique_ptr<TGraphic> CreateGraphicForExtension(std::string_view extension) {
    const std::string ext = normalised(extension);
    const auto& classes = graphicClasses();
    // Searched from the newest entry back, so a later registration for an extension overrides an
    // earlier one.
    for (auto it = classes.rbegin(); it != classes.rend(); ++it)
        if (it->extension == ext && !ext.empty()) return it->factory();
    return nullptr;
}

std::string pictureFileExtension(std::string_view path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t sep = path.find_last_of("/\\");
    // A dot before the last separator belongs to a directory: "a.b/file" has no extension, while
    // "x/pic.tar.gz" gives "gz".
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return "";
    return std::string(path.substr(dot + 1));
}

void RegisterPictureClasses() {
    static bool done = false;
    // A second run would append the built-in classes again, and they would then win over any
    // registered in between.
    if (done) return;
    done = true;
    RegisterGraphicClass("bmp", [] { return std::make_unique<TBitmap>(); });
    RegisterGraphicClass("wmf", [] { return std::make_unique<TMetafile>(); });
    RegisterGraphicClass("emf", [] { return std::make_unique<TMetafile>(); });
    RegisterGraphicClass("jpg", [] { return std::make_unique<TJPEGImage>(); });
    RegisterGraphicClass("jpeg", [] { return std::make_unique<TJPEGImage>(); });
    RegisterGraphicClass("gif", [] { return std::make_unique<TGIFImage>(); });
}

// Returns no value on failure and stores the reason in error, which may be null; on success error
// is not touched.
std::optional<TBitmap> decodePictureFile(const std::string& path, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<TBitmap> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    try {
        // A directory opens like a file but reports no sensible size.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return fail("Cannot open file " + path);
        TMemoryStream file;
        file.LoadFromFile(path);
        const std::uint8_t* p = file.Memory();
        const std::size_t n = file.Bytes().size();
        // Each test checks the length before the bytes, so a tiny file falls through to the
        // unknown format. Of a GIF only frame 0 is used.
        if (n >= 4 && p[0] == 'G' && p[1] == 'I' && p[2] == 'F' && p[3] == '8')
            return composeGIFFrame(decodeGIF(p, n), 0);
        // The bitmap is moved out of the temporary result; the decoder's warnings are dropped with
        // the rest.
        if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return std::move(decodeJPEG(p, n).Bitmap);
        if (n >= 2 && p[0] == 'B' && p[1] == 'M') return readBitmapFile(p, n);
        return fail("Unknown picture format: " + path);
    } catch (const Exception& e) {
        return fail(e.Message());
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is not an Exception, so it needs a handler of its own.
        return fail("Out of memory decoding " + path);
    }
}
