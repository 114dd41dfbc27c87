// The RTF reader: tokenizer, group state, keyword table and destinations (font and colour
// tables, information texts, header and footer, footnotes, fields, bookmarks, the style
// sheet, pictures and embedded objects). The effect of every property keyword is in
// WPReadRTFProps.cpp.
//
// Input comes from files, the clipboard and the form property "Data", so it is hostile:
// every number from the file is bounded before it indexes anything, the group stack lives
// on the heap with a depth cap, and no byte sequence ends the read with an exception.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/WPRecLists.h"
#include "formats/Wpread2.h"

class TMemoryStream;
class TWPObject;

// ---------------------------------------------------------------- keyword table

constexpr std::int32_t rtfKindChar = 1;
constexpr std::int32_t rtfKindDest = 2;
constexpr std::int32_t rtfKindProp = 3;
constexpr std::int32_t rtfKindSpecial = 4;

struct TRtfSymbol {
    std::string Keyword;
    std::int32_t Default = 0;
    bool PassDefault = false;   // the default is used even when the keyword has a parameter
    std::int32_t Kind = 0;
    std::int32_t Index = 0;     // characters: the code; otherwise the case that handles it
};

// A keyword of up to 16 letters packed into two words (first letter lowest), so that
// lookup compares integers instead of strings.
struct TRtfKey {
    static constexpr std::size_t MaxPacked = 16;
    std::uint64_t Lo = 0, Hi = 0;
    std::uint32_t Len = 0;
    // Packs the first MaxPacked bytes; Len is the full length.
    static TRtfKey Of(std::string_view s) noexcept {
        TRtfKey k;
        k.Len = static_cast<std::uint32_t>(s.size());
        for (std::size_t i = 0; i < s.size() && i < MaxPacked; ++i) {
            const std::uint64_t b = static_cast<unsigned char>(s[i]);
            if (i < 8) k.Lo |= b << (8 * i);
            else k.Hi |= b << (8 * (i - 8));
        }
        return k;
    }
    bool operator==(const TRtfKey&) const = default;
};

class TWPRtfSymbolTable {
public:
    static constexpr int Capacity = 185;
    // Raises "isym_max too small" past Capacity entries.
    void AddRtfSymbol(std::string_view keyword, std::int32_t def, bool passDefault, std::int32_t kind,
                      std::int32_t index);
    // Exact, case-sensitive; the first entry of a keyword wins. Null when missing.
    const TRtfSymbol* Find(std::string_view keyword) const {
        return keyword.size() <= TRtfKey::MaxPacked ? Find(TRtfKey::Of(keyword)) : FindLong(keyword);
    }
    // A slot of the table: the packed keyword and a copy of its symbol's meaning, so that a
    // lookup reads one slot and nothing else.
    struct TEntry {
        std::uint64_t Lo = 0, Hi = 0;
        std::uint16_t Len = 0;
        std::uint8_t Kind = 0;      // the rtfKind... values
        bool PassDefault = false;
        std::int32_t Symbol = -1;   // into the symbols, -1 free
        std::int32_t Default = 0;
        std::int32_t Index = 0;
    };
    // The entry of a packed keyword of at most TRtfKey::MaxPacked letters; null when missing.
    const TEntry* Lookup(const TRtfKey& key) const noexcept {
        for (std::size_t i = HashOf(key);; i = (i + 1) & (Slots - 1)) {
            const TEntry& e = FSlot[i];
            if (e.Symbol < 0) return nullptr;
            if (e.Lo == key.Lo && e.Hi == key.Hi && e.Len == key.Len) return &e;
        }
    }
    const TRtfSymbol* Find(const TRtfKey& key) const noexcept {
        const TEntry* e = Lookup(key);
        return e ? &FSymbols[static_cast<std::size_t>(e->Symbol)] : nullptr;
    }
    int Count() const { return static_cast<int>(FSymbols.size()); }
    const TRtfSymbol& At(int i) const { return FSymbols.at(static_cast<std::size_t>(i)); }
    void Clear();

private:
    // Open addressing over a power of two, well under half full: a lookup is a multiply of
    // the packed keyword and usually one comparison.
    static constexpr std::size_t Slots = 512;
    static std::size_t HashOf(const TRtfKey& k) noexcept {
        const std::uint64_t h = (k.Lo ^ (k.Hi * 0x9E3779B97F4A7C15ull) ^ k.Len) * 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h >> 55) & (Slots - 1);
    }
    const TRtfSymbol* FindLong(std::string_view keyword) const;
    std::vector<TRtfSymbol> FSymbols;
    std::array<TEntry, Slots> FSlot{};
    std::size_t FLongest = 0;   // the longest keyword, so that longer words fail at once
};

