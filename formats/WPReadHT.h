// The HTML reader: pages this program wrote and ordinary HTML, read into the document in one
// pass over the bytes. It knows a fixed table of tags; character tags change the current
// attribute, block tags make paragraphs, list items and table cells, pictures and form
// fields become embedded objects, and comments are kept as link records that the HTML writer
// puts back. Tags it does not know are skipped.
//
// Units: WPReadHT.cpp holds the scanner, tags, entities, colours, character formatting,
// links, objects, comments and the title; WPReadHTBlocks.cpp paragraphs, headings, lists,
// tables and rules.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/Wpread2.h"

class TPicture;
class TWPObject;

// One entry of the tag table.
struct THTMLSymbol {
    std::int32_t Reserved = 0;
    std::string Name;          // at most 9 characters, lower case
    std::uint8_t Kind = 0;
    std::uint8_t Value = 0;
    std::uint8_t Sub = 0;
};

// The fixed table of the tags the reader knows.
class THTMLSymbolTable {
public:
    static constexpr int Capacity = 35;
    // Raises "HTSymCount too small" when the table is full.
    void AddHTMLSymbol(std::string_view name, std::uint8_t kind, std::uint8_t value, std::uint8_t sub);
    // The entry of exactly this (lower-case) name, or null.
    const THTMLSymbol* Find(std::string_view name) const;
    int Count() const { return FCount; }

private:
    std::array<THTMLSymbol, Capacity> FEntries{};
    int FCount = 0;
    // Entries chained by the first byte of their name, in the order they were added, so a
    // lookup compares only names that could match.
    static constexpr std::uint8_t NoEntry = 0xFF;
    std::array<std::uint8_t, 256> FFirst = filledFirst();
    std::array<std::uint8_t, Capacity> FNextSame{};
    static constexpr std::array<std::uint8_t, 256> filledFirst() {
        std::array<std::uint8_t, 256> a{};
        for (auto& v : a) v = NoEntry;
        return a;
    }
};

// Fills a table with the reader's 35 tags.
void WPAddHTMLSymbols(THTMLSymbolTable& table);
// The table built at start-up.
const THTMLSymbolTable& HTMLSymbolTable();

class TWPHTMLReader : public TWPTextReader {
public:
    static constexpr int MaxTagName = 20;
    static constexpr int AttrSlots = 11;
    static constexpr int MaxAttrText = 127;
    static constexpr int MaxEntityName = 20;
    // The bytes of a value as the page spells it: room for MaxAttrText characters even when
    // each is written as a reference (a Thai letter is "&#3619;"), so a value is cut at its
    // characters, not at the length of their spelling.
    static constexpr int MaxAttrSpelling = MaxAttrText * (MaxEntityName + 2);
    static constexpr int MaxListDepth = 15;
    static constexpr int SpanColumns = 101;
    static constexpr int MaxColumns = 255;

    TWPHTMLReader();
    std::string ClassName() const override { return "TWPHTMLReader"; }

    // Title text, the active object, or the paragraph.
    void PrintChar(int c) override;
    int ReadText(TStream* stream, PTParagraph& firstParagraph) override;
    // The current tag's attribute of that name (ASCII case ignored), its entities decoded; in
    // a UTF-8 page as code-page text (PrintUtf8's rule), except SRC, a file name.
    std::optional<std::string> GetAttribute(std::string_view name) override;
    // Offered the BACKGROUND of the body; this program supplies no picture (false).
    virtual bool LoadBackground(TPicture*& picture, const std::string& value);


    // The byte that numeric reference n stands for in the code page, or -1 for nothing.
    static int ReferenceByte(std::int64_t n);
    // Decimal digits of value up to a blank, other characters skipped, saturating; def
    // without any digit.
    static std::int32_t ParseNumber(std::string_view value, std::int32_t def);
    // &amp; &lt; &gt; &quot; and numeric references decoded; every other "&" kept. The value
    // ends after `limit` characters.
    static std::string DecodeAttrValue(std::string_view raw, std::size_t limit = MaxAttrText);

private:
    struct TListLevel {
        std::uint8_t Kind = wp_bullet;
        std::int32_t Counter = 0;
        std::int32_t Left = 0;
        std::int32_t First = 0;
        TTabSet Tabs = 0;
    };
    struct TSavedPar {
        std::int32_t IndentFirst = 0, IndentLeft = 0, IndentRight = 0;
        std::int32_t SpaceBefore = 0, SpaceAfter = 0, LineSpacing = 0;
        std::uint8_t Align = paralLeft;
    };

