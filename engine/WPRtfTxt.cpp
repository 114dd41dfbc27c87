/*
 * Keeps a document as linked paragraphs, each with its own linked lines, and builds, relinks,
 * converts and frees them. The chain being edited hangs on FirstPar, while the other parts wait on
 * their own heads until SetTextPart swaps them. Layout is not done here: code sets needs-reformat
 * marks and calls the virtual Reformat, which is empty at this level. Lines are freed through
 * FreeLine, which drops a selection that ends on them, and paragraphs through FreeParagraph, which
 * tells the chain index that remembered positions are void. The cursor has no such guard, so it
 * has to be moved before its line or paragraph goes.
 */
#include "engine/WPRtfTxt.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/WPObj.h"
#include "platform/core/SysUtils.h"

namespace {
const char* const kLineTooLong = "Len>10000";

// Null for a null paragraph and for one that has no line yet.
PTLine lastLineOf(PTParagraph par) {
    if (!par) return nullptr;
    PTLine l = par->FirstLine;
    while (l && l->Next) l = l->Next;
    return l;
}
}  // namespace

// ---------------------------------------------------------------- construction

TWPRTFText::TWPRTFText(TObject* AOwner) : Owner(AOwner), Header(this) {
    LayoutBaseRes = 1440;
    InsertPointAttr.SetUseTextColor(true);
    InsertPointAttr.SetTextColor(clRed);
    HyperlinkTextAttr.SetUseUnderlineColor(true);
    HyperlinkTextAttr.SetUnderlineColor(clBlue);
    HyperlinkTextAttr.SetUnderline(tsTRUE);
    BookmarkTextAttr.SetUseUnderlineColor(true);
    BookmarkTextAttr.SetUnderlineColor(clGreen);
    BookmarkTextAttr.SetUnderline(tsTRUE);
    HeaderFooterEnabled = true;
    Header.UsedUnit = UnitIn;
    Header.RichText = true;
    // The text knows which paragraphs, undo records and styles use a tab stop, so the header's
    // table asks it to free some. The hook captures this, which stays right because a text cannot
    // be copied.
    Header.OnTabTableFull = [this] { CompactTabs(); };
    CurrentAttr.Size = 10;
    // Has to come before the first paragraph is made: NewLine looks at PlainMode to decide whether
    // a line gets attributes, and copies CurrentAttr into them. With FirstPar still null, this
    // call just sets the two format flags.
    SetMemoryFormat(fmRichText);
    DefaultLineHeight = 16;
    CharWidths.fill(16);
    PlainLineHeight = 16;
    PlainBaseLine = 14;
    Inserting = true;
    InsertParagraphAfter(FirstPar, 40);
    CursorPar = FirstPar;
    CursorLine = FirstPar->FirstLine;
    CursorPos = 0;
}

TWPRTFText::~TWPRTFText() {
    // Back to the body without the enabled check, so every chain sits in its own head.
    if (TextPart != 0) {
        // While a header is active, FirstPar and HeaderPar name the same chain and the body waits
        // in BodyPar. Without this step the frees below would free the header twice and leave the
        // body allocated.
        if (TextPart == 1) HeaderPar = FirstPar;
        else FooterPar = FirstPar;
        FirstPar = BodyPar;
        BodyPar = nullptr;
        TextPart = 0;
    }
    FreeUndo();
    FreeParagraphChain(FirstPar);
    FreeParagraphChain(HeaderPar);
    FreeParagraphChain(FooterPar);
    FirstPar = HeaderPar = FooterPar = nullptr;
    CursorPar = SelStartPar = SelEndPar = BodyCursorPar = nullptr;
    FreeAllTextObjs();
    FreeParProps();
    FreeLinkRecords();
    FreeProgressLevels();
}

// ---------------------------------------------------------------- virtual operations (base)

bool TWPRTFText::CheckSwitch(const std::string&) { return false; }
void TWPRTFText::SetCharAttr(PTLine, int, const TAttr&, std::uint16_t) {}
bool TWPRTFText::PaintBackground(TCanvas*, const TRect&, int, int) { return false; }
// At this level no selection is touched: the whole attribute replaces CurrentAttr, whatever the
// mask says.
void TWPRTFText::ApplyAttrToSelection(const TAttr& attr, std::uint16_t) { CurrentAttr = attr; }
void TWPRTFText::Reformat(int) {}
void TWPRTFText::Repaint() {}
bool TWPRTFText::DeleteSelection() { return false; }
void TWPRTFText::UpdatePageMetrics() {}
void TWPRTFText::SetupMapMode() {}
void TWPRTFText::PaintObjectControls(TWPObject*) {}
void TWPRTFText::SelectTextObject(PTTextObj) {}
void TWPRTFText::SelectObjectById(int) {}
bool TWPRTFText::ObjectScreenRect(TWPObject*) { return false; }
bool TWPRTFText::ObjectRect(TWPObject*) { return false; }
void TWPRTFText::UpdateNumbering() {}

