#include "formats/WPReadRTF.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/CodePage.h"
#include "platform/core/Files.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

// ---------------------------------------------------------------- keyword table

void TWPRtfSymbolTable::AddRtfSymbol(std::string_view keyword, std::int32_t def, bool passDefault, std::int32_t kind,
                                     std::int32_t index) {
    if (static_cast<int>(FSymbols.size()) >= Capacity) throw Exception("isym_max too small");
    FSymbols.push_back({std::string(keyword), def, passDefault, kind, index});
    FLongest = std::max(FLongest, keyword.size());
    // Lookup runs from the first entry on: a later duplicate never wins. Longer keywords
    // are found by FindLong.
    if (keyword.size() > TRtfKey::MaxPacked || Find(keyword)) return;
    const TRtfKey key = TRtfKey::Of(keyword);
    std::size_t i = HashOf(key);
    while (FSlot[i].Symbol >= 0) i = (i + 1) & (Slots - 1);
    FSlot[i] = {key.Lo,
                key.Hi,
                static_cast<std::uint16_t>(key.Len),
                static_cast<std::uint8_t>(kind),
                passDefault,
                static_cast<std::int32_t>(FSymbols.size() - 1),
                def,
                index};
}

const TRtfSymbol* TWPRtfSymbolTable::FindLong(std::string_view keyword) const {
    if (keyword.size() > FLongest) return nullptr;
    for (const TRtfSymbol& s : FSymbols)
        if (s.Keyword == keyword) return &s;
    return nullptr;
}

void TWPRtfSymbolTable::Clear() {
    FSymbols.clear();
    FSlot.fill(TEntry{});
    FLongest = 0;
}

TWPRtfSymbolTable& RtfSymbolTable() {
    static TWPRtfSymbolTable table;
    return table;
}

void BuildRtfSymbolTable(TWPRtfSymbolTable& t) {
    const auto ch = [&](std::string_view k, std::int32_t code) { t.AddRtfSymbol(k, 0, false, rtfKindChar, code); };
    ch("line", 1010);
    ch("\n", 10);
    ch("\r", 10);
    ch("tab", 9);
    ch("ldblquote", 34);
    ch("rdblquote", 34);
    ch("tab", 9);
    ch("{", 123);
    ch("}", 125);
    ch("\\", 92);

    const auto dest = [&](std::string_view k, std::int32_t index) { t.AddRtfSymbol(k, 0, false, rtfKindDest, index); };
    dest("bkmkstart", rdcBkmkStart);
    dest("bkmkend", rdcBkmkEnd);
    dest("author", 2);
    dest("buptim", 2);
    dest("comment", rdcComment);
    dest("creatim", 2);
    dest("doccomm", 2);
    dest("fonttbl", rdcFontTable);
    dest("footnote", rdcFootnote);
    dest("field", rdcField);
    dest("fldinst", rdcFldInst);
    dest("pict", rdcPict);
    dest("picfile", rdcPicFile);
    dest("razevaz", rdcRazevaz);
    dest("footer", rdcFooter);
    dest("footerf", 2);
    dest("footerl", 2);
    dest("footerr", 2);
    dest("ftncn", 2);
    dest("ftnsep", 2);
    dest("ftnsepc", 2);
    dest("header", rdcHeader);
    dest("headerf", 2);
    dest("headerl", 2);
    dest("headerr", 2);
    // Its own case, so that a title, subject and comment inside it are read.
    dest("info", rdcInfo);
    dest("keywords", 2);
    dest("operator", 2);
    dest("pict", 2);
    dest("printim", 2);
    dest("private1", 2);
    dest("revtim", 2);
    dest("rxe", 2);
    dest("subject", rdcSubject);
    dest("tc", 2);
    dest("title", rdcTitle);
    dest("colortbl", rdcColorTable);
    dest("stylesheet", rdcStyleSheet);

    const auto prop = [&](std::string_view k, std::int32_t index, std::int32_t def = 0, bool fixed = false) {
        t.AddRtfSymbol(k, def, fixed, rtfKindProp, index);
    };
    prop("plain", ipPlain);
    prop("par", ipPar);
    prop("f", ipF);
    prop("fs", ipFs, 100);
    prop("b", ipB, 1);
    prop("v", ipV, 1);
    prop("ul", ipUl, 1);
    prop("uldb", ipUldb, 1);
    prop("shad", ipShad, 1);
    prop("super", ipSuper, 1);
    prop("sub", ipSub, 1);
    prop("nosupersub", ipNoSuperSub, 1);
    prop("strike", ipStrike, 1);
    prop("inspnt", ipInspnt);
    prop("inaut", ipInaut, 1);
    prop("wprtf", ipWprtf, 1);
    prop("cf", ipCf);
    prop("cb", ipCb);
    prop("i", ipI, 1);
    prop("li", ipLi);
    prop("ri", ipRi);
    prop("fi", ipFi);
    prop("sb", ipSb);
    prop("sa", ipSa);
    prop("sl", ipSl);
    prop("slmult", ipSlmult);
    prop("cols", ipCols);
    prop("sbknone", ipSbknone);
    prop("sbkcol", ipSbkcol);
    prop("sbkeven", ipSbkeven);
    prop("sbkodd", ipSbkodd);
    prop("sbkpage", ipSbkpage);
    prop("pgnx", ipPgnx);
    prop("pgny", ipPgny);
    prop("pgndec", ipPgndec);
    prop("pgnucrm", ipPgnucrm);
    prop("pgnlcrm", ipPgnlcrm);
    prop("pgnucltr", ipPgnucltr);
    prop("pgnlcltr", ipPgnlcltr);
    prop("qc", ipQc, 2, true);
    prop("ql", ipQl, 0, true);
    prop("qr", ipQr, 1, true);
    prop("qj", ipQj, 3, true);
    prop("paperw", ipPaperw, 12240);
    prop("paperh", ipPaperh, 15840);
    prop("margl", ipMargl, 1800);
    prop("margr", ipMargr, 1800);
    prop("margt", ipMargt, 1440);
    prop("margb", ipMargb, 1440);
    prop("page", ipPage);
    prop("sect", ipSect);
    prop("pgnstart", ipPgnstart);
    prop("facingp", ipFacingp, 1, true);
    prop("landscape", ipLandscape, 1, true);
    prop("ppar", ipPpar, 1, true);
    prop("ppag", ipPpag, 2, true);
    prop("relx", ipRelx);
    prop("rely", ipRely);
    prop("wpfnnr", ipWpfnnr);
    prop("tx", ipTx);
    prop("tqr", ipTqr, 1);
    prop("tqc", ipTqc, 2);
    prop("tqdec", ipTqdec, 3);
    prop("red", ipRed);
    prop("green", ipGreen);
    prop("blue", ipBlue);
    prop("trowd", ipTrowd);
    prop("intbl", ipIntbl);
    prop("cellx", ipCellx);
    prop("row", ipRow);
    prop("cell", ipCell);
    prop("clbrdrt", ipClbrdrt, 1, true);
    prop("clbrdrl", ipClbrdrl, 2, true);
    prop("clbrdrb", ipClbrdrb, 3, true);
    prop("clbrdrr", ipClbrdrr, 4, true);
    prop("clmrg", ipClmrg);
    prop("keepn", ipKeepn, 1, true);
    prop("keep", ipKeep, 1, true);
    prop("clcbpat", ipClcbpat);
    prop("clcfpat", ipClcfpat);
    prop("shading", ipShading);
    prop("cbpat", ipCbpat);
    prop("cfpat", ipCfpat);
    prop("box", ipBox, 0, true);
    prop("brdrt", ipBrdrt, 1, true);
    prop("brdrl", ipBrdrl, 2, true);
    prop("brdrb", ipBrdrb, 3, true);
    prop("brdrr", ipBrdrr, 4, true);
    prop("brdrdb", ipBrdrdb, 5, true);
    prop("brdrdot", ipBrdrdot, 6, true);
    prop("brdrtablin", ipBrdrtablin, 9, true);
    prop("brdrw", ipBrdrw);
    prop("brsp", ipBrsp);
    prop("trgaph", ipTrgaph);
    prop("trleft", ipTrleft);
    prop("brdrcf", ipBrdrcf);
    prop("pard", ipPard, 0, true);
    prop("wbitmap", ipWbitmap);
    prop("dibitmap", ipDibitmap);
    prop("wmetafile", ipWmetafile);
    prop("picw", ipPicw);
    prop("pich", ipPich);
    prop("picwgoal", ipPicwgoal);
    prop("pichgoal", ipPichgoal);
    prop("picscalex", ipPicscalex, 100);
    prop("picscaley", ipPicscaley, 100);
    prop("wbmbitspixel", ipWbmbitspixel);
    prop("wbmplanes", ipWbmplanes, 1, true);
    prop("wbmwidthbytes", ipWbmwidthbytes);
    prop("wbmpfile", ipWbmpfile);
    prop("wpobjtag", ipWpobjtag);
    prop("wpobjw", ipWpobjw);
    prop("wpobjh", ipWpobjh);
    prop("ldblquote", ipLdblquote, 1, true);
    prop("rdblquote", ipRdblquote, 2, true);
    prop("lquote", ipLquote, 3, true);
    prop("rquote", ipRquote, 4, true);
    prop("endash", ipEndash, 5, true);
    prop("emdash", ipEmdash, 5, true);
    prop("enspace", ipEnspace, 6, true);
    prop("emspace", ipEmspace, 6, true);
    prop("wpnr", ipWpnr);
    prop("wpsnr", ipWpsnr);
    prop("s", ipS);
    prop("additive", ipAdditive);
    prop("sbasedon", ipSbasedon);
    prop("snext", ipSnext);
    prop("autoupd", ipAutoupd);
    prop("shidden", ipShidden);
    prop("cs", ipCs);
    prop("ds", ipDs);
    prop("fn", ipFn);
    prop("fcharset", ipFcharset);
    prop("outlinelevel", ipOutlinelevel);

    t.AddRtfSymbol("bin", 0, false, rtfKindSpecial, 1);
    t.AddRtfSymbol("*", 0, false, rtfKindSpecial, 3);
    t.AddRtfSymbol("'", 0, false, rtfKindSpecial, 2);
}
static_assert(ipOutlinelevel == 134, "one case per property keyword");

