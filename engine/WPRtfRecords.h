// The records of the document model: paragraphs, lines, paragraph objects, text-object
// links, undo records and progress levels. Records are heap nodes in intrusive doubly
// linked chains that never move, so cursor, selection, undo and layout can hold pointers
// to them. The text (TWPRTFText) allocates and frees every one of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/WPDefs.h"
#include "engine/WPLineArrays.h"
#include "platform/core/Types.h"

class TWPObject;
struct TLine;
class TParObject;

using PTLine = TLine*;

// The longest line buffer; a line holds at most WPMaxLineCapacity - 1 characters, and
// asking for more raises "Len>10000".
constexpr int WPMaxLineCapacity = 10000;
constexpr int WPMaxLineLength = WPMaxLineCapacity - 1;

// A paragraph of a chain. Plain record: copying it copies the links too, so a copy that
// is to live on its own must have FirstLine, Next, Prev and ParObjects replaced.
// The six lengths are kept in 32 bits: editing accepts indents up to 64999 and layout
// stores row heights here, neither of which fits 16 bits.
struct TParagraph {
    std::uint32_t Number = 0;          // running number in its chain (layout)
    std::int32_t IndentFirst = 0;      // twips, relative to IndentLeft
    std::int32_t IndentLeft = 0;
    std::int32_t IndentRight = 0;
    std::int32_t SpaceBefore = 0;
    std::int32_t SpaceAfter = 0;       // in table cells layout keeps the row height here
    std::int32_t LineSpacing = 0;      // a multiple when parLineSpacingMultiple is set
    std::uint8_t BorderSides = 0;      // brd... bits
    std::uint8_t BorderStyle = 0;      // brs... bits
    std::uint8_t BorderWidth = 0;
    std::uint8_t CellBorderColors = 0; // cells: left border colour low nibble, right high
    std::uint8_t BorderColor = 0;      // low nibble; cells: top low, bottom high
    std::uint8_t BorderSpacing = 0;
    std::uint8_t Align = paralLeft;    // TParAlign
    std::uint16_t Flags = 0;           // par... bits
    std::uint8_t Numbering = 0;        // level low nibble, TWPNumberStyle high nibble
    std::uint8_t StyleId = 0;          // id of a named paragraph-property record, 0 none
    std::uint8_t ShadingColors = 0;    // foreground low nibble, background high nibble
    std::uint8_t Shading = 0;          // percent; 100 no shading
    TLine* FirstLine = nullptr;
    TParagraph* Next = nullptr;
    TParagraph* Prev = nullptr;
    TTabSet TabSet = 0;                // stops of the header's tab table this paragraph uses
    TParObject* ParObjects = nullptr;  // owned
    TAttr ParAttr{};                   // attribute of the paragraph as a whole

    // Made and freed through the model's pool of slots (engine/WPRtfTxtPool.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};
using PTParagraph = TParagraph*;

// Copies the six border bytes (BorderSides to BorderSpacing) between any two records that
// carry them: paragraphs, cell descriptions and undo records.
template <class Dst, class Src>
void CopyBorderBytes(Dst& dst, const Src& src) {
    dst.BorderSides = src.BorderSides;
    dst.BorderStyle = src.BorderStyle;
    dst.BorderWidth = src.BorderWidth;
    dst.CellBorderColors = src.CellBorderColors;
    dst.BorderColor = src.BorderColor;
    dst.BorderSpacing = src.BorderSpacing;
}

// A line of a paragraph. Text holds Capacity bytes, zero at Length; Attrs (rich text
// only) holds Capacity entries, entry Length being the attribute of the line end.
struct TLine {
    std::uint16_t Height = 0;          // layout pixels
    std::uint16_t BaseLine = 0;
    std::int32_t Y = 0;                // top in layout pixels (layout)
    std::uint8_t Flags = 0;            // ln... bits
    std::uint8_t SelState = 0;
    TLineText Text;                    // arrays made by engine/WPLineArrays.h only
    TLineAttrs Attrs;                  // null in plain-text mode
    std::uint16_t Capacity = 0;
    std::uint16_t Length = 0;
    std::uint16_t PageNumber = 0;
    std::uint16_t JustifyFrom = 0;
    std::uint16_t JustifyExtra = 0;
    std::uint16_t JustifyRemainder = 0;
    TLine* Next = nullptr;
    TLine* Prev = nullptr;

