#include "formats/WPReadHT.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"

// ---------------------------------------------------------------- tag table

void THTMLSymbolTable::AddHTMLSymbol(std::string_view name, std::uint8_t kind, std::uint8_t value,
                                     std::uint8_t sub) {
    if (FCount >= Capacity) throw Exception("HTSymCount too small");
    const int index = FCount++;
    THTMLSymbol& s = FEntries[static_cast<std::size_t>(index)];
    s.Name = std::string(name.substr(0, 9));
    s.Kind = kind;
    s.Value = value;
    s.Sub = sub;
    FNextSame[static_cast<std::size_t>(index)] = NoEntry;
    std::uint8_t* link = &FFirst[s.Name.empty() ? 0 : static_cast<unsigned char>(s.Name[0])];
    while (*link != NoEntry) link = &FNextSame[*link];
    *link = static_cast<std::uint8_t>(index);
}

const THTMLSymbol* THTMLSymbolTable::Find(std::string_view name) const {
    for (std::uint8_t i = FFirst[name.empty() ? 0 : static_cast<unsigned char>(name[0])]; i != NoEntry; i = FNextSame[i]) {
        const THTMLSymbol& e = FEntries[i];
        if (e.Name.size() == name.size() && std::equal(name.begin(), name.end(), e.Name.begin())) return &e;
    }
    return nullptr;
}

void WPAddHTMLSymbols(THTMLSymbolTable& t) {
    t.AddHTMLSymbol("body", 0, 0, 0);
    t.AddHTMLSymbol("title", 0, 1, 0);
    t.AddHTMLSymbol("b", 6, 1, 0);
    t.AddHTMLSymbol("strong", 6, 1, 0);
    t.AddHTMLSymbol("u", 6, 2, 0);
    t.AddHTMLSymbol("i", 6, 3, 0);
    t.AddHTMLSymbol("sub", 6, 4, 0);
    t.AddHTMLSymbol("sup", 6, 5, 0);
    t.AddHTMLSymbol("pre", 6, 6, 0);
    t.AddHTMLSymbol("font", 6, 7, 0);
    t.AddHTMLSymbol("small", 6, 8, 0);
    t.AddHTMLSymbol("table", 7, 0, 0);
    t.AddHTMLSymbol("tr", 7, 1, 0);
    t.AddHTMLSymbol("left", 5, 0, 0);
    t.AddHTMLSymbol("center", 5, 1, 0);
    t.AddHTMLSymbol("right", 5, 2, 0);
    t.AddHTMLSymbol("justified", 5, 3, 0);
    t.AddHTMLSymbol("img", 3, 0, 0);
    t.AddHTMLSymbol("a", 4, 0, 0);
    t.AddHTMLSymbol("ul", 8, 1, 0);
    t.AddHTMLSymbol("ol", 8, 2, 0);
    t.AddHTMLSymbol("p", 1, 0, 0);
    t.AddHTMLSymbol("li", 1, 1, 0);
    t.AddHTMLSymbol("td", 1, 2, 1);
    t.AddHTMLSymbol("th", 1, 2, 2);
    for (int n = 1; n <= 8; ++n) {
        t.AddHTMLSymbol(std::string("h") + static_cast<char>('0' + n), 1, 3, static_cast<std::uint8_t>(n));
    }
    t.AddHTMLSymbol("br", 2, 0, 0);
    t.AddHTMLSymbol("hr", 10, 1, 0);
}

