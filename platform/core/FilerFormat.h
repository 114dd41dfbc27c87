// The binary component format: signature, value-type codes and the rules that decide what is
// written. Everything the writer and the reader agree on lives here, so the bytes stay stable.
//
// A root component is stored as
//   "TPF0", class name, component name, properties..., 00 (end of properties), 00 (end of
//   child components)
// Names are short strings: one length byte, then the bytes. A property is its name (nested
// properties are dotted: "Font.Name") followed by a value: one value-type code and its data.
// Integers are little-endian.
//
// What is written (the default-omission rule):
// - a property whose stored predicate answers false is not written;
// - a property with a declared default is not written while it holds that value;
// - a property without a declared default is always written (strings too);
// - an empty string list or collection is not written.
// Integers use the smallest code that holds the value (vaInt8, vaInt16, vaInt32, vaInt64);
// strings up to 255 bytes vaString, longer ones vaLString; enumerations vaIdent; colours
// vaIdent when the colour has a name, else an integer; sets vaSet with the names of the
// members, lowest bit first, ended by an empty name; string lists vaList of strings ended
// by vaNull, under the property name + ".Strings"; collections vaCollection, each item
// vaList, its properties, vaNull, then vaNull after the last item; binary data (defined
// properties) vaBinary with a 32-bit length.
#pragma once

#include <cstdint>

enum TValueType : std::uint8_t {
    vaNull = 0,         // end of a list
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,     // 10 bytes; skipped, no property kind reads it
    vaString = 6,       // length byte + bytes
    vaIdent = 7,        // length byte + bytes
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,      // 32-bit length + bytes
    vaSet = 11,         // names until an empty one
    vaLString = 12,     // 32-bit length + bytes
    vaNil = 13,
    vaCollection = 14,  // items (an optional integer, then vaList ... vaNull) until vaNull
    vaSingle = 15,      // 4 bytes; skipped
    vaCurrency = 16,    // 8 bytes; skipped
    vaDate = 17,        // 8 bytes; skipped
    vaWString = 18,     // 32-bit count of UTF-16 units; skipped
    vaInt64 = 19,
    vaUTF8String = 20,  // 32-bit length + bytes; skipped
};

constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};

// A component header may start with a prefix byte 0xF0 | flags; with ffChildPos an integer
// follows. The writer never writes one; the reader accepts it.
constexpr std::uint8_t FilerPrefixMask = 0xF0;
constexpr std::uint8_t ffInherited = 0x1;
constexpr std::uint8_t ffChildPos = 0x2;
constexpr std::uint8_t ffInline = 0x4;

// Nesting of lists, collections and skipped child components that the reader follows.
constexpr int FilerMaxDepth = 32;