// ---------------------------------------------------------------- helpers

namespace {

// Byte classes: body text that needs no handling (not a control character, brace or
// backslash), the letters of a control word, digits.
constexpr std::uint8_t bcPlain = 1, bcLetter = 2, bcDigit = 4, bcUpper = 8;
constexpr std::array<std::uint8_t, 256> ByteClasses = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 32; c < 256; ++c)
        if (c != '\\' && c != '{' && c != '}') t[static_cast<std::size_t>(c)] = bcPlain;
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] |= bcLetter;
    for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] |= bcUpper;
    for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] |= bcDigit;
    return t;
}();
inline bool isPlainByte(unsigned char c) { return ByteClasses[c] & bcPlain; }
inline bool isLetter(unsigned char c) { return ByteClasses[c] & bcLetter; }
inline bool isDigit(unsigned char c) { return ByteClasses[c] & bcDigit; }
// A letter of a word in mixed case, as other programs write them ("\trftsWidth3").
inline bool isWordLetter(unsigned char c) { return ByteClasses[c] & (bcLetter | bcUpper); }
// After a backslash: the escapes a body run takes.
inline bool isEscapeStart(unsigned char c) { return c == '\'' || c == '{' || c == '}' || c == '\\'; }

bool isHexDigit(int c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int hexValue(int c) {
    if (c <= '9') return c - '0';
    if (c >= 'a') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Text collected from a file for a name or a header text stops growing here.
constexpr std::size_t MaxNameLength = 255;
constexpr std::size_t MaxInfoLength = 65535;
constexpr std::size_t MaxFieldInstruction = 399;

void appendBounded(std::string& s, int c, std::size_t limit) {
    if (s.size() < limit) s.push_back(static_cast<char>(c));
}

std::string trimmedName(std::string s) {
    while (!s.empty() && (s.back() == ';' || s.back() == ' ')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// The frame keeps a progress level open for the time of one read.
struct ProgressLevel {
    TWPRTFText* doc;
    ~ProgressLevel() { doc->EndProgress(); }
};

}  // namespace

// ---------------------------------------------------------------- the reader

TWPRtfReader::TWPRtfReader() = default;
TWPRtfReader::~TWPRtfReader() = default;

int TWPRtfReader::ReadText(TStream* stream, PTParagraph& firstParagraph) {
    Result = wprOK;
    // Tested before a progress level is begun, so a refusal leaves none open.
    if (!Header || !Document) throw Exception("Wrong Arguments in\tTWPRTFReader");
    if (!Stream) SetStream(stream);
    FStartPos = Stream ? Stream->Position() : 0;
    const std::int64_t size = Stream ? std::max<std::int64_t>(0, Stream->Size() - FStartPos) : 0;
    FProgressStep = Document->BeginProgress(saturate<std::int32_t>(size));
    // Without a listener no position is reported.
    if (!ProgressWanted()) FProgressStep = 0;
    ProgressLevel level{Document};
    FLastReported = 0;

    // The escaped braces and backslash as the table reads them, for body runs; -1 leaves
    // them to the table (a code the body would not store as it stands).
    {
        const std::string_view escaped[3] = {"{", "}", "\\"};
        for (int i = 0; i < 3; ++i) {
            const TRtfSymbol* sym = RtfSymbolTable().Find(escaped[i]);
            const bool plain = sym && sym->Kind == rtfKindChar && sym->Index >= 4 && sym->Index <= 255 &&
                               sym->Index != 10 && sym->Index != 13;
            FEscapeCode[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(plain ? sym->Index : -1);
        }
    }
    CurrentAttr.Size = 10;
    CurrentAttr.Colors = 0;
    ColorMap16.fill(0);
    FDocProp = {};
    FPageWidth = Header->PageWidth();
    FLeftMargin = Header->LeftMargin();
    FRightMargin = Header->RightMargin();
    for (auto* n = Document->RowList.First; n; n = n->Next) FNextRowId = std::max(FNextRowId, n->Id + 1);
    for (auto* n = Document->StyleList.First; n; n = n->Next) FNextStyleId = std::max(FNextStyleId, n->Id + 1);

    if (!CurPar) {
        StartNewChain();
        FTabSetStarted = false;
    } else {
        FTabSetStarted = true;
    }
    StartParagraphFill();
    firstParagraph = CurPar;
    CurPar->Flags |= parNeedsReformat;
    FDepth = 0;
    FTabKind = 0;

    // A UTF-8 byte-order mark some programs write before the opening brace is no text of
    // the file (RTF is 7-bit).
    if (NextChar() >= 0) {
        UnreadChar();
        if (BufCount - BufIndex >= 3 && InBuffer[BufIndex] == 0xEF && InBuffer[BufIndex + 1] == 0xBB &&
            InBuffer[BufIndex + 2] == 0xBF)
            BufIndex += 3;
    }

    const std::uint8_t r = MainLoop();
    if (r != wprOK) Result = r;

    // A header or footer left open by a cut file gives the body back its position.
    if (FBody.Saved) RestoreBodyPosition();
    PackLines();
    for (PTParagraph p = firstParagraph; p; p = p->Next) p->Flags |= parNeedsReformat;
    SyncStream();
    return 0;
}

std::uint8_t TWPRtfReader::MainLoop() {
    for (;;) {
        const int c = NextChar();
        if (c < 0) return wprOK;
        // Plain text of the body goes straight into the line, the run of it that the input
        // buffer holds at once.
        if ((isPlainByte(static_cast<unsigned char>(c)) || (c == '\\' && BufIndex < BufCount && isEscapeStart(InBuffer[BufIndex]))) &&
            FDest == rdText && FCharMode == 0 && !FVerbatim && FSkipFallback == 0 && BodyRun())
            continue;

        if (FProgressStep > 0) {
            const std::int64_t pos = BufStart + BufIndex - FStartPos;
            if (pos > FLastReported + FProgressStep) {
                Document->Progress(saturate<std::int32_t>(pos));
                FLastReported = pos;
            }
        }

        std::uint8_t r = wprOK;
        if (FCharMode == 1) {
            // Raw bytes after "\bin": every byte is data, braces and backslashes too.
            r = ParseDestChar(c);
            if (r != wprOK) return r;
            continue;
        }
        if (FDest == rdPicture && FCharMode == 0 && isHexDigit(c)) {
            PictureDigit(c);
            continue;
        }
        if (FDest == rdColorTable && c == ';' && FCharMode == 0) {
            ColorTableEntryEnd();
            continue;
        }
        if (FVerbatim) {
            static constexpr char kEnd[] = "\\wprtf0";
            if (c == kEnd[FMatch]) {
                if (++FMatch == 7) {
                    FVerbatim = false;
                    FMatch = 0;
                    CurrentAttr.Style &= ~afsIsRTFCode;
                }
                continue;
            }
            for (int i = 0; i < FMatch; ++i) ParseDestChar(kEnd[i]);
            FMatch = 0;
            if (c == kEnd[0]) {
                FMatch = 1;
                continue;
            }
            ParseDestChar(c);
            continue;
        }
        if (FCharMode == 2) {
            if (isHexDigit(c)) {
                FHexValue = FHexValue << 4 | hexValue(c);
                if (++FHexDigits == 2) {
                    FCharMode = 0;
                    FHexDigits = 0;
                    if (FSkipFallback > 0) --FSkipFallback;
                    // An escaped semicolon is part of a font's name; only a plain one ends it.
                    else if (FDest == rdFontTable && FHexValue == ';') appendBounded(FDocProp.FontName, ';', MaxNameLength);
                    else r = ParseDestChar(FHexValue);
                    if (r != wprOK) return r;
                }
                continue;
            }
            // An incomplete escape is dropped; the byte that broke it is read as it is.
            FCharMode = 0;
            FHexDigits = 0;
        }
        // Inside quotes a backslash of a field instruction or picture file name is part of
        // the name, not a control word.
        if (c == '\\' && (FDest == rdPictureFile || (FDest == rdFieldInst && FFieldQuotes))) {
            r = ParseDestChar(c);
        } else {
            switch (c) {
            case '\\':
                r = ParseKeyword();
                break;
            case '{':
                r = PushState();
                break;
            case '}':
                r = PopState();
                if (r == wprOK && FStarted && FDepth == 0 && FOverflow == 0) return wprOK;
                break;
            case 0:
                return wprOK;
            case 9:
            case 10:
            case 13:
                break;
            default:
                if (FSkipFallback > 0) --FSkipFallback;
                else r = ParseDestChar(c);
                break;
            }
        }
        if (r != wprOK) return r;
    }
}

namespace {
// The end of the plain bytes from i on (isPlainByte), eight bytes at a time: each test
// below flags the first byte that matches exactly (only bytes after it may be flagged
// wrongly), so the lowest flag is the end.
inline std::int32_t plainSpanEnd(const unsigned char* in, std::int32_t i, std::int32_t end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
        const auto zeroBytes = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
        while (i + 8 <= end) {
            std::uint64_t w;
            std::memcpy(&w, in + i, 8);
            // Bytes below 32 (bytes from 128 on have their high bit and never count), and
            // the three specials.
            const std::uint64_t special = ((w - ones * 32) & ~w & highs) | zeroBytes(w ^ (ones * '\\')) |
                                          zeroBytes(w ^ (ones * '{')) | zeroBytes(w ^ (ones * '}'));
            if (special) return i + std::countr_zero(special) / 8;
            i += 8;
        }
    }
    while (i < end && isPlainByte(in[i])) ++i;
    return i;
}
}  // namespace

bool TWPRtfReader::BodyRun() {
    // Plain bytes, "\'hh" escapes and the escaped braces and backslash give exactly the
    // characters the byte-by-byte path would append, with the same attribute; anything
    // else ends the run and is read the ordinary way. Line breaks and tabs in the file are
    // ignored there too; they end the run only for a progress report.
    const unsigned char* const in = InBuffer;
    const std::int32_t end = BufCount;
    const bool skipBreaks = FProgressStep == 0;
    // What the bytes at i give: the bytes they take (0: none of these) and the character,
    // -1 for one the body drops.
    const auto special = [&](std::int32_t i, int& ch) -> int {
        const unsigned char b = in[i];
        if (b == '\\') {
            if (i + 1 >= end) return 0;
            const unsigned char k = in[i + 1];
            if (k == '\'') {
                if (i + 3 >= end || !isHexDigit(in[i + 2]) || !isHexDigit(in[i + 3])) return 0;
                const int v = hexValue(in[i + 2]) << 4 | hexValue(in[i + 3]);
                // Codes the body drops (AppendChar): object codes and line ends.
                ch = v >= 4 && v != 10 && v != 13 ? v : -1;
                return 4;
            }
            ch = k == '{' ? FEscapeCode[0] : k == '}' ? FEscapeCode[1] : k == '\\' ? FEscapeCode[2] : -1;
            if (ch < 0) return 0;
            FAfterStar = false;
            return 2;
        }
        ch = -1;
        return skipBreaks && (b == 13 || b == 10 || b == 9) ? 1 : 0;
    };
    const std::int32_t start = BufIndex - 1;   // the byte the main loop read
    std::int32_t i = plainSpanEnd(in, start, end);
    const unsigned char* run = in + start;     // the buffer itself until a special byte comes
    std::int32_t n = i - start;
    int ch = -1;
    int took = i < end ? special(i, ch) : 0;
    if (took > 0) {
        unsigned char* const out = FRun.data();
        std::memcpy(out, run, static_cast<std::size_t>(n));
        run = out;
        while (took > 0) {
            if (ch >= 0) out[n++] = static_cast<unsigned char>(ch);
            i += took;
            const std::int32_t from = i;
            i = plainSpanEnd(in, i, end);
            std::memcpy(out + n, in + from, static_cast<std::size_t>(i - from));
            n += i - from;
            took = i < end ? special(i, ch) : 0;
        }
    }
    if (i == start) return false;
    BufIndex = i;
    LastReadAtEnd = false;
    if (n > 0) {
        ClearOneShot();
        try {
            AppendStagedRun(run, n);
        } catch (...) {
            Result = wprCharFailed;
        }
    }
    return true;
}

namespace {
// The parameter of a control word: its kept digits (at most 19) as a signed 32-bit value;
// nullopt when it does not fit.
std::optional<std::int32_t> rtfParameter(bool negative, const char* digits, int count) {
    std::uint64_t v = 0;
    for (int i = 0; i < count; ++i) v = v * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    if (negative) {
        if (v > 0x80000000ull) return std::nullopt;
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(v));
    }
    if (v > 0x7FFFFFFFull) return std::nullopt;
    return static_cast<std::int32_t>(v);
}
}  // namespace

namespace {
// The letters at b packed as TRtfKey::Of packs them, read as two words where the buffer
// (ending at limit) has room for them.
TRtfKey packedWord(const unsigned char* b, std::size_t n, const unsigned char* limit) {
    if constexpr (std::endian::native == std::endian::little) {
        if (n <= TRtfKey::MaxPacked && limit - b >= 16) {
            TRtfKey k;
            std::memcpy(&k.Lo, b, 8);
            std::memcpy(&k.Hi, b + 8, 8);
            if (n < 8) {
                k.Lo &= (std::uint64_t{1} << (8 * n)) - 1;
                k.Hi = 0;
            } else if (n < 16) {
                k.Hi &= (std::uint64_t{1} << (8 * (n - 8))) - 1;
            }
            k.Len = static_cast<std::uint32_t>(n);
            return k;
        }
    }
    return TRtfKey::Of(std::string_view(reinterpret_cast<const char*>(b), n));
}
}  // namespace

std::uint8_t TWPRtfReader::ParseKeyword() {
    // A word that ends inside the input buffer is scanned there in one pass; one that may
    // run past it takes the byte-by-byte path below.
    if (BufIndex < BufCount && InBuffer[BufIndex] >= 'a' && InBuffer[BufIndex] <= 'z') {
        const unsigned char* const b = InBuffer + BufIndex;
        const unsigned char* const e = InBuffer + BufCount;
        const unsigned char* q = b;
        // Upper-case letters inside a word belong to it: "\trftsWidth3" is one word that
        // no entry names, not "\trfts" followed by the text "Width3".
        while (q < e && isWordLetter(*q)) ++q;
        const std::size_t letters = static_cast<std::size_t>(q - b);
        const bool negative = q < e && *q == '-';
        if (negative) ++q;
        const unsigned char* const d = q;
        while (q < e && isDigit(*q)) ++q;
        if (q < e) {
            const int digits = static_cast<int>(std::min<std::ptrdiff_t>(q - d, 19));
            std::int32_t param = 0;
            if (q > d) {
                const auto v = rtfParameter(negative, reinterpret_cast<const char*>(d), digits);
                if (!v) return wprCharFailed;
                param = *v;
            }
            // The blank after a word belongs to it; any other byte is read again.
            BufIndex = static_cast<std::int32_t>(q - InBuffer) + (*q == ' ' ? 1 : 0);
            LastReadAtEnd = false;
            FParam = param;
            const std::string_view word(reinterpret_cast<const char*>(b), std::min<std::size_t>(letters, 29));
            return TranslateWord(word, packedWord(b, word.size(), InBuffer + InBufferSize), param, q > d);
        }
    }
    int c = NextChar();
    if (c < 0) return wprCharFailed;
    if (c >= 'A' && c <= 'Z') {
        // Not a keyword of the language, but other programs write words such as
        // "\ApplyBrkRules": the whole word is dropped, not read as text after a symbol.
        do c = NextChar();
        while ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
        if (c == '-') c = NextChar();
        while (c >= '0' && c <= '9') c = NextChar();
        if (c < 0) return wprCharFailed;
        if (c != ' ') UnreadChar();
        FAfterStar = false;
        return wprOK;
    }
    if (c < 'a' || c > 'z') {
        const char k = static_cast<char>(c);
        return TranslateKeyword(std::string_view(&k, 1), 0, false);
    }
    char word[30];
    int n = 0;
    while ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        if (n < 29) word[n++] = static_cast<char>(c);
        c = NextChar();
    }
    char digits[21];
    int d = 0;
    bool negative = false;
    if (c == '-') {
        negative = true;
        c = NextChar();
    }
    if (negative) digits[d++] = '-';
    int kept = 0;
    bool anyDigit = false;
    while (c >= '0' && c <= '9') {
        anyDigit = true;
        if (kept < 19) {
            digits[d++] = static_cast<char>(c);
            ++kept;
        }
        c = NextChar();
    }
    if (c < 0) return wprCharFailed;
    if (c != ' ') UnreadChar();
    std::int32_t param = 0;
    if (anyDigit) {
        const auto v = rtfParameter(negative, digits + (negative ? 1 : 0), kept);
        if (!v) return wprCharFailed;
        param = *v;
    }
    FParam = param;
    return TranslateKeyword(std::string_view(word, static_cast<std::size_t>(n)), param, anyDigit);
}

std::uint8_t TWPRtfReader::TranslateKeyword(std::string_view keyword, std::int32_t param, bool hasParam) {
    return TranslateWord(keyword, TRtfKey::Of(keyword), param, hasParam);
}

std::uint8_t TWPRtfReader::TranslateWord(std::string_view keyword, const TRtfKey& key, std::int32_t param,
                                         bool hasParam) {
    constexpr TRtfKey quote{'\'', 0, 1}, u{'u', 0, 1}, uc{'u' | 'c' << 8, 0, 2};
    if (key == quote) {
        FCharMode = 2;
        FHexDigits = 0;
        FHexValue = 0;
        return wprOK;
    }
    if (FSkipFallback > 0) {
        // A control word stands for one character of the fallback of "\u".
        --FSkipFallback;
        return wprOK;
    }
    if (key.Len <= 2 && hasParam) {
        if (key == u) return UnicodeChar(param);
        if (key == uc) {
            FUnicodeSkip = std::clamp(param, 0, 16);
            return wprOK;
        }
    }
    const TWPRtfSymbolTable& table = RtfSymbolTable();
    std::int32_t kind = 0, index = 0, value = param;
    bool found = false;
    if (keyword.size() <= TRtfKey::MaxPacked) {
        if (const TWPRtfSymbolTable::TEntry* e = table.Lookup(key)) {
            found = true;
            kind = e->Kind;
            index = e->Index;
            if (e->PassDefault || !hasParam) value = e->Default;
        }
    } else if (const TRtfSymbol* sym = table.Find(keyword)) {
        found = true;
        kind = sym->Kind;
        index = sym->Index;
        if (sym->PassDefault || !hasParam) value = sym->Default;
    }
    if (!found) {
        // Other programs switch underlining of every kind off with \ulnone, a word the
        // table does not hold; the text after it must not stay underlined.
        static const TRtfKey ulnone = TRtfKey::Of("ulnone");
        if (key == ulnone && !FAfterStar) {
            if (const std::uint8_t r = ApplyPropChange(ipUl, 0)) return r;
            return ApplyPropChange(ipUldb, 0);
        }
        if (FAfterStar) FDest = rdSkip;
        FAfterStar = false;
        return wprOK;
    }
    FAfterStar = false;
    switch (kind) {
    case rtfKindChar:
        // A backslash before a line end ends the paragraph, as "\par" does: some programs
        // end every paragraph so.
        if (index == 10) return ApplyPropChange(ipPar, 0);
        // "{", "}" and "\" are characters of whatever destination reads them.
        return ParseDestChar(index);
    case rtfKindDest:
        return ChangeDest(index);
    case rtfKindProp:
        return ApplyPropChange(index, value);
    case rtfKindSpecial:
        return ParseSpecialKeyword(index);
    default:
        return wprOK;
    }
}

std::uint8_t TWPRtfReader::UnicodeChar(std::int32_t param) {
    const std::int32_t code = param < 0 ? param + 65536 : param;
    if (code <= 0 || code > 0x10FFFF) return wprOK;
    const int b = UnicodeToCodePage(static_cast<char32_t>(code));
    // A character the code page lacks keeps its fallback.
    if (b <= 0) return wprOK;
    const std::uint8_t r = ParseDestChar(b);
    FSkipFallback = FUnicodeSkip;
    return r;
}

std::uint8_t TWPRtfReader::ParseSpecialKeyword(std::int32_t index) {
    switch (index) {
    case 1:
        // The byte count is honoured in every destination, so raw bytes never pass as RTF.
        if (FParam >= 1) {
            FCharMode = 1;
            FBinCount = FParam;
        }
        return wprOK;
    case 2:
        FCharMode = 2;
        FHexDigits = 0;
        FHexValue = 0;
        return wprOK;
    case 3:
        if (FDest != rdSkip) FAfterStar = true;
        return wprOK;
    default:
        return wprOK;
    }
}

// ---------------------------------------------------------------- groups

std::uint8_t TWPRtfReader::PushState() {
    FStarted = true;
    FSkipFallback = 0;
    if (static_cast<int>(FStack.size()) >= MaxDepth) {
        ++FOverflow;
        return wprOK;
    }
    TRtfGroupState s;
    s.Attr = CurrentAttr;
    s.Template = ParTemplate;
    s.Template.FirstLine = nullptr;
    s.Template.Next = s.Template.Prev = nullptr;
    s.Template.ParObjects = nullptr;
    s.Dest = FDest;
    s.CharMode = FCharMode;
    s.TabSetStarted = FTabSetStarted;
    s.InTable = FTable.InTable;
    s.UnicodeSkip = FUnicodeSkip;
    FStack.push_back(s);
    FCharMode = 0;
    ++FDepth;
    if (FStyleSheet) ++FStyleNesting;
    return wprOK;
}

std::uint8_t TWPRtfReader::PopState() {
    FSkipFallback = 0;
    if (FOverflow > 0) {
        --FOverflow;
        return wprOK;
    }
    if (FStack.empty()) return 2;
    TRtfGroupState s = FStack.back();

    if (FStyleSheet && --FStyleNesting == 1) StylesheetEntryEnd();
    if (s.DataGroup) EndGroupAction(FDest);
    else if (s.Dest != FDest) EndGroupAction(FDest);

    if (FBookmarkActive && FBookmarkIndex == 32000 && FDest == rdBookmarkStart && s.Dest != rdBookmarkStart) {
        while (!FBookmarkName.empty() && FBookmarkName.back() == ' ') FBookmarkName.pop_back();
        int index = -1;
        for (std::size_t i = 0; i < Document->BookmarkNames.size(); ++i)
            if (SameText(Document->BookmarkNames[i], FBookmarkName)) {
                index = static_cast<int>(i);
                break;
            }
        if (index < 0 && Document->BookmarkNames.size() < 0xFFFF) {
            Document->BookmarkNames.push_back(FBookmarkName);
            index = static_cast<int>(Document->BookmarkNames.size()) - 1;
        }
        FBookmarkIndex = index;
        if (index >= 0) {
            for (TAttr* a : {&CurrentAttr, &s.Attr}) {
                a->Style |= afsBookmark;
                a->Tag = static_cast<std::uint16_t>(index);
            }
        } else {
            FBookmarkActive = false;
        }
    }

    if (s.Template.BorderSides == 0 && CurPar && CurPar->Prev && CurPar->Prev->BorderSides)
        CurPar->Prev->BorderSides |= brdGroupEnd;

    CurrentAttr = s.Attr;
    // An active bookmark outlives the group it started in, until its "\bkmkend".
    if (FBookmarkActive && FBookmarkIndex >= 0 && FBookmarkIndex < 32000) {
        CurrentAttr.Style |= afsBookmark;
        CurrentAttr.Tag = static_cast<std::uint16_t>(FBookmarkIndex);
    }
    {
        PTLine first = ParTemplate.FirstLine;
        PTParagraph next = ParTemplate.Next, prev = ParTemplate.Prev;
        TParObject* objs = ParTemplate.ParObjects;
        ParTemplate = s.Template;
        ParTemplate.FirstLine = first;
        ParTemplate.Next = next;
        ParTemplate.Prev = prev;
        ParTemplate.ParObjects = objs;
    }
    FDest = s.Dest;
    FCharMode = s.CharMode;
    FTabSetStarted = s.TabSetStarted;
    FUnicodeSkip = s.UnicodeSkip;
    if (FTable.InTable && !s.InTable) StoreRowRecord();
    FTable.InTable = s.InTable;
    if (FTable.CellBorderSeen && CurPar) {
        CurPar->BorderSides = CurPar->BorderStyle = CurPar->BorderWidth = 0;
        CurPar->CellBorderColors = CurPar->BorderColor = CurPar->BorderSpacing = 0;
        // Once the table's group has ended, the borders of later paragraphs are their own.
        if (!FTable.InTable) FTable.CellBorderSeen = false;
    }
    FStack.pop_back();
    --FDepth;
    if (FDepth < 0) return 2;
    if (CurPar && LineLength == 0 && CurLine == CurPar->FirstLine) {
        CurPar->ShadingColors = ParTemplate.ShadingColors;
        CurPar->Shading = ParTemplate.Shading;
        // A paragraph begun inside a border or tab group that ends before its first
        // character lies outside that group, unless it was given borders or tabs itself.
        // In a table too for tabs: a cell's group ends after its "\cell", and the next
        // cell does not take the tab stops of the one before (its borders come from the
        // row definition).
        if (!FTable.InTable && !(CurPar->Flags & parTableCell) && FFirstBorderWord) CopyBorderBytes(*CurPar, ParTemplate);
        if (!FOwnTabs) CurPar->TabSet = ParTemplate.TabSet;
    }
    return wprOK;
}

std::uint8_t TWPRtfReader::EndGroupAction(std::uint8_t dest) {
    switch (dest) {
    case rdHeader:
    case rdFooter:
        RestoreBodyPosition();
        break;
    case rdFieldInst:
        ApplyFieldInst();
        FFieldInst.clear();
        FFieldQuotes = FFieldSwitch = false;
        break;
    case rdField:
        FPendingInsertPoint = 0;
        FPendingAutomatic = 0;
        break;
    case rdStyleSheet:
        FStyleSheet = false;
        FStyleNesting = 0;
        break;
    case rdPicture:
    case rdPictureFile:
        if (FPict.Data) {
            FlushStaging();
            if (dest == rdPictureFile) InsertPictureFile(FPict.FileName, FPict.GoalWidth, FPict.GoalHeight);
            else InsertPicture(std::string(), 0, 0);
        }
        ClearPicture();
        break;
    default:
        break;
    }
    return wprOK;
}

// ---------------------------------------------------------------- destinations

std::uint8_t TWPRtfReader::ChangeDest(std::int32_t index) {
    if (FDest == rdSkip) return wprOK;
    const bool textDest = FDest == rdText || FDest == rdHeader || FDest == rdFooter || FDest == rdField;
    const bool attrs = CurLine && CurLine->Attrs;
    switch (index) {
    case rdcPict:
    case rdcPicFile:
    case rdcRazevaz:
        ClearPicture();
        FPict.Data = std::make_unique<TMemoryStream>();
        FPict.ObjectStream = index == rdcRazevaz;
        if (FPict.ObjectStream) ClearOneShot();
        FDest = index == rdcPicFile ? rdPictureFile : rdPicture;
        if (!FStack.empty()) FStack.back().DataGroup = true;
        return wprOK;
    case rdcFontTable:
        FDest = rdFontTable;
        return wprOK;
    case rdcColorTable:
        FDest = rdColorTable;
        FColorCount = 0;
        FRed = FGreen = FBlue = 0;
        return wprOK;
    case rdcTitle:
        FDest = Header->Title.empty() ? rdTitle : rdSkip;
        return wprOK;
    case rdcComment:
        FDest = Header->Comment.empty() ? rdComment : rdSkip;
        return wprOK;
    case rdcSubject:
        FDest = Header->Subject.empty() ? rdSubject : rdSkip;
        return wprOK;
    case rdcFootnote: {
        if (!attrs || !textDest) {
            FDest = rdSkip;
            return wprOK;
        }
        FFootnote = Document->AddLinkRecord('#', 1, std::string());
        FFootnoteStarted = false;
        ++FFootnotes;
        FDest = rdFootnote;
        PTLine line = nullptr;
        int i = 0;
        if (LastStoredChar(line, i)) {
            TAttr& a = line->Attrs[i];
            a.Style = (a.Style & ~afsSuper) | afsIsFootnote;
            a.Tag = FFootnote->Id;
            FFootnote->Mark = static_cast<char>(line->Text[i]);
        } else {
            FFootnote->Mark = '?';
        }
        return wprOK;
    }
    case rdcField:
        FDest = attrs && textDest ? rdField : rdSkip;
        FPendingInsertPoint = FPendingAutomatic = 0;
        return wprOK;
    case rdcFldInst:
        FFieldInst.clear();
        FFieldQuotes = FFieldSwitch = false;
        FDest = attrs ? rdFieldInst : rdSkip;
        return wprOK;
    case rdcBkmkStart:
        FDest = rdBookmarkStart;
        FBookmarkName.clear();
        FBookmarkIndex = 32000;
        FBookmarkActive = true;
        return wprOK;
    case rdcBkmkEnd:
        if (FBookmarkIndex >= 0 && FBookmarkIndex < static_cast<std::int32_t>(Document->BookmarkNames.size()) &&
            !FBookmarkName.empty() &&
            !SameText(Document->BookmarkNames[static_cast<std::size_t>(FBookmarkIndex)], FBookmarkName))
            Document->BookmarkNames[static_cast<std::size_t>(FBookmarkIndex)] = FBookmarkName;
        // The states the group ends restore lose the bookmark too, or it would come back.
        {
            const auto end = [](TAttr& a) {
                if (!(a.Style & afsBookmark)) return;
                a.Style &= ~afsBookmark;
                a.Tag = 0;
            };
            end(CurrentAttr);
            for (TRtfGroupState& g : FStack) end(g.Attr);
        }
        FDest = rdSkip;
        FBookmarkActive = false;
        FBookmarkIndex = -1;
        return wprOK;
    case rdcHeader:
    case rdcFooter: {
        const bool header = index == rdcHeader;
        if ((header ? FHeaderRead : FFooterRead) || FBody.Saved || Inserting != 0 || !textDest) {
            FDest = rdSkip;
            return wprOK;
        }
        (header ? FHeaderRead : FFooterRead) = true;
        SaveBodyPosition();
        PTParagraph chain = nullptr;
        StartNewChainFor(chain);
        (header ? HeaderChain : FooterChain) = chain;
        FDest = header ? rdHeader : rdFooter;
        return wprOK;
    }
    case rdcStyleSheet:
        FDest = rdStyleSheet;
        FStyleSheet = true;
        FStyleNesting = 1;
        FStyle = TWPStyleRec{};
        return wprOK;
    case rdcInfo:
        FDest = rdInfo;
        return wprOK;
    default:
        FDest = rdSkip;
        return wprOK;
    }
}

bool TWPRtfReader::LastStoredChar(PTLine& line, int& index) {
    if (!CurLine || !CurLine->Attrs) return false;
    if (LineLength > 0) {
        line = CurLine;
        index = LineLength - 1;
        return true;
    }
    if (CurLine->Prev && CurLine->Prev->Length > 0 && CurLine->Prev->Attrs) {
        line = CurLine->Prev;
        index = line->Length - 1;
        return true;
    }
    return false;
}

std::uint8_t TWPRtfReader::ParseDestChar(int c) {
    const bool raw = FCharMode == 1;
    if (raw && --FBinCount < 1) FCharMode = 0;
    switch (FDest) {
    case rdText:
    case rdHeader:
    case rdFooter:
        return AppendChar(c);
    case rdField:
        FieldResultChar(c);
        return wprOK;
    case rdFieldInst:
        FieldInstChar(c);
        return wprOK;
    case rdFootnote:
        FootnoteChar(c);
        return wprOK;
    case rdFontTable:
        if (c == ';') FontTableEntryEnd();
        else if (c >= 32 && c <= 255 && !(c == ' ' && FDocProp.FontName.empty()))
            appendBounded(FDocProp.FontName, c, MaxNameLength);
        return wprOK;
    case rdPicture:
        // Raw "\bin" bytes are data bytes; otherwise only hexadecimal digits count.
        if (raw && FPict.Data) {
            FPict.Staging[static_cast<std::size_t>(FPict.StagingCount++)] = static_cast<unsigned char>(c);
            if (FPict.StagingCount == static_cast<std::int32_t>(FPict.Staging.size())) FlushStaging();
        } else if (isHexDigit(c)) {
            PictureDigit(c);
        }
        return wprOK;
    case rdPictureFile:
        if (c == '"') FPict.InQuotes = !FPict.InQuotes;
        else if (FPict.InQuotes && c >= 32 && c <= 255) appendBounded(FPict.FileName, c, 256);
        return wprOK;
    case rdTitle:
    case rdComment:
    case rdSubject: {
        if (c < 32 && c != 9) return wprOK;
        if (c > 255) return wprOK;
        std::string& s = FDest == rdTitle ? Header->Title : FDest == rdComment ? Header->Comment : Header->Subject;
        appendBounded(s, c, MaxInfoLength);
        return wprOK;
    }
    case rdBookmarkStart:
        // Blanks inside a name are part of it (pages name anchors "Part 2"); those before it
        // are not, and those after it go when the name is complete.
        if (c == 32 && FBookmarkName.empty()) return wprOK;
        if (c >= 32 && c <= 255) appendBounded(FBookmarkName, c, MaxNameLength);
        return wprOK;
    case rdStyleSheet:
        if (c >= 32 && c <= 255) appendBounded(FStyle.Name, c, MaxNameLength);
        return wprOK;
    default:
        return wprOK;
    }
}

std::uint8_t TWPRtfReader::AppendChar(int c) {
    if (c == 1010) c = 10;
    else if (c == 10 || c == 13) return wprOK;
    // Only pictures and fields make object characters; codes 1 to 3 from the file would
    // point at whatever object number the attribute carries.
    if (c < 4 || c > 255) return wprOK;
    ClearOneShot();
    PutChar(static_cast<unsigned char>(c));
    return wprOK;
}

void TWPRtfReader::PutChar(unsigned char c) {
    // PrintChar of the base, which also stores the line break (10) "\line" gives.
    try {
        AppendStaged(c);
    } catch (...) {
        Result = wprCharFailed;
    }
}

void TWPRtfReader::AddObjectChar(std::uint16_t number) {
    const TAttr saved = CurrentAttr;
    CurrentAttr.Style |= afsIsObject;
    CurrentAttr.Style &= ~(afsIsInsertpoint | afsAutomatic | afsBookmark);
    CurrentAttr.Tag = number;
    PutChar(WPObjectChar);
    CurrentAttr = saved;
}

void TWPRtfReader::FieldResultChar(int c) {
    if (c == 10 || c == 13) return;
    if (FPendingInsertPoint == 0 && FPendingAutomatic == 0) {
        AppendChar(c);
        return;
    }
    const TAttr saved = CurrentAttr;
    if (FPendingInsertPoint != 0) {
        CurrentAttr.Style = (CurrentAttr.Style | afsIsInsertpoint) & ~afsAutomatic;
        CurrentAttr.Tag = static_cast<std::uint16_t>(FPendingInsertPoint);
        FPendingAutomatic = FPendingInsertPoint;
        FPendingInsertPoint = 0;
    } else {
        CurrentAttr.Style = (CurrentAttr.Style | afsAutomatic) & ~afsIsInsertpoint;
        CurrentAttr.Tag = static_cast<std::uint16_t>(FPendingAutomatic);
    }
    AppendChar(c);
    CurrentAttr = saved;
}

void TWPRtfReader::FieldInstChar(int c) {
    if (c > 255 || c < 1) return;
    if (FFieldQuotes) {
        appendBounded(FFieldInst, c, MaxFieldInstruction);
        if (c == '"') FFieldQuotes = false;
        return;
    }
    if (FFieldSwitch) {
        if (c >= 33) return;
        FFieldSwitch = false;
    }
    if (c == '\\') {
        FFieldSwitch = true;
        return;
    }
    if (c == '"') FFieldQuotes = true;
    if (c == ' ' && FFieldInst.empty()) return;
    appendBounded(FFieldInst, c, MaxFieldInstruction);
}

void TWPRtfReader::FootnoteChar(int c) {
    if (!FFootnote || c < 1 || c > 255 || c == 10 || c == 13) return;
    if (!FFootnoteStarted) {
        if (c == ' ' || c == static_cast<unsigned char>(FFootnote->Mark)) return;
        FFootnoteStarted = true;
    }
    FFootnote->Text.push_back(static_cast<char>(c));
}

// ---------------------------------------------------------------- tables of the header

void TWPRtfReader::ColorTableEntryEnd() {
    const std::int32_t n = FColorCount++;
    if (n < 16) {
        const TColor color = static_cast<TColor>(FRed | FGreen << 8 | FBlue << 16);
        if (!Header->NoColorMatching) {
            int index = 0;
            Header->ColorIndex(color, index);
            ColorMap16[static_cast<std::size_t>(n)] = index >= 0 && index < WPColorCount ? index : 0;
            ColorMap16[0] = 0;
        } else {
            // A whole load takes the file's table slot by slot, so that writing the text
            // again gives the same table and the same colour numbers.
            Header->SetColor(n, color);
            ColorMap16[static_cast<std::size_t>(n)] = n;
        }
        if (n == 15) FColorTable16 = true;
    }
    FRed = FGreen = FBlue = 0;
}

void TWPRtfReader::FontTableEntryEnd() {
    const std::int32_t n = FDocProp.FontNumber;
    const std::string name = trimmedName(FDocProp.FontName);
    if (n >= 0 && n <= 98 && !name.empty()) {
        const int index = Header->AddFont(name);
        FDocProp.FontMap[static_cast<std::size_t>(n)] = index;
        Header->FontCharsets[static_cast<std::size_t>(index)] = FDocProp.Charset;
        if (n == 0) CurrentAttr.FontIndex = static_cast<std::uint8_t>(index);
    }
    FDocProp.FontNumber = 0;
    FDocProp.Charset = 0;
    FDocProp.FontName.clear();
}

void TWPRtfReader::StylesheetEntryEnd() {
    // An entry of a kind the reader skips ("\*\ts" table styles) read nothing of itself: kept,
    // it would stand for paragraph style 0 in place of the real one.
    if (FDest == rdSkip) {
        FStyle = TWPStyleRec{};
        return;
    }
    TWPStyleRec rec = FStyle;
    rec.Name = trimmedName(rec.Name).substr(0, 40);
    rec.Attr = CurrentAttr;
    rec.Par.FirstLine = nullptr;
    rec.Par.Next = rec.Par.Prev = nullptr;
    rec.Par.ParObjects = nullptr;
    if (FNextStyleId < 0x7FFFFFFF) Document->StyleList.AddWithId(FNextStyleId++, rec.Name, &rec);
    FStyle = TWPStyleRec{};
}

// The newest paragraph style of that number. Character and section styles carry no "\s" of
// their own, so their paragraph number 0 is none and never names the normal style.
const TWPStyleRec* TWPRtfReader::ParagraphStyle(std::int32_t number) const {
    for (auto* n = Document->StyleList.First; n; n = n->Next) {
        const TWPStyleRec* r = n->Rec.get();
        if (r && r->Numbers[1] == number && r->Numbers[0] == 0 && r->Numbers[2] == 0) return r;
    }
    return nullptr;
}

void TWPRtfReader::StoreRowRecord() {
    if (FTable.RowId == 0) return;
    if (TWPRowRec* rec = Document->RowList.RecordOf(FTable.RowId)) {
        rec->Left = FTable.Left;
        rec->Right = FTable.Remainder;
        rec->Gap = FTable.Gap;
    }
}

// ---------------------------------------------------------------- header and footer chains

void TWPRtfReader::StartNewChainFor(PTParagraph& chain) {
    StartNewChain();
    chain = CurPar;
    StartParagraphFill();
    CurPar->Flags |= parNeedsReformat;
    FTabSetStarted = false;
    FFirstBorderWord = true;
}

void TWPRtfReader::SaveBodyPosition() {
    FBody.Par = CurPar;
    FBody.Line = CurLine;
    FBody.LineLength = LineLength;
    FBody.ParLength = ParLength;
    FBody.ParCounter = ParCounter;
    FBody.Saved = true;
}

void TWPRtfReader::RestoreBodyPosition() {
    if (!FBody.Saved) return;
    PackLines();
    CurPar = FBody.Par;
    CurLine = FBody.Line;
    LineLength = FBody.LineLength;
    ParLength = FBody.ParLength;
    ParCounter = FBody.ParCounter;
    FBody = {};
}

// ---------------------------------------------------------------- pictures and objects

void TWPRtfReader::ClearPicture() { FPict = TReadPicture{}; }

void TWPRtfReader::PictureDigit(int c) {
    if (!FPict.Data) return;
    const int v = hexValue(c);
    if (FPict.PendingDigit < 0) {
        FPict.PendingDigit = v;
        return;
    }
    FPict.Staging[static_cast<std::size_t>(FPict.StagingCount++)] = static_cast<unsigned char>(FPict.PendingDigit << 4 | v);
    FPict.PendingDigit = -1;
    if (FPict.StagingCount == static_cast<std::int32_t>(FPict.Staging.size())) FlushStaging();
}

void TWPRtfReader::FlushStaging() {
    if (FPict.Data && FPict.StagingCount > 0) FPict.Data->Write(FPict.Staging.data(), FPict.StagingCount);
    FPict.StagingCount = 0;
}

PTTextObj TWPRtfReader::AddObject(TWPObject* obj) {
    PTTextObj rec = Document->AddTextObj(obj);
    if (!rec) {
        FreeObject(obj);
        return nullptr;
    }
    obj->Text = Document;
    return rec;
}

void TWPRtfReader::PlaceObject(PTTextObj rec, std::int32_t widthTW, std::int32_t heightTW) {
    rec->WidthTW = widthTW;
    rec->HeightTW = heightTW;
    rec->Anchor = FPict.Anchor;
    rec->AnchorPar = ParCounter;
    rec->RelX = FPict.X;
    rec->RelY = FPict.Y;
    if (rec->Obj) rec->Name = rec->Obj->Extra.substr(0, 60);
    if (rec->Anchor == 0) AddObjectChar(rec->Number);
}

std::uint8_t TWPRtfReader::InsertPicture(const std::string& fileName, std::int32_t width, std::int32_t height) {
    if (!CurLine || !CurLine->Attrs) return wprOK;
    if (!fileName.empty()) InsertPictureFile(fileName, width, height);
    else if (FPict.ObjectStream) InsertObjectStream();
    else InsertStandardPicture();
    return wprOK;
}

void TWPRtfReader::InsertPictureFile(const std::string& name, std::int32_t width, std::int32_t height) {
    if (!CurLine || !CurLine->Attrs || name.empty()) return;
    const std::string ext = UpperCase(ExtractFileExt(name));
    TWPObject* obj = nullptr;
    try {
        obj = CreateObjectForExt(nullptr, ext);
    } catch (...) {
        obj = nullptr;
    }
    // An extension no class serves adds nothing.
    if (!obj) return;
    obj->FileName = name;
    obj->StreamName = name;
    obj->SetDataType(ext.size() > 1 ? ext.substr(1) : std::string());
    if (width > 0 && height > 0) {
        obj->WidthTW = width;
        obj->HeightTW = height;
    }
    PTTextObj rec = AddObject(obj);
    if (rec) PlaceObject(rec, obj->WidthTW, obj->HeightTW);
}

void TWPRtfReader::InsertObjectStream() {
    TMemoryStream& data = *FPict.Data;
    std::int32_t tag = 0, w = 0, h = 0;
    std::string name;
    TWPObject* obj = TWPObject::CreateFromStream(nullptr, data, tag, name, w, h);
    PTTextObj rec = nullptr;
    bool failed = false;
    if (obj) {
        if (!obj->ObjName.empty() && !obj->NeverShared && Document->FindTextObjByName(obj->ObjName)) {
            FreeObject(obj);
            obj = nullptr;
        } else {
            try {
                obj->LoadFromStream(&data);
                obj->AfterStreamLoad();
            } catch (...) {
                // A damaged object is left out; the rest of the document still reads.
                FreeObject(obj);
                obj = nullptr;
                failed = true;
            }
            if (obj) {
                rec = AddObject(obj);
                if (rec) {
                    w = obj->WidthTW;
                    h = obj->HeightTW;
                }
            }
        }
    }
    if (!rec && !failed && !name.empty()) {
        PTTextObj existing = Document->FindTextObjByName(name);
        if (existing && existing->Obj && !existing->Obj->NeverShared) rec = Document->AddTextObj(existing->Obj);
    }
    if (!rec) return;
    PlaceObject(rec, w, h);
    // The standard copy the writer puts directly after the stream is not read a second time.
    FObjectJustInserted = true;
}

void TWPRtfReader::InsertStandardPicture() {
    if (FObjectJustInserted) {
        FObjectJustInserted = false;
        return;
    }
    const std::string ext = FPict.Kind == 0 ? ".WMF" : ".BMP";
    TWPObject* obj = nullptr;
    try {
        obj = CreateObjectForExt(nullptr, ext);
    } catch (...) {
        obj = nullptr;
    }
    // Goal sizes in twips, scaled; otherwise the picture's own size (metafiles in 0.01 mm,
    // bitmaps in pixels at 96 per inch).
    const auto size = [&](std::int32_t goal, std::int32_t own, std::int32_t scale) {
        std::int64_t v = goal > 0 ? goal : own > 0 ? (FPict.Kind == 0 ? own * std::int64_t{567} / 1000 : own * std::int64_t{15}) : 1440;
        if (scale > 0) v = v * scale / 100;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 1, 31680));
    };
    const std::int32_t w = size(FPict.GoalWidth, FPict.Width, FPict.ScaleX);
    const std::int32_t h = size(FPict.GoalHeight, FPict.Height, FPict.ScaleY);
    if (!obj) {
        // No picture class is registered: the picture keeps its place and size as a plain
        // object, which paints its frame.
        try {
            obj = CreateObjectByClassName(nullptr, "TWPObject");
        } catch (...) {
            return;
        }
        obj->WidthTW = w;
        obj->HeightTW = h;
    } else {
        obj->SetDataType(ext.substr(1));
        obj->FileName = FPict.FileName;
        struct ReaderLink {
            TWPObject* o;
            ~ReaderLink() { o->ReaderWriter = nullptr; }
        } link{obj};
        obj->ReaderWriter = this;
        FPict.Data->SetPosition(0);
        try {
            obj->ReadRTF(FPict.Data.get());
        } catch (...) {
            // A damaged picture is inserted without graphic; it paints its placeholder.
        }
        if (obj->WidthTW <= 0 || obj->HeightTW <= 0) {
            obj->WidthTW = w;
            obj->HeightTW = h;
        }
    }
    PTTextObj rec = AddObject(obj);
    if (rec) PlaceObject(rec, obj->WidthTW, obj->HeightTW);
}

