// Copying whole texts between engine instances: Assign and AppendText of TWPRTFTextIo.
#include <algorithm>
#include <array>

#include "engine/WPObj.h"
#include "engine/WPRtfIO.h"

namespace {

// Copies paragraph chains, with the fonts, objects, footnotes and bookmarks they refer to, from
// one engine into another. AppendText does the copying for Assign, LoadHeaderFooterFrom and
// CopyHeaderFooterTo; it reads the source engine through AppendSource, which the caller sets first
// and which goes back to null at the end, also when an exception is thrown. AppendText writes to
// the chain in FirstPar, so a header or footer is built by putting a fresh paragraph there and
// giving the body back afterwards. ProgressOff and Appending are raised during the copy, and a
// Reformat at the end lays out the result.
template <class T>
class TKeep {
public:
    TKeep(T& var, T value) : FVar(var), FOld(var) { FVar = value; }
    // Restoring in the destructor also covers an exception thrown in the middle of a copy.
    ~TKeep() { FVar = FOld; }
    TKeep(const TKeep&) = delete;
    TKeep& operator=(const TKeep&) = delete;

private:
    T& FVar;
    T FOld;
};

// A line is closed at its length: the terminator and the rest of its attributes zeroed.
void closeLine(PTLine line) {
    // Length must be below Capacity here. AppendText sees to that by adding a character only while
    // Length + 4 fits: with a capacity of 100 the last one goes to index 96 and the zero to 97.
    line->Text[line->Length] = 0;
    if (line->Attrs)
        std::fill(line->Attrs.get() + line->Length, line->Attrs.get() + line->Capacity, TAttr{});
}

int charCount(PTParagraph p) {
    int n = 0;
    for (PTLine l = p->FirstLine; l; l = l->Next) n += l->Length;
    return n;
}

}  // namespace

// A record for an object of the source: the object of the same name here when it may be
// shared, else a clone of the source's object.
PTTextObj TWPRTFTextIo::CopyTextObj(PTTextObj src) {
    TWPObject* obj = nullptr;
    bool cloned = false;
    if (TWPObject* so = src->Obj) {
        TWPObject* same = so->ObjName.empty() ? nullptr : FindObjectByName(so->ObjName);
        if (same && !same->NeverShared) {
            obj = same;
        } else {
            // Clone runs while the object points at the record being copied; the object's own link
            // is put back right after, so the source ends up as it was.
            PTTextObj link = so->TextObj;
            so->TextObj = src;
            obj = so->Clone();
            so->TextObj = link;
            cloned = obj != nullptr;
            if (obj) {
                obj->WidthTW = src->WidthTW;
                obj->HeightTW = src->HeightTW;
                obj->Text = this;
            }
        }
    }
    // An object that cannot be copied leaves its record, drawn as a placeholder.
    PTTextObj rec = AddTextObj(obj);
    // Without a record nothing would hold the clone, so it is freed. A shared object was here
    // before and stays.
    if (!rec) {
        if (cloned) FreeObject(obj);
        return nullptr;
    }
    // Only a clone is tied to the new record; a shared object keeps the link it has.
    if (cloned) obj->TextObj = rec;
    rec->WidthTW = src->WidthTW;
    rec->HeightTW = src->HeightTW;
    rec->Anchor = src->Anchor;
    rec->Name = src->Name;
    rec->Tag = src->Tag;
    rec->RelX = src->RelX;
    rec->RelY = src->RelY;
    rec->AnchorPar = src->AnchorPar;
    CalcTextObjSize(rec);
    return rec;
}