// ---------------------------------------------------------------- Clear

void TWPRTFText::Clear() {
    // A busy text is left as it is, and the caller gets no sign of it. Otherwise ResetAfterClear
    // runs on both ways out, and an exception, for instance from the undo event's handler, is
    // passed on after it.
    if (Busy) return;
    try {
        SetTextPart(0);
        FreeUndo();
        RowList.Clear();
        NameList.Clear();
        StyleList.Clear();
        // The handler is called while the paragraph chains still exist, so it can look at the
        // text.
        if (OnUNDOKindChanged) OnUNDOKindChanged(Owner, 0);
        FreeParagraphChain(FirstPar);
        FreeParagraphChain(HeaderPar);
        FreeParagraphChain(FooterPar);
        FirstPar = HeaderPar = FooterPar = nullptr;
        // Lets font index 0 stand for the font in use: with index 3, name 3 is copied over name 0
        // before the index becomes 0. An index outside the table copies nothing and simply becomes
        // 0.
        if (CurrentAttr.FontIndex < WPFontCount) Header.FontNames[0] = Header.FontNames[CurrentAttr.FontIndex];
        CurrentAttr.FontIndex = 0;
        if (CurrentAttr.Size == 0) CurrentAttr.Size = 10;
        if (Header.FontNames[0].empty()) Header.FontNames[0] = "Arial";
        DefaultAttr = TAttr{};
        DefaultAttr.Size = 10;
    } catch (...) {
        ResetAfterClear();
        throw;
    }
    ResetAfterClear();
}

// The part of Clear that runs whatever happened before it: the text is left empty and valid.
void TWPRTFText::ResetAfterClear() {
    if (TextPart != 0) {  // an exception before the switch back: put the chains in their heads
        if (TextPart == 1) HeaderPar = FirstPar;
        else FooterPar = FirstPar;
        FirstPar = BodyPar;
        BodyPar = nullptr;
        TextPart = 0;
    }
    // After a normal Clear the heads are null here and nothing is freed; after an exception these
    // calls free whatever chains were left.
    FreeParagraphChain(FirstPar);
    FreeParagraphChain(HeaderPar);
    FreeParagraphChain(FooterPar);
    FirstPar = HeaderPar = FooterPar = nullptr;
    Header.Reset();
    BookmarkNames.clear();
    LayoutParObjects.clear();
    ClearInTextMarks();
    // Has to follow the freeing of the chains, so that no character left in them keeps an in-line
    // object record alive.
    PurgeUnusedTextObjs();
    FreeLinkRecords();
    Header.RichText = !PlainMode;
    InsertParagraphAfter(FirstPar, 100);
    MarkForReformat(FirstPar);
    // Nothing may point into the freed chains.
    CursorPar = FirstPar;
    CursorLine = FirstPar->FirstLine;
    CursorPos = 0;
    DropSelection();
    BodyCursorPar = nullptr;
    BodyCursorLine = nullptr;
    BodyCursorPos = 0;
    BodyCursorInPar = false;
    MarkedCount = 0;
    Reformat(1);
}

// ---------------------------------------------------------------- text parts

