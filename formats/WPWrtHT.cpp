#include "formats/WPWrtHT.h"

#include <memory>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "platform/core/CodePage.h"

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr char upperHex[] = "0123456789ABCDEF";

void appendRef(std::string& out, int value) {
    out += "&#";
    out += std::to_string(value);
    out += ';';
}

const char* alignWord(std::uint8_t align) {
    switch (align) {
    case paralCenter: return "CENTER";
    case paralRight: return "RIGHT";
    case paralBlock: return "JUSTIFIED";
    default: return "LEFT";
    }
}

std::string alignAttr(std::uint8_t align) {
    return std::string(" ALIGN=\"") + alignWord(align) + "\"";
}

// HTML font sizes 1..7 from points.
int htmlSize(int points) {
    static constexpr int bounds[] = {8, 10, 12, 14, 18, 24};
    int n = 1;
    for (const int b : bounds) {
        if (points <= b) return n;
        ++n;
    }
    return 7;
}

std::string colorValue(const TTextHeader& h, int index) {
    const TColor c = ColorToRGB(h.Colors[static_cast<std::size_t>(index & 15)]);
    std::string s = "#";
    for (const int shift : {0, 8, 16}) {   // red sits in the low byte
        const int v = (c >> shift) & 0xFF;
        s += upperHex[v >> 4];
        s += upperHex[v & 15];
    }
    return s;
}

const std::string& fontName(const TTextHeader& h, int index) {
    static const std::string none;
    return index >= 0 && index < WPFontCount ? h.FontNames[static_cast<std::size_t>(index)] : none;
}

// The cell data of a paragraph, without creating any.
const TParObjectTable* cellData(PTParagraph par) {
    for (TParObject* o = par ? par->ParObjects : nullptr; o; o = o->Next) {
        if (auto* t = dynamic_cast<const TParObjectTable*>(o)) return t;
    }
    return nullptr;
}

// Names the HTML reader gives its heading records: "H1" to "H6".
bool isHeadingName(const std::string& name) {
    return name.size() == 2 && (name[0] == 'H' || name[0] == 'h') && name[1] >= '1' && name[1] <= '6';
}

// Counts what the objects write, so that a short write of theirs is not lost.
class TCheckedStream : public TStream {
public:
    explicit TCheckedStream(TStream& target) : FTarget(target) {}
    std::int64_t Read(void* buffer, std::int64_t count) override { return FTarget.Read(buffer, count); }
    std::int64_t Write(const void* buffer, std::int64_t count) override {
        const std::int64_t n = FTarget.Write(buffer, count);
        if (n != count) Short = true;
        return n;
    }
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override { return FTarget.Seek(offset, origin); }
    bool Short = false;

private:
    TStream& FTarget;
};

}  // namespace

void WPHTMLAppendChar(std::string& out, unsigned char c) {
    switch (c) {
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '&': out += "&amp;"; return;
    case 0: case 1: case 2: case 3: return;
    case '\t': out += ' '; return;   // a tab keeps the words apart
    default: break;
    }
    if (c >= 32 && c <= 126) {
        out += static_cast<char>(c);
    } else if (c >= 128) {
        const int u = CodePageToUnicode(c);
        appendRef(out, u >= 0 ? u : c);
    } else {
        appendRef(out, c);
    }
}

std::string WPHTMLAttrValue(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"') out += "&quot;";
        else if (c < 32) appendRef(out, c);
        else WPHTMLAppendChar(out, c);
    }
    return out;
}

// ---------------------------------------------------------------- TWPHTMLWriter

TWPHTMLWriter::TWPHTMLWriter() { Reset(); }

void TWPHTMLWriter::Reset() {
    TWPTextWriter::Reset();
    FLinkText.Clear();
    FBlocks.clear();
    FCloseTags.clear();
    FBaseFont = 0;
    FListDepth = 0;
    FLinkState = 0;
    FLinkTarget.clear();
    FPendingBookmark.clear();
    FBookmarkPending = false;
    FLastBookmark = -1;   // so that bookmark 0 gets its anchor too
    FSavedStream = nullptr;
    FRule = false;
    FParPushed = false;
}

