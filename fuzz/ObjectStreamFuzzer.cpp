// Arbitrary bytes as an object stream, as the RTF reader and the clipboard hand them over:
// look at the stream first, then load the object it made and copy it through its stream.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/WPObj.h"
#include "formats/WPRegister.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = [] {
        WPRegisterAllClasses();
        return true;
    }();
    (void)registered;

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TMemoryStream stream(bytes);
    std::int32_t tag = 0, width = 0, height = 0;
    std::string name;
    TWPObject* obj = TWPObject::CreateFromStream(nullptr, stream, tag, name, width, height);
    if (obj) {
        // Data an object refuses (an OLE storage size past the end) raises, as it does for
        // the RTF reader, which then inserts nothing.
        try {
            obj->LoadFromStream(&stream);
            FreeObject(obj->Clone());
        } catch (const Exception&) {
        }
        FreeObject(obj);
    }
    // The same bytes read into objects of a fixed class, as a reused object is.
    TWPObject plain;
    plain.LoadFromStream(&stream);
    TWPObjectField field;
    field.LoadFromStream(&stream);
    return 0;
}