void TWPRTFText::SetTextPart(std::uint8_t part) {
    // Tested before anything is dropped, so a refused call keeps selection, selected object and
    // cursor as they were.
    if (!HeaderFooterEnabled || part == TextPart || part > 2) return;
    // A selection belongs to the chain it was made in; so do a selected object, which keys
    // in the other chain would copy or delete, and marked cells, whose count would otherwise
    // stand for cells of another chain.
    DropSelection();
    SelectTextObject(nullptr);
    for (PTParagraph p = FirstPar; p; p = p->Next) p->Flags &= ~parMarkedCell;
    MarkedCount = 0;
    switch (TextPart) {
        case 0:
            BodyPar = FirstPar;
            BodyCursorPar = CursorPar;
            BodyCursorLine = CursorLine;
            BodyCursorPos = CursorPos;
            BodyCursorInPar = false;
            for (PTParagraph p = FirstPar; p && !BodyCursorInPar; p = p->Next) BodyCursorInPar = p == CursorPar;
            // Turns the place in the line into an offset in the paragraph by adding the lengths of
            // the lines before it. With lines of 10 and 12 characters and the cursor at 5 in the
            // second, the offset is 15.
            if (BodyCursorInPar)
                for (PTLine l = CursorPar->FirstLine; l && l != CursorLine; l = l->Next) BodyCursorPos += l->Length;
            break;
        case 1: HeaderPar = FirstPar; break;
        default: FooterPar = FirstPar; break;
    }
    if (part == 0) {
        FirstPar = BodyPar;
        BodyPar = nullptr;
        CursorPar = BodyCursorPar;
        CursorLine = BodyCursorLine;
        CursorPos = BodyCursorPos;
        if (BodyCursorInPar) {
            // The offset as a line and a place in it, in the lines the paragraph has now: the
            // line it stood in when that still holds it (a line's end and the next line's
            // start are one offset), else the first that does.
            PTLine at = nullptr;
            std::int32_t atPos = 0, start = 0;
            // Offset 15 in lines that are now 8 and 14 long is past the first line (0 to 8) and
            // falls in the second (8 to 22), giving position 7. Offset 10 in lines of 10 and 12
            // fits both; the first is taken, then replaced by the second if the cursor stood
            // there.
            for (PTLine l = CursorPar->FirstLine; l; start += l->Length, l = l->Next) {
                const bool holds = BodyCursorPos >= start && (BodyCursorPos <= start + l->Length || !l->Next);
                if (holds && (!at || l == BodyCursorLine)) {
                    at = l;
                    // The last line also accepts an offset beyond the paragraph's end; the minimum
                    // then puts the cursor at that line's end.
                    atPos = std::min<std::int32_t>(BodyCursorPos - start, l->Length);
                }
                if (BodyCursorPos < start) break;
            }
            CursorLine = at;
            CursorPos = atPos;
        }
        BodyCursorLine = nullptr;
        TextPart = 0;
        return;
    }
    // A reference, so that a paragraph made on the first visit is stored in HeaderPar or FooterPar
    // itself.
    PTParagraph& head = part == 1 ? HeaderPar : FooterPar;
    if (!head) InsertParagraphAfter(head, 40);
    FirstPar = head;
    CursorPar = FirstPar;
    CursorLine = FirstPar->FirstLine;
    CursorPos = 0;
    TextPart = part;
    // Entering a header or footer lays out its whole chain anew. The return to the body has
    // already left the function above and marks nothing.
    for (PTParagraph p = FirstPar; p; p = p->Next) MarkForReformat(p);
    Reformat(1);
}

// ---------------------------------------------------------------- memory format

namespace {
// Calls f once for each different non-null head. The comparison is needed because an active header
// or footer chain is named both by FirstPar and by its own head, and would otherwise be visited
// twice.
template <class F>
void forEachChain(PTParagraph a, PTParagraph b, PTParagraph c, PTParagraph d, F f) {
    PTParagraph heads[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) {
        if (!heads[i]) continue;
        bool seen = false;
        for (int j = 0; j < i; ++j) seen = seen || heads[j] == heads[i];
        if (!seen) f(heads[i]);
    }
}
}  // namespace