std::uint8_t TWPHTMLWriter::Put(std::string_view s) { return WriteBytes(s); }

void TWPHTMLWriter::PushBlock(std::uint8_t kind, std::string close, bool heading) {
    FBlocks.push_back({kind, CurPar ? CurPar->Flags : std::uint16_t{0}, heading, std::move(close), {}});
}

bool TWPHTMLWriter::PopBlock(std::string& out) {
    if (FBlocks.empty()) return false;
    out += FBlocks.back().Close;
    FBlocks.pop_back();
    return true;
}

std::uint8_t TWPHTMLWriter::WriteCloseTags() {
    std::string s;
    for (auto it = FCloseTags.rbegin(); it != FCloseTags.rend(); ++it) s += *it;
    FCloseTags.clear();
    return Put(s);
}

std::uint8_t TWPHTMLWriter::WriteAnchor() {
    std::string s = "<A";
    if (!FLinkTarget.empty()) s += " HREF=\"" + WPHTMLAttrValue(FLinkTarget) + "\"";
    if (FBookmarkPending) {
        s += " NAME=\"" + WPHTMLAttrValue(FPendingBookmark) + "\"";
        FPendingBookmark.clear();
        FBookmarkPending = false;
        FLastBookmark = -1;
    }
    s += '>';
    s.append(reinterpret_cast<const char*>(FLinkText.Memory()), FLinkText.Bytes().size());
    s += "</A>";
    FLinkTarget.clear();
    FLinkText.Clear();
    FLinkState = 0;
    return Put(s);
}

std::uint8_t TWPHTMLWriter::CompleteLink() {
    if (FLinkState == 0) return wprOK;
    if (FLinkState == 1) Stream = FSavedStream;
    return WriteAnchor();
}

std::uint8_t TWPHTMLWriter::WriteHeader(TStream* stream) {
    Stream = stream;
    FListDepth = 0;
    FLinkState = 0;
    if (!Document) return Result = wprNothingToWrite;
    const TTextHeader& h = Document->Header;
    std::string s = "<html>";
    s += CRLF;
    if (!h.Title.empty()) {
        s += "<title>";
        for (const char c : h.Title) WPHTMLAppendChar(s, static_cast<unsigned char>(c));
        s += "</title>";
        s += CRLF;
    }
    s += "<BASEFONT FACE=\"" + WPHTMLAttrValue(fontName(h, FBaseFont)) + "\" COLOR=" + colorValue(h, 0) + ">";
    s += CRLF;
    Result = Put(s);
    return Result;
}