// The table every reader uses, filled by BuildRtfSymbolTable from RegisterWPReadRTF.
TWPRtfSymbolTable& RtfSymbolTable();
// The 185 entries, in their order, through AddRtfSymbol.
void BuildRtfSymbolTable(TWPRtfSymbolTable& table);

// Destination cases (the Index of destination entries) and reader states.
enum TRtfDest : std::uint8_t {
    rdText = 0,
    rdSkip = 1,
    rdFontTable = 2,
    rdColorTable = 3,
    rdPicture = 4,
    rdPictureFile = 5,
    rdTitle = 6,
    rdComment = 7,
    rdSubject = 8,
    rdFootnote = 9,
    rdField = 10,
    rdFieldInst = 11,
    rdBookmarkStart = 12,
    rdBookmarkEnd = 13,
    rdHeader = 14,
    rdFooter = 15,
    rdStyleSheet = 16,
    rdInfo = 17,            // "\info": text ignored, title, subject and comment read
};
// The destination cases of the table that are not states of their own.
constexpr std::int32_t rdcPict = 3, rdcFontTable = 4, rdcColorTable = 5, rdcTitle = 6, rdcComment = 7,
                       rdcSubject = 8, rdcFootnote = 9, rdcField = 10, rdcPicFile = 11, rdcRazevaz = 12,
                       rdcBkmkStart = 13, rdcBkmkEnd = 14, rdcHeader = 15, rdcFooter = 16, rdcFldInst = 17,
                       rdcStyleSheet = 18, rdcInfo = 19;

// Property cases, in table order (the Index of property entries).
enum TRtfProp : std::int32_t {
    ipPlain = 1, ipPar, ipF, ipFs, ipB, ipV, ipUl, ipUldb, ipShad, ipSuper, ipSub, ipNoSuperSub, ipStrike,
    ipInspnt, ipInaut, ipWprtf, ipCf, ipCb, ipI, ipLi, ipRi, ipFi, ipSb, ipSa, ipSl, ipSlmult, ipCols,
    ipSbknone, ipSbkcol, ipSbkeven, ipSbkodd, ipSbkpage, ipPgnx, ipPgny, ipPgndec, ipPgnucrm, ipPgnlcrm,
    ipPgnucltr, ipPgnlcltr, ipQc, ipQl, ipQr, ipQj, ipPaperw, ipPaperh, ipMargl, ipMargr, ipMargt, ipMargb,
    ipPage, ipSect, ipPgnstart, ipFacingp, ipLandscape, ipPpar, ipPpag, ipRelx, ipRely, ipWpfnnr, ipTx,
    ipTqr, ipTqc, ipTqdec, ipRed, ipGreen, ipBlue, ipTrowd, ipIntbl, ipCellx, ipRow, ipCell, ipClbrdrt,
    ipClbrdrl, ipClbrdrb, ipClbrdrr, ipClmrg, ipKeepn, ipKeep, ipClcbpat, ipClcfpat, ipShading, ipCbpat,
    ipCfpat, ipBox, ipBrdrt, ipBrdrl, ipBrdrb, ipBrdrr, ipBrdrdb, ipBrdrdot, ipBrdrtablin, ipBrdrw, ipBrsp,
    ipTrgaph, ipTrleft, ipBrdrcf, ipPard, ipWbitmap, ipDibitmap, ipWmetafile, ipPicw, ipPich, ipPicwgoal,
    ipPichgoal, ipPicscalex, ipPicscaley, ipWbmbitspixel, ipWbmplanes, ipWbmwidthbytes, ipWbmpfile,
    ipWpobjtag, ipWpobjw, ipWpobjh, ipLdblquote, ipRdblquote, ipLquote, ipRquote, ipEndash, ipEmdash,
    ipEnspace, ipEmspace, ipWpnr, ipWpsnr, ipS, ipAdditive, ipSbasedon, ipSnext, ipAutoupd, ipShidden, ipCs,
    ipDs, ipFn, ipFcharset, ipOutlinelevel,
};

// ---------------------------------------------------------------- reader state records