// Pours the chain src in behind the last paragraph of the active chain and leaves the cursor at
// the end of the added text. The line breaks of the source are not kept: the lines of a paragraph
// are joined and cut again by capacity, and the wrapping is left to the caller's Reformat. A null
// src changes nothing.
void TWPRTFTextIo::AppendText(PTParagraph src) {
    if (!src) return;
    TWPRTFText* from = AppendSource;

    // Font indices are positions in an engine's own name table. When AddFont answers 5 for the
    // name at source index 3, index 3 maps to 5; an empty name maps to 0. Without a source engine
    // the map leaves the indices as they are.
    std::array<std::uint8_t, WPFontCount> fontMap{};
    for (int i = 0; i < WPFontCount; ++i) fontMap[i] = static_cast<std::uint8_t>(i);
    if (from)
        for (int i = 0; i < WPFontCount; ++i) {
            const std::string& name = from->Header.FontNames[i];
            fontMap[i] = name.empty() ? 0 : static_cast<std::uint8_t>(std::clamp(Header.AddFont(name), 0, WPFontCount - 1));
        }
    auto mapFont = [&](std::uint8_t index) -> std::uint8_t { return index < WPFontCount ? fontMap[index] : 0; };

    // The last paragraph takes the text when it is empty or a table cell.
    if (!FirstPar) {
        PTParagraph p = nullptr;
        InsertParagraphAfter(p, 10);
        FirstPar = p;
    }
    PTParagraph par = FirstPar;
    while (par->Next) par = par->Next;
    if (!(par->Flags & parTableCell) && (par->FirstLine->Length > 0 || par->FirstLine->Next)) {
        InsertParagraphAfter(par, 10);
        // The flags assignment below keeps a page break found on the target paragraph, so a new
        // paragraph must start without one.
        par->Flags &= ~parPageBreak;
    }
    CursorPar = par;
    CursorLine = par->FirstLine;
    CursorPos = 0;

    for (PTParagraph p = src; p; p = p->Next) {
        PTLine line = LastLine(CursorPar);
        const int n = charCount(p);
        // A paragraph of up to 100 characters asks for its length plus the 4 places the loop keeps
        // free, so 40 characters ask for 44. Longer ones start with 100 and go on in further
        // lines.
        GrowLine(line, n <= 100 ? n + 4 : 100);
        for (PTLine sl = p->FirstLine; sl; sl = sl->Next) {
            for (int i = 0; i < sl->Length; ++i) {
                if (line->Length + 4 > line->Capacity) {
                    closeLine(line);
                    NewLine(line, 100);
                }
                const int k = line->Length;
                line->Text[k] = sl->Text[i];
                if (line->Attrs) {
                    // CurrentAttr stands in when the source line has no attributes. Its font index
                    // already belongs to this engine, so only an index from the source is mapped.
                    TAttr a = sl->Attrs ? sl->Attrs[i] : CurrentAttr;
                    if (sl->Attrs) a.FontIndex = mapFont(a.FontIndex);
                    // Tags are numbers in the lists of the source engine. They must be exchanged
                    // for numbers of this engine, or they would name unrelated entries here.
                    if (from && sl->Attrs) {
                        if (a.Style & afsIsFootnote) {
                            PTLinkRec r = from->FindLinkRecord(static_cast<std::uint16_t>(a.Tag));
                            PTLinkRec mine = r ? AddLinkRecord(r->Mark, r->Number, r->Text) : nullptr;
                            // A mark whose text is gone would name another footnote here.
                            if (mine) a.Tag = mine->Id;
                            else a.Style &= ~afsIsFootnote;
                        }
                        if ((a.Style & afsIsObject) && sl->Text[i] == WPObjectChar) {
                            PTTextObj r = from->FindTextObj(static_cast<std::uint16_t>(a.Tag));
                            PTTextObj mine = r ? CopyTextObj(r) : nullptr;
                            // An object without a record here gets tag 0, not the source's number,
                            // which may belong to another object.
                            a.Tag = mine ? mine->Number : 0;
                        }
                        // A bookmark tag is a position in BookmarkNames. A name already known here
                        // is reused, else it goes to the end: with two names here, a new third one
                        // gets tag 2.
                        if (a.Style & afsBookmark) {
                            if (a.Tag < from->BookmarkNames.size()) {
                                const std::string& name = from->BookmarkNames[a.Tag];
                                auto it = std::find(BookmarkNames.begin(), BookmarkNames.end(), name);
                                if (it == BookmarkNames.end()) it = BookmarkNames.insert(BookmarkNames.end(), name);
                                a.Tag = static_cast<std::uint16_t>(it - BookmarkNames.begin());
                            }
                        }
                    }
                    line->Attrs[k] = a;
                }
                ++line->Length;
            }
        }
        closeLine(line);

        PTParagraph c = CursorPar;
        const bool cell = (p->Flags & parTableCell) != 0;
        c->Align = p->Align;
        c->IndentLeft = p->IndentLeft;
        c->IndentFirst = p->IndentFirst;
        c->IndentRight = p->IndentRight;
        c->SpaceBefore = p->SpaceBefore;
        c->LineSpacing = p->LineSpacing;
        if (cell) {
            if (TParObjectTable* st = GetParObjectTable(p)) {
                TParObjectTable* ct = GetParObjectTable(c);
                ct->CellLeft = st->CellLeft;
                ct->CellWidth = st->CellWidth;
                ct->Spans = st->Spans;
                ct->RowId = st->RowId;
            }
        }
        c->Numbering = p->Numbering;
        c->StyleId = p->StyleId;
        c->ShadingColors = p->ShadingColors;
        c->Shading = p->Shading;
        c->SpaceAfter = cell ? 0 : p->SpaceAfter;
        c->TabSet = p->TabSet;
        // A reused paragraph keeps the page break it had. parNeedsReformat marks the copy for the
        // layout that follows.
        c->Flags = static_cast<std::uint16_t>(p->Flags | (c->Flags & parPageBreak) | parNeedsReformat);
        c->BorderSides = p->BorderSides;
        c->BorderStyle = p->BorderStyle;
        c->BorderWidth = p->BorderWidth;
        c->CellBorderColors = p->CellBorderColors;
        c->BorderColor = p->BorderColor;
        c->BorderSpacing = p->BorderSpacing;
        // The attribute an empty paragraph is measured with.
        c->ParAttr = p->ParAttr;
        c->ParAttr.FontIndex = mapFont(p->ParAttr.FontIndex);

        if (p->Next) {
            PTParagraph next = c;
            InsertParagraphAfter(next, 10);
            next->Flags &= ~parPageBreak;
            CursorPar = next;
            CursorLine = next->FirstLine;
        }
    }
    CursorLine = LastLine(CursorPar);
    CursorPos = CursorLine->Length;
    CheckObjectProperties();
}

