/*
 * Walks a range of paragraphs and turns it into calls to virtual hooks, whose versions here write
 * plain bytes with CR LF between paragraphs. WriteText goes from FirstPar, FirstLine and FirstChar
 * to LastPar, LastLine and LastChar, and WriteLinePart cuts each line into runs of equal
 * attributes. The hooks learn their position from shared members such as CurPar, CurLine, TextPtr
 * and AttrPtr, which are set before each call. A non-zero result ends the walk.
 */
#include "formats/Wpwrite2.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/WPRtfTxt.h"

namespace {

constexpr char hexDigits[] = "0123456789abcdef";

// A run ends where font, size, style, colours or the tag change (two bookmarks or links
// side by side differ only in it); width and metrics do not count. The run's fields lie in
// the attribute's last ten bytes, so two loads compare them; the padding byte is masked.
static_assert(offsetof(TAttr, FontIndex) == 6 && offsetof(TAttr, Colors) == 7 && offsetof(TAttr, Style) == 8 &&
              offsetof(TAttr, Size) == 12 && offsetof(TAttr, Tag) == 14 && sizeof(TAttr) == 16);
// The mask fits a little-endian load of bytes 8 to 15, where byte 13 occupies bits 40 to 47.
constexpr std::uint64_t runMaskHigh = 0xFFFF00FFFFFFFFFFull;   // Style, Size, Tag; not byte 13
// The selection mark is the painter's, put into the text it shows selected: a text saved
// while a selection is on screen must not split its runs at the selection's ends.
constexpr std::uint64_t runMaskStyle = ~std::uint64_t{afsIsMarked};

std::uint64_t highKey(const TAttr& a) {
    std::uint64_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&a) + 8, sizeof v);
    return v & runMaskHigh & runMaskStyle;
}

std::uint16_t lowKey(const TAttr& a) {
    std::uint16_t v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&a) + 6, sizeof v);
    return v;
}

bool sameRun(const TAttr& a, const TAttr& b) { return highKey(a) == highKey(b) && lowKey(a) == lowKey(b); }

}  // namespace

void TWPTextWriter::PutInteger(std::string& out, std::uint32_t value) {
    // Ten digits hold the largest value, 4294967295. They are produced from the lowest up, so 305
    // is stored as 5, 0, 3 and copied out backwards; the do loop makes zero come out as "0".
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (n) out.push_back(digits[--n]);
}

void TWPTextWriter::PutHexByte(std::string& out, std::uint8_t value) {
    out.push_back(hexDigits[value >> 4]);
    out.push_back(hexDigits[value & 15]);
}

// The whole text is built in memory, two digits a byte, and written in one call. A count below 1
// succeeds without touching data.
std::uint8_t TWPTextWriter::WriteHexData(const void* data, std::int64_t count) {
    if (count < 1) return wprOK;
    std::string out;
    out.reserve(static_cast<std::size_t>(count) * 2);
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::int64_t i = 0; i < count; ++i) PutHexByte(out, p[i]);
    return WriteBytes(out);
}

void TWPTextWriter::Reset() { Result = wprOK; }

std::uint8_t TWPTextWriter::WriteHeader(TStream* stream) {
    Stream = stream;
    return wprOK;
}

std::uint8_t TWPTextWriter::WriteFooter(TStream* stream) {
    if (stream) Stream = stream;
    if (NoNUL) return wprOK;
    // The explicit length is needed, since a view made from the literal alone would stop at the
    // NUL and be empty.
    return WriteBytes(std::string_view("\0", 1));
}

std::uint8_t TWPTextWriter::WriteCharAttr() { return wprOK; }
std::uint8_t TWPTextWriter::WriteParStart() { return wprOK; }
std::uint8_t TWPTextWriter::WriteObject(std::int32_t) { return wprOK; }
std::uint8_t TWPTextWriter::WriteFootnote(std::int32_t) { return wprOK; }

std::uint8_t TWPTextWriter::WriteChars(std::int32_t count) {
    if (count < 1) return wprOK;
    return WriteBytes(std::string_view(reinterpret_cast<const char*>(TextPtr), static_cast<std::size_t>(count)));
}

// A line end inside a paragraph normally leaves no trace, so its lines join up again; only the
// option turns it into a real break.
std::uint8_t TWPTextWriter::WriteSoftBreak() {
    if (Document && (Document->Header.StoreOptions & soHardLineBreaks)) return WriteBytes("\r\n");
    return wprOK;
}

std::uint8_t TWPTextWriter::WriteParEnd() { return WriteBytes("\r\n"); }

// Objects carry the number of their paragraph, so each call scans the document's whole object
// list.
std::uint8_t TWPTextWriter::WriteParObjects(std::int32_t paragraphNumber) {
    if (!Document) return wprOK;
    for (PTTextObj o = Document->FirstTextObj; o; o = o->Next) {
        if ((o->Anchor == 1 || o->Anchor == 2) && o->AnchorPar == paragraphNumber) {
            if (const std::uint8_t r = WriteObject(o->Number)) return r;
        }
    }
    return wprOK;
}