// Builds every attribute array first and commits only when all exist, so a failure
// leaves the text plain and unchanged.
bool TWPRTFText::ConvertToRich() {
    std::vector<std::pair<PTLine, TLineAttrs>> built;
    try {
        forEachChain(FirstPar, BodyPar, HeaderPar, FooterPar, [&](PTParagraph head) {
            for (PTParagraph p = head; p; p = p->Next) {
                for (PTLine l = p->FirstLine; l; l = l->Next) {
                    // The loop below also writes the entry at Length, the terminator's, so the
                    // array needs Length + 1 entries even where Capacity says less.
                    auto attrs = NewLineAttrs(std::max<int>(l->Capacity, l->Length + 1));
                    for (int i = 0; i <= l->Length; ++i) {
                        attrs[i] = CurrentAttr;
                        attrs[i].Width = saturate<std::uint16_t>(CharWidths[l->Text ? l->Text[i] : 0]);
                    }
                    built.emplace_back(l, std::move(attrs));
                }
            }
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    // From here on there are only moves and plain stores, so the change cannot stop halfway with
    // some lines rich and others plain.
    for (auto& [line, attrs] : built) {
        line->Attrs = std::move(attrs);
        line->Height = CurrentAttr.Height;
        line->BaseLine = CurrentAttr.Ascent;
    }
    forEachChain(FirstPar, BodyPar, HeaderPar, FooterPar, [](PTParagraph head) {
        for (PTParagraph p = head; p; p = p->Next) p->Flags |= parNeedsReformat;
    });
    ReformatMarksUnlisted();
    return true;
}

// Every chain is converted, not only the active one, so a rich text never holds a line
// without attributes.
void TWPRTFText::SetMemoryFormat(TWPMemoryFormat format) {
    if (format == fmRichText) {
        if (PlainMode && FirstPar && !Busy) {
            // The conversion gives CurrentAttr to every character, so a size of 0 has to be
            // replaced first.
            if (CurrentAttr.Size == 0) CurrentAttr.Size = 10;
            if (!ConvertToRich()) return;  // stays plain
            Header.RichText = true;
            PlainMode = false;
            Reformat(1);
            return;
        }
        Header.RichText = true;
        PlainMode = false;
        return;
    }
    // Going plain discards the attributes for good: after a later change back to rich, every
    // character has the CurrentAttr of that moment, not its former look.
    if (!PlainMode && FirstPar && !Busy) {
        forEachChain(FirstPar, BodyPar, HeaderPar, FooterPar, [this](PTParagraph head) {
            for (PTParagraph p = head; p; p = p->Next) {
                for (PTLine l = p->FirstLine; l; l = l->Next) {
                    l->Attrs.reset();
                    l->Height = saturate<std::uint16_t>(PlainLineHeight);
                    l->BaseLine = saturate<std::uint16_t>(PlainBaseLine);
                }
                p->Flags |= parNeedsReformat;
            }
        });
        ReformatMarksUnlisted();
        Header.RichText = false;
        PlainMode = true;
        Reformat(1);
        return;
    }
    Header.RichText = false;
    PlainMode = true;
}

// ---------------------------------------------------------------- paragraphs and lines

PTParagraph TWPRTFText::NewParagraphRec() { return new TParagraph{}; }

// The reference ends at the new paragraph, so pass a head such as FirstPar only while it is null;
// otherwise the head would move on and lose the paragraphs before it. Linking starts after the
// line has been made, so an exception leaves par and the chain's links unchanged.
void TWPRTFText::InsertParagraphAfter(PTParagraph& par, int capacity) {
    ChainChanged();
    auto* p = new TParagraph{};
    try {
        PTLine line = nullptr;
        NewLine(line, capacity);
        p->FirstLine = line;
    } catch (...) {
        delete p;
        throw;
    }
    if (par) {
        p->IndentFirst = par->IndentFirst;
        p->IndentLeft = par->IndentLeft;
        p->IndentRight = par->IndentRight;
        p->SpaceBefore = par->SpaceBefore;
        p->SpaceAfter = par->SpaceAfter;
        p->LineSpacing = par->LineSpacing;
        p->Align = par->Align;
        p->ShadingColors = par->ShadingColors;
        p->Shading = par->Shading;
        p->Flags = par->Flags;
        p->StyleId = par->StyleId;
        if ((par->Flags & parTableCell) == 0) p->TabSet = par->TabSet;
        if ((par->BorderSides & brdGroupEnd) == 0) CopyBorderBytes(*p, *par);
        // An outline level belongs to its heading, not to the paragraph that follows it.
        p->Numbering = (par->Flags & parOutline) ? 0 : par->Numbering;
        p->Next = par->Next;
        if (par->Next) par->Next->Prev = p;
        par->Next = p;
        p->Prev = par;
    }
    par = p;
}

void TWPRTFText::NewLine(PTLine& line, int count) {
    if (count > WPMaxLineCapacity) throw Exception(kLineTooLong);
    // A count of 3 gives 8 entries and a count of 40 gives 44. Near the limit the four spare
    // entries are cut, so a permitted count is never refused because of them.
    const int capacity = count < 8 ? 8 : std::min(count + 4, WPMaxLineCapacity);
    // The unique_ptr owns the record until both buffers exist, so a failed allocation leaks
    // nothing and leaves the neighbours' links alone.
    auto l = std::make_unique<TLine>();
    l->Text = NewLineText(capacity);
    if (!PlainMode) {
        l->Attrs = NewLineAttrs(capacity);
        // Entry 0 belongs to the terminator of the empty line, so even a line without characters
        // has an attribute to offer.
        l->Attrs[0] = CurrentAttr;
    }
    l->Capacity = static_cast<std::uint16_t>(capacity);
    l->Height = saturate<std::uint16_t>(DefaultLineHeight);
    PTLine n = l.release();
    if (line) {
        n->Prev = line;
        n->Next = line->Next;
        if (line->Next) line->Next->Prev = n;
        line->Next = n;
    }
    line = n;
}

bool TWPRTFText::GrowLine(PTLine line, int count) {
    if (!line) return false;
    if (count > WPMaxLineCapacity) throw Exception(kLineTooLong);
    // Can shrink a line as well as grow it. A count of 11 gives 12 and 12 stays 12; a count of 4
    // for a line of 9 characters is raised to 10, so that the text and its terminator still fit.
    int capacity = count < 0 ? 0 : (count + 1) & ~1;
    capacity = std::max(capacity, line->Length + 1);
    const int keep = std::min<int>(capacity, line->Capacity);
    // Only the part past the kept characters needs zeroing.
    const int kept = line->Text ? std::max(keep, 0) : 0;
    auto text = NewLineTextForOverwrite(capacity);
    if (kept > 0) std::memcpy(text.get(), line->Text.get(), static_cast<std::size_t>(kept));
    std::memset(text.get() + kept, 0, static_cast<std::size_t>(capacity - kept));
    TLineAttrs attrs;
    if (line->Attrs) {
        const int keptAttrs = std::max(keep, 0);
        attrs = NewLineAttrsForOverwrite(capacity);
        std::copy(line->Attrs.get(), line->Attrs.get() + keptAttrs, attrs.get());
        std::fill(attrs.get() + keptAttrs, attrs.get() + capacity, TAttr{});
    }
    // Both new buffers exist by now, so a failed allocation has left the line untouched. Pointers
    // taken from the old Text or Attrs are invalid after these moves.
    line->Text = std::move(text);
    if (attrs) line->Attrs = std::move(attrs);
    line->Capacity = static_cast<std::uint16_t>(capacity);
    line->Text[line->Length] = 0;
    return true;
}

bool TWPRTFText::GrowLineFor(PTLine line, int chars, int slack) {
    if (!line) return false;
    if (chars > WPMaxLineLength) throw Exception(kLineTooLong);
    if (chars < line->Capacity) return true;
    // With 100 characters, a slack of 20 and a capacity of 64, 121 entries are wanted and GrowLine
    // rounds them to 122. The sum is 64 bits wide so that a huge slack cannot overflow, and it is
    // cut to the limit so that slack alone raises nothing.
    const std::int64_t wanted = std::int64_t{chars} + 1 + std::max(slack, 0);
    return GrowLine(line, static_cast<int>(std::min<std::int64_t>(wanted, WPMaxLineCapacity)));
}

// Neither unlinks the line nor looks at the cursor; both are up to the caller.
void TWPRTFText::FreeLine(PTLine line) {
    // Nothing may name a freed line: a selection that loses one of its ends is dropped.
    if (line && (line == SelStartLine || line == SelEndLine)) DropSelection();
    delete line;
}

void TWPRTFText::DropSelection() {
    // Has to be read before the pointers are cleared. A lone anchor, with SelEndPar null, is
    // dropped without setting the flag.
    if (SelStartPar && SelEndPar) SelectionGoneUntold = true;
    SelStartPar = SelEndPar = nullptr;
    SelStartLine = SelEndLine = nullptr;
    SelStartPos = SelEndPos = 0;
}

// What happens depends on where the line stands, and par itself may be freed: this is so when its
// first line goes and there is a paragraph before it, or when its only line goes and one follows.
// Callers must not use par or line afterwards without knowing which case applied.
void TWPRTFText::DeleteLine(PTParagraph par, PTLine line) {
    if (!par || !line) return;
    // A cursor on the freed line moves to the nearest place that stays.
    if (line->Prev) {
        if (CursorLine == line) {
            CursorLine = line->Prev;
            CursorPos = line->Prev->Length;
        }
        line->Prev->Next = line->Next;
        if (line->Next) line->Next->Prev = line->Prev;
        FreeLine(line);
        return;
    }
    // Removing the first line of a later paragraph joins the paragraphs: the remaining lines are
    // hung behind the last line of the previous one, and par goes even if it had no other line.
    if (par->Prev) {
        PTLine last = lastLineOf(par->Prev);
        if (CursorLine == line) {
            CursorPar = par->Prev;
            CursorLine = last;
            CursorPos = last ? last->Length : 0;
        }
        if (line->Next) {
            last->Next = line->Next;
            line->Next->Prev = last;
        }
        ForgetParagraph(par, par->Prev);   // keeps a cursor on a line that moved there
        par->Prev->Next = par->Next;
        if (par->Next) par->Next->Prev = par->Prev;
        // The remaining lines now belong to the previous paragraph. With FirstLine null,
        // FreeParagraph does not walk into them and frees just the record and its objects.
        par->FirstLine = nullptr;
        FreeLine(line);
        FreeParagraph(par);
        return;
    }
    if (line->Next) {
        if (CursorLine == line) {
            CursorLine = line->Next;
            CursorPos = 0;
        }
        par->FirstLine = line->Next;
        line->Next->Prev = nullptr;
        FreeLine(line);
        return;
    }
    if (par->Next) {
        PTParagraph next = par->Next;
        ForgetParagraph(par, next);
        next->Prev = nullptr;
        // The paragraph can be the head under two names at once, FirstPar and HeaderPar while the
        // header is active, so every match has to move on.
        for (PTParagraph* head : {&FirstPar, &BodyPar, &HeaderPar, &FooterPar}) {
            if (*head == par) *head = next;
        }
        FreeParagraph(par);
        return;
    }
    // The only line of the only paragraph stays, empty.
    line->Length = 0;
    if (line->Text) line->Text[0] = 0;
}

// Leaves par at the following paragraph, or null at the end, which suits a deleting loop. The
// cursor is not moved, so call ForgetParagraph first if it may stand here. Deleting the only
// paragraph leaves the head null, and the caller then has to supply a new one.
void TWPRTFText::DeleteParagraph(PTParagraph& par) {
    if (!par) return;
    PTParagraph p = par;
    PTParagraph next = p->Next;
    if (p->Prev) p->Prev->Next = next;
    if (next) next->Prev = p->Prev;
    for (PTParagraph* head : {&FirstPar, &BodyPar, &HeaderPar, &FooterPar}) {
        if (*head == p) *head = next;
    }
    FreeParagraph(p);
    par = next;
}

// Does not relink the neighbours: DeleteParagraph does that beforehand, and FreeParagraphChain
// frees them too. Undo copies, which stand in no chain, are freed here as well. The caller's
// pointer becomes null, and a null one is accepted.
void TWPRTFText::FreeParagraph(PTParagraph& par) {
    ChainChanged();
    if (!par) return;
    PTLine l = par->FirstLine;
    while (l) {
        PTLine n = l->Next;
        FreeLine(l);
        l = n;
    }
    par->FirstLine = nullptr;
    FreeParObjects(par);
    delete par;
    par = nullptr;
}

void TWPRTFText::FreeParObjects(PTParagraph& par) {
    if (!par) return;
    TParObject* o = par->ParObjects;
    while (o) {
        TParObject* n = o->Next;
        // The layout list does not own its objects, so the entry must go before the delete or
        // layout would be left with a dangling pointer.
        if (!LayoutParObjects.empty()) std::erase(LayoutParObjects, o);
        delete o;
        o = n;
    }
    par->ParObjects = nullptr;
}

// The head is passed by value, so the caller's own pointer still holds the freed address
// afterwards and must be set to null, as Clear does.
void TWPRTFText::FreeParagraphChain(PTParagraph first) {
    ChainChanged();
    while (first) {
        PTParagraph n = first->Next;
        FreeParagraph(first);
        first = n;
    }
}

// Makes the table object on first request, so null comes back just for a null paragraph. The
// paragraph owns the result, and FreeParObjects deletes it.
TParObjectTable* TWPRTFText::GetParObjectTable(PTParagraph par) {
    if (!par) return nullptr;
    for (TParObject* o = par->ParObjects; o; o = o->Next) {
        if (auto* t = dynamic_cast<TParObjectTable*>(o)) return t;
    }
    auto* t = new TParObjectTable;
    t->Next = par->ParObjects;
    par->ParObjects = t;
    return t;
}

// Indexes and count are in attributes, not bytes. Source and destination may overlap, as when
// characters shift within one line.
void TWPRTFText::MoveAttrs(TAttr* dest, int destIndex, const TAttr* source, int sourceIndex, int count) {
    if (!dest || !source || count < 1) return;
    std::memmove(dest + destIndex, source + sourceIndex, sizeof(TAttr) * static_cast<std::size_t>(count));
}

void TWPRTFText::ReallocAttrs(TLineAttrs& attrs, int oldCount, int newCount) {
    if (newCount < 1) {
        attrs.reset();
        return;
    }
    auto n = NewLineAttrs(newCount);
    // oldCount must be the true size of the old buffer, since it bounds what is read from it.
    if (attrs) std::copy(attrs.get(), attrs.get() + std::min(oldCount, newCount), n.get());
    attrs = std::move(n);
}

// ---------------------------------------------------------------- tabs and display attributes

void TWPRTFText::CompactTabs() {
    TTabSet used = 0;
    forEachChain(FirstPar, BodyPar, HeaderPar, FooterPar, [&](PTParagraph head) {
        for (PTParagraph p = head; p; p = p->Next) used |= p->TabSet;
    });
    // Undo must be able to put back the stops it saved, and styles keep theirs.
    for (PTUndoRec u = UndoStack; u; u = u->Older) {
        used |= u->TabSet;
        if (u->Copy) used |= u->Copy->TabSet;
    }
    for (auto* n = StyleList.First; n; n = n->Next) {
        if (n->Rec) used |= n->Rec->Par.TabSet;
    }
    TTabSet defined = 0;
    for (int i = 0; i < WPTabCount; ++i) {
        if (Header.TabPos[i] != 0) defined |= TabBit(i);
    }
    // A position of 0 means a free entry. If stops 0, 1 and 2 are defined and the collected sets
    // name 0 and 2, stop 1 is freed. When every defined stop is in use the table stays as it is,
    // so a full table can still be full afterwards.
    if ((defined & ~used) == 0) return;
    for (int i = 0; i < WPTabCount; ++i) {
        if ((defined & ~used) & TabBit(i)) {
            Header.TabPos[i] = 0;
            Header.TabPx[i] = 0;
            Header.TabKind[i] = 0;
        }
    }
    Header.SortTabs();
}

// The order of the tests is the priority: a character that is both hyperlink and bookmark gets the
// hyperlink's look. The pointer names the text's own member, so a change through it affects all
// characters of that kind.
TCharacterAttr* TWPRTFText::DisplayAttrOf(std::uint32_t style) {
    if (style & afsIsInsertpoint) return &InsertPointAttr;
    if (style & afsHyperLink) return &HyperlinkTextAttr;
    if (style & afsAutomatic) return &AutomaticTextAttr;
    if (style & afsProtected) return &ProtectedTextAttr;
    if (style & afsBookmark) return &BookmarkTextAttr;
    return nullptr;
}

// ---------------------------------------------------------------- side tables

int TWPRTFText::AddListRecord(const std::string& Name, int Gap, int Left, int Right) {
    TWPRowRec r;
    r.Left = Left;
    r.Right = Right;
    r.Gap = Gap;
    return RowList.Add(Name, &r);
}

void TWPRTFText::SetListRecord(int Id, const std::string& Name, int Gap, int Left, int Right) {
    TWPRowRec r;
    r.Left = Left;
    r.Right = Right;
    r.Gap = Gap;
    const std::string name = Name.substr(0, 100);
    RowList.SetRecord(name.c_str(), r, Id);
}

// A name already present answers its existing id, and the Props passed in are ignored. Names are
// compared in upper case and cut to WPParPropsNameLength, so two long names that differ only
// beyond that length share one record.
int TWPRTFText::AddParProps(const TParProps& Props, const std::string& Name) {
    const std::string name = UpperCase(Name.substr(0, WPParPropsNameLength));
    PTParPropsRec last = nullptr;
    for (PTParPropsRec r = FirstParProps; r; r = r->Next) {
        if (r->Name == name) return r->Id;
        last = r;
    }
    const auto id = WPNextFreeId(
        [this](auto&& f) { for (PTParPropsRec r = FirstParProps; r; r = r->Next) f(r->Id); }, 255);
    if (id == 0) return 0;  // every id is taken
    auto* rec = new TParPropsRec;
    rec->Props = Props;
    rec->Name = name;
    rec->Id = static_cast<std::uint8_t>(id);
    rec->Prev = last;
    if (last) last->Next = rec;
    else FirstParProps = rec;
    return rec->Id;
}

// A non-zero Id decides alone and Name is then ignored as a key. On success both arguments receive
// the stored values; on failure Id becomes 0 and Name is left as passed.
PTParPropsRec TWPRTFText::FindParProps(std::string& Name, int& Id) {
    const std::string name = UpperCase(Name.substr(0, WPParPropsNameLength));
    for (PTParPropsRec r = FirstParProps; r; r = r->Next) {
        if (Id != 0 ? r->Id == Id : r->Name == name) {
            Id = r->Id;
            Name = r->Name;
            return r;
        }
    }
    Id = 0;
    return nullptr;
}

void TWPRTFText::FreeParProps() {
    while (FirstParProps) {
        PTParPropsRec n = FirstParProps->Next;
        delete FirstParProps;
        FirstParProps = n;
    }
}

// Rebuilt from the list when it is not the one the index was made for.
void TWPRTFText::IndexLinkRecords() {
    FLinkHead = FirstLinkRec;
    FLinkTail = nullptr;
    FLinkById.clear();
    FLinkGreatest = 0;
    FLinkFreeFrom = 1;
    for (PTLinkRec r = FirstLinkRec; r; r = r->Next) {
        FLinkTail = r;
        // Id 0 means no record, so such an entry stays out of the index, though it can still be
        // the tail to which the next record is linked.
        if (r->Id == 0) continue;
        if (r->Id >= FLinkById.size()) FLinkById.resize(std::size_t{r->Id} + 1, nullptr);
        // The first record of an id is the one a walk of the list finds.
        if (!FLinkById[r->Id]) FLinkById[r->Id] = r;
        FLinkGreatest = std::max(FLinkGreatest, r->Id);
    }
}

PTLinkRec TWPRTFText::AddLinkRecord(char Mark, int Number, const std::string& Text) {
    // The index is checked against the list's head alone. A record linked or removed further down
    // by other code would go unnoticed.
    if (FirstLinkRec != FLinkHead || (FirstLinkRec && !FLinkTail)) IndexLinkRecords();
    constexpr std::uint16_t maxId = 65535;
    std::uint16_t id = 0;
    if (FLinkGreatest < maxId) {
        id = static_cast<std::uint16_t>(FLinkGreatest + 1);
    } else {
        // Ids are never given back one by one, so the search for a free one only moves on.
        while (FLinkFreeFrom < maxId && FLinkById[FLinkFreeFrom]) ++FLinkFreeFrom;
        // A greatest id of 65535 means the index has at least 65536 entries, so these subscripts
        // are in range. The loop stops at 65535 at the latest, and if that is taken too, no id is
        // free.
        if (FLinkById[FLinkFreeFrom]) return nullptr;  // every id is taken
        id = FLinkFreeFrom;
    }
    auto* rec = new TLinkRec;
    rec->Mark = Mark;
    rec->Number = Number;
    rec->Text = Text;
    rec->Id = id;
    rec->Prev = FLinkTail;
    if (id >= FLinkById.size()) {
        try {
            // Doubling keeps a long run of additions from copying the index each time: id 8 with 8
            // entries makes 16. It happens before the record is linked, so a failed allocation
            // leaves the list as it was.
            FLinkById.resize(std::max<std::size_t>(std::size_t{id} + 1, FLinkById.size() * 2), nullptr);
        } catch (...) {
            delete rec;
            throw;
        }
    }
    FLinkById[id] = rec;
    if (FLinkTail) FLinkTail->Next = rec;
    else FirstLinkRec = rec;
    FLinkHead = FirstLinkRec;
    FLinkTail = rec;
    FLinkGreatest = std::max(FLinkGreatest, id);
    return rec;
}

PTLinkRec TWPRTFText::FindLinkRecord(std::uint16_t Id) {
    if (Id == 0) return nullptr;
    if (FirstLinkRec != FLinkHead || (FirstLinkRec && !FLinkTail)) IndexLinkRecords();
    return Id < FLinkById.size() ? FLinkById[Id] : nullptr;
}

void TWPRTFText::FreeLinkRecords() {
    while (FirstLinkRec) {
        PTLinkRec n = FirstLinkRec->Next;
        delete FirstLinkRec;
        FirstLinkRec = n;
    }
    // The list is empty now, so this clears index entries that point to freed records and lets ids
    // start at 1 again.
    IndexLinkRecords();
}

// ---------------------------------------------------------------- undo, objects, progress

void TWPRTFText::FreeUndo() {
    while (UndoStack) {
        PTUndoRec u = UndoStack;
        // The record leaves the stack before it is freed. Its Copy may be null, which
        // FreeParagraph accepts.
        UndoStack = u->Older;
        FreeParagraph(u->Copy);
        delete u;
    }
    UndoGroup = 0;
}

// Just drops the levels still open, without calling the gauge or status events.
void TWPRTFText::FreeProgressLevels() {
    while (ProgressStack) {
        TProgressLevel* p = ProgressStack->Prev;
        delete ProgressStack;
        ProgressStack = p;
    }
}
