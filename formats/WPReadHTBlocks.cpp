// The block tags of the HTML reader: paragraphs, line breaks, headings, lists, tables and
// rules.
#include <algorithm>

#include "engine/WPRtfTxt.h"
#include "formats/WPReadHT.h"
#include "platform/core/SysUtils.h"

namespace {
// Turns block tags into paragraphs of the document. BlockTag sorts a tag by its kind and calls one
// handler; a handler either starts a paragraph with NewPar, reuses an empty one, or, inside a
// table cell, settles for a line break. The handlers share state about the current paragraph:
// FBreak says a break was just made, FParOpened that a tag has claimed the paragraph,
// FHeadingEnded that a new one is owed. A table is scanned ahead for its column count before its
// first cell is read, because cell widths and the filling of short rows depend on that count.
constexpr std::uint8_t cellFlags = parTableCell | parCellHasPrev | parCellHasNext;

// Fallback values for a heading whose style record the document lacks. Indent serves as both the
// first-line and the left indent.
struct THeadingValues {
    std::uint8_t Size;
    std::uint32_t Style;
    std::uint8_t Align;
    std::int32_t Before, After, Indent;
};
// "h8" has no values of its own and takes those of "h7".
constexpr THeadingValues headingValues[8] = {
    {22, 0, paralCenter, 200, 250, 0},      {15, afsBold, paralLeft, 200, 250, 0},
    {15, afsItalic, paralLeft, 200, 200, 288}, {12, afsBold, paralLeft, 100, 100, 576},
    {12, afsItalic, paralLeft, 100, 0, 576},   {12, afsBold, paralLeft, 100, 0, 864},
    {10, 0, paralLeft, 0, 0, 0},            {10, 0, paralLeft, 0, 0, 0},
};
}  // namespace