std::uint8_t TWPTextWriter::WriteLinePart(std::int32_t from, std::int32_t to) {
    if (!CurLine || !CurLine->Text) return wprOK;
    const std::int32_t len = CurLine->Length;
    // Both ends are forced into the line, with from never above to. For a line of 5, the range 3
    // to 99 becomes 3 to 5, and 7 to 9 becomes empty.
    from = std::clamp(from, 0, len);
    to = std::clamp(to, from, len);
    const unsigned char* text = CurLine->Text.get();
    TextPtr = text + from;
    const bool rich = CurLine->Attrs && Document && Document->Header.RichText;
    if (!rich) {
        // Without usable attributes the part is a single run, WriteCharAttr is not called, and a
        // null AttrPtr tells WriteChars so.
        AttrPtr = nullptr;
        return from < to ? WriteChars(to - from) : wprOK;
    }
    const TAttr* attrs = CurLine->Attrs.get();
    AttrPtr = attrs + from;
    std::int32_t i = from;
    while (i < to) {
        // RunAttr is set only after this call, so during it the hook still sees the attributes of
        // the last run sent to WriteChars, or null at the start of the walk.
        if (const std::uint8_t r = WriteCharAttr()) return r;
        const TAttr& a = attrs[i];
        std::int32_t run = 1;
        // After WriteObject the placeholder character still goes through WriteChars as a run of
        // one. A footnote's character does not: its branch steps over it.
        if (text[i] == WPObjectChar && (a.Style & afsIsObject)) {
            if (const std::uint8_t r = WriteObject(a.Tag)) return r;
        } else if (a.Style & afsIsFootnote) {
            if (const std::uint8_t r = WriteFootnote(a.Tag)) return r;
            ++i;
            ++TextPtr;
            ++AttrPtr;
            continue;
        } else if (!(a.Style & (afsIsObject | afsIsInsertpoint))) {
            while (i + run < to && sameRun(attrs[i + run], a)) ++run;
        }
        RunAttr = &a;
        // The hook's own error code is replaced here; callers see wprCharFailed.
        if (WriteChars(run)) return wprCharFailed;
        i += run;
        TextPtr += run;
        AttrPtr += run;
    }
    return wprOK;
}

std::uint8_t TWPTextWriter::WriteText(TStream* stream) {
    if (!FirstPar) return wprNothingToWrite;
    Stream = stream;
    PrevPar = nullptr;
    PrevLine = nullptr;
    RunAttr = nullptr;
    // Without a first line the walk starts at the beginning of the paragraph, and without a last
    // paragraph it runs to the end of the chain.
    if (!FirstLine) {
        FirstLine = FirstPar->FirstLine;
        FirstChar = 0;
    }
    if (!LastPar) LastLine = nullptr;

    CharsWritten = 0;
    CharsTotal = 0;
    // This total only scales the progress display: lines count in full even if the range starts
    // inside one, and LastPar is left out.
    for (PTParagraph p = FirstPar; p && p != LastPar; p = p->Next)
        for (PTLine l = p->FirstLine; l; l = l->Next) CharsTotal = addSat32(CharsTotal, l->Length);
    Document->BeginProgress(CharsTotal);
    // A hook that raises must not leave this level open under every later save.
    struct EndLevel {
        TWPRTFText* doc;
        ~EndLevel() { doc->EndProgress(); }
    } endLevel{Document};

    std::uint8_t result = wprOK;
    bool firstLineOfWalk = true;
    PTLine line = FirstLine;
    for (PTParagraph p = FirstPar; p && result == wprOK;) {
        CurPar = p;
        result = WriteParStart();
        for (; line && result == wprOK; line = line->Next) {
            CurLine = line;
            // FirstChar applies to the first line of the walk only; later lines start at 0.
            const std::int32_t start = firstLineOfWalk ? FirstChar : 0;
            firstLineOfWalk = false;
            // A null LastLine never matches here, so LastPar is then written whole.
            if (p == LastPar && line == LastLine) {
                result = WriteLinePart(start, LastChar);
                break;
            }
            result = WriteLinePart(start, line->Length);
            CharsWritten = addSat32(CharsWritten, line->Length);
            PrevLine = line;
            if (result == wprOK && line->Next) result = WriteSoftBreak();
        }
        if (result != wprOK) break;
        const bool cell = p->Flags & parTableCell;
        // A range ends without a paragraph end unless its last paragraph is a table cell, which
        // has to be closed. By the same rule below, a chain of three ordinary paragraphs written
        // whole gets two paragraph ends.
        if (p == LastPar) {
            if (cell) result = WriteParEnd();
            break;
        }
        if (p->Next || cell) result = WriteParEnd();
        PrevPar = p;
        p = p->Next;
        line = p ? p->FirstLine : nullptr;
        Document->Progress(CharsWritten);
    }
    return result;
}

void RegisterWpwrite2() {
    RegisterTextWriterClass("TWPTextWriter", [] { return std::make_unique<TWPTextWriter>(); });
}