namespace {
THTMLSymbolTable* gSymbols = nullptr;

bool isBlank(int c) { return c >= 0 && c <= 32; }

std::string lowerAscii(std::string s) {
    for (char& ch : s) ch = static_cast<char>(CharLowerA(static_cast<unsigned char>(ch)));
    return s;
}

TColor rgbOf(int r, int g, int b) {
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

std::int64_t distance2(TColor a, TColor b) {
    const std::int64_t dr = (a & 0xFF) - (b & 0xFF);
    const std::int64_t dg = ((a >> 8) & 0xFF) - ((b >> 8) & 0xFF);
    const std::int64_t db = ((a >> 16) & 0xFF) - ((b >> 16) & 0xFF);
    return dr * dr + dg * dg + db * db;
}
}  // namespace

const THTMLSymbolTable& HTMLSymbolTable() {
    if (!gSymbols) {
        auto t = std::make_unique<THTMLSymbolTable>();
        WPAddHTMLSymbols(*t);
        gSymbols = t.release();
    }
    return *gSymbols;
}

// ---------------------------------------------------------------- values

int TWPHTMLReader::ReferenceByte(std::int64_t n) {
    // 1 to 3 are the engine's own marks (1 stands for an object); only object tags make them.
    if (n <= 3 || n > 0x10FFFF) return -1;
    const int b = UnicodeToCodePage(static_cast<char32_t>(n));
    if (b >= 0) return b;
    // Older pages wrote the byte itself.
    return n <= 255 ? static_cast<int>(n) : -1;
}

std::int32_t TWPHTMLReader::ParseNumber(std::string_view value, std::int32_t def) {
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    std::int64_t n = 0;
    bool any = false;
    for (; i < value.size() && value[i] != ' '; ++i) {
        const char c = value[i];
        if (c < '0' || c > '9') continue;
        any = true;
        n = std::min<std::int64_t>(n * 10 + (c - '0'), std::numeric_limits<std::int32_t>::max());
    }
    return any ? static_cast<std::int32_t>(n) : def;
}

std::string TWPHTMLReader::DecodeAttrValue(std::string_view raw, std::size_t limit) {
    std::string out;
    out.reserve(std::min(raw.size(), limit));
    for (std::size_t i = 0; i < raw.size() && out.size() < limit; ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const std::size_t semi = raw.find(';', i + 1);
        if (semi == std::string_view::npos || semi - i - 1 > static_cast<std::size_t>(MaxEntityName)) {
            out += '&';
            continue;
        }
        const std::string name = lowerAscii(std::string(raw.substr(i + 1, semi - i - 1)));
        int c = -2;   // -2: not a reference this decodes
        if (name == "amp") c = '&';
        else if (name == "lt") c = '<';
        else if (name == "gt") c = '>';
        else if (name == "quot") c = '"';
        else if (name.size() > 1 && name[0] == '#' &&
                 std::all_of(name.begin() + 1, name.end(), [](char d) { return d >= '0' && d <= '9'; })) {
            std::size_t pos = 1;
            c = ReferenceByte(parseDecimalSaturating(name, pos, false).value_or(0));
        }
        if (c == -2) {
            out += '&';
            continue;
        }
        if (c >= 0) out += static_cast<char>(c);
        i = semi;
    }
    return out;
}

// ---------------------------------------------------------------- construction and state

TWPHTMLReader::TWPHTMLReader() : FSymbols(&HTMLSymbolTable()) {}

bool TWPHTMLReader::LoadBackground(TPicture*&, const std::string&) { return false; }

void TWPHTMLReader::ResetState() {
    FTagName.clear();
    FAttrCount = 0;
    FPending = 0;
    FAtStart = true;
    FPre = false;
    FInTitle = false;
    FAfterCR = false;
    FAttrStack.clear();
    FInAnchor = false;
    FLinkTarget.clear();
    FAnchorName.clear();
    FColorsUsed = 0;
    FBulletFont = -1;
    FStoredTags = 0;
    FActiveObject = nullptr;
    PreserveBlanks = false;
    FBreak = false;
    FParOpened = false;
    FRestore = false;
    FHeadingEnded = false;
    FInHeading = false;
    FAutoPar = false;
    FItemPar = FItemMarkLength = -1;
    FListDepth = 0;
    FListIndent = 0;
    FColumns = 0;
    FColumn = 0;
    FCellOffset = 0;
    FBorder = false;
    FNested = 0;
    FNestedEnded = false;
    FTableOpen = false;
    FInTable = false;
    FRowSpans.fill(0);
    FLastRowId = 0;
    if (Document) {
        for (auto* n = Document->RowList.First; n; n = n->Next) FLastRowId = std::max(FLastRowId, n->Id);
    }
    FUtf8 = false;
    FTitleRead = false;
    FBookmarkIndex.clear();
    if (Document) {
        const auto& names = Document->BookmarkNames;
        for (std::size_t i = names.size(); i-- > 0;) FBookmarkIndex[UpperCase(names[i])] = i;
    }
}

// ---------------------------------------------------------------- the main loop

int TWPHTMLReader::ReadText(TStream* stream, PTParagraph& firstParagraph) {
    Result = wprOK;
    if (!Header || !Document) throw Exception("Wrong Arguments");
    ResetState();

    FBaseSize = CurrentAttr.Size ? CurrentAttr.Size : 10;
    FBaseFont = CurrentAttr.FontIndex;
    static constexpr int bounds[] = {10, 12, 14, 18, 24, 36};
    FBaseSizeIndex = 7;
    for (int n = 0; n < 6; ++n) {
        if (bounds[n] > FBaseSize) {
            FBaseSizeIndex = n + 1;
            break;
        }
    }

    if (!Stream) SetStream(stream);
    if (!CurPar) StartNewChain();
    StartParagraphFill();
    firstParagraph = CurPar;
    CurPar->Flags |= parNeedsReformat;
    CurPar->IndentFirst = 144;
    CurPar->IndentLeft = 144;
    CurPar->Align = paralLeft;
    CurPar->SpaceAfter = 50;

    FStreamSize = Stream ? std::max<std::int64_t>(Stream->Size(), 0) : 0;
    // Work that the page cannot multiply without bound: filler cells and table pre-scans.
    FFillerBudget = FStreamSize / 2 + 65536;
    FScanBudget = 4 * FStreamSize + (1 << 20);

    // A byte-order mark says the page is UTF-8; it is no text of the page. One of UTF-16
    // says the page is no single bytes at all: what is read is its markup as text, and the
    // read fails, so that no save of it passes for the page.
    bool utf16 = false;
    if (NextByte() >= 0) {
        UnreadChar();
        if (BufCount - BufIndex >= 3 && InBuffer[BufIndex] == 0xEF && InBuffer[BufIndex + 1] == 0xBB &&
            InBuffer[BufIndex + 2] == 0xBF) {
            BufIndex += 3;
            FUtf8 = true;
        } else if (BufCount - BufIndex >= 2 && ((InBuffer[BufIndex] == 0xFF && InBuffer[BufIndex + 1] == 0xFE) ||
                                                (InBuffer[BufIndex] == 0xFE && InBuffer[BufIndex + 1] == 0xFF))) {
            utf16 = true;
        }
    }

    const int step = Document->BeginProgress(saturate<std::int32_t>(FStreamSize));
    std::int64_t lastReported = 0;
    try {
        while (Result == wprOK) {
            const int c = NextByte();
            if (c < 0) break;
            if (step > 0) {
                const std::int64_t pos = BufStart + BufIndex;
                if (pos > lastReported + step) {
                    Document->Progress(saturate<std::int32_t>(pos));
                    lastReported = pos;
                }
            }
            const bool afterCR = FAfterCR;
            FAfterCR = c == 13;
            if (c == '<') {
                // A "<" before a blank or "=" opens no tag: "a < b" and "a <= b" are text.
                const int next = NextByte();
                if (next >= 0) UnreadChar();
                if (next >= 0 && (next <= 32 || next == '=')) PrintContent('<');
                else ParseTag();
            } else if (c == '&') {
                ParseEntity();
            } else if (c >= 0x80 && FUtf8) {
                PrintUtf8(c);
            } else if (c > 32) {
                if (!PrintPlainRun(c)) PrintContent(c);
            } else if (c == ' ' || c == 9 || c == 8) {
                if (FPre || PreserveBlanks) PrintContent(c);
                else if (!FAtStart && FPending < std::numeric_limits<std::int32_t>::max()) ++FPending;
            } else if (c == 13 || (c == 10 && !afterCR)) {
                // A lone LF ends a line as a CR does; CR LF is one line end.
                if (PreserveBlanks) PrintChar(13);
                else if (FPre && FInTable) PrintContent(10);
                else if (FPre) PreLineEnd();
                else if (!FAtStart && FPending < std::numeric_limits<std::int32_t>::max()) ++FPending;
            }
        }
    } catch (...) {
        Result = wprParStartFailed;
        FAttrStack.clear();
        FActiveObject = nullptr;
        UnstageLine();
        SyncStream();
        Document->EndProgress();
        throw;
    }
    FActiveObject = nullptr;
    DropTrailingAutoPar(firstParagraph);
    try {
        TrimLines();
    } catch (...) {
        Result = wprCharFailed;
    }
    SyncStream();
    Document->EndProgress();
    FAttrStack.clear();
    if (utf16 && Result == wprOK) Result = wprCharFailed;
    return Result;
}

// ---------------------------------------------------------------- characters

void TWPHTMLReader::PrintChar(int c) {
    if (c < 1 || c > 255) return;
    if (FInTitle) {
        if (c >= 4) Header->Title.push_back(static_cast<char>(c));
        return;
    }
    if (FActiveObject) {
        FActiveObject->ReadHTMLChar(static_cast<unsigned char>(c));
        return;
    }
    AppendChar(c);
}

void TWPHTMLReader::AppendChar(int c) {
    if (c < 1 || c > 255 || c == 13 || !CurLine) return;
    const unsigned char b = static_cast<unsigned char>(c);
    AppendBytes(&b, 1);
}

void TWPHTMLReader::AppendBytes(const unsigned char* s, int n) {
    if (n <= 0 || !CurLine) return;
    // A short line stays in the small buffers it was made with; a longer one fills in the
    // base's reused buffers and gets its exact size once it is done.
    PTLine l = CurLine;
    if (l->Capacity <= SmallLineCapacity && LineLength + n < l->Capacity) {
        std::memcpy(l->Text.get() + LineLength, s, static_cast<std::size_t>(n));
        if (l->Attrs) std::fill_n(l->Attrs.get() + LineLength, n, CurrentAttr);
        LineLength += n;
        ParLength += n;
        l->Text[LineLength] = 0;
        l->Length = static_cast<std::uint16_t>(LineLength);
        return;
    }
    try {
        AppendStagedRun(s, n);
    } catch (...) {
        Result = wprCharFailed;
    }
}

bool TWPHTMLReader::PrintPlainRun(int c) {
    if (FInTitle || FActiveObject || !CurLine || BufIndex < 1 || InBuffer[BufIndex - 1] != c) return false;
    LeaveHeading();
    FBreak = false;
    FAutoPar = false;
    if (FNestedEnded) NestedBreak();
    if (FPending > 0 && !FAtStart) AppendChar(' ');
    // The run ends before a blank or line end, a tag or an entity, or with the buffer.
    int end = BufIndex;
    while (end < BufCount) {
        const unsigned char b = InBuffer[end];
        if (b <= 32 || b == '<' || b == '&' || (b >= 0x80 && FUtf8)) break;
        ++end;
    }
    const int start = BufIndex - 1;
    AppendBytes(InBuffer + start, end - start);
    BufIndex = end;
    FPending = 0;
    FAtStart = false;
    return true;
}

void TWPHTMLReader::PrintContent(int c, const TAttr* attr) {
    if (!FInTitle && !FActiveObject) {
        LeaveHeading();
        FBreak = false;
        FAutoPar = false;
    }
    if (FNestedEnded && c != 10 && !FInTitle && !FActiveObject) NestedBreak();
    if (FPending > 0 && !FAtStart) PrintChar(' ');
    if (attr) {
        const TAttr saved = CurrentAttr;
        CurrentAttr = *attr;
        PrintChar(c);
        CurrentAttr = saved;
    } else {
        PrintChar(c);
    }
    FPending = 0;
    FAtStart = false;
}

void TWPHTMLReader::PrintUtf8(int lead) {
    // The character of a UTF-8 sequence, as its code-page byte; one the code page lacks gives
    // nothing, as its numeric reference would. Bytes that form no sequence are taken as they
    // stand, so a page that declares UTF-8 but holds code-page text keeps it.
    const int need = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
    unsigned char seq[4] = {static_cast<unsigned char>(lead)};
    char32_t u = static_cast<char32_t>(lead & (0x3F >> need));
    int n = 1;
    for (; n <= need; ++n) {
        const int c = NextByte();
        if (c < 0x80 || c > 0xBF) {
            if (c >= 0) UnreadChar();
            break;
        }
        seq[n] = static_cast<unsigned char>(c);
        u = (u << 6) | static_cast<char32_t>(c & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (need == 0 || n <= need || u < least[need] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
        for (int i = 0; i < n; ++i) PrintContent(seq[i]);
        return;
    }
    const int b = UnicodeToCodePage(u);
    if (b > 3) PrintContent(b);
}

std::string TWPHTMLReader::Utf8Text(std::string_view text, bool escapeLacking) {
    // The rule of PrintUtf8, over a string.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int need = lead >= 0xC2 && lead <= 0xDF ? 1 : lead >= 0xE0 && lead <= 0xEF ? 2 : lead >= 0xF0 && lead <= 0xF4 ? 3 : 0;
        char32_t u = static_cast<char32_t>(lead & (0x3F >> need));
        std::size_t n = 1;
        for (; n <= static_cast<std::size_t>(need) && i + n < text.size(); ++n) {
            const auto c = static_cast<unsigned char>(text[i + n]);
            if (c < 0x80 || c > 0xBF) break;
            u = (u << 6) | static_cast<char32_t>(c & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (need == 0 || n <= static_cast<std::size_t>(need) || u < least[need] || u > 0x10FFFF ||
            (u >= 0xD800 && u <= 0xDFFF)) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const int b = UnicodeToCodePage(u);
        if (b > 3) {
            out.push_back(static_cast<char>(b));
        } else if (escapeLacking) {
            // The same address as the raw letters in a UTF-8 page: a browser escapes them so.
            static constexpr char hex[] = "0123456789ABCDEF";
            for (std::size_t k = 0; k < n; ++k) {
                const auto c = static_cast<unsigned char>(text[i + k]);
                out += '%';
                out += hex[c >> 4];
                out += hex[c & 0xF];
            }
        }
        i += n;
    }
    return out;
}

void TWPHTMLReader::MetaTag() {
    // <meta charset=...> or <meta http-equiv=Content-Type content="text/html; charset=...">.
    std::string set;
    if (const auto v = FindAttribute("CHARSET")) {
        set = *v;
    } else if (const auto equiv = FindAttribute("HTTP-EQUIV"); equiv && SameText(Trim(*equiv), "content-type")) {
        const std::string content = lowerAscii(FindAttribute("CONTENT").value_or(std::string()));
        const std::size_t at = content.find("charset=");
        if (at != std::string::npos) set = content.substr(at + 8);
    }
    set = lowerAscii(Trim(set));
    const std::size_t end = set.find_first_of(" ;\"'");
    if (end != std::string::npos) set.erase(end);
    if ((set == "utf-8" || set == "utf8") && !FUtf8) {
        FUtf8 = true;
        // Older pages name the character set after the title.
        if (FTitleRead) Header->Title = Utf8Text(Header->Title);
    }
}

// ---------------------------------------------------------------- entities

void TWPHTMLReader::ParseEntity() {
    std::string name;
    bool semicolon = false;
    while (static_cast<int>(name.size()) < MaxEntityName) {
        const int c = NextByte();
        if (c < 0) break;
        if (c == ';') {
            semicolon = true;
            break;
        }
        // A blank or line end after the name keeps its part in the blank rules; "<" still
        // opens the tag that follows.
        if (c < 33 || c == '&' || c == '<' || (c >= 0x80 && FUtf8)) {
            UnreadChar();
            break;
        }
        name.push_back(static_cast<char>(c));
    }
    const std::string n = lowerAscii(name);
    int c = -2;
    if (n == "lt") c = '<';
    else if (n == "gt") c = '>';
    else if (n == "amp") c = '&';
    else if (n == "quot") c = '"';
    else if (n == "nbsp") c = ' ';
    else if (n == "auml") c = 228;
    else if (n == "uuml") c = 252;
    else if (n == "ouml") c = 246;
    else if (!n.empty() && n[0] == '#') {
        c = -1;
        if (n.size() > 1 && std::all_of(n.begin() + 1, n.end(), [](char d) { return d >= '0' && d <= '9'; })) {
            std::size_t pos = 1;
            c = ReferenceByte(parseDecimalSaturating(n, pos, false).value_or(0));
        }
    }
    if (c >= 0) {
        PrintContent(c);
        return;
    }
    if (c == -1 || semicolon) return;   // an invalid reference, or an unknown entity
    // A bare "&": the text as it stands.
    PrintContent('&');
    for (const char ch : name) PrintContent(static_cast<unsigned char>(ch));
}

// ---------------------------------------------------------------- tags

void TWPHTMLReader::ParseTag() {
    FTagName.clear();
    // Every slot an earlier tag wrote is emptied, so no tag sees another's attributes.
    for (int i = 0; i < FSlotsTouched; ++i) {
        FAttrNames[static_cast<std::size_t>(i)].clear();
        FAttrValues[static_cast<std::size_t>(i)].clear();
    }
    FSlotsTouched = 0;
    FAttrCount = 0;

    int slot = -1;              // -1 while the tag name is read
    bool inValue = false;       // after "=" of the current slot
    bool valueStarted = false;
    bool nameEnded = false;     // a blank followed the current slot's name
    bool quoted = false;
    bool singleQuoted = false;  // a value that began with "'", up to the next "'"
    bool sawLT = false;
    auto store = [&](std::string& s, int c, int limit = MaxAttrText) {
        if (slot < AttrSlots && static_cast<int>(s.size()) < limit) {
            s.push_back(static_cast<char>(c));
            FSlotsTouched = std::max(FSlotsTouched, slot + 1);
        }
    };
    auto feed = [&](int c) {
        if (c == '<') sawLT = true;
        if (slot < 0) {
            if (isBlank(c) || c == '<') slot = 0;
            else if (static_cast<int>(FTagName.size()) < MaxTagName) FTagName.push_back(static_cast<char>(c));
            return;
        }
        const std::size_t at = static_cast<std::size_t>(std::min(slot, AttrSlots - 1));
        if (singleQuoted) {
            if (c == '\'') singleQuoted = false;
            else store(FAttrValues[at], c, MaxAttrSpelling);
            return;
        }
        if (c == '\'' && inValue && !valueStarted && !quoted) {
            singleQuoted = true;
            valueStarted = true;
            return;
        }
        if (c == '"') {
            quoted = !quoted;
            if (inValue) valueStarted = true;
            return;
        }
        if (inValue) {
            if (isBlank(c) && !quoted) {
                if (!valueStarted) return;   // blanks between "=" and the value
                inValue = false;
                valueStarted = false;
                if (slot < AttrSlots) ++slot;
                return;
            }
            valueStarted = true;
            store(FAttrValues[at], c, MaxAttrSpelling);
            return;
        }
        if (isBlank(c)) {
            if (!FAttrNames[at].empty()) nameEnded = true;
            return;
        }
        if (c == '=') {
            inValue = true;
            valueStarted = false;
            nameEnded = false;
            return;
        }
        if (nameEnded) {
            nameEnded = false;
            if (slot < AttrSlots) ++slot;
        }
        store(FAttrNames[static_cast<std::size_t>(std::min(slot, AttrSlots - 1))], c);
    };
    // The name straight from the buffer up to the first byte the loop below must see.
    while (BufIndex < BufCount) {
        const unsigned char b = InBuffer[BufIndex];
        if (b <= 32 || b == '<' || b == '>' || b == '!') break;
        ++BufIndex;
        LastReadAtEnd = false;
        if (static_cast<int>(FTagName.size()) < MaxTagName) FTagName.push_back(static_cast<char>(b));
    }
    for (;;) {
        const int c = NextByte();
        if (c < 0 || c == '>') break;
        if (c == '!' && !sawLT && !quoted) {
            const int c2 = NextByte();
            if (c2 == '-') {
                const int c3 = NextByte();
                if (c3 == '-') {
                    ReadComment();
                    return;
                }
                feed('!');
                feed('-');
            } else {
                feed('!');
            }
            UnreadChar();
            continue;
        }
        feed(c);
    }
    for (int i = 0; i < AttrSlots; ++i) {
        if (!FAttrNames[static_cast<std::size_t>(i)].empty()) FAttrCount = i + 1;
    }

    for (char& ch : FTagName) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    const bool endTag = !FTagName.empty() && FTagName[0] == '/';
    const std::string_view name(FTagName);
    DispatchTag(endTag, endTag ? name.substr(1) : name);
}

void TWPHTMLReader::ReadComment() {
    const bool keep = StoreComments != shcOFF;
    std::string text;
    if (keep) text = "<!--";
    int depth = 1;
    char w[3] = {'!', '-', '-'};
    bool closed = false;
    for (;;) {
        const int c = NextByte();
        if (c < 0) break;
        if (keep) text.push_back(static_cast<char>(c));
        w[0] = w[1];
        w[1] = w[2];
        w[2] = static_cast<char>(c);
        if (w[0] == '!' && w[1] == '-' && w[2] == '-') {
            ++depth;
        } else if (w[0] == '-' && w[1] == '-' && w[2] == '>') {
            if (--depth == 0) {
                closed = true;
                break;
            }
        }
    }
    // A comment the page never closes is dropped: written back, it would hide what follows.
    if (!keep || !closed || FInTitle || FActiveObject) return;
    const PTLinkRec rec = Document->AddLinkRecord('!', FStoredTags + 1, text);
    if (!rec) return;
    ++FStoredTags;
    rec->Verbatim = true;
    TAttr a = CurrentAttr;
    a.Style |= afsIsFootnote;
    if (StoreComments == shcHiddenFootnote) a.Style |= afsHidden;
    a.Style &= ~(afsIsInsertpoint | afsAutomatic);
    a.Tag = rec->Id;
    PrintContent('!', &a);
}

const std::string* TWPHTMLReader::FindRawAttribute(std::string_view name) const {
    for (int i = 0; i < FAttrCount; ++i) {
        if (SameText(FAttrNames[static_cast<std::size_t>(i)], name)) return &FAttrValues[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

namespace {
// A file's name is as long as the file system lets it be; its "%XX" escapes are its bytes.
std::size_t valueLimit(std::string_view name) {
    return SameText(name, "SRC") || SameText(name, "BACKGROUND") ? std::string::npos
                                                                  : static_cast<std::size_t>(TWPHTMLReader::MaxAttrText);
}
}  // namespace

std::optional<std::string> TWPHTMLReader::FindAttribute(std::string_view name) const {
    if (const std::string* raw = FindRawAttribute(name)) return DecodeAttrValue(*raw, valueLimit(name));
    return std::nullopt;
}

std::optional<std::string> TWPHTMLReader::GetAttribute(std::string_view name) {
    // The objects' texts (a caption, a field's name and text) are the page's characters; SRC
    // names a file, whose name stays the bytes the file system knows. The raw value is
    // converted before its references are decoded, so a reference's bytes are never taken
    // for UTF-8.
    if (FUtf8 && !SameText(name, "SRC")) {
        if (const std::string* raw = FindRawAttribute(name)) return DecodeAttrValue(Utf8Text(*raw), valueLimit(name));
        return std::nullopt;
    }
    return FindAttribute(name);
}

void TWPHTMLReader::DispatchTag(bool endTag, std::string_view name) {
    if (FActiveObject) {
        const bool goOn = FActiveObject->ReadHTMLInnerTag(FTagName, this);
        if (!endTag) {
            // The line end before the next option or row is no blank of the object's text.
            SetBlanksState(0, true);
            if (!goOn) EndObject();
            return;
        }
        if (!goOn) EndObject();
    }
    if (!endTag && (name == "script" || name == "style")) {
        // A script or a style sheet is no text of the page, and what it holds is no markup.
        SkipRawText(std::string(name));
        return;
    }
    if (!endTag && name == "meta") {
        MetaTag();
        return;
    }
    if (!endTag && (name == "img" || name == "textarea" || name == "input" || name == "select")) {
        ObjectTag(std::string(name));
        return;
    }
    const THTMLSymbol* s = FSymbols->Find(name);
    if (!s) return;
    switch (s->Kind) {
    case 0:
        if (s->Value == 1) {
            if (!endTag) {
                FTitleAtStart = FAtStart;
                FInTitle = true;
                FTitleRead = true;
                Header->Title.clear();
                SetBlanksState(0, true);
            } else if (FInTitle) {
                FInTitle = false;
                SetBlanksState(0, FTitleAtStart);
            }
        } else if (!endTag) {
            if (const auto bg = FindAttribute("BACKGROUND")) {
                TPicture* picture = nullptr;
                LoadBackground(picture, *bg);
            }
        }
        break;
    case 4:
        AnchorTag(endTag);
        break;
    case 5:
        if (CurPar) CurPar->Align = endTag ? static_cast<std::uint8_t>(paralLeft) : s->Value;
        break;
    case 6:
        CharacterTag(*s, endTag);
        break;
    case 1: case 2: case 7: case 8: case 10:
        BlockTag(*s, endTag);
        break;
    default:
        break;
    }
}

void TWPHTMLReader::SkipRawText(const std::string& name) {
    // Up to the end tag of this name: "</" and the name in any case, then a blank, "/" or
    // ">" (so "</scripts" does not end a script); the rest of that tag is read with it.
    const std::string close = "</" + name;
    std::size_t matched = 0;
    int c = 0;
    for (;;) {
        c = NextByte();
        if (c < 0) return;
        if (matched == close.size()) {
            if (isBlank(c) || c == '/' || c == '>') break;
            matched = 0;
        }
        const int lower = c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
        if (lower == static_cast<unsigned char>(close[matched])) ++matched;
        else matched = c == '<' ? 1 : 0;
    }
    while (c >= 0 && c != '>') c = NextByte();
}

void TWPHTMLReader::EndObject() {
    if (FActiveObject) FActiveObject->ReaderWriter = nullptr;
    FActiveObject = nullptr;
    PreserveBlanks = false;
    SetBlanksState(FObjPending, FObjAtStart);
}

// ---------------------------------------------------------------- character formatting

void TWPHTMLReader::PushAttr() { FAttrStack.push_back(CurrentAttr); }

void TWPHTMLReader::PopAttr() {
    if (FAttrStack.empty()) return;
    CurrentAttr = FAttrStack.back();
    FAttrStack.pop_back();
}

void TWPHTMLReader::PopFontAttr() {
    // Only what a font tag sets comes back: a bold, italic or link opened or closed inside
    // the font's element keeps its own state, so it neither ends early nor leaks past it.
    if (FAttrStack.empty()) return;
    const TAttr saved = FAttrStack.back();
    FAttrStack.pop_back();
    CurrentAttr.FontIndex = saved.FontIndex;
    CurrentAttr.Colors = saved.Colors;
    CurrentAttr.Size = saved.Size;
}

void TWPHTMLReader::CharacterTag(const THTMLSymbol& s, bool endTag) {
    static constexpr std::uint32_t bits[] = {0, afsBold, afsUnderline, afsItalic, afsSub, afsSuper};
    static constexpr int steps[] = {8, 10, 12, 14, 18, 24, 36};
    if (s.Value >= 1 && s.Value <= 5) {
        if (endTag) CurrentAttr.Style &= ~bits[s.Value];
        else CurrentAttr.Style |= bits[s.Value];
        return;
    }
    switch (s.Value) {
    case 6:
        if (endTag) {
            FPre = false;
            PopAttr();
            // The line end before the end tag started a paragraph that holds none of the
            // preformatted text: what follows wraps again.
            if (CurPar && ParEmpty() && !FInTable) CurPar->Flags &= ~parNoWordWrap;
        } else {
            PushAttr();
            FPre = true;
            if (CurPar) CurPar->Flags |= parNoWordWrap;
            CurrentAttr.FontIndex = static_cast<std::uint8_t>(Header->AddFont("Courier New"));
            CurrentAttr.Style = 0;
            CurrentAttr.Size = 10;
        }
        break;
    case 7:
        if (endTag) PopFontAttr();
        else FontTag();
        break;
    case 8:
        if (FBaseSizeIndex >= 2) {
            CurrentAttr.Size = static_cast<std::uint8_t>(steps[endTag ? FBaseSizeIndex - 1 : FBaseSizeIndex - 2]);
        }
        break;
    default:
        break;
    }
}

int TWPHTMLReader::ParseColor(const std::string& value) {
    TColor rgb = 0;
    if (!value.empty() && value[0] == '#') {
        const std::string_view hex = std::string_view(value).substr(1);
        const auto pair = [&](std::size_t at) { return HexToByte(at < hex.size() ? hex.substr(at) : std::string_view()); };
        rgb = rgbOf(pair(0), pair(2), pair(4));
    } else {
        static const struct {
            const char* name;
            int r, g, b;
        } names[] = {{"red", 255, 0, 0},      {"green", 0, 255, 0},     {"blue", 0, 0, 255},
                     {"yellow", 255, 255, 0}, {"white", 255, 255, 255}, {"black", 0, 0, 0},
                     {"gray", 127, 127, 127}};
        bool found = false;
        for (const auto& n : names) {
            if (SameText(value, n.name)) {
                rgb = rgbOf(n.r, n.g, n.b);
                found = true;
                break;
            }
        }
        if (!found) return -1;
    }
    // Text read into a document keeps the colours its table already holds.
    if (!Header->NoColorMatching) {
        int index = 0;
        Header->ColorIndex(rgb, index);
        return index < 0 ? -1 : index;
    }
    for (int i = 1; i <= FColorsUsed; ++i) {
        if (ColorToRGB(Header->Colors[static_cast<std::size_t>(i)]) == rgb) return i;
    }
    if (FColorsUsed < 15) {
        ++FColorsUsed;
        Header->SetColor(FColorsUsed, rgb);
        Header->ColorUsed[static_cast<std::size_t>(FColorsUsed)] = true;
        return FColorsUsed;
    }
    int best = 1;
    for (int i = 2; i <= FColorsUsed; ++i) {
        if (distance2(ColorToRGB(Header->Colors[static_cast<std::size_t>(i)]), rgb) <
            distance2(ColorToRGB(Header->Colors[static_cast<std::size_t>(best)]), rgb))
            best = i;
    }
    return best;
}

void TWPHTMLReader::FontTag() {
    static constexpr int steps[] = {8, 10, 12, 14, 18, 24, 36};
    PushAttr();
    if (auto face = FindAttribute("FACE"); face && !face->empty()) {
        const std::string name = SameText(*face, "courier") ? std::string("Courier New") : *face;
        CurrentAttr.FontIndex = static_cast<std::uint8_t>(Header->AddFont(name));
    }
    if (auto color = FindAttribute("COLOR")) {
        const int i = ParseColor(Trim(*color));
        if (i >= 0) CurrentAttr.Colors = static_cast<std::uint8_t>((CurrentAttr.Colors & 0xF0) | (i & 15));
    }
    if (auto color = FindAttribute("BGCOLOR")) {
        const int i = ParseColor(Trim(*color));
        if (i >= 0) CurrentAttr.Colors = static_cast<std::uint8_t>((CurrentAttr.Colors & 0x0F) | ((i & 15) << 4));
    }
    if (auto size = FindAttribute("SIZE")) {
        const std::string v = Trim(*size);
        const std::int64_t n = ParseNumber(v, 1);
        std::int64_t step = n;
        if (!v.empty() && v[0] == '+') step = FBaseSizeIndex + n;
        else if (!v.empty() && v[0] == '-') step = FBaseSizeIndex - n;
        CurrentAttr.Size = static_cast<std::uint8_t>(step < 1 ? 8 : step >= 8 ? 36 : steps[step - 1]);
    }
}

namespace {
// An HREF or NAME value: leading quotes, blanks and "=" skipped, a trailing quote dropped,
// then its entities decoded (a quote the page escaped stays).
std::string anchorValue(std::string v) {
    std::size_t i = 0;
    while (i < v.size() && (v[i] == '"' || v[i] == ' ' || v[i] == '=')) ++i;
    v.erase(0, i);
    if (!v.empty() && v.back() == '"') v.pop_back();
    return TWPHTMLReader::DecodeAttrValue(v);
}
}  // namespace

void TWPHTMLReader::AnchorTag(bool endTag) {
    if (!endTag) {
        FInAnchor = true;
        FLinkTarget.clear();
        FAnchorName.clear();
        const std::string* href = FindRawAttribute("HREF");
        const std::string* name = FindRawAttribute("NAME");
        // In a UTF-8 page the raw letters of an address or a name are UTF-8 too; kept as
        // bytes they would be written back as other letters, and the link would be broken.
        if (href) FLinkTarget = anchorValue(FUtf8 ? Utf8Text(*href, true) : *href);
        // A bare <A> is how a link without a target is written.
        if (!FLinkTarget.empty() || (!href && !name)) CurrentAttr.Style |= afsHyperLink;
        if (name) {
            FAnchorName = anchorValue(FUtf8 ? Utf8Text(*name, true) : *name);
            if (!FAnchorName.empty()) {
                auto& names = Document->BookmarkNames;
                const std::string key = UpperCase(FAnchorName);
                const auto found = FBookmarkIndex.find(key);
                std::size_t i = found != FBookmarkIndex.end() ? found->second : names.size();
                if (i == names.size() && i <= 0xFFFF) {
                    names.push_back(FAnchorName);
                    FBookmarkIndex.emplace(key, i);
                }
                if (i <= 0xFFFF) {
                    CurrentAttr.Tag = static_cast<std::uint16_t>(i);
                    CurrentAttr.Style |= afsBookmark;
                }
            }
        }
        return;
    }
    if (CurrentAttr.Style & afsBookmark) {
        CurrentAttr.Style &= ~afsBookmark;
        CurrentAttr.Tag = 0;
    }
    if (CurrentAttr.Style & afsHyperLink) {
        CurrentAttr.Style &= ~afsHyperLink;
        if (!FInTitle && !FActiveObject) {
            CurrentAttr.Style |= afsHidden;
            for (const char ch : FLinkTarget) PrintChar(static_cast<unsigned char>(ch));
            CurrentAttr.Style &= ~afsHidden;
        }
    }
    FInAnchor = false;
}

// ---------------------------------------------------------------- objects

void TWPHTMLReader::ObjectTag(const std::string& name) {
    if (FInTitle) return;
    std::string cls;
    if (name == "img") cls = "TWPOImage";
    else if (name == "textarea") cls = "TWPOMemo";
    else if (name == "select") cls = "TWPOCombobox";
    else {
        const auto type = FindAttribute("TYPE");
        cls = type && SameText(Trim(*type), "CHECKBOX") ? "TWPOCheckBox" : "TWPOEdit";
    }
    // A page whose object classes this program lacks still opens, without those objects.
    if (!ObjectClasses().GetClass(cls)) return;
    TWPObject* obj = nullptr;
    try {
        obj = CreateObjectByClassName(dynamic_cast<TComponent*>(Document->Owner), cls);
    } catch (const EClassNotFound&) {
        return;
    }
    if (!obj) return;
    const PTTextObj rec = Document->AddTextObj(obj);
    if (!rec) {
        FreeObject(obj);
        return;
    }
    obj->ReaderWriter = this;
    obj->TextObj = rec;   // what the tag says of the record (a picture's ALT) goes there
    const bool active = obj->ReadHTMLTag(name, this);
    rec->WidthTW = obj->WidthTW;
    rec->HeightTW = obj->HeightTW;
    TAttr a = CurrentAttr;
    a.Tag = rec->Number;
    a.Style |= afsIsObject;
    PrintContent(WPObjectChar, &a);
    if (active) {
        FObjPending = FPending;
        FObjAtStart = FAtStart;
        FActiveObject = obj;
    } else {
        obj->ReaderWriter = nullptr;
    }
}

void RegisterWPReadHT() {
    HTMLSymbolTable();
    RegisterTextReaderClass("TWPHTMLReader", [] { return std::make_unique<TWPHTMLReader>(); });
}