// End tags of paragraphs, list items, cells and rows do nothing here: the next opening tag, or the
// end of the table, finishes what they opened. Only headings, lists and tables act on their end
// tags.
void TWPHTMLReader::BlockTag(const THTMLSymbol& s, bool endTag) {
    if (!CurPar) return;
    switch (s.Kind) {
    case 1:
        if (s.Value == 3) {
            HeadingTag(s.Sub, endTag);
        } else if (!endTag) {
            if (s.Value == 0) ParagraphTag();
            else if (s.Value == 1) ListItem();
            else CellTag(s.Sub == 2);
        }
        break;
    case 2:
        if (!endTag) BreakTag();
        break;
    case 7:
        if (s.Value == 0) {
            if (endTag) TableEnd();
            else TableStart();
        } else if (!endTag) {
            RowStart();
        }
        break;
    case 8:
        if (endTag) ListEnd();
        else ListStart(s.Value == 2);
        break;
    case 10:
        if (!endTag) RuleTag();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- paragraphs

void TWPHTMLReader::TrimLines() {
    UnstageLine();
    for (PTLine l = CurPar ? CurPar->FirstLine : nullptr; l; l = l->Next) {
        // Up to 8 spare characters are tolerated, so nearly full lines are not reallocated. A line
        // of capacity 100 holding 20 characters is cut to 22; one of capacity 28 stays.
        if (l->Capacity > l->Length + 8) Document->GrowLine(l, l->Length + 2);
    }
}

// Starts a paragraph after the current one and resets its format, flags and blank state. On
// failure it only sets Result and returns with the old state, so a loop that relies on it must
// check Result.
void TWPHTMLReader::NewPar() {
    // Characters reach the line through the base's staged buffers, so the line is made
    // small and gets its exact size when the paragraph is done.
    try {
        TrimLines();
        Document->InsertParagraphAfter(CurPar, StagedCapacity);
        ++ParCounter;
        CurPar->Number = static_cast<std::uint32_t>(ParCounter);
        StartParagraphFill();
    } catch (...) {
        Result = wprParStartFailed;
        return;
    }
    PTParagraph p = CurPar;
    // The first paragraph after a heading gets back the indents and space before that HeadingTag
    // saved. The flag is cleared at once, so later paragraphs take the ordinary values.
    if (FRestore) {
        p->IndentFirst = FSavedPar.IndentFirst;
        p->IndentLeft = FSavedPar.IndentLeft;
        p->IndentRight = FSavedPar.IndentRight;
        p->SpaceBefore = FSavedPar.SpaceBefore;
        FRestore = false;
    } else {
        p->IndentRight = 0;
        p->IndentFirst = p->IndentLeft = FListDepth > 0 ? FListIndent : 144;
    }
    p->StyleId = 0;
    p->Numbering = FListDepth > 0 ? 8 : 0;
    p->Align = paralLeft;
    p->SpaceAfter = 50;
    // The flags are replaced, not added to, so a new paragraph is no table cell until CellTag or
    // FillerCell marks it again.
    p->Flags = static_cast<std::uint16_t>(parNeedsReformat | (FPre ? parNoWordWrap : 0));
    p->TabSet = FListDepth > 0 ? FLevels[static_cast<std::size_t>(FListDepth - 1)].Tabs : 0;
    SetBlanksState(0, true);
    // Both flags are cleared here, so a caller that wants either one set must do it after NewPar,
    // not before.
    FParOpened = false;
    FAutoPar = false;
}

// The paragraph is made when the next block tag or content needs it, not at the heading's end tag,
// so a heading that ends the page leaves no empty paragraph behind it.
void TWPHTMLReader::LeaveHeading() {
    if (!FHeadingEnded) return;
    FHeadingEnded = false;
    NewPar();
}

// An empty cell gets no break, so "<td><p>text" starts on the cell's first line. Repeated breaks
// are not filtered here; NestedBreak does that.
void TWPHTMLReader::CellBreak() {
    FNestedEnded = false;
    if (ParEmpty()) return;
    PrintChar(10);
    SetBlanksState(0, true);
}

bool TWPHTMLReader::EndsWithLineBreak() const {
    return CurLine && LineLength > 0 && CurLine->Text[static_cast<std::size_t>(LineLength - 1)] == 10;
}

// Several tags in a row may ask for the same new line. With text already in the cell, an inner
// "<table><tr><td>" calls this three times, and only the first call prints a break.
void TWPHTMLReader::NestedBreak() {
    FNestedEnded = false;
    if (!FInTable || ParEmpty()) return;
    if (EndsWithLineBreak()) return;
    CellBreak();
}

// The argument applies only when the tag has no ALIGN. An ALIGN value that matches none of the
// names leaves the paragraph's present alignment, so callers that need a certain default set it
// beforehand.
void TWPHTMLReader::ApplyAlign(std::uint8_t unchanged) {
    const auto align = FindAttribute("ALIGN");
    if (!align) {
        CurPar->Align = unchanged;
        return;
    }
    const std::string v = Trim(*align);
    if (SameText(v, "center")) CurPar->Align = paralCenter;
    else if (SameText(v, "left")) CurPar->Align = paralLeft;
    else if (SameText(v, "right")) CurPar->Align = paralRight;
    else if (SameText(v, "justified")) CurPar->Align = paralBlock;
}

void TWPHTMLReader::DropTrailingAutoPar(PTParagraph first) {
    // The paragraph goes only if a list's end made it and nothing was put in it. The first
    // paragraph of the read and one without a predecessor stay, since the reader must have a
    // paragraph to step back to.
    if (Inserting || !FAutoPar || !ParEmpty() || CurPar == first || !CurPar->Prev) return;
    UnstageLine();
    PTParagraph p = CurPar;
    // The reader steps back before the deletion, and its current line and length are then taken
    // from the previous paragraph, so nothing refers to the deleted one.
    CurPar = p->Prev;
    Document->DeleteParagraph(p);
    CurLine = Document->LastLine(CurPar);
    LineLength = CurLine ? CurLine->Length : 0;
}

void TWPHTMLReader::ParagraphTag() {
    LeaveHeading();
    if (FInTable) {
        CellBreak();
        return;
    }
    // Both tests are needed: the same paragraph counter shows that no paragraph was started since
    // the item, and the same length that nothing was printed after its mark.
    if (FListDepth > 0 && ParCounter == FItemPar && ParLength == FItemMarkLength) {
        // "<li><p>": the item's paragraph, holding only its number, takes the text.
        FBreak = false;
        FParOpened = true;
        SetBlanksState(0, true);
        ApplyAlign(CurPar->Align);
        return;
    }
    // An empty paragraph is reused, so "<p><p>" gives one paragraph. Since NewPar may not have
    // run, the indents and flags are set again below.
    if (!ParEmpty()) NewPar();
    PTParagraph p = CurPar;
    p->SpaceBefore = p->SpaceAfter = 144;
    p->IndentFirst = p->IndentLeft = FListDepth > 0 ? FListIndent : 144;
    FBreak = false;
    FParOpened = true;
    FAutoPar = false;
    SetBlanksState(0, true);
    ApplyAlign(paralLeft);
}

void TWPHTMLReader::BreakTag() {
    LeaveHeading();
    if (FInTable || FListDepth == 0) {
        PrintChar(10);
    } else {
        // Inside a list the item goes on in a paragraph without a number.
        CurPar->SpaceAfter = 0;
        NewPar();
        CurPar->SpaceBefore = 0;
        FParOpened = true;
    }
    // Tells a following list item in a cell that its line has already been started, so it adds no
    // second break.
    FBreak = true;
    SetBlanksState(0, true);
}

// The paragraph is started even if the current one is empty, which keeps blank lines. The zero
// spacing lets the lines follow each other closely.
void TWPHTMLReader::PreLineEnd() {
    LeaveHeading();
    NewPar();
    CurPar->SpaceBefore = CurPar->SpaceAfter = 0;
    FParOpened = true;
}

void TWPHTMLReader::HeadingTag(int level, bool endTag) {
    // Keeps the table index in range and the level a single digit for the style name built below.
    level = std::clamp(level, 1, 8);
    if (endTag) {
        // A stray end tag is ignored. The level is not compared, so any heading end tag closes the
        // open heading.
        if (!FInHeading) return;
        FInHeading = false;
        CurrentAttr = FSavedAttr;
        // A font or pre opened inside the heading and closed after it goes back to the
        // attribute after the heading, not to the heading's size and style.
        for (std::size_t i = FHeadingStack; i < FAttrStack.size(); ++i) FAttrStack[i] = FSavedAttr;
        FHeadingEnded = !FInTable;
        return;
    }
    LeaveHeading();
    const THeadingValues& v = headingValues[level - 1];
    std::string name = std::string("H") + static_cast<char>('0' + level);
    int id = 0;
    // A style of this name already in the document wins over the built-in values. Otherwise a
    // record is added, which the next heading of the same level can find.
    const PTParPropsRec rec = Document->FindParProps(name, id);
    TParProps props;
    if (rec) {
        props = rec->Props;
    } else {
        props.Attr.Size = v.Size;
        props.Attr.Style = v.Style;
        props.Align = v.Align;
        props.SpaceBefore = v.Before;
        props.SpaceAfter = v.After;
        props.IndentFirst = props.IndentLeft = v.Indent;
        id = Document->AddParProps(props, name);
    }
    FSavedAttr = CurrentAttr;
    FHeadingStack = FAttrStack.size();
    FInHeading = true;
    // Only size and style change; font and colours carry on from the text before the heading.
    CurrentAttr.Size = props.Attr.Size;
    CurrentAttr.Style = props.Attr.Style;
    // Inside a cell a heading is its characters only, so the row stays whole.
    if (FInTable) {
        CellBreak();
        return;
    }
    // Saved before NewPar below, which moves CurPar to a paragraph with other values.
    TSavedPar& saved = FSavedPar;
    saved.IndentFirst = CurPar->IndentFirst;
    saved.IndentLeft = CurPar->IndentLeft;
    saved.IndentRight = CurPar->IndentRight;
    saved.SpaceBefore = CurPar->SpaceBefore;
    if (!ParEmpty()) NewPar();
    // Set only after the heading's own NewPar; set earlier, that call would use up the saved
    // values and the paragraph after the heading would not get them.
    FRestore = true;
    PTParagraph p = CurPar;
    p->Align = props.Align;
    p->SpaceBefore = props.SpaceBefore;
    p->SpaceAfter = props.SpaceAfter;
    p->IndentFirst = props.IndentFirst;
    p->IndentLeft = props.IndentLeft;
    p->StyleId = static_cast<std::uint8_t>(id);
    FParOpened = true;
    FAutoPar = false;
    SetBlanksState(0, true);
    ApplyAlign(p->Align);
}

// ---------------------------------------------------------------- lists

void TWPHTMLReader::ListStart(bool ordered) {
    LeaveHeading();
    if (FListDepth >= MaxListDepth) return;
    ++FListDepth;
    TListLevel& l = FLevels[static_cast<std::size_t>(FListDepth - 1)];
    l.Kind = wp_bullet;
    if (ordered) {
        l.Kind = wp_1;
        // Only the first letter of TYPE counts, and its case matters: "A" and "a" are different
        // kinds. Any other value leaves plain numbers.
        if (const auto type = FindAttribute("TYPE"); type && !type->empty()) {
            switch ((*type)[0]) {
            case 'A': l.Kind = wp_lg_a; break;
            case 'a': l.Kind = wp_a; break;
            case 'I': l.Kind = wp_lg_i; break;
            case 'i': l.Kind = wp_i; break;
            default: break;
            }
        }
    }
    // ListItem adds one before it prints, so the first item is number 1.
    l.Counter = 0;
    // In a cell a list shows only its marks; the cell keeps its own indents and no tab is added to
    // the document.
    if (CurPar->Flags & parTableCell) return;
    // Each level steps in by 576. Before rounding, level 2 has its mark at 576 and its text at
    // 1152, where the tab after the mark leads.
    l.Left = Header->RoundTabPos(FListDepth * 576);
    l.First = Header->RoundTabPos((FListDepth - 1) * 576);
    FListIndent = l.Left;
    const int slot = Header->AddTab(l.Left, 0);
    l.Tabs = slot >= 0 ? TabBit(slot) : 0;
}

void TWPHTMLReader::ListEnd() {
    LeaveHeading();
    // The level is dropped first, so the paragraph started below belongs to the outer list or to
    // none. Surplus end tags stop at zero.
    if (FListDepth > 0) --FListDepth;
    if (FInTable) {
        CellBreak();
        return;
    }
    if (!ParEmpty()) {
        NewPar();
        FBreak = true;
        // Marks the paragraph as made without a tag of its own, so DropTrailingAutoPar can remove
        // it if the page ends here.
        FAutoPar = true;
    }
    PTParagraph p = CurPar;
    if (FListDepth > 0) {
        const TListLevel& l = FLevels[static_cast<std::size_t>(FListDepth - 1)];
        // NewPar used the indent of the list that just ended, so the outer level's values are put
        // in here.
        p->IndentLeft = l.Left;
        p->IndentFirst = l.First;
        FListIndent = l.Left;
    } else {
        p->IndentFirst = p->IndentLeft = 144;
        p->Numbering = 0;
    }
}

void TWPHTMLReader::ListItem() {
    if (FListDepth == 0) {   // an item outside any list is a paragraph
        ParagraphTag();
        return;
    }
    LeaveHeading();
    if (FInTable) {
        if (!FBreak) CellBreak();
    } else if (!ParEmpty() && (!FBreak || EndsWithLineBreak())) {
        // A break outside a list ended only the line: the item still needs its own paragraph.
        NewPar();
    }
    FBreak = false;
    FAutoPar = false;
    FParOpened = true;
    TListLevel& l = FLevels[static_cast<std::size_t>(FListDepth - 1)];
    // The counter stays at its greatest value instead of overflowing.
    if (l.Counter < 0x7FFFFFFF) ++l.Counter;
    PTParagraph p = CurPar;
    if (!(p->Flags & parTableCell)) {
        p->IndentLeft = l.Left;
        p->IndentFirst = l.First;
        p->SpaceBefore = 0;
        p->SpaceAfter = 50;
        p->TabSet = l.Tabs;
        // The kind goes in the upper four bits and the depth in the lower four; MaxListDepth is 15
        // so that the depth fits.
        p->Numbering = static_cast<std::uint8_t>(l.Kind * 16 + FListDepth);
    }
    // The mark is printed as real characters of the paragraph, with the afsNumbers style setting
    // them apart from the item's text.
    TAttr a = CurrentAttr;
    a.Style |= afsNumbers;
    std::string run;
    if (l.Kind == wp_bullet) {
        if (FBulletFont < 0) FBulletFont = Header->AddFont(WPBulletFontName);
        a.FontIndex = static_cast<std::uint8_t>(FBulletFont);
        // The letter l set in the bullet font is the bullet.
        run = "l";
    } else {
        run = TWPRTFText::NumberText(static_cast<TWPNumberStyle>(l.Kind), l.Counter);
    }
    run += '\t';
    const TAttr saved = CurrentAttr;
    CurrentAttr = a;
    for (const char ch : run) PrintChar(static_cast<unsigned char>(ch));
    CurrentAttr = saved;
    // Noted after the mark is printed, so ParagraphTag can tell an item that holds only its mark
    // from one with text.
    FItemPar = ParCounter;
    FItemMarkLength = ParLength;
    SetBlanksState(0, true);
}

// ---------------------------------------------------------------- rules

void TWPHTMLReader::RuleTag() {
    LeaveHeading();
    if (FInTable) {
        CellBreak();
        return;
    }
    // Taken before any new paragraph is made; the paragraph after the rule gets these values, so
    // the text goes on as it was formatted above the rule.
    const TSavedPar before{CurPar->IndentFirst, CurPar->IndentLeft, CurPar->IndentRight,
                           CurPar->SpaceBefore, CurPar->SpaceAfter, CurPar->LineSpacing, CurPar->Align};
    std::int32_t size = 1;
    // A SIZE of 0 becomes 1 and 400 becomes 255, which keeps the value within the byte that holds
    // a character size.
    if (const auto v = FindAttribute("SIZE")) size = std::clamp(ParseNumber(*v, 1), 1, 255);
    // An empty paragraph that no tag asked for (the start of the page, the one after a
    // rule) carries the rule itself.
    if (!ParEmpty() || FParOpened) NewPar();
    const TAttr saved = CurrentAttr;
    CurrentAttr.Size = static_cast<std::uint8_t>(size);
    // A single no-break space in the chosen size keeps the rule's paragraph from being empty; the
    // borders set below belong to that paragraph.
    PrintChar(160);
    CurrentAttr = saved;
    PTParagraph p = CurPar;
    p->SpaceBefore = 25;
    p->LineSpacing = 0;
    p->SpaceAfter = 0;
    p->IndentFirst = p->IndentLeft = 288;
    p->Align = paralRight;
    p->BorderSides = size == 1 ? 7 : 67;
    // This paragraph is left unclaimed, so in "<hr><hr>" the second rule uses it and no empty
    // paragraph stands between the two.
    NewPar();
    p = CurPar;
    p->IndentFirst = before.IndentFirst;
    p->IndentLeft = before.IndentLeft;
    p->SpaceBefore = before.SpaceBefore;
    p->LineSpacing = before.LineSpacing;
    p->SpaceAfter = before.SpaceAfter;
    p->Align = before.Align;
    FBreak = true;
}

// ---------------------------------------------------------------- tables

namespace {
// The second text must already be in upper case; only the first is converted.
bool sameUpper(const char* s, int n, std::string_view upper) {
    if (static_cast<std::size_t>(n) != upper.size()) return false;
    for (int i = 0; i < n; ++i) {
        if (UpCaseByte(static_cast<unsigned char>(s[i])) != static_cast<unsigned char>(upper[static_cast<std::size_t>(i)])) return false;
    }
    return true;
}
}  // namespace

// Finds the column count of the widest row, reading from just after the table's opening tag to its
// matching end tag or the end of the bytes. A row's cells count 1 each or their COLSPAN: a plain
// cell and one with COLSPAN=3 make 4 columns.
template <class Next>
void TWPHTMLReader::ScanTableBytes(Next&& next) {
    int nested = 0;
    std::int64_t row = 0, widest = 0;
    char name[MaxTagName];
    char attrs[200];
    for (int c = next(); c >= 0; c = next()) {
        if (c != '<') continue;
        int nameLength = 0, attrsLength = 0;
        bool comment = false;
        c = next();
        if (c >= 0 && (c <= 32 || c == '=')) continue;   // text, as the reader takes it
        while (c >= 0 && c > 32 && c != '>') {
            if (nameLength < MaxTagName) name[nameLength++] = static_cast<char>(c);
            c = next();
            // The test comes after the next byte is read, so c already holds the first byte of the
            // comment's text and the loop below starts with it.
            if (nameLength == 3 && name[0] == '!' && name[1] == '-' && name[2] == '-') {
                comment = true;
                break;
            }
        }
        if (comment) {
            int w0 = 0, w1 = 0;
            for (int d = c; d >= 0; d = next()) {
                // The window of the last two bytes starts empty, so the dashes that open the
                // comment do not count towards its end.
                if (w0 == '-' && w1 == '-' && d == '>') break;
                w0 = w1;
                w1 = d;
            }
            continue;
        }
        while (c >= 0 && c != '>') {
            if (attrsLength < 200) attrs[attrsLength++] = static_cast<char>(c);
            c = next();
        }
        const bool script = sameUpper(name, nameLength, "SCRIPT");
        if (script || sameUpper(name, nameLength, "STYLE")) {
            // Its text is no markup, as in the reading itself.
            const std::string_view close = script ? "</SCRIPT" : "</STYLE";
            std::size_t matched = 0;
            for (int d = next(); d >= 0; d = next()) {
                // The end tag's name must be followed by a blank, "/" or ">", so "</scripts>" does
                // not end a script. After a mismatch a "<" counts as a new first character.
                if (matched == close.size()) {
                    if (d <= 32 || d == '/' || d == '>') break;
                    matched = 0;
                }
                if (UpCaseByte(static_cast<unsigned char>(d)) == static_cast<unsigned char>(close[matched])) ++matched;
                else matched = d == '<' ? 1 : 0;
            }
            continue;
        }
        if (sameUpper(name, nameLength, "TABLE")) {
            ++nested;
        } else if (sameUpper(name, nameLength, "/TABLE")) {
            // The scan began inside the table, so an end tag at depth 0 is the table's own.
            if (nested == 0) break;
            --nested;
        } else if (nested > 0) {
            // A table inside a cell is read as lines of that cell: its rows and cells are
            // none of this table's.
        } else if (sameUpper(name, nameLength, "TR")) {
            widest = std::max(widest, row);
            row = 0;
        } else if (sameUpper(name, nameLength, "TD") || sameUpper(name, nameLength, "TH")) {
            for (int i = 0; i < attrsLength; ++i) attrs[i] = static_cast<char>(UpCaseByte(static_cast<unsigned char>(attrs[i])));
            const std::string_view upper(attrs, static_cast<std::size_t>(attrsLength));
            const std::size_t at = upper.find("COLSPAN=");
            // ParseNumber skips the quotes, so COLSPAN="3" gives 3. A missing, zero or unreadable
            // number counts as one column.
            const std::int64_t n = at == std::string_view::npos ? 1 : ParseNumber(upper.substr(at + 8), 1);
            row = std::min<std::int64_t>(row + std::max<std::int64_t>(n, 1), 1 << 20);
        }
    }
    // No further row tag follows the last row, so it is compared here.
    widest = std::max(widest, row);
    FColumns = static_cast<int>(std::min<std::int64_t>(widest, MaxColumns));
}

void TWPHTMLReader::ScanTable() {
    // Most tables end within the bytes already read: those are scanned in the buffer, which
    // is then read again from where the table started, with no seek of the stream.
    const std::int64_t budget = FScanBudget;
    const int from = BufIndex;
    const bool atEnd = LastReadAtEnd;
    bool dry = false;
    ScanTableBytes([&]() -> int {
        // The budget is shared by the scans of the whole read and bounds their total cost, as
        // tables set one after another would otherwise rescan the same bytes. Once it is spent,
        // the columns counted so far stand.
        if (FScanBudget <= 0) return -1;
        if (BufIndex >= BufCount) {
            dry = true;
            return -1;
        }
        --FScanBudget;
        return InBuffer[BufIndex++];
    });
    BufIndex = from;
    LastReadAtEnd = atEnd;
    if (!dry) return;
    // The buffer ended before the table did, so the partial scan is not charged and the table is
    // scanned again from the stream.
    FScanBudget = budget;

    SyncStream();
    if (!Stream) return;
    const std::int64_t start = Stream->Position();
    // Read ahead in blocks of its own; the reader's buffer is read again from start.
    unsigned char block[4096];
    std::int64_t have = 0, at = 0;
    ScanTableBytes([&]() -> int {
        if (FScanBudget <= 0) return -1;
        --FScanBudget;
        if (at >= have) {
            at = 0;
            have = Stream->Read(block, sizeof block);
            if (have <= 0) {
                have = 0;
                return -1;
            }
        }
        return block[at++];
    });
    // The reader goes on from where the scan began, so the cells are now read for their content.
    Stream->SetPosition(start);
}

void TWPHTMLReader::TableStart() {
    LeaveHeading();
    // A table inside an open table makes no cells of its own. It is only counted, so that its end
    // tag is not taken for the outer one's.
    if (FTableOpen) {
        ++FNested;
        NestedBreak();
        return;
    }
    FTableOpen = true;
    FColumns = 0;
    FRowSpans.fill(0);
    FColumn = 0;
    FNested = 0;
    FCellOffset = 0;
    FBorder = FindAttribute("BORDER").has_value();
    ScanTable();
    // Without any cells the table stays open for its end tag but makes no row; with a BORDER its
    // text is a framed paragraph.
    if (FColumns >= 1) {
        FInTable = true;
        // The row's full width is 255 units: 4 columns get 63 each.
        FCellUnit = std::max(1, 255 / FColumns);
        // Ids counted on from the greatest the document had, so that many tables cost no
        // search of the list each.
        TWPRowRec row{};
        if (FLastRowId < 0x7FFFFFFF) {
            FRowId = ++FLastRowId;
            Document->RowList.AddWithId(FRowId, "", &row);
        } else {
            FRowId = Document->RowList.Add("", &row);
        }
    } else if (FBorder) {
        CurPar->BorderSides = 61;   // a framed paragraph
    }
}

void TWPHTMLReader::TableEnd() {
    if (!FTableOpen) return;
    if (FNested > 0) {
        --FNested;
        FNestedEnded = FInTable;
        return;
    }
    FNestedEnded = false;
    if (CurPar->BorderSides & brdOn) CurPar->BorderSides |= brdGroupEnd;
    // The last row is filled out while FColumns and FInTable still describe the table; the resets
    // below must come after it.
    if (FInTable && FColumn > 0) CompleteRow();
    const bool border = FBorder;
    FColumns = 0;
    FInTable = false;
    FTableOpen = false;
    NewPar();
    if (border) CurPar->BorderSides = 0;
    CurPar->TabSet = 0;
    FBorder = false;
}

void TWPHTMLReader::RowStart() {
    if (!FInTable) return;
    // Rows and cells of a table inside a cell start lines of the cell they stand in.
    if (FNested > 0) {
        NestedBreak();
        return;
    }
    FNestedEnded = false;
    // A row is filled out only when the next one starts or the table ends. A row tag with no cells
    // before it adds nothing.
    if (FColumn > 0) CompleteRow();
    FColumn = 0;
    FCellOffset = 0;
}

// A row with 2 cells in a table of 4 columns gets 2 more. Columns still covered by a ROWSPAN from
// above become covered cells, the others plain empty ones.
void TWPHTMLReader::CompleteRow() {
    while (FColumn < FColumns) {
        const bool covered = FColumn < SpanColumns && FRowSpans[static_cast<std::size_t>(FColumn)] > 0;
        if (!FillerCell(covered)) break;
    }
}

void TWPHTMLReader::CellSpacing(std::uint8_t border) {
    PTParagraph p = CurPar;
    p->BorderSides = border;
    if (FBorder) p->BorderSpacing = 1;
    p->SpaceBefore = 57;
    p->IndentLeft = 100;
    p->IndentRight = 0;
}

void TWPHTMLReader::SetCellData(std::uint8_t width, std::uint8_t spans) {
    TParObjectTable* t = Document->GetParObjectTable(CurPar);
    t->CellWidth = width;
    t->Spans = spans;
    // The left edge is the sum of the widths before it in the row, held at 255: with widths of 63
    // the cells start at 0, 63, 126 and 189.
    t->CellLeft = static_cast<std::uint8_t>(FCellOffset);
    t->RowId = FRowId;
    FCellOffset = std::min(255, FCellOffset + width);
}

// On false FColumn has not moved, so a loop over the columns must stop or it would never end.
// False means the budget is spent or the paragraph could not be started.
bool TWPHTMLReader::FillerCell(bool covered) {
    if (FFillerBudget <= 0) return false;
    --FFillerBudget;
    NewPar();
    if (Result != wprOK) return false;
    std::uint8_t border = FBorder ? 67 : 0;
    if (covered) {
        border = 0;
        if (FBorder && FColumn == 0) border |= 17;
        if (FBorder && FColumn >= FColumns - 1) border |= 33;
        // One row of the span is used up; at zero the column is free for a cell again.
        --FRowSpans[static_cast<std::size_t>(FColumn)];
    }
    CellSpacing(border);
    if (FColumns >= 2) {
        CurPar->Flags |= parTableCell;
        if (FColumn > 0) CurPar->Flags |= parCellHasPrev;
        if (FColumn < FColumns - 1) CurPar->Flags |= parCellHasNext;
    }
    // 0xF0 marks a covered cell. CellTag limits a ROWSPAN to 14 further rows, so a real cell's
    // upper four bits never reach 15.
    if (CurPar->Flags & parTableCell) SetCellData(static_cast<std::uint8_t>(FCellUnit), covered ? 0xF0 : 0);
    ++FColumn;
    FParOpened = true;
    return true;
}

void TWPHTMLReader::CellTag(bool header) {
    LeaveHeading();
    if (FInTable && FNested > 0) {
        NestedBreak();
        return;
    }
    FNestedEnded = false;
    if (!FInTable) {
        // A cell outside any table: a paragraph with the cell's spacing.
        if (!ParEmpty()) NewPar();
        CellSpacing(CurPar->BorderSides);
        FParOpened = true;
        ApplyAlign(header ? paralCenter : paralLeft);
        return;
    }
    bool firstCovered = true;
    // Covered columns are filled before the cell is placed. If the first cell of the row above has
    // ROWSPAN=2, this row's first cell tag gets a covered cell in column 0 and its own in column
    // 1.
    while (FColumn < FColumns && FColumn < SpanColumns && FRowSpans[static_cast<std::size_t>(FColumn)] > 0) {
        if (firstCovered && FColumn > 0 && (CurPar->Flags & parTableCell)) CurPar->BorderSides &= ~brdRight;
        firstCovered = false;
        if (!FillerCell(true)) break;
    }
    // The empty paragraph before a table that no tag asked for becomes its first cell.
    if (!(ParEmpty() && !FParOpened && !(CurPar->Flags & parTableCell))) NewPar();
    if (Result != wprOK) return;
    CellSpacing(FBorder ? (FColumns == 1 ? 61 : 67) : 0);
    PTParagraph p = CurPar;
    // A one-column table is how a framed paragraph is written.
    if (FColumns >= 2) p->Flags |= parTableCell;
    if (FColumns >= 2 && FColumn > 0) p->Flags |= parCellHasPrev;
    int n = 1;
    std::uint8_t spans = 0;
    std::int32_t width = FCellUnit;
    const auto colspan = FindAttribute("COLSPAN");
    if (colspan && FColumn < FColumns) {
        // The span is cut at the table's last column; the test above keeps the upper limit at 1 or
        // more. With 4 columns, COLSPAN=2 in the first gives a width of 126 and a spans value of
        // 1.
        n = std::clamp(ParseNumber(*colspan, 1), 1, FColumns - FColumn);
        width = std::min(255, n * FCellUnit);
        spans = static_cast<std::uint8_t>(std::min(n - 1, 14));
    }
    FColumn = std::min(FColumn + n, MaxColumns + 1);
    if (const auto rowspan = FindAttribute("ROWSPAN")) {
        const std::int32_t rows = std::min(ParseNumber(*rowspan, 1) - 1, 14);
        if (rows > 0) {
            // Further columns go in the lower four bits, further rows in the upper four: COLSPAN=2
            // with ROWSPAN=3 gives 0x21.
            spans = static_cast<std::uint8_t>(spans | rows << 4);
            // FColumn has already moved past the cell, so its columns start at FColumn - n. Each
            // one notes how many of the following rows it covers.
            for (int c = FColumn - n; c < FColumn && c < SpanColumns; ++c) FRowSpans[static_cast<std::size_t>(c)] = rows;
            if (FBorder) p->BorderSides = 55;
        }
    }
    // Tested after FColumn has moved on, so a cell whose span reaches the last column has no next
    // one.
    if (FColumns > 1 && FColumn < FColumns) p->Flags |= parCellHasNext;
    if (p->Flags & parTableCell) SetCellData(static_cast<std::uint8_t>(width), spans);
    else FCellOffset = std::min(255, FCellOffset + width);
    if ((spans & 15) >= FColumns) p->Flags &= ~cellFlags;
    FParOpened = true;
    FBreak = false;
    // The default is set first because ApplyAlign keeps the present alignment when it does not
    // know the value.
    p->Align = header ? paralCenter : paralLeft;
    ApplyAlign(p->Align);
}