// The picture or object being read. The picture object reads it through its ReaderWriter
// pointer (a TWPRtfReader) while its ReadRTF runs.
struct TReadPicture {
    std::int32_t GoalWidth = 0, GoalHeight = 0;   // twips
    std::int32_t Width = 0, Height = 0;
    std::int32_t ScaleX = 100, ScaleY = 100;      // percent
    std::unique_ptr<TMemoryStream> Data;
    std::string FileName;
    bool InQuotes = false;
    std::array<unsigned char, 1024> Staging{};
    std::int32_t StagingCount = 0;
    std::uint8_t Kind = 0;                        // 0 metafile, 1 DIB, 2 device bitmap, 3 bitmap file
    std::int32_t PendingDigit = -1;               // the high digit of a byte, -1 none
    std::uint8_t Anchor = 0;                      // 0 in the text, 1 paragraph, 2 page
    std::int32_t X = 0, Y = 0;                    // twips
    std::int32_t BitsPerPixel = 0, Planes = 0, BytesPerLine = 0;
    bool ObjectStream = false;                    // "\*\razevaz"
};

struct TRtfCellEntry {
    std::int32_t Right = -1;                      // right edge in twips; -1 none
    std::int32_t Merge = 0;                       // cells merged into this one
    std::uint8_t BorderSides = 0, BorderStyle = 0, BorderWidth = 0;
    std::uint8_t CellBorderColors = 0, BorderColor = 0, BorderSpacing = 0;
    std::uint8_t ShadingColors = 0, Shading = 0;
};

struct TReadTable {
    // As many cells as a row holds: other programs write rows of more than 50 columns, whose
    // cells past the last entry would have no edge and pile up beyond the row's end.
    static constexpr int MaxCells = 255;
    std::array<TRtfCellEntry, MaxCells> Cells{};
    std::int32_t Defined = 0;                     // cells with a "\cellx"
    std::int32_t Current = 0;                     // the cell whose "\cell" comes next
    std::int32_t Start = 0;                       // start of the next cell in 1/255
    std::int32_t Left = 0;                        // "\trleft"
    std::int32_t Remainder = 0;                   // text width right of the widest edge
    std::int32_t Widest = 0;
    std::int32_t RowId = 0;                       // 0: no row active
    std::int32_t Gap = 0;
    bool InTable = false;
    bool CellBorderSeen = false;
    std::int32_t Side = 0;                        // the side "\brdrcf" colours
};

// The state saved at "{" and restored at its "}".
struct TRtfGroupState {
    TAttr Attr{};
    TParagraph Template{};                        // links cleared
    std::uint8_t Dest = rdText;
    std::uint8_t CharMode = 0;
    bool TabSetStarted = false;
    bool InTable = false;
    bool DataGroup = false;                       // this group entered destination 4 or 5
    std::int32_t UnicodeSkip = 1;                 // "\ucN"
};

// ---------------------------------------------------------------- the reader

class TWPRtfReader : public TWPTextReader {
public:
    // Groups nested deeper than this are read as one: their "{" and "}" are dropped, so a
    // million "{" cost neither memory nor time.
    static constexpr int MaxDepth = 1000;

    TWPRtfReader();
    ~TWPRtfReader() override;
    std::string ClassName() const override { return "TWPRtfReader"; }

    int ReadText(TStream* stream, PTParagraph& firstParagraph) override;

    std::uint8_t PushState();
    std::uint8_t PopState();
    std::uint8_t ParseKeyword();
    std::uint8_t ParseDestChar(int c);
    std::uint8_t TranslateKeyword(std::string_view keyword, std::int32_t param, bool hasParam);
    std::uint8_t AppendChar(int c);
    std::uint8_t EndGroupAction(std::uint8_t dest);
    std::uint8_t ApplyPropChange(std::int32_t index, std::int32_t value);
    std::uint8_t ChangeDest(std::int32_t index);
    std::uint8_t ParseSpecialKeyword(std::int32_t index);
    std::uint8_t InsertPicture(const std::string& fileName, std::int32_t width, std::int32_t height);
    std::uint8_t ApplyFieldInst();

    // The picture being read, for the picture object's ReadRTF.
    TReadPicture& Picture() { return FPict; }
    const TReadTable& Table() const { return FTable; }
    // Footnotes started in this read, and objects added.
    int FootnoteCount() const { return FFootnotes; }