    // ---------------------------------------------------------------- scanner (WPReadHT.cpp)
    void ResetState();
    void ParseTag();
    void ReadComment();
    void ParseEntity();
    void DispatchTag(bool endTag, std::string_view name);
    // The next input byte as ReadChar gives it, without a call while the buffer lasts.
    int NextByte() {
        if (BufIndex < BufCount) {
            LastReadAtEnd = false;
            return InBuffer[BufIndex++];
        }
        return ReadChar();
    }
    // Prints the run of plain characters that starts with the byte just read (c); answers
    // false when the run cannot take the fast way (title, object, no line), printing nothing.
    bool PrintPlainRun(int c);
    // Content characters: the pending blank first, a paragraph after a heading.
    void PrintContent(int c, const TAttr* attr = nullptr);
    void EndObject();
    // A character of a UTF-8 page whose first byte (lead, 0x80 or more) was just read.
    void PrintUtf8(int lead);
    // A meta tag that names UTF-8 as the page's character set turns UTF-8 reading on.
    void MetaTag();
    // UTF-8 text as code-page bytes, by PrintUtf8's rule. With escapeLacking (link targets
    // and anchor names), a character the code page lacks is kept as its %XX bytes.
    static std::string Utf8Text(std::string_view text, bool escapeLacking = false);
    // Reads past the text of a script or style element and its end tag.
    void SkipRawText(const std::string& name);
    // Drops the empty paragraph a list's end tag left at the end of the page.
    void DropTrailingAutoPar(PTParagraph first);
    // The byte into the current line; line breaks (10) included.
    void AppendChar(int c);
    void AppendBytes(const unsigned char* s, int n);
    // Lines made this small are filled in place; larger ones are staged.
    static constexpr int SmallLineCapacity = 8;
    std::int32_t FBulletFont = -1;      // the bullet font's index, once added
    std::optional<std::string> FindAttribute(std::string_view name) const;
    // The value as the page holds it, entities and all; null when the tag has none.
    const std::string* FindRawAttribute(std::string_view name) const;
    int ParseColor(const std::string& value);
    void PushAttr();
    void PopAttr();
    // The end of a font tag: its face, colours and size restored, the styles left as they are.
    void PopFontAttr();
    void CharacterTag(const THTMLSymbol& s, bool endTag);
    void FontTag();
    void AnchorTag(bool endTag);
    void ObjectTag(const std::string& name);
    void SetBlanksState(std::int32_t pending, bool atStart) {
        FPending = pending;
        FAtStart = atStart;
    }

    // ---------------------------------------------------------------- blocks (WPReadHTBlocks.cpp)
    void BlockTag(const THTMLSymbol& s, bool endTag);
    void NewPar();
    // Gives the current paragraph's lines back the room they did not fill.
    void TrimLines();
    // After a heading's end tag, the next content starts a paragraph of its own.
    void LeaveHeading();
    // A line break in the current cell when the cell holds characters.
    void CellBreak();
    // A line break for the rows and cells of a table inside a cell: none at the cell's start
    // or right after another break.
    void NestedBreak();
    // The current line's last character is a line break (10).
    bool EndsWithLineBreak() const;
    void ApplyAlign(std::uint8_t unchanged);
    void ParagraphTag();
    void BreakTag();
    void HeadingTag(int level, bool endTag);
    void ListStart(bool ordered);
    void ListEnd();
    void ListItem();
    void RuleTag();
    void TableStart();
    void TableEnd();
    void RowStart();
    void CellTag(bool header);
    void CompleteRow();
    void ScanTable();
    // The scan itself over the bytes next() gives (-1 ends them); sets FColumns.
    template <class Next>
    void ScanTableBytes(Next&& next);
    // Filler and covered cells; false when the read's budget for them is used up.
    bool FillerCell(bool covered);
    void SetCellData(std::uint8_t width, std::uint8_t spans);
    void CellSpacing(std::uint8_t border);
    void PreLineEnd();
    bool ParEmpty() const { return ParLength == 0; }

    // ---------------------------------------------------------------- state
    const THTMLSymbolTable* FSymbols = nullptr;
    std::string FTagName;
    std::array<std::string, AttrSlots> FAttrNames;
    std::array<std::string, AttrSlots> FAttrValues;
    int FAttrCount = 0;                 // slots the current tag filled
    int FSlotsTouched = 0;              // slots holding anything, to clear for the next tag
    std::int32_t FPending = 0;
    bool FAtStart = true;
    bool FPre = false;
    bool FInTitle = false;
    bool FTitleAtStart = true;
    bool FAfterCR = false;
    bool FUtf8 = false;                 // the page said it is UTF-8 (byte-order mark, meta tag)
    bool FTitleRead = false;            // this read set the title
    std::int32_t FBaseSize = 10;
    std::int32_t FBaseFont = 0;
    std::int32_t FBaseSizeIndex = 2;
    std::vector<TAttr> FAttrStack;
    TAttr FSavedAttr{};
    std::size_t FHeadingStack = 0;      // attribute-stack depth when the open heading began
    bool FInAnchor = false;
    std::string FLinkTarget;
    std::string FAnchorName;
    int FColorsUsed = 0;
    std::int32_t FStoredTags = 0;
    TWPObject* FActiveObject = nullptr;
    std::int32_t FObjPending = 0;       // the paragraph's blank state while an object reads
    bool FObjAtStart = true;
    std::int64_t FStreamSize = 0;

    // Blocks.
    bool FBreak = false;
    bool FParOpened = false;            // a block tag claimed the current paragraph
    TSavedPar FSavedPar{};
    bool FRestore = false;
    bool FHeadingEnded = false;
    bool FInHeading = false;
    bool FAutoPar = false;              // the current paragraph was started by a list's end
    std::int32_t FItemPar = -1;         // the paragraph (ParCounter) of the last list item
    std::int32_t FItemMarkLength = -1;  // its length once its number was printed
    int FListDepth = 0;
    std::array<TListLevel, MaxListDepth> FLevels{};
    std::int32_t FListIndent = 0;
    int FColumns = 0;
    int FCellUnit = 0;
    int FColumn = 0;
    int FCellOffset = 0;
    bool FBorder = false;
    int FNested = 0;
    bool FNestedEnded = false;          // an inner table ended: the text after it starts a line
    bool FTableOpen = false;
    bool FInTable = false;
    std::int32_t FRowId = 0;
    std::int32_t FLastRowId = 0;        // greatest row-record id in use
    std::unordered_map<std::string, std::size_t> FBookmarkIndex;   // upper-case name -> index
    std::array<std::int32_t, SpanColumns> FRowSpans{};
    std::int64_t FFillerBudget = 0;
    std::int64_t FScanBudget = 0;
};

void RegisterWPReadHT();
