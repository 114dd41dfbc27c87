// The OLE object: a document of another application inside the text. This platform has no
// OLE container, so the object keeps what its stream holds (the draw aspect and the
// storage image, byte for byte) and writes it back unchanged; it paints a framed
// placeholder with the class name and is never activated or edited in place.
//
// Data (type "OOO"), little-endian 32-bit numbers:
//   "BDOC" | draw aspect | n, the size of the storage image | n bytes of storage image
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/WPObj.h"

class TWPOOLEBox : public TWPObject {
public:
    explicit TWPOOLEBox(TComponent* AOwner = nullptr);
    std::string ClassName() const override { return "TWPOOLEBox"; }
    // OleClassName and Color after the object's own.
    const TPropertyTable& PublishedProperties() const override { return ClassProperties(); }
    static const TPropertyTable& ClassProperties();

    void Paint() override;
    // Without a container there is nothing to edit in place: the object stays inactive.
    void Activate() override {}
    void Deactivate() override;
    // Raises EReadError for a wrong signature or a storage size the stream cannot hold;
    // nothing is allocated for a size that is not there.
    void ReadData(TStream& Stream) override;
    void WriteData(TStream& Stream) override;
    std::string GetDataType() override { return "OOO"; }

    // The stored class name; setting it creates nothing (no object is made from file data).
    const std::string& OleClassName() const { return FOleClassName; }
    void SetOleClassName(const std::string& Value) { FOleClassName = Value; }
    std::uint32_t DrawAspect() const { return FDrawAspect; }
    const std::vector<std::uint8_t>& Storage() const { return FStorage; }

private:
    std::string FOleClassName;
    std::uint32_t FDrawAspect = 1;     // the content aspect
    std::vector<std::uint8_t> FStorage;
};

// Registers TWPOOLEBox.
void RegisterWPOleObj();