void TWPRTFTextIo::Assign(const TPersistent* Source) {
    const auto* src = dynamic_cast<const TWPRTFTextIo*>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // Clear below would destroy the very text to be copied.
    if (src == this) return;
    auto* source = const_cast<TWPRTFTextIo*>(src);   // read only; its objects are cloned
    TKeep<bool> quiet(ProgressOff, true);
    TKeep<bool> appending(Appending, true);
    Clear();
    Header.Assign(&source->Header);
    NameList.Assign(source->NameList);
    // Cells name their rows and paragraphs their styles: both travel with the text.
    RowList.Assign(source->RowList);
    StyleList.Assign(source->StyleList);
    Header.RecalcPixels();

    // The part being edited hangs on FirstPar and the others on their own pointers. With TextPart
    // 1 the header is read from FirstPar and the body from BodyPar.
    PTParagraph srcBody = source->TextPart == 0 ? source->FirstPar : source->BodyPar;
    PTParagraph srcHeader = source->TextPart == 1 ? source->FirstPar : source->HeaderPar;
    PTParagraph srcFooter = source->TextPart == 2 ? source->FirstPar : source->FooterPar;

    struct SourceGuard {
        TWPRTFText*& s;
        ~SourceGuard() { s = nullptr; }
    } guard{AppendSource};
    AppendSource = source;
    AppendText(srcBody);
    // Objects placed on paragraphs or pages have no character in the text.
    for (PTTextObj r = source->FirstTextObj; r; r = r->Next)
        if (r->Anchor != 0) CopyTextObj(r);
    // The two copies below move the cursor into the header and footer chains, so the body's place
    // is kept and put back.
    PTParagraph cursor = CursorPar;
    // AppendText fills the empty paragraph put into FirstPar, since it reuses an empty last
    // paragraph. If it throws, the partial chain is freed and the body returns to FirstPar before
    // the exception goes on.
    auto copyChain = [&](PTParagraph chain, PTParagraph& into) {
        if (!chain) return;
        PTParagraph body = FirstPar;
        PTParagraph p = nullptr;
        InsertParagraphAfter(p, 10);
        FirstPar = p;
        try {
            AppendText(chain);
        } catch (...) {
            FreeParagraphChain(FirstPar);
            FirstPar = body;
            throw;
        }
        // The old chain goes only now, when the new one is complete.
        FreeParagraphChain(into);
        into = FirstPar;
        FirstPar = body;
    };
    copyChain(srcHeader, HeaderPar);
    copyChain(srcFooter, FooterPar);
    CursorPar = cursor;
    CursorLine = LastLine(cursor);
    CursorPos = CursorLine->Length;
    AppendSource = nullptr;
    // The copies carry their marks on the flags.
    ReformatMarksUnlisted();
    UpdatePageMetrics();
    Reformat(1);
}