std::uint8_t TWPHTMLWriter::WriteParStart() {
    PTParagraph par = CurPar;
    if (!par) return wprOK;
    FRule = false;
    FParPushed = false;
    std::string s;

    // Leaving a list; not between the cells of a table opened inside it, whose rows are
    // closed first.
    const bool inOpenTable = (par->Flags & parTableCell) && !FBlocks.empty() && (FBlocks.back().ParFlags & parTableCell);
    if (par->Numbering == 0 && FListDepth > 0 && !inOpenTable) {
        for (; FListDepth > 0; --FListDepth) PopBlock(s);
    }

    if (par->Flags & parTableCell) {
        const TParObjectTable* cell = cellData(par);
        const int spans = cell ? cell->Spans : 0;
        const int cols = spans & 15, rows = spans >> 4;
        int span = 1;
        if (cols) {
            span = cols + 1;
        } else if (PTParagraph next = par->Next; next && (next->Flags & parTableCell) && cell) {
            const TParObjectTable* nextCell = cellData(next);
            if (nextCell && nextCell->CellWidth > 0 && cell->CellWidth == 2 * nextCell->CellWidth) span = 2;
        }
        // A cell without a preceding one starts a row, also when none follows it either.
        const bool startsRow = !(par->Flags & parCellHasPrev);
        if (!FBlocks.empty() && (FBlocks.back().ParFlags & parTableCell)) {
            if (startsRow) {
                s += "<tr>";
                PushBlock(bkBlock, "</tr>\r\n");
            }
        } else {
            s += "\r\n<table BORDER>";
            PushBlock(bkBlock, "</table>\r\n");
            s += "<tr>";
            PushBlock(bkBlock, "</tr>\r\n");
        }
        if (rows != 15) {
            s += "<td";
            if (span > 1) s += " COLSPAN=" + std::to_string(span);
            if (rows) s += " ROWSPAN=" + std::to_string(rows + 1);
            if (par->Align != paralLeft) s += alignAttr(par->Align);
            s += '>';
            PushBlock(bkBlock, "</td>\r\n");
        }
        return Put(s);
    }

    if (par->StyleId > 0) {
        std::string name;
        for (PTParPropsRec r = Document->FirstParProps; r; r = r->Next) {
            if (r->Id == par->StyleId) {
                name = r->Name;
                break;
            }
        }
        if (isHeadingName(name)) {
            s += "<" + name + alignAttr(par->Align) + ">";
            PushBlock(bkBlock, "</" + name + ">\r\n", true);
        } else {
            s += par->Align != paralLeft ? "<p" + alignAttr(par->Align) + ">" : "<p>";
            PushBlock(bkBlock, "</p>\r\n");
        }
        FParPushed = true;
        return Put(s);
    }

    // A level without a number style (an outline level, or a paragraph inside a list item)
    // shows no number, so it is no list item: it stays inside an open list as a paragraph.
    if ((par->Numbering >> 4) != 0) {
        const int level = par->Numbering & 15;
        const int style = par->Numbering >> 4;
        if (level != 0 && level < FListDepth) {
            while (FListDepth > level && !FBlocks.empty()) {
                if (FBlocks.back().Kind == bkList) --FListDepth;
                PopBlock(s);
            }
        }
        std::string open;
        switch (style) {
        case wp_bullet: open = "<ul>"; break;
        case wp_lg_a: open = "<ol TYPE=A>"; break;
        case wp_a: open = "<ol TYPE=a>"; break;
        case wp_lg_i: open = "<ol TYPE=I>"; break;
        case wp_i: open = "<ol TYPE=i>"; break;
        case wp_1: open = "<ol TYPE=1>"; break;
        default: open = "<ol>"; break;
        }
        // Items of another kind at the same level are a list of their own, or a page read
        // back would give them the kind of the items before.
        if (level != 0 && level == FListDepth && !FBlocks.empty() && FBlocks.back().Kind == bkList &&
            FBlocks.back().Open != open) {
            PopBlock(s);
            --FListDepth;
        }
        for (; FListDepth < level; ++FListDepth) {
            s += open;
            PushBlock(bkList, style == wp_bullet ? "</ul>\r\n" : "</ol>\r\n");
            FBlocks.back().Open = open;
        }
        s += "<li>";
        PushBlock(bkListItem, "</li>\r\n");
        FParPushed = true;
        return Put(s);
    }

    if (!(par->BorderSides & brdOn)) {
        s += par->Align != paralLeft ? "<p" + alignAttr(par->Align) + ">" : "<p>";
        PushBlock(bkBlock, "</p>\r\n");
        FParPushed = true;
        return Put(s);
    }

    // A bordered paragraph of one small character is how a horizontal rule is kept.
    const PTLine first = par->FirstLine;
    if (first && first->Length == 1 && first->Attrs) {
        const int size = first->Attrs[0].Size ? first->Attrs[0].Size : 10;
        if (size < 10) {
            FRule = true;
            return Put(s + "<hr>");
        }
    }
    s += "\r\n<table BORDER><td>";
    PushBlock(bkBlock, "</td></table>\r\n");
    FParPushed = true;
    return Put(s);
}

