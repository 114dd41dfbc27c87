// Editing primitives of the document model: replacing, inserting and deleting characters,
// splitting and joining paragraphs, splicing chains, protection, paragraph queries and
// access by index, and the two table insertions.
//
// Invariant kept by every function here: Text[Length] is 0 and, in rich text, Attrs has an
// entry for Length (the attribute of the line end); no line grows past WPMaxLineLength.
#include <algorithm>
#include <cstring>

#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"
#include "engine/WPUndo.h"
#include "platform/core/Beep.h"

namespace {

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Removes n characters at pos, the terminator and the line-end attribute moving with the rest.
void removeChars(PTLine line, int pos, int n) {
    // Clipping keeps the request inside the line. With pos at or past the end nothing is left to
    // remove and n drops to 0 or below, which the next test turns into no change at all.
    n = std::min(n, line->Length - pos);
    if (n <= 0) return;
    // The extra 1 is the terminator. With Length 10, pos 3 and n 4 the tail is 4: characters 7 to
    // 9 and entry 10 move down to 3 to 6, so the new Length of 6 lands on the moved terminator.
    const int tail = line->Length - pos - n + 1;
    std::memmove(line->Text.get() + pos, line->Text.get() + pos + n, tail);
    TWPRTFText::MoveAttrs(line->Attrs.get(), pos, line->Attrs.get(), pos + n, tail);
    line->Length = static_cast<std::uint16_t>(line->Length - n);
}

// Ends the line at pos; it keeps its line-end attribute.
void cutLine(PTLine line, int pos) {
    if (pos >= line->Length) return;
    // Runs before Length changes, because the old Length is the only way to find the line-end
    // attribute. Otherwise the shortened line would end with the attribute of the first character
    // cut off.
    if (line->Attrs) line->Attrs[pos] = line->Attrs[line->Length];
    line->Length = static_cast<std::uint16_t>(pos);
    line->Text[pos] = 0;
}

// Fills a fresh line with characters, each with attr, and gives its end the same attribute.
void fillLine(PTLine line, const unsigned char* chars, int n, const TAttr& attr) {
    // The line must already have room for n characters and the terminator; nothing is grown here.
    // One more attribute than characters is filled, for the entry at Length.
    std::memcpy(line->Text.get(), chars, n);
    line->Text[n] = 0;
    line->Length = static_cast<std::uint16_t>(n);
    if (line->Attrs) std::fill(line->Attrs.get(), line->Attrs.get() + n + 1, attr);
}

// Copies characters [from, Length] of src (with the terminator and the line-end
// attribute) to the start of a fresh line.
void copyTail(PTLine dst, PTLine src, int from) {
    // With from equal to src->Length this is 0, and only the terminator and line-end attribute are
    // copied, which gives a valid empty line. The source is left whole, so a caller that moves
    // text must cut it afterwards.
    const int n = src->Length - from;
    std::memcpy(dst->Text.get(), src->Text.get() + from, n + 1);
    dst->Length = static_cast<std::uint16_t>(n);
    if (dst->Attrs && src->Attrs) TWPRTFText::MoveAttrs(dst->Attrs.get(), 0, src->Attrs.get(), from, n + 1);
}

// Creates lines holding text (each at most the line limit) after `after`, or in front of
// the paragraph's first line when `after` is null. Answers the last line made.
PTLine insertRunLines(TWPRTFText& t, PTParagraph par, PTLine after, std::string_view text, const TAttr& attr) {
    // The text must not be empty: the linking at the end uses first and last, which the loop sets
    // only when there is something to store. Cursor and reformat flags are left to the callers.
    const auto* chars = reinterpret_cast<const unsigned char*>(text.data());
    PTLine first = nullptr, last = nullptr;
    std::size_t done = 0;
    try {
        while (done < text.size()) {
            // Long text is dealt out in pieces of the line limit. A text of two and a half limits
            // gives two full lines and one half-full line, chained in order through last.
            const int n = static_cast<int>(std::min<std::size_t>(text.size() - done, WPMaxLineLength));
            t.NewLine(last, n);
            if (!first) first = last;
            fillLine(last, chars + done, n, attr);
            done += n;
        }
    } catch (...) {
        // The new lines are not yet linked into the paragraph, so deleting them here leaves the
        // paragraph as it was before the exception goes on to the caller.
        while (first) {
            PTLine next = first->Next;
            delete first;
            first = next;
        }
        throw;
    }
    // Linking starts only when every line exists. The old successor is read first, since
    // after->Next or par->FirstLine is overwritten below.
    PTLine next = after ? after->Next : par->FirstLine;
    last->Next = next;
    if (next) next->Prev = last;
    first->Prev = after;
    if (after) after->Next = first;
    else par->FirstLine = first;
    return last;
}

// The rest of a line from pos on moves into a new line right after it.
void splitLineAt(TWPRTFText& t, PTLine line, int pos) {
    // rest starts as line so that NewLine puts the new line behind it. The tail is copied before
    // the cut, because cutLine shortens Length and writes a terminator at pos, and copyTail would
    // then find no tail.
    PTLine rest = line;
    t.NewLine(rest, line->Length - pos);
    copyTail(rest, line, pos);
    cutLine(line, pos);
}

// The number text a numbered paragraph starts with, in its first line.
int numberTextLength(PTParagraph par) {
    // Counts the leading characters that carry afsNumbers and stops at the first one without it.
    // Later lines are not looked at, and an unnumbered paragraph gives 0 even if such characters
    // are present.
    const PTLine line = par->FirstLine;
    if (!par->Numbering || !line || !line->Attrs) return 0;
    int n = 0;
    while (n < line->Length && (line->Attrs[n].Style & afsNumbers)) ++n;
    return n;
}

// Adds up the characters of all lines; terminators and soft line ends do not count. A null
// paragraph has length 0.
int paragraphLength(PTParagraph par) {
    int n = 0;
    for (PTLine l = par ? par->FirstLine : nullptr; l; l = l->Next) n += l->Length;
    return n;
}

// The object list may mix kinds, so the type is tested at run time and the first table entry wins.
// Nothing is created: a null answer means the paragraph has no cell data.
TParObjectTable* findCellData(PTParagraph par) {
    for (TParObject* o = par ? par->ParObjects : nullptr; o; o = o->Next) {
        if (auto* t = dynamic_cast<TParObjectTable*>(o)) return t;
    }
    return nullptr;
}

// The style bits that tell protected runs apart; the look of the characters does not.
std::uint32_t runKey(std::uint32_t style) {
    // Clearing the look bits lets a run go on through a bold or underlined word. Two characters
    // belong together when all the remaining bits are equal, not merely the protection bits.
    return style & ~(afsBold | afsItalic | afsUnderline | afsStrikeOut | afsHyperLink | afsSuper | afsSub |
                     afsIsMarked);
}

// Gives a switch (insert mode, Busy, UndoNoCursor) a value for the life of the guard and
// puts the old one back, also when an exception leaves the scope.
class ScopedSwitch {
public:
    // FOld takes the old value in the initializer list, before the body overwrites the flag.
    // Guards on the same flag may therefore nest, each restoring what it found.
    ScopedSwitch(bool& flag, bool value) : FFlag(flag), FOld(flag) { flag = value; }
    ~ScopedSwitch() { FFlag = FOld; }
    ScopedSwitch(const ScopedSwitch&) = delete;
    ScopedSwitch& operator=(const ScopedSwitch&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

// Sets the paragraph's needs-reformat flag when it goes, also by an exception.
class ReformatMark {
public:
    ReformatMark(TWPRTFText& text, PTParagraph par) : FText(text), FPar(par) {}
    ~ReformatMark() {
        if (FPar) FText.MarkForReformat(FPar);
    }

private:
    TWPRTFText& FText;
    PTParagraph FPar;
};

}  // namespace

// ---------------------------------------------------------------- replacing and inserting

int TWPRTFText::ReplaceText(PTParagraph par, PTLine line, int pos, int deleteCount, const unsigned char* chars,
                            int insertCount, const TAttr* attr) {
    // The guard comes right after the null test, so each later return marks the paragraph,
    // including the one for a call that changes nothing. A null par is allowed and merely skips
    // the mark.
    if (!line) return 0;
    ReformatMark mark(*this, par);
    if (deleteCount <= 0 && insertCount < 1) return 0;
    pos = clampInt(pos, 0, line->Length);
    deleteCount = clampInt(deleteCount, 0, line->Length - pos);
    if (insertCount < 0 || !chars) insertCount = 0;
    // This is a copy on purpose: attr may point into the very attributes that are moved below.
    // With no attribute given, new characters look like the one at pos, or like the line end when
    // pos is the end.
    TAttr a = attr ? *attr : (line->Attrs ? line->Attrs[pos] : CurrentAttr);

    auto writeNew = [&] {
        if (insertCount < 1) return;  // a pure deletion may pass no characters at all
        std::memcpy(line->Text.get() + pos, chars, insertCount);
        if (line->Attrs) std::fill(line->Attrs.get() + pos, line->Attrs.get() + pos + insertCount, a);
    };
    // Equal counts overwrite in place: neither Length nor the tail has to move.
    if (deleteCount == insertCount) {
        writeNew();
        return 0;
    }
    if (deleteCount > insertCount) {
        // Only the surplus is removed, and the rest is overwritten. Replacing 5 characters at 3 by
        // 2 removes 3 characters from position 5 on, then writes positions 3 and 4, and answers
        // -3.
        const int d = deleteCount - insertCount;
        if (insertCount == 0 && pos + deleteCount == line->Length) {
            cutLine(line, pos);
            return 0;
        }
        removeChars(line, pos + insertCount, d);
        writeNew();
        return -d;
    }
    const int d = insertCount - deleteCount;
    // Growing comes before the buffer pointers are fetched, since it may replace the buffers. With
    // Length 10, pos 4, 2 deleted and 5 inserted, d is 3: entries 4 to 10 move to 7 to 13, then 4
    // to 8 are written, so old character 6 follows the new text at 9.
    GrowLineFor(line, line->Length + d, 5);
    const int tail = line->Length - pos + 1;
    std::memmove(line->Text.get() + pos + d, line->Text.get() + pos, tail);
    MoveAttrs(line->Attrs.get(), pos + d, line->Attrs.get(), pos, tail);
    line->Length = static_cast<std::uint16_t>(line->Length + d);
    writeNew();
    return d;
}

// The size of s counts, so zero bytes inside it go in like other characters. Passing no attribute
// makes the text take on the one found at pos.
int TWPRTFText::InsertText(PTParagraph par, PTLine line, int pos, int deleteCount, const std::string& s) {
    return ReplaceText(par, line, pos, deleteCount, reinterpret_cast<const unsigned char*>(s.data()),
                       static_cast<int>(s.size()), nullptr);
}

// Answers false when the position is protected or the cell takes no typing, and then leaves the
// text untouched. The test for protection may notify the program. On success the line is flagged
// with lnChanged, but MarkForReformat is not called here.
bool TWPRTFText::InsertChar(PTParagraph par, PTLine line, int pos, unsigned char c) {
    if (!line || IsProtected(par, line, pos)) return false;
    if (par && (par->Flags & parTableCell)) {
        TParObjectTable* cell = findCellData(par);
        // The upper four bits of Spans are compared with 15, so a value such as 0xF2 refuses the
        // character with a beep whatever the lower bits say.
        if (cell && (cell->Spans >> 4) == 0xF) {
            MessageBeep(0);
            return false;
        }
    }
    // Positions past the end land at the end: nothing may be written beyond Length.
    pos = clampInt(pos, 0, line->Length);
    const bool appends = pos == line->Length;
    // Overwrite mode has no character to replace at the line end, so there it inserts as well.
    // Elsewhere it leaves Length and the terminator alone.
    const bool grows = Inserting || appends;
    if (line->Capacity < line->Length + 4) GrowLineFor(line, line->Length + (grows ? 1 : 0), 8);
    if (grows) {
        // Includes the terminator and its attribute. Typing at the end of a line of 10 moves just
        // entry 10 to 11, and the character then takes place 10.
        const int tail = line->Length - pos + 1;
        std::memmove(line->Text.get() + pos + 1, line->Text.get() + pos, tail);
        MoveAttrs(line->Attrs.get(), pos + 1, line->Attrs.get(), pos, tail);
        line->Length = static_cast<std::uint16_t>(line->Length + 1);
    }
    line->Text[pos] = c;
    if (line->Attrs) {
        line->Attrs[pos] = CurrentAttr;
        // A character typed at the end also sets the attribute of the new line end.
        if (appends) line->Attrs[line->Length] = CurrentAttr;
    }
    line->Flags |= lnChanged;
    return true;
}

// Unlike InsertChar this does not ask for protection. The text gets lines of its own: "XY" put at
// 2 into "abcd" gives the lines "ab", "XY" and "cd", with the cursor behind "XY". Joining them
// sensibly is left to the reformatting that is requested at the end.
void TWPRTFText::InsertTextAtCursor(std::string_view text, const TAttr& attr) {
    if (text.empty() || !CursorPar || !CursorLine) return;
    PTLine line = CursorLine;
    const int pos = clampInt(CursorPos, 0, line->Length);
    if (pos < line->Length) splitLineAt(*this, line, pos);
    PTLine last = insertRunLines(*this, CursorPar, line, text, attr);
    CursorLine = last;
    CursorPos = last->Length;
    MarkForReformat(CursorPar);
}

void TWPRTFText::InsertTextInParagraph(PTParagraph par, int pos, std::string_view text, const TAttr& attr) {
    if (text.empty() || !par || !par->FirstLine) return;
    if (pos <= 0) {
        insertRunLines(*this, par, nullptr, text, attr);
    } else {
        PTLine line = par->FirstLine;
        // pos counts from the paragraph start. The strict comparison keeps a position on a line
        // boundary at the end of the earlier line: with lines of 5 and 4, position 5 stays in the
        // first without a split, while 7 becomes 2 in the second.
        while (line->Next && pos > line->Length) {
            pos -= line->Length;
            line = line->Next;
        }
        pos = std::min<int>(pos, line->Length);
        if (pos < line->Length) splitLineAt(*this, line, pos);
        insertRunLines(*this, par, line, text, attr);
    }
    MarkForReformat(par);
}

// ---------------------------------------------------------------- deleting

void TWPRTFText::DeleteChars(PTParagraph par, int pos, int count) {
    if (!par || !par->FirstLine) return;
    // The part of the range before the paragraph start is dropped: pos -2 with count 5 deletes 3
    // characters from 0.
    if (pos < 0) {
        count += pos;
        pos = 0;
    }
    if (count < 1 || pos > paragraphLength(par)) return;
    MarkForReformat(par);
    PTLine line = par->FirstLine;
    // Here a boundary position belongs to the start of the following line, as the character to
    // delete stands there. The last line is never left, so pos can at most equal its length, which
    // the check above has ensured.
    while (line->Next && pos >= line->Length) {
        pos -= line->Length;
        line = line->Next;
    }
    const int here = std::min(count, line->Length - pos);
    removeChars(line, pos, here);
    count -= here;
    // The deletion runs on over soft line ends but stops at the paragraph end. With lines of 5, 4
    // and 6, pos 3 and count 8 take 2, 4 and 2 characters. A line emptied this way stays in the
    // chain.
    while (count > 0 && line->Next) {
        line = line->Next;
        const int n = std::min<int>(count, line->Length);
        removeChars(line, 0, n);
        count -= n;
    }
}

// The position selects one of three cases: a character inside the line, the end of a line with
// another after it, or the end of the last line, where the next paragraph is joined on. The answer
// is true on each path, so it does not tell whether anything was deleted.
bool TWPRTFText::DeleteCharAt(PTParagraph par, PTLine line, int pos) {
    if (!par || !line) return true;
    pos = std::max(pos, 0);
    {
        // With insert mode off, insert points count as protected (ppIsInsertpoint).
        ScopedSwitch overwrite(Inserting, false);
        if (IsProtected(par, line, pos)) return true;
    }
    if (pos < line->Length) {
        // The character code alone does not prove an object, so the style bit is tested too. The
        // tag is read before removeChars moves the attributes over it.
        if (line->Text[pos] == WPObjectChar && line->Attrs && (line->Attrs[pos].Style & afsIsObject))
            HideTextObject(line->Attrs[pos].Tag);
        removeChars(line, pos, 1);
        MarkForReformat(par);
        return true;
    }
    // A soft line end is not a character, so Delete here takes the first character of the next
    // line and pulls the rest up. If that character is protected, the lines are still joined but
    // it stays.
    if (PTLine next = line->Next) {
        bool keepFirst;
        {
            ScopedSwitch overwrite(Inserting, false);
            keepFirst = next->Length == 0 || IsProtected(par, next, 0);
        }
        const int from = keepFirst ? 0 : 1;
        // Counts the joined characters plus the terminator: lengths 10 and 8 with one character
        // dropped need 10 + 8 - 1 + 1 = 18. A result too large for one line leaves both lines as
        // they are.
        const int need = line->Length + next->Length - from + 1;
        if (need > WPMaxLineCapacity) return true;
        if (line->Capacity < line->Length + next->Length + 6) GrowLineFor(line, need - 1, 29);
        const int n = next->Length - from;
        // Must run while line->Length is still the old one and next still exists. With 10
        // characters in line and the first of next dropped, a cursor at 3 in next moves to 10 + 2
        // = 12.
        if (CursorLine == next) {   // the cursor goes with its characters
            CursorLine = line;
            CursorPos = line->Length + std::max(CursorPos - from, 0);
        }
        std::memcpy(line->Text.get() + line->Length, next->Text.get() + from, n + 1);
        MoveAttrs(line->Attrs.get(), line->Length, next->Attrs.get(), from, n + 1);
        line->Length = static_cast<std::uint16_t>(line->Length + n);
        DeleteLine(par, next);
        MarkForReformat(par);
        return true;
    }
    PTParagraph next = par->Next;
    if (!next || (par->Flags & parTableCell)) return true;
    // An empty paragraph has nothing of its own to keep, so it later takes over the formatting of
    // the one joined to it. A table cell never gets this far: its end is not joined with what
    // follows.
    const bool wasEmpty = pos == 0 && line == par->FirstLine;
    // An empty paragraph takes the next one's properties and so its number; any other keeps
    // its own.
    if (!wasEmpty) RemoveJoinedNumberText(next->FirstLine);
    // The lines change owner. Clearing next->FirstLine keeps the later DeleteParagraph from taking
    // them along.
    if (next->FirstLine) {
        line->Next = next->FirstLine;
        next->FirstLine->Prev = line;
        next->FirstLine = nullptr;
    }
    if ((next->Flags & parTableCell) || wasEmpty) {
        par->Numbering = next->Numbering;
        par->StyleId = next->StyleId;
        par->Align = next->Align;
        par->Flags = next->Flags;
        CopyBorderBytes(*par, *next);
        par->TabSet = next->TabSet;
        par->Shading = next->Shading;
        par->ShadingColors = next->ShadingColors;
        par->SpaceBefore = next->SpaceBefore;
        par->SpaceAfter = next->SpaceAfter;
        par->LineSpacing = next->LineSpacing;
        // A paragraph with text that turns into a cell keeps its own indents; only an empty one
        // adopts them.
        if (wasEmpty) {
            par->IndentFirst = next->IndentFirst;
            par->IndentLeft = next->IndentLeft;
            par->IndentRight = next->IndentRight;
        }
    }
    // With no objects of its own the paragraph takes the whole list, and next gives up its pointer
    // so that one owner remains.
    if (!par->ParObjects) {
        par->ParObjects = next->ParObjects;
        next->ParObjects = nullptr;
    } else if (const TParObjectTable* from = (next->Flags & parTableCell) ? findCellData(next) : nullptr) {
        // Becoming that cell, the paragraph takes its place in the row too, not cell data left
        // from rows deleted where it stands.
        TParObjectTable* to = GetParObjectTable(par);
        to->CellWidth = from->CellWidth;
        to->CellLeft = from->CellLeft;
        to->Spans = from->Spans;
        to->RowId = from->RowId;
    }
    // Order matters twice: the lines have already moved, so a cursor in one of them is recognised
    // and kept, and next still exists while pointers to it are redirected.
    ForgetParagraph(next, par);
    DeleteParagraph(next);
    MarkForReformat(par);
    return true;
}

// Removes the leading characters marked afsNumbers and answers how many went. Unlike
// numberTextLength it does not ask whether the paragraph is numbered. A cursor in the line moves
// with its text: after removing 3 characters, 7 becomes 4 and 1 becomes 0.
int TWPRTFText::RemoveJoinedNumberText(PTLine line) {
    if (!line || !line->Attrs) return 0;
    int n = 0;
    while (n < line->Length && (line->Attrs[n].Style & afsNumbers)) ++n;
    if (n == 0) return 0;
    removeChars(line, 0, n);
    if (CursorLine == line) CursorPos = std::max(CursorPos - n, 0);
    return n;
}

// ---------------------------------------------------------------- splitting and splicing

bool TWPRTFText::SplitParagraph(PTParagraph par, PTLine line, int pos) {
    if (!par || !line || IsProtected(par, line, pos)) return false;
    pos = clampInt(pos, 0, line->Length);
    // Spell checking looks at the characters up to the split again.
    for (PTLine l = par->FirstLine; l; l = l->Next) {
        if (l->Attrs) {
            // In the split line the entry at pos is included, which may be the line end; in
            // earlier lines all characters are. For an empty line this is -1 and the loop does
            // nothing.
            const int upto = l == line ? pos : l->Length - 1;
            for (int i = 0; i <= upto; ++i) l->Attrs[i].Style &= ~afsWasChecked;
        }
        if (l == line) break;
    }
    // np goes in as the paragraph to insert behind and comes back as the new one. The size asked
    // for leaves 30 places of slack: Length 50 split at 20 asks for 60, unless that exceeds the
    // capacity limit.
    PTParagraph np = par;
    InsertParagraphAfter(np, std::min(line->Length - pos + 30, WPMaxLineCapacity));
    MarkForReformat(par);
    MarkForReformat(np);
    PTLine first = np->FirstLine;
    // Copy first, then cut, as in splitLineAt. A split at the line end yields an empty first line
    // that still has the line-end attribute.
    copyTail(first, line, pos);
    cutLine(line, pos);
    // The lines after the split belong to the new paragraph, so line becomes the last one of par.
    // The cursor is not moved here.
    if (line->Next) {
        first->Next = line->Next;
        line->Next->Prev = first;
        line->Next = nullptr;
    }
    return true;
}

// Takes ownership of the chain starting at first, whether it is accepted or refused. par, line and
// pos are both input and output: on success they name the start of the text that stood behind the
// insertion point. Pasting paragraphs "X" and "Y" at 2 in "abcd" gives "abX" and "Ycd", with the
// position before "cd". CursorPar and CursorLine are set here only when the text had no paragraph.
bool TWPRTFText::InsertParagraphsAtCursor(PTParagraph& par, PTLine& line, PTParagraph first, int& pos) {
    ChainChanged();
    if (!first) return false;
    if (!FirstPar) {
        FirstPar = first;
        par = CursorPar = first;
        line = CursorLine = first->FirstLine;
        pos = CursorPos = 0;
        return true;
    }
    // The chain is ours from here on: a refused one must not leak.
    auto refuse = [&] {
        FreeParagraphChain(first);
        return false;
    };
    if (!par || !line || (par->Flags & parTableCell)) return refuse();
    pos = clampInt(pos, 0, line->Length);
    // A number is rebuilt only at the start of its paragraph: text put before or inside it
    // goes after it, as typed text does, or the old number would stay inside the text.
    if (line == par->FirstLine) pos = std::max(pos, numberTextLength(par));
    // A table must not begin in the middle of a paragraph's text. Splitting gives its first cell a
    // fresh paragraph to merge into, and the insertion point moves to the start of that paragraph.
    if ((first->Flags & parTableCell) && (paragraphLength(par) > 0 || par->Next)) {
        if (!SplitParagraph(par, line, pos)) return refuse();
        par = par->Next;
        line = par->FirstLine;
        pos = 0;
    }
    PTParagraph last = first;
    while (last->Next) last = last->Next;

    // The text after the cursor (the rest of its line and the lines after it) ends the
    // inserted text.
    PTLine rest = nullptr;
    NewLine(rest, line->Length - pos);
    copyTail(rest, line, pos);
    cutLine(line, pos);
    rest->Next = line->Next;
    if (rest->Next) rest->Next->Prev = rest;
    line->Next = nullptr;

    // Inserting at the very start means the inserted first paragraph decides the formatting of
    // par. Elsewhere par keeps its own, since its beginning is still in front.
    const bool atStart = pos == 0 && line == par->FirstLine;
    // A full copy, taken before par is overwritten below; the last inserted paragraph needs these
    // values when it receives the old text.
    const TParagraph former = *par;
    // Continuing another paragraph, the first one leaves its number behind, as at a join.
    if (!atStart) RemoveJoinedNumberText(first->FirstLine);
    if (PTLine fl = first->FirstLine) {
        line->Next = fl;
        fl->Prev = line;
        // The lines now hang in par, so first must let go of them before it is freed at the end.
        first->FirstLine = nullptr;
    }
    if (atStart) {
        // Formatting comes from the inserted paragraph, while number, lines, neighbours and
        // objects stay those of par. Copying first as a whole would cut par out of its chain and
        // lose its lines.
        TParagraph props = *first;
        props.Number = par->Number;
        props.FirstLine = par->FirstLine;
        props.Next = par->Next;
        props.Prev = par->Prev;
        props.ParObjects = par->ParObjects;
        *par = props;
        // A pasted table's first cell keeps its cell data.
        if ((first->Flags & parTableCell) && findCellData(first)) {
            // The old list is freed before the pointer is replaced, and first then drops its
            // pointer so that the list has a single owner.
            FreeParObjects(par);
            par->ParObjects = first->ParObjects;
            first->ParObjects = nullptr;
        }
    }
    PTParagraph end = par;
    if (first != last) {
        PTParagraph second = first->Next;
        // The old successor is attached to last before par->Next is overwritten; the other way
        // round the remainder of the text would be lost. first is unhooked because its content
        // lives on in par.
        last->Next = par->Next;
        if (par->Next) par->Next->Prev = last;
        par->Next = second;
        second->Prev = par;
        first->Next = nullptr;
        end = last;
        // The old text ends up in last, so at an insertion in front of it last gets the former
        // spacing, indents, tabs, shading and style back. With a single inserted paragraph there
        // is no separate last, and the old text shares the new formatting.
        if (atStart) {
            last->TabSet = former.TabSet;
            last->IndentFirst = former.IndentFirst;
            last->IndentLeft = former.IndentLeft;
            last->IndentRight = former.IndentRight;
            last->SpaceBefore = former.SpaceBefore;
            last->SpaceAfter = former.SpaceAfter;
            last->LineSpacing = former.LineSpacing;
            last->Shading = former.Shading;
            last->ShadingColors = former.ShadingColors;
            // and its named style: a heading's text stays a heading
            last->StyleId = former.StyleId;
        }
    }
    PTLine tailOfEnd = LastLine(end);
    if (tailOfEnd) {
        tailOfEnd->Next = rest;
        rest->Prev = tailOfEnd;
    } else {
        end->FirstLine = rest;
    }
    // By now first is only a shell whose lines and successors have moved. The link is cleared so
    // that freeing it concerns this one paragraph.
    first->Next = nullptr;
    FreeParagraph(first);
    // Every paragraph the text now holds from par to end is new to layout.
    for (PTParagraph q = par; q; q = q->Next) {
        MarkForReformat(q);
        if (q == end) break;
    }
    par = end;
    line = rest;
    pos = 0;
    return true;
}

// ---------------------------------------------------------------- protection

bool TWPRTFText::IsProtected(PTParagraph par, PTLine line, int pos) {
    // Paragraph protection is tested first and covers line ends as well. Protection of characters
    // never applies at the line end, as no character stands there.
    if (!par || !line) return false;
    pos = clampInt(pos, 0, line->Length);
    if ((par->Flags & parProtected) && (ProtectedProp & ppParProtected) && !ProtectionSuspended) {
        if (!ProtectionNotifyOff) {
            // NotifyProtected takes references and may move them to the end of the run, so it gets
            // copies; a mere question must not shift the position of the caller.
            PTParagraph p = par;
            PTLine l = line;
            int q = pos;
            NotifyProtected(p, l, true, q);
        }
        return true;
    }
    if (!line->Attrs || pos == line->Length || ProtectionSuspended) return false;
    const TAttr& a = line->Attrs[pos];
    // Each kind counts only when its switch is set in ProtectedProp and the character carries the
    // mark. Insert points also require Inserting to be off, which is why DeleteCharAt turns it off
    // for its tests. The last kind looks at a width of 0 instead of a style bit.
    const bool prot = ((ProtectedProp & ppProtected) && (a.Style & afsProtected)) ||
                      ((ProtectedProp & ppIsInsertpoint) && (a.Style & afsIsInsertpoint) && !Inserting) ||
                      ((ProtectedProp & ppAutomatic) && (a.Style & afsAutomatic)) ||
                      ((ProtectedProp & ppHidden) && (a.Style & afsHidden)) ||
                      ((ProtectedProp & ppIsInvisible) && a.Width == 0);
    if (!prot) return false;
    if (!ProtectionNotifyOff) {
        PTParagraph p = par;
        PTLine l = line;
        int q = pos;
        NotifyProtected(p, l, false, q);
    }
    return true;
}

// Reports what was touched through OnProtectedChange. For a whole paragraph that is the text of
// its first line with tag 0. Otherwise the run around pos is found by walking back to its start
// and then collecting forward, and line and pos are left just behind the last character collected.
void TWPRTFText::NotifyProtected(PTParagraph& par, PTLine& line, bool wholeParagraph, int& pos) {
    if (!par || !line) return;
    if (wholeParagraph) {
        if (OnProtectedChange) OnProtectedChange(this, par->FirstLine ? std::string(par->FirstLine->Str()) : "", 0);
        return;
    }
    if (!line->Attrs) return;
    pos = clampInt(pos, 0, line->Length);
    if (pos == line->Length) return;
    // A run may cross soft line ends, never the paragraph end.
    auto styleAt = [](PTLine l, int i) { return l->Attrs ? l->Attrs[i].Style : 0u; };
    // Empty lines are skipped, as they hold no character to compare. On a false answer l and i are
    // unchanged, and stepOn keeps to the same rule.
    auto stepBack = [](PTLine& l, int& i) {
        if (i > 0) {
            --i;
            return true;
        }
        for (PTLine p = l->Prev; p; p = p->Prev) {
            if (p->Length > 0) {
                l = p;
                i = p->Length - 1;
                return true;
            }
        }
        return false;
    };
    auto stepOn = [](PTLine& l, int& i) {
        if (i + 1 < l->Length) {
            ++i;
            return true;
        }
        for (PTLine n = l->Next; n; n = n->Next) {
            if (n->Length > 0) {
                l = n;
                i = 0;
                return true;
            }
        }
        return false;
    };
    const std::uint32_t key = runKey(styleAt(line, pos));
    PTLine l = line;
    int i = pos;
    // Each step is tried on copies and taken over only if the character found still has the key,
    // so l and i stop on the first character of the run.
    for (;;) {
        PTLine pl = l;
        int pi = i;
        if (!stepBack(pl, pi) || runKey(styleAt(pl, pi)) != key) break;
        l = pl;
        i = pi;
    }
    // Automatic text directly behind an insert point is reported together with it. With one
    // insert-point character followed by automatic "Name" and pos on "a", the start moves back to
    // the insert point, the text has five characters and the tag is that of the insert point.
    if (styleAt(l, i) & afsAutomatic) {
        PTLine pl = l;
        int pi = i;
        if (stepBack(pl, pi) && (styleAt(pl, pi) & afsIsInsertpoint)) {
            l = pl;
            i = pi;
        }
    }
    const TAttr& head = l->Attrs[i];
    const int tag = (head.Style & (afsIsInsertpoint | afsAutomatic)) ? head.Tag : 0;
    const std::uint32_t startKey = runKey(head.Style);
    const bool insertPoint = (head.Style & afsIsInsertpoint) != 0;
    std::string text;
    bool inAutomatic = false;
    std::uint32_t automaticKey = 0;
    PTLine endLine = l;
    int endPos = i;
    for (;;) {
        const std::uint32_t s = styleAt(l, i);
        // Collecting has two phases: first characters with the key of the head, then, only behind
        // an insert point, automatic ones that share one key. Once the second phase has begun, a
        // character with the first key ends the run.
        bool take = !inAutomatic && runKey(s) == startKey;
        if (!take && insertPoint && (s & afsAutomatic) && (!inAutomatic || runKey(s) == automaticKey)) {
            if (!inAutomatic) automaticKey = runKey(s);
            inAutomatic = true;
            take = true;
        }
        // The reported text is limited to 254 characters. In a longer run the end position is then
        // behind the 254th character, not at the end of the run.
        if (!take || text.size() >= 254) break;
        text.push_back(static_cast<char>(l->Text[i]));
        endLine = l;
        endPos = i + 1;
        if (!stepOn(l, i)) break;
    }
    line = endLine;
    pos = endPos;
    if (OnProtectedChange) OnProtectedChange(this, text, tag);
}

// ---------------------------------------------------------------- queries

int TWPRTFText::ParagraphIndex(PTParagraph par, PTParagraph first) const {
    // Counts from 1, while ParagraphAt counts from 0: the third paragraph gives 3 here but is
    // fetched with index 2. If par is not in the chain, the answer is the number of paragraphs
    // passed, the same as for the last one.
    int n = 0;
    for (PTParagraph p = first; p; p = p->Next) {
        ++n;
        if (p == par) return n;
    }
    return n;
}

PTLine TWPRTFText::LastLine(PTParagraph par) {
    PTLine l = par ? par->FirstLine : nullptr;
    while (l && l->Next) l = l->Next;
    return l;
}

int TWPRTFText::ParagraphCount() const {
    if (!FirstPar) return 0;
    // A lone paragraph without characters is how an empty text is stored, so it counts as none.
    // InsertParagraphText relies on this to reuse it.
    if (!FirstPar->Next && paragraphLength(FirstPar) == 0) return 0;
    int n = 0;
    for (PTParagraph p = FirstPar; p; p = p->Next) ++n;
    return n;
}

int TWPRTFText::PageCount() const {
    if (ParagraphCount() == 0) return 0;
    // Starts with the first page and adds one for each paragraph with a page break and each line
    // flagged as a page start: one break and two such lines give 4.
    int n = 1;
    for (PTParagraph p = FirstPar; p; p = p->Next) {
        if (p->Flags & parPageBreak) ++n;
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            if (l->Flags & lnPageStart) ++n;
        }
    }
    return n;
}

// Index 0 is the first paragraph. A negative index or one past the end gives null, which the
// callers here use to choose their own fallback.
PTParagraph TWPRTFText::ParagraphAt(int index) const {
    if (index < 0) return nullptr;
    PTParagraph p = FirstPar;
    while (p && index-- > 0) p = p->Next;
    return p;
}

int TWPRTFText::ParagraphLength(int index) const { return paragraphLength(ParagraphAt(index)); }

std::string TWPRTFText::GetParagraphText(int index) const {
    std::string s;
    PTParagraph p = ParagraphAt(index);
    // Lines are joined without a separator, since soft line ends are a matter of layout and not
    // part of the text.
    for (PTLine l = p ? p->FirstLine : nullptr; l; l = l->Next) s.append(l->Str());
    return s;
}

// ---------------------------------------------------------------- paragraphs by index

void TWPRTFText::SetParagraphText(int index, const unsigned char* text, int length, const TAttr* attr) {
    if (!FirstPar) return;
    // A negative index means the first paragraph and one past the end the last, so the call always
    // finds a target as long as the text has a paragraph.
    PTParagraph par = ParagraphAt(std::max(index, 0));
    if (!par) {
        par = FirstPar;
        while (par->Next) par = par->Next;
    }
    while (par->FirstLine->Next) DeleteLine(par, par->FirstLine->Next);
    PTLine line = par->FirstLine;
    if (line->Attrs) line->Attrs[0] = CurrentAttr;
    if (!text) length = 0;
    length = std::max(length, 0);
    const TAttr& a = attr ? *attr : CurrentAttr;
    // The existing line takes up to one line limit, and whatever is longer goes into new lines
    // behind it.
    const int here = std::min(length, WPMaxLineLength);
    ReplaceText(par, line, 0, line->Length, text, here, &a);
    if (length > here) {
        insertRunLines(*this, par, line,
                       std::string_view(reinterpret_cast<const char*>(text) + here, length - here), a);
    }
    // The cursor may have stood in a line deleted above, so it goes to the first line, limited to
    // the new length.
    if (CursorPar == par) {
        CursorLine = par->FirstLine;
        CursorPos = std::min<int>(CursorPos, CursorLine->Length);
    }
    MarkForReformat(par);
    Reformat(1);
}

void TWPRTFText::InsertParagraphText(int index, const unsigned char* text, int length, const TAttr* attr) {
    ChainChanged();
    if (!FirstPar) return;
    if (!text) length = 0;
    length = std::max(length, 0);
    const TAttr& a = attr ? *attr : CurrentAttr;
    const std::string_view s(reinterpret_cast<const char*>(text), length);
    PTParagraph par;
    if (ParagraphCount() == 0) {
        par = FirstPar;
        while (par->FirstLine->Next) DeleteLine(par, par->FirstLine->Next);
        if (par->FirstLine->Attrs) par->FirstLine->Attrs[0] = CurrentAttr;
        if (!s.empty()) {
            insertRunLines(*this, par, par->FirstLine, s, a);
            // The blank line goes only after the new lines are linked in front or behind, so the
            // paragraph is never without a line.
            DeleteLine(par, par->FirstLine);
        }
        if (CursorPar == par) {
            CursorLine = par->FirstLine;
            CursorPos = 0;
        }
    } else {
        // A paragraph of its own with default properties: it must not inherit cell flags.
        par = nullptr;
        InsertParagraphAfter(par, 0);
        if (!s.empty()) {
            try {
                insertRunLines(*this, par, par->FirstLine, s, a);
            } catch (...) {
                // The new paragraph is not yet in the chain, so nobody else would free it after a
                // failure.
                FreeParagraph(par);
                throw;
            }
            DeleteLine(par, par->FirstLine);
        }
        // A negative index inserts at the front, one past the end appends, and any other puts the
        // new paragraph in front of the one now at that index.
        PTParagraph before = index < 0 ? FirstPar : ParagraphAt(index);
        if (before) {
            par->Prev = before->Prev;
            par->Next = before;
            if (before->Prev) before->Prev->Next = par;
            else FirstPar = par;
            before->Prev = par;
        } else {
            PTParagraph last = FirstPar;
            while (last->Next) last = last->Next;
            last->Next = par;
            par->Prev = last;
        }
    }
    ChainChanged();
    MarkForReformat(par);
    Reformat(1);
}

void TWPRTFText::DeleteParagraphAt(int index) {
    PTParagraph par = ParagraphAt(index);
    if (!par) return;
    while (par->FirstLine->Next) DeleteLine(par, LastLine(par));
    // Settled before anything is deleted, because par may be used afterwards only if it was the
    // sole paragraph, which stays as the empty text.
    const bool onlyOne = !par->Prev && !par->Next;
    if (!onlyOne) {
        // Layout learns of a removed paragraph through the one that takes its place.
        PTParagraph neighbour = par->Next ? par->Next : par->Prev;
        MarkForReformat(neighbour);
        // Cursor and selection are taken off the paragraph before its last line, and the paragraph
        // with it, goes away.
        ForgetParagraph(par, neighbour);
    }
    DeleteLine(par, par->FirstLine);
    if (onlyOne && CursorPar == par) {
        CursorLine = par->FirstLine;
        CursorPos = 0;
    }
}

// Answers false without marking anything in plain mode or while Busy is already set. The mask is
// reduced to the listed styles, so asking for bold alone marks nothing yet answers true. One
// matching character is enough for a paragraph; the line-end attribute does not count.
bool TWPRTFText::MarkStyleParagraphs(std::uint32_t mask) {
    if (PlainMode || Busy) return false;
    ScopedSwitch busy(Busy, true);
    const std::uint32_t bits = mask & (afsIsInsertpoint | afsAutomatic | afsHyperLink | afsHidden | afsIsObject |
                                       afsProtected | afsBookmark);
    for (PTParagraph p = FirstPar; p; p = p->Next) {
        bool found = false;
        for (PTLine l = p->FirstLine; l && !found; l = l->Next) {
            if (!l->Attrs) continue;
            for (int i = 0; i < l->Length; ++i) {
                if (l->Attrs[i].Style & bits) {
                    found = true;
                    break;
                }
            }
        }
        if (found) MarkForReformat(p);
    }
    return true;
}

// ---------------------------------------------------------------- tables

void TWPRTFText::InsertTable(PTParagraph& par, int count, const TParProps* cells) {
    if (!par || count < 1 || !cells) return;
    // Starting from inside a row would put the new row between its cells, so par first moves to
    // the last cell. On return par is the last cell inserted.
    if (par->Flags & parTableCell) {
        while ((par->Flags & parCellHasNext) && par->Next) par = par->Next;
    }
    // The first cell decides for the whole row: if it has no width, widths given for the others
    // are ignored.
    const bool evenWidths = cells[0].CellWidth == 0;
    int left = 0;
    for (int i = 0; i < count; ++i) {
        const TParProps& rec = cells[i];
        static const unsigned char objectChar[] = {WPObjectChar, 0};
        const unsigned char* text;
        int n;
        // An object takes precedence over TextPtr, and that over Text. An object cell holds just
        // the one object character.
        if (rec.TextObj) {
            text = objectChar;
            n = 1;
        } else if (rec.TextPtr) {
            text = rec.TextPtr;
            n = static_cast<int>(std::strlen(reinterpret_cast<const char*>(rec.TextPtr)));
        } else {
            text = reinterpret_cast<const unsigned char*>(rec.Text.data());
            n = static_cast<int>(rec.Text.size());
        }
        n = std::min(n, WPMaxLineLength);
        // The sole empty paragraph of an empty text becomes the first cell itself. Its undo record
        // is saved before the changes, while a newly made paragraph is recorded after it exists.
        if (!par->Prev && !par->Next && par == FirstPar && par->FirstLine->Length == 0 && !par->FirstLine->Next) {
            if (UndoInsertedCells) SaveUndo(par, undoParAndText, wpuInput);
            // The blank also keeps this paragraph from passing the emptiness test again: without
            // it the second cell would be written over the first.
            if (n == 0) {
                static const unsigned char blank[] = {' ', 0};
                text = blank;
                n = 1;
            }
            GrowLineFor(par->FirstLine, n, 3);
        } else {
            // Read before the call, because InsertParagraphAfter changes par to the new paragraph.
            const std::uint32_t number = par->Number;
            InsertParagraphAfter(par, n + 4 > WPMaxLineCapacity ? WPMaxLineCapacity : n + 4);
            par->Number = number + 1;
            if (UndoInsertedCells) SaveUndo(par, undoInserted, wpuInput);
        }
        // For three cells the first gets parCellHasNext, the middle one both links and the last
        // parCellHasPrev. Assigning instead of adding also drops flags taken over from the
        // previous paragraph.
        par->Flags = parNeedsReformat | parTableCell | (i < count - 1 ? parCellHasNext : 0) |
                     (i > 0 ? parCellHasPrev : 0);
        par->TabSet = 0;
        // Even widths share 255 by whole division: 4 cells get 63 each and start at 0, 63, 126 and
        // 189. left is summed as an int, so only the stored bytes are limited.
        const int width = evenWidths ? 255 / count : rec.CellWidth;
        TParObjectTable* cell = GetParObjectTable(par);
        cell->CellWidth = saturate<std::uint8_t>(width);
        cell->CellLeft = saturate<std::uint8_t>(left);
        left += width;
        cell->RowId = RowList.NextId;
        par->IndentFirst = rec.IndentFirst;
        par->IndentLeft = rec.IndentLeft;
        par->IndentRight = rec.IndentRight;
        par->SpaceBefore = rec.SpaceBefore;
        par->LineSpacing = rec.LineSpacing;
        par->Align = rec.Align;
        CopyBorderBytes(*par, rec);
        par->ShadingColors = rec.ShadingColors;
        par->Shading = rec.Shading;
        PTLine line = par->FirstLine;
        // One place of the capacity is kept for the terminator written below.
        n = std::min(n, line->Capacity - 1);
        if (line->Attrs) {
            if (rec.TextObj) {
                line->Attrs[0] = rec.Attr;
                // The tag holds the object's number, by which DeleteCharAt later finds the object
                // to hide.
                line->Attrs[0].Tag = rec.TextObj->Number;
                line->Attrs[0].Style |= afsIsObject;
            } else if (rec.Attrs) {
                std::copy(rec.Attrs, rec.Attrs + n, line->Attrs.get());
            } else {
                std::fill(line->Attrs.get(), line->Attrs.get() + line->Capacity - 1, rec.Attr);
            }
        }
        std::memcpy(line->Text.get(), text, n);
        line->Text[n] = 0;
        line->Length = static_cast<std::uint16_t>(n);
    }
}

void TWPRTFText::InsertTableGrid(PTParagraph& par, int cols, int rows, const int* widths,
                                 const TTableGridBorder* border) {
    if (!par || cols < 1 || rows < 1) return;
    // One step: par with every field first, then each new paragraph; Undo gives par back
    // exactly and removes the rest.
    NewUndoGroup();
    SaveUndo(par, undoParAndText, wpuInput);
    if (border) {
        par->BorderSides = border->Sides;
        par->BorderStyle = border->Style;
    }
    ScopedSwitch noCursor(UndoNoCursor, true);   // the records after the first carry no cursor
    const int even = 255 / cols;
    std::int32_t y = par->FirstLine->Y;
    const int h = par->FirstLine->Height;
    // The border values are read once, since par moves on with every cell, and each cell is then
    // given the same set.
    const std::uint8_t sides = par->BorderSides | brdGroupEnd;
    const std::uint8_t style = par->BorderStyle;
    const std::uint8_t bwidth = par->BorderWidth;
    const std::uint8_t cellColors = par->CellBorderColors;
    const std::uint8_t color = par->BorderColor;
    const std::uint8_t spacing = par->BorderSpacing;
    const std::int32_t spaceBefore = par->SpaceBefore;
    const std::int32_t lineSpacing = par->LineSpacing;
    // Each round turns the current par into a cell and then makes the paragraph after it. A grid
    // of 2 rows and 3 columns thus uses the original as first cell and adds 6 paragraphs, the
    // sixth being the one behind the table.
    for (int r = 0; r < rows; ++r) {
        int left = 0;
        for (int c = 0; c < cols; ++c) {
            par->TabSet = 0;
            par->Flags = parTableCell | (c < cols - 1 ? parCellHasNext : 0) | (c > 0 ? parCellHasPrev : 0);
            par->BorderSides = sides;
            par->BorderStyle = style;
            par->BorderWidth = bwidth;
            par->CellBorderColors = cellColors;
            par->BorderColor = color;
            par->BorderSpacing = spacing;
            par->SpaceBefore = spaceBefore;
            par->LineSpacing = lineSpacing;
            const int width = widths ? widths[c] : even;
            TParObjectTable* cell = GetParObjectTable(par);
            cell->CellWidth = saturate<std::uint8_t>(width);
            cell->CellLeft = saturate<std::uint8_t>(left);
            cell->RowId = RowList.NextId;
            par->FirstLine->Y = y;
            left += width;
            MarkForReformat(par);
            const std::uint32_t number = par->Number;
            InsertParagraphAfter(par, 20);
            par->Number = number + 1;
            SaveUndo(par, undoInserted, wpuInput);
        }
        // All cells of a row share one Y; the next row starts one line height of the original
        // paragraph lower.
        y += h;
    }
    // The paragraph behind the grid is not a cell and must shed flags taken over from the last
    // one. parCellHasNext needs no clearing, as the last column does not set it.
    par->Flags &= ~(parTableCell | parCellHasPrev);
}

// ---------------------------------------------------------------- object characters and stale pointers

void TWPRTFText::HideTextObject(std::uint16_t number) {
    // An unknown number does nothing. The object itself stays in the list; it only counts as not
    // painted, and its control is hidden if it has one.
    if (PTTextObj r = FindTextObj(number)) {
        r->Painted = false;
        if (r->Obj) r->Obj->HideControl();
    }
}

void TWPRTFText::ForgetParagraph(PTParagraph gone, PTParagraph replacement) {
    // Must be called while gone still exists but after its lines have been moved, if they are to
    // be kept. The replacement may be null, which leaves the text without a cursor paragraph and
    // line.
    if (CursorPar == gone) {
        CursorPar = replacement;
        // A cursor line that moved into the replacement stays; any other goes with `gone`.
        bool moved = false;
        for (PTLine l = replacement ? replacement->FirstLine : nullptr; l && !moved; l = l->Next) moved = l == CursorLine;
        if (!moved) {
            CursorLine = replacement ? replacement->FirstLine : nullptr;
            CursorPos = 0;
        }
    }
    // A selection with either end in the vanished paragraph is dropped as a whole, not shortened.
    if (SelStartPar == gone || SelEndPar == gone) DropSelection();
}