    // 16 entries: RTF colour 15 maps only when the file's table has a sixteenth entry.
    std::array<std::int32_t, 16> ColorMap16{};

private:
    friend struct TRtfPropApplier;
    std::uint8_t MainLoop();
    // TranslateKeyword with the keyword packed already (meaningful up to MaxPacked letters).
    std::uint8_t TranslateWord(std::string_view keyword, const TRtfKey& key, std::int32_t param, bool hasParam);
    // Body text as far as the input buffer holds it, appended at once; false when the
    // byte just read starts nothing this handles.
    bool BodyRun();
    // ReadChar of the base, with the buffered case inline.
    int NextChar() {
        if (BufIndex < BufCount) {
            LastReadAtEnd = false;
            return InBuffer[BufIndex++];
        }
        return ReadChar();
    }
    void ColorTableEntryEnd();
    void FontTableEntryEnd();
    void StylesheetEntryEnd();
    const TWPStyleRec* ParagraphStyle(std::int32_t number) const;
    void ClearPicture();
    void FlushStaging();
    void PictureDigit(int c);
    void StoreRowRecord();
    void StartNewChainFor(PTParagraph& chain);
    void SaveBodyPosition();
    void RestoreBodyPosition();
    void FieldInstChar(int c);
    void FieldResultChar(int c);
    void FootnoteChar(int c);
    void AddObjectChar(std::uint16_t number);
    void PutChar(unsigned char c);
    PTTextObj AddObject(TWPObject* obj);
    void PlaceObject(PTTextObj rec, std::int32_t widthTW, std::int32_t heightTW);
    void InsertObjectStream();
    void InsertStandardPicture();
    void InsertPictureFile(const std::string& name, std::int32_t width, std::int32_t height);
    bool LastStoredChar(PTLine& line, int& index);
    std::uint8_t UnicodeChar(std::int32_t param);
    void ClearOneShot() { FObjectJustInserted = false; }

    // ---------------------------------------------------------------- state
    std::array<unsigned char, InBufferSize> FRun{};   // a body run being collected
    std::array<std::int16_t, 3> FEscapeCode{};         // what "\{", "\}" and "\\" give
    std::int32_t FDepth = 0;
    bool FStarted = false;               // the first "{" was read
    bool FAfterStar = false;
    std::int32_t FParam = 0;
    std::uint8_t FDest = rdText;
    std::uint8_t FCharMode = 0;          // 0 normal, 1 raw bytes, 2 "\'" digits follow
    std::int64_t FBinCount = 0;
    std::int32_t FHexDigits = 0;
    std::int32_t FHexValue = 0;
    struct TDocProp {
        std::int32_t FontNumber = 0;
        std::int32_t Charset = 0;
        std::string FontName;
        std::array<std::int32_t, 99> FontMap{};
    } FDocProp;
    std::uint8_t FRed = 0, FGreen = 0, FBlue = 0;
    std::int32_t FColorCount = 0;
    std::vector<TRtfGroupState> FStack;
    std::int32_t FOverflow = 0;          // groups past MaxDepth, read as part of their parent
    bool FTabSetStarted = false;
    bool FOwnTabs = false;               // the current paragraph received a "\tx"
    bool FVerbatim = false;
    std::int32_t FMatch = 0;
    PTLinkRec FFootnote = nullptr;
    bool FFootnoteStarted = false;       // a real character of the footnote arrived
    int FFootnotes = 0;
    std::string FFieldInst;
    bool FFieldQuotes = false;
    bool FFieldSwitch = false;
    std::int32_t FPendingInsertPoint = 0;
    std::int32_t FPendingAutomatic = 0;
    std::uint8_t FTabKind = 0;
    bool FFirstBorderWord = true;
    std::string FBookmarkName;
    std::int32_t FBookmarkIndex = -1;
    bool FBookmarkActive = false;
    bool FStyleSheet = false;
    std::int32_t FStyleNesting = 0;
    TWPStyleRec FStyle;
    TReadTable FTable;
    TReadPicture FPict;
    bool FObjectJustInserted = false;
    std::int32_t FPendingFirst = 0;      // the first-line indent "\fi" gave before "\li"
    std::int32_t FUnicodeSkip = 1;       // "\ucN" of the current group
    std::int32_t FSkipFallback = 0;      // fallback characters of "\u" still to drop
    bool FColorTable16 = false;          // the file's colour table reached a sixteenth entry
    // Header and footer.
    struct TBodyPosition {
        PTParagraph Par = nullptr;
        PTLine Line = nullptr;
        std::int32_t LineLength = 0, ParLength = 0, ParCounter = 0;
        bool Saved = false;
    } FBody;
    bool FHeaderRead = false, FFooterRead = false;
    std::int32_t FPageWidth = 0, FLeftMargin = 0, FRightMargin = 0;
    std::int64_t FProgressStep = 0, FLastReported = 0, FStartPos = 0;
    std::int32_t FNextRowId = 1, FNextStyleId = 1;   // ids handed out without a list walk each
};

// Builds the keyword table and registers the reader as "TWPRTFReader".
void RegisterWPReadRTF();
