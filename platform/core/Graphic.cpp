/*
 * Ties files and other objects to the virtual stream and Assign methods that each picture class
 * supplies.
 */
#include "platform/core/Graphic.h"

#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

void TGraphic::LoadFromFile(const std::string& path) {
    TFileStream f(path, fmOpenRead);
    LoadFromStream(f);
}

void TGraphic::SaveToFile(const std::string& path) const {
    TFileStream f(path, fmCreate);
    SaveToStream(f);
    f.Flush();
}

// An object that is not a graphic, or a null Source, falls through to the base class.
void TGraphic::Assign(const TPersistent* Source) {
    if (const auto* g = dynamic_cast<const TGraphic*>(Source)) Assign(*g);
    else TPersistent::Assign(Source);
}

std::vector<std::uint8_t> readStreamToEnd(TStream& stream) {
    const std::int64_t pos = stream.Position();
    const std::int64_t size = stream.Size();
    // Size 10 at position 4 gives 6 bytes; a position past the end gives none instead of a
    // negative count.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size > pos ? size - pos : 0));
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
}