// ---------------------------------------------------------------- header and footer

void TWPRTFTextIo::LoadHeaderFooterFrom(bool isHeader, TWPRTFTextIo* source) {
    TKeep<bool> quiet(ProgressOff, true);
    struct AppendingOff {
        bool& a;
        ~AppendingOff() { a = false; }
    } appendingOff{Appending};
    Appending = true;
    // Cursor, selection and the put-aside body would point into the chain about to go.
    const std::uint8_t part = isHeader ? 1 : 2;
    if (TextPart == part) {
        TKeep<bool> enabled(HeaderFooterEnabled, true);
        SetTextPart(0);
    }
    // Bound after the switch to the body, when the part no longer hangs on FirstPar.
    PTParagraph& chain = isHeader ? HeaderPar : FooterPar;
    FreeParagraphChain(chain);
    // Null until the copy is complete, so a failed copy leaves an empty part and no pointer to
    // freed paragraphs.
    chain = nullptr;
    if (source && source != this) {
        PTParagraph srcBody = source->SavedChain();
        PTParagraph active = FirstPar;
        PTParagraph cursorPar = CursorPar;
        PTLine cursorLine = CursorLine;
        const int cursorPos = CursorPos;
        struct PutBack {
            TWPRTFTextIo& t;
            PTParagraph active, par;
            PTLine line;
            int pos;
            ~PutBack() {
                t.FirstPar = active;
                t.CursorPar = par;
                t.CursorLine = line;
                t.CursorPos = pos;
                t.AppendSource = nullptr;
            }
        };
        PTParagraph fresh = nullptr;
        {
            PutBack back{*this, active, cursorPar, cursorLine, cursorPos};
            InsertParagraphAfter(fresh, 10);
            FirstPar = fresh;
            AppendSource = source;
            try {
                AppendText(srcBody);
            } catch (...) {
                // FirstPar is still the new chain here: PutBack runs only after the handler has
                // left the block.
                FreeParagraphChain(FirstPar);
                throw;
            }
            // Must be read inside the block, because PutBack gives FirstPar back to the body at
            // its end.
            fresh = FirstPar;
        }
        chain = fresh;
    }
    Reformat(1);
}

// Makes the header or footer the whole text of target, whose former text is cleared.
void TWPRTFTextIo::CopyHeaderFooterTo(bool isHeader, TWPRTFTextIo* target) {
    if (!target || target == this) return;
    const std::uint8_t part = isHeader ? 1 : 2;
    // While the part is being edited its live chain is FirstPar.
    PTParagraph chain = TextPart == part ? FirstPar : (isHeader ? HeaderPar : FooterPar);
    TKeep<bool> quiet(target->ProgressOff, true);
    struct AppendingOff {
        TWPRTFTextIo& t;
        ~AppendingOff() {
            t.Appending = false;
            t.AppendSource = nullptr;
        }
    } appendingOff{*target};
    target->Appending = true;
    target->AppendSource = this;
    target->Clear();
    target->Header.Assign(&Header);
    target->Header.RecalcPixels();
    target->AppendText(chain);
    // AppendText leaves the cursor at the end; the target is to open at its start.
    target->CursorPar = target->FirstPar;
    target->CursorLine = target->FirstPar->FirstLine;
    target->CursorPos = 0;
    target->Reformat(1);
}