std::uint8_t TWPHTMLWriter::WriteParEnd() {
    Result = WriteCloseTags();
    if (Result == wprOK) Result = CompleteLink();
    if (Result != wprOK) return Result;

    PTParagraph par = CurPar;
    std::string s;
    if (par && (par->Flags & parTableCell)) {
        const TParObjectTable* cell = cellData(par);
        if (!cell || (cell->Spans >> 4) != 15) PopBlock(s);
        if (!(par->Flags & parCellHasNext)) {   // the cell ends its row
            PopBlock(s);
            // The table goes on with a next row: a cell that another follows, or a
            // one-cell row.
            const PTParagraph next = par->Next;
            const bool goesOn =
                next && ((next->Flags & parCellHasNext) ||
                         ((next->Flags & parTableCell) && !(next->Flags & parCellHasPrev)));
            if (!goesOn) PopBlock(s);
        }
    } else if (par && par->Next && FParPushed) {
        PopBlock(s);
    }
    FParPushed = false;
    Result = Put(s);
    return Result;
}

std::uint8_t TWPHTMLWriter::WriteCharAttr() {
    const TAttr* a = AttrPtr;
    if (!a) return wprOK;
    if (const std::uint8_t r = WriteCloseTags()) return r;

    std::string s;
    const std::uint32_t style = a->Style;
    // The name of a bookmark inside a link waits until a link written in this call is out,
    // so that a link directly after another keeps its own name.
    const std::string* linkBookmark = nullptr;
    if ((style & afsBookmark) && a->Tag != FLastBookmark && a->Tag < Document->BookmarkNames.size()) {
        const std::string& name = Document->BookmarkNames[a->Tag];
        FLastBookmark = a->Tag;
        if (!(style & afsHyperLink)) {
            s += "<a NAME=\"" + WPHTMLAttrValue(name) + "\">";
            PushCloseTag("</a>");
        } else {
            linkBookmark = &name;
        }
    }

    // Hyperlink text is captured, then the hidden text after it is taken as its target.
    const bool link = style & afsHyperLink, hidden = style & afsHidden;
    if (FLinkState == 2 && !hidden) {
        if (const std::uint8_t r = WriteAnchor()) return r;
    } else if (FLinkState == 1 && !link) {
        Stream = FSavedStream;
        if (hidden) {
            FLinkState = 2;
        } else if (const std::uint8_t r = WriteAnchor()) {
            return r;
        }
    }
    if (FLinkState == 0 && link) {
        FLinkTarget.clear();
        FLinkText.Clear();
        FSavedStream = Stream;
        Stream = &FLinkText;
        FLinkState = 1;
    }
    if (linkBookmark) {
        FPendingBookmark = *linkBookmark;
        FBookmarkPending = true;
    }

    // Headings carry their own style; hidden text is not published, nor is the number of a
    // list item, which the list markup gives.
    const bool listNumber = (style & afsNumbers) && CurLine && TextPtr == CurLine->Text.get() && FListDepth > 0;
    if ((!FBlocks.empty() && FBlocks.back().Heading) || hidden || listNumber) return Put(s);

    if (style & afsBold) {
        s += "<b>";
        PushCloseTag("</b>");
    }
    if (style & afsUnderline) {
        s += "<u>";
        PushCloseTag("</u>");
    }
    if (style & afsItalic) {
        s += "<i>";
        PushCloseTag("</i>");
    }
    if (style & afsSuper) {
        s += "<sup>";
        PushCloseTag("</sup>");
    } else if (style & afsSub) {
        s += "<sub>";
        PushCloseTag("</sub>");
    }

    const TTextHeader& h = Document->Header;
    std::string font;
    if (a->FontIndex != FBaseFont) font += " FACE=\"" + WPHTMLAttrValue(fontName(h, a->FontIndex)) + "\"";
    if (a->Size != 0) font += " SIZE=" + std::to_string(htmlSize(a->Size));
    if (a->Colors & 15) font += " COLOR=" + colorValue(h, a->Colors & 15);
    if (a->Colors >> 4) font += " BGCOLOR=" + colorValue(h, a->Colors >> 4);
    if (!font.empty()) {
        s += "<FONT" + font + ">";
        PushCloseTag("</FONT>");
    }
    return Put(s);
}