    // Made and freed through the model's pool of slots (engine/WPRtfTxtPool.cpp).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    std::string_view Str() const {
        return Text ? std::string_view(reinterpret_cast<const char*>(Text.get()), Length) : std::string_view();
    }
};

// Objects hung on a paragraph through ParObjects, linked by Next.
class TParObject {
public:
    virtual ~TParObject() = default;
    TParObject* Next = nullptr;
};

// A rectangle in layout pixels, written by layout.
class TParRectObject : public TParObject {
public:
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
};

// Table-cell data of a cell paragraph (at most one per paragraph).
class TParObjectTable : public TParRectObject {
public:
    std::uint8_t CellWidth = 0;        // 255ths of the row width
    std::uint8_t CellLeft = 0;         // 255ths
    std::uint8_t Spans = 0;            // low nibble further columns, high nibble rows (0xF covered)
    std::int32_t RowId = 0;            // row record in RowList
};

// Links an embedded object into the text: the object's character carries Number in Tag.
struct TTextObj {
    std::int32_t Tag = 0;
    std::string Name;                  // at most 60 characters
    TWPObject* Obj = nullptr;          // null once released
    std::int32_t WidthTW = 0;          // twips; 0 = the object's own size
    std::int32_t HeightTW = 0;
    std::int32_t X = 0;                // positioned objects: page position (layout pixels)
    std::int32_t Y = 0;
    std::int32_t WidthPx = 0;
    std::int32_t HeightPx = 0;
    bool Selected = false;
    std::uint16_t Number = 0;          // unique in the document, never 0
    TTextObj* Prev = nullptr;
    TTextObj* Next = nullptr;
    bool InText = false;               // layout met the object's character
    bool Painted = false;
    std::uint8_t Anchor = 0;           // 0 in the line, 1 paragraph, 2 page
    std::int32_t RelX = 0;             // twips from the anchor
    std::int32_t RelY = 0;
    std::int32_t AnchorPar = 0;        // Number of the anchor paragraph (Anchor 1)
};
using PTTextObj = TTextObj*;

// One step of undo for one paragraph; the undo stack is linked through Older.
struct TUndoRec {
    TUndoRec* Older = nullptr;
    std::uint8_t Op = 0;               // 1..10
    std::uint8_t Kind = 0;             // undo kind, named by message 56040 + Kind
    std::int32_t Group = 0;
    std::int32_t ParNumber = 0;
    PTParagraph Copy = nullptr;        // ops 1, 2, 9: detached copy (one line per line), owned
    bool HasCell = false;              // the copied paragraph had cell data (next four)
    std::uint8_t CellWidth = 0;
    std::uint8_t CellLeft = 0;
    std::uint8_t Spans = 0;
    std::int32_t RowId = 0;
    std::int32_t IndentFirst = 0;      // widened with the paragraph's fields
    std::int32_t IndentLeft = 0;
    std::int32_t IndentRight = 0;
    std::int32_t SpaceBefore = 0;
    std::int32_t SpaceAfter = 0;
    std::int32_t LineSpacing = 0;
    std::uint8_t BorderSides = 0;
    std::uint8_t BorderStyle = 0;
    std::uint8_t BorderWidth = 0;
    std::uint8_t CellBorderColors = 0;
    std::uint8_t BorderColor = 0;
    std::uint8_t BorderSpacing = 0;
    std::uint8_t Align = 0;
    TTabSet TabSet = 0;                // ops 7 and 10
    std::uint16_t Flags = 0;           // ops 4 and 10: the paragraph's flags (only some come back)
    std::uint8_t Numbering = 0;        // op 10
    std::uint8_t Shading = 0;          // ops 6 and 10
    std::uint8_t ShadingColors = 0;    // ops 6 and 10
    std::int32_t CursorParNumber = 0;
    std::int32_t CursorOffset = 0;
    std::int32_t VertScroll = 0;
};
using PTUndoRec = TUndoRec*;

// One level of nested progress reporting; the stack is linked through Prev.
struct TProgressLevel {
    TProgressLevel* Prev = nullptr;
    std::int32_t EndValue = 0;         // percent
    std::int32_t Value = 0;            // percent
    std::int32_t SubRange = 100;       // percent of this level's span given to the next
    std::int32_t Max = 0;              // the caller's unit
    std::int32_t LastPos = 0;
    float Scale = 0;                   // percent per unit
    std::int32_t Step = 0;             // units per percent
};