// ---------------------------------------------------------------- fields

std::uint8_t TWPRtfReader::ApplyFieldInst() {
    const std::string& s = FFieldInst;
    const auto startsWith = [&](std::string_view p) { return s.compare(0, p.size(), p) == 0; };
    const auto wordAfter = [&](std::size_t i) {
        while (i < s.size() && s[i] == ' ') ++i;
        std::string w;
        if (i < s.size() && s[i] == '"') {
            const std::size_t end = s.find('"', i + 1);
            w = s.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        } else {
            while (i < s.size() && static_cast<unsigned char>(s[i]) >= 33) w.push_back(s[i++]);
        }
        return w;
    };
    if (startsWith("MERGEFIELD ")) {
        const std::string name = wordAfter(11);
        if (name.empty()) return wprOK;
        int id = Document->NameList.IdOfName(name);
        if (id == 0) id = Document->NameList.Add(name, nullptr);
        FPendingInsertPoint = id > 0 && id <= 0xFFFF ? id : 0;
        FPendingAutomatic = 0;
        return wprOK;
    }
    if (startsWith("INCLUDEPICTURE ") || startsWith("IMPORT ")) {
        const std::string raw = wordAfter(startsWith("IMPORT ") ? 7 : 15);
        // Up to four backslashes in a row stand for one: the picture object doubles them
        // twice, another program's field escape once.
        std::string name;
        for (std::size_t i = 0; i < raw.size();) {
            if (raw[i] != '\\') {
                name.push_back(raw[i++]);
                continue;
            }
            std::size_t run = 0;
            while (i < raw.size() && raw[i] == '\\') {
                ++run;
                ++i;
            }
            name.append((run + 3) / 4, '\\');
        }
        if (FObjectJustInserted) {
            FObjectJustInserted = false;
        } else {
            InsertPictureFile(name, FPict.GoalWidth, FPict.GoalHeight);
        }
        FPict.GoalWidth = FPict.GoalHeight = 0;
        return wprOK;
    }
    std::size_t i = 0;
    std::string fieldName;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 33) fieldName.push_back(s[i++]);
    while (i < s.size() && s[i] == ' ') ++i;
    std::string mask;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 33) mask.push_back(s[i++]);
    if (fieldName.empty() || !CurLine || !CurLine->Attrs) return wprOK;
    const std::string objName = "#" + fieldName + "FIELD";
    PTTextObj rec = Document->FindTextObjByName(objName);
    if (!rec) {
        TWPObject* obj = nullptr;
        try {
            obj = CreateObjectByClassName(nullptr, "TWPObjectField");
        } catch (...) {
            return wprOK;
        }
        auto* field = dynamic_cast<TWPObjectField*>(obj);
        if (!field) {
            FreeObject(obj);
            return wprOK;
        }
        field->FieldName = fieldName;
        field->FieldMask = mask;
        field->ObjName = objName;
        rec = AddObject(field);
        if (!rec) return wprOK;
    }
    ClearOneShot();
    AddObjectChar(rec->Number);
    return wprOK;
}

// ---------------------------------------------------------------- registration

void RegisterWPReadRTF() {
    TWPRtfSymbolTable& table = RtfSymbolTable();
    if (table.Count() == 0) BuildRtfSymbolTable(table);
    RegisterTextReaderClass("TWPRTFReader", [] { return std::make_unique<TWPRtfReader>(); });
}