std::uint8_t TWPHTMLWriter::WriteChars(std::int32_t count) {
    if (count < 1 || !TextPtr) return wprOK;
    const TAttr* a = RunAttr;
    const std::uint32_t style = a ? a->Style : 0;
    // The list markup numbers the item; the rule's placeholder is the "<hr>".
    if ((style & afsNumbers) && CurLine && TextPtr == CurLine->Text.get() && FListDepth > 0) return wprOK;
    if (FRule && count == 1 && *TextPtr == 160) return wprOK;
    if (FLinkState == 2) {
        FLinkTarget.append(reinterpret_cast<const char*>(TextPtr), static_cast<std::size_t>(count));
        return wprOK;
    }
    if (style & afsHidden) return wprOK;

    std::string pending;
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char c = TextPtr[i];
        if (c == 10) {
            // A break inside a link's text stays inside the anchor: closing the anchor here
            // would cut the tags opened in it and leave its target to no link.
            pending += "<br>\r\n";
        } else {
            WPHTMLAppendChar(pending, c);
        }
        if (pending.size() > 90) {
            if (const std::uint8_t r = Put(pending)) return r;
            pending.clear();
        }
    }
    return Put(pending);
}

std::uint8_t TWPHTMLWriter::WriteSoftBreak() {
    if (Document && (Document->Header.StoreOptions & soHardLineBreaks)) return Put("<br>\r\n");
    return wprOK;
}

std::uint8_t TWPHTMLWriter::WriteObject(std::int32_t objectNumber) {
    if (!Document || !Stream || objectNumber < 1 || objectNumber > 0xFFFF) return wprOK;
    const PTTextObj rec = Document->FindTextObj(static_cast<std::uint16_t>(objectNumber));
    TWPObject* obj = rec ? rec->Obj : nullptr;
    if (!obj) return wprOK;
    // The object sees its own record while it writes.
    struct Restore {
        TWPObject* obj;
        PTTextObj old;
        ~Restore() { obj->TextObj = old; }
    } restore{obj, obj->TextObj};
    obj->TextObj = rec;
    TCheckedStream out(*Stream);
    try {
        obj->WriteHTML(out, ImagePath);
    } catch (const EWriteError&) {
        return wprCharFailed;
    }
    return out.Short ? wprCharFailed : wprOK;
}

std::uint8_t TWPHTMLWriter::WriteFootnote(std::int32_t number) {
    if (!Document || number < 1 || number > 0xFFFF) return wprOK;
    const PTLinkRec rec = Document->FindLinkRecord(static_cast<std::uint16_t>(number));
    if (!rec) return wprOK;
    const std::string& text = !rec->Buffer.empty() ? rec->Buffer : rec->Text;
    // Tags the HTML reader kept (mark "!") go back as they were; any other record (an RTF
    // footnote) holds plain text.
    if (rec->Verbatim || rec->Mark == '!') return Put(text);
    std::string escaped;
    for (const char c : text) WPHTMLAppendChar(escaped, static_cast<unsigned char>(c));
    return Put(escaped);
}

std::uint8_t TWPHTMLWriter::WriteFooter(TStream* stream) {
    if (stream) (FLinkState == 1 ? FSavedStream : Stream) = stream;
    Result = WriteCloseTags();
    if (Result != wprOK) return Result;
    std::string s;
    while (PopBlock(s)) {}
    FListDepth = 0;
    Result = CompleteLink();
    if (Result != wprOK) return Result;
    s += "\r\n</html>";
    Result = Put(s);
    return Result;
}

void RegisterWPWrtHT() {
    RegisterTextWriterClass("TWPHTMLWriter", [] { return std::make_unique<TWPHTMLWriter>(); });
}
