// Page layout: lines one below the other, page starts, table rows of equal cell height,
// object positions, paragraph and page numbers; and the page queries.
//
// A local change does not walk the document: the paragraphs measured or wrapped since the
// last paged layout are remembered; the walk starts just before the first of them with the
// state the last layout left there, and stops once it meets a paragraph that the old layout
// placed at the same y on an identical page (nothing after it can change).
#include "engine/WPRtfPA.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::int32_t kUnpagedBody = 16777215;
// How far around the cursor the dirty paragraphs are looked for.
constexpr int kDirtyWindow = 64;
constexpr std::size_t kDirtyMax = 32;
// How far from the cursor the start of the deferred part is looked for.
constexpr int kTailWindow = 1024;
// A walk that may defer stops at the first ordinary paragraph this many lines past the
// last change: some pages, more than a view shows.
constexpr std::int32_t kDeferAfterLines = 256;

PTLine LastLineOf(PTParagraph p) {
    PTLine l = p->FirstLine;
    while (l && l->Next) l = l->Next;
    return l;
}

struct InGuard {
    bool& f;
    explicit InGuard(bool& b) : f(b) { f = true; }
    ~InGuard() { f = false; }
};

// Pixels to twips, rounded to nearest, clamped to what a stored length can hold.
std::int32_t TwipsOf(std::int64_t px, std::int32_t res) {
    const std::int64_t q = (px * 1440 * 2 + res) / (2 * static_cast<std::int64_t>(res));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(q, 0, 32767));
}

}  // namespace

void TWPRTFTextPaint::MarkLayoutDirty(PTParagraph par) {
    if (!par || FInLayout || FFormattingChain) return;
    if (std::find(FDirty.begin(), FDirty.end(), par) != FDirty.end()) return;
    if (FDirty.size() >= kDirtyMax) {
        FDirtyOverflow = true;
        return;
    }
    FDirty.push_back(par);
}

void TWPRTFTextPaint::LayoutParagraphLeaving(PTParagraph par) {
    if (!par) return;
    FDirty.erase(std::remove(FDirty.begin(), FDirty.end(), par), FDirty.end());
    // The deferred part's true state belongs to its first paragraph: without it, lay out whole.
    if (par == FTail || par == FLayoutChain) InvalidateLayout();
}

std::int32_t TWPRTFTextPaint::HeaderFooterReduction(std::int32_t margT, std::int32_t margB) {
    auto chainHeight = [&](PTParagraph first, std::int32_t marginText, std::int32_t marg) -> std::int32_t {
        if (!first || !first->FirstLine) return 0;
        const bool empty = !first->Next && !first->FirstLine->Next && first->FirstLine->Length == 0;
        if (empty) return 0;
        PTParagraph last = first;
        while (last->Next) last = last->Next;
        PTLine ll = LastLineOf(last);
        std::int64_t h = static_cast<std::int64_t>(MulDiv(marginText, Header.YRes, 1440)) + ll->Y + ll->Height;
        if (Header.PrintHeaderFooterInPageMargins) {
            h -= MulDiv(marg, Header.YRes, 1440);
            if (h < 0) h = 0;
        }
        return saturate<std::int32_t>(h);
    };
    PTParagraph hdr = TextPart == 1 ? FirstPar : HeaderPar;
    PTParagraph ftr = TextPart == 2 ? FirstPar : FooterPar;
    return addSat32(chainHeight(hdr, Header.MarginHeaderText, margT),
                    chainHeight(ftr, Header.MarginFooterText, margB));
}

// Body height of a page. Header and footer room is taken off on every page where they
// print, whether or not OnMeasurePage changed the page values.
std::int32_t TWPRTFTextPaint::BodyForPage(std::int32_t pageNo, std::int32_t& pageH, std::int32_t& margT,
                                          std::int32_t& margB, bool paged) {
    pageH = Header.PageHeight();
    margT = Header.TopMargin();
    margB = Header.BottomMargin();
    if (OnMeasurePage) OnMeasurePage(Owner, pageNo, pageH, margT, margB);
    if (!paged) return kUnpagedBody;
    std::int64_t body = (static_cast<std::int64_t>(pageH) - margT - margB) * Header.YRes / 1440;
    if (HeaderFooterInLayout == wprOnAllPages || (HeaderFooterInLayout == wprNotOnFirstPage && pageNo > 0))
        body -= HeaderFooterReduction(margT, margB);
    return saturate<std::int32_t>(body);
}

void TWPRTFTextPaint::ObjectsToLine(PTParagraph par, PTLine line, bool first) {
    if (!line->Attrs) return;
    std::int32_t y = line->Y;
    if (first && par->SpaceBefore > 0) y += MulDiv(par->SpaceBefore, Header.YRes, 1440);
    for (std::int32_t i = 0; i < line->Length; ++i) {
        const TAttr& a = line->Attrs[i];
        if ((a.Style & afsIsObject) && line->Text[i] == WPObjectChar) {
            if (PTTextObj rec = FindTextObj(a.Tag)) {
                rec->Y = y;
                rec->InText = true;
            }
        }
    }
}

// Row flags are judged as the layout repairs them: a cell keeps its place in a row when it
// is a cell with a cell before it, and a cell after it if it says so.
bool TWPRTFTextPaint::ForcedBreakBefore(PTParagraph p) {
    if (!p) return false;
    constexpr std::uint16_t later = parTableCell | parCellHasPrev;
    const std::uint16_t f = p->Flags;
    if ((f & later) == later) return false;
    if (f & parPageBreak) return true;
    if ((f & (parTableCell | parCellHasNext)) != (parTableCell | parCellHasNext)) return false;
    for (PTParagraph q = p->Next; q; q = q->Next) {
        const std::uint16_t g = q->Flags;
        const bool inRow = (g & later) == later && (!(g & parCellHasNext) || (q->Next && (q->Next->Flags & parCellHasPrev)));
        if (!inRow) break;
        if (g & parPageBreak) return true;
        if (!(g & parCellHasNext)) break;
    }
    return false;
}

TParObjectTable* TWPRTFTextPaint::FindParObjectTable(PTParagraph par) {
    for (TParObject* o = par->ParObjects; o; o = o->Next)
        if (auto* t = dynamic_cast<TParObjectTable*>(o)) return t;
    return nullptr;
}

static void SetParRects(PTParagraph p, std::int32_t top, std::int32_t bottom) {
    for (TParObject* o = p->ParObjects; o; o = o->Next)
        if (auto* r = dynamic_cast<TParRectObject*>(o)) {
            r->Top = top;
            r->Bottom = bottom;
        }
}

bool TWPRTFTextPaint::RepairRowFlags(PTParagraph p) {
    std::uint16_t f = p->Flags;
    if ((f & 0x4) && !(p->Next && (p->Next->Flags & 0x2))) f &= ~0x000C;
    if ((f & 0x2) && !(p->Prev && (p->Prev->Flags & 0x4))) f &= ~0x0002;
    if ((f & 0x6) && !(f & 0x8)) f &= ~0x0006;
    if ((f & 0x8) && !(f & 0x6)) f &= ~0x0008;
    if (f == p->Flags) return false;
    p->Flags = f;
    p->SpaceAfter = 0;
    return true;
}

// The walk of the layout from `start` with the state before it, in one pass: lines are
// placed, pages broken and every paragraph numbered as soon as its page marks are final
// (a row's cells at the row's end). It ends at the end of the chain, where the old layout
// takes over unchanged (incremental walks), at the deferred part when that follows
// unchanged, or, when it may defer, a few pages past the last change and the target. `stop`
// is the paragraph it ended before; FWalkBottom holds the bottom of a walk to the end.
TWPRTFTextPaint::TWalkEnd TWPRTFTextPaint::RunLayout(PTParagraph start, LayoutState& st, bool paged,
                                                     const TWalkGoal& goal, PTParagraph& stop) {
    const std::int32_t yres = Header.YRes > 0 ? Header.YRes : 96;
    std::size_t dirtyLeft = goal.incremental ? FDirty.size() : 0;
    bool matched = true;   // the current page starts where the old layout started it
    bool inTail = goal.fromTail;   // stored values from here on are deferred ones
    bool targetPassed = goal.target == nullptr;
    std::int32_t linesSince = (dirtyLeft == 0 && targetPassed) ? 0 : -1;   // since the last change
    std::int32_t pageH = 0, margT = 0, margB = 0;
    std::int32_t visited = 0;
    TWalkEnd end = TWalkEnd::End;
    stop = nullptr;
    PTParagraph pending = start;   // the first paragraph not numbered yet
    PTParagraph last = nullptr;

    auto newPage = [&]() { st.body = BodyForPage(st.pageNo, pageH, margT, margB, paged); };
    auto numberThrough = [&](PTParagraph upTo) {
        for (PTParagraph q = pending;; q = q->Next) {
            if (ForcedBreakBefore(q)) ++st.counter;
            for (PTLine l = q->FirstLine; l; l = l->Next) {
                if (l->Flags & lnPageStart) ++st.counter;
                l->PageNumber = saturate<std::uint16_t>(st.counter);
            }
            q->Number = st.index++;
            if (q == upTo) break;
        }
        pending = upTo->Next;
    };

    for (PTParagraph p = start; p; p = p->Next) {
        bool dirty = false;
        if (dirtyLeft) {
            dirty = std::find(FDirty.begin(), FDirty.end(), p) != FDirty.end();
            if (dirty) --dirtyLeft;
        }
        if (p != start && !dirty && dirtyLeft == 0 && targetPassed && !st.rowStart && pending == p &&
            p->FirstLine && !(p->Flags & (parCellHasPrev | parCellHasNext | parTableCell))) {
            if (p == FTail && !inTail) {
                end = TWalkEnd::AtTail;
                stop = p;
                break;
            }
            if (goal.incremental && !inTail && matched && p->FirstLine->Y == st.y && p->Number == st.index &&
                p->FirstLine->PageNumber == st.counter + ((p->Flags & parPageBreak) ? 1 : 0) +
                                                ((p->FirstLine->Flags & lnPageStart) ? 1 : 0)) {
                end = TWalkEnd::Converged;
                stop = p;
                break;
            }
            // A deferred part must hold the values of one layout: never defer before it.
            if (goal.mayDefer && (inTail || !FTail) && linesSince >= kDeferAfterLines) {
                end = TWalkEnd::Deferred;
                stop = p;
                break;
            }
        }
        if (p == FTail) inTail = true;
        ++visited;
        last = p;
        if (!p->FirstLine) {
            if (!st.rowStart) numberThrough(p);
            continue;
        }
        if (dirty) matched = false;

        // Row flags are repaired against the neighbours (first: they decide whose a
        // forced break is).
        RepairRowFlags(p);
        const std::uint16_t f = p->Flags;

        if (ForcedBreakBefore(p)) {
            matched = !dirty && p->FirstLine->Y == st.y;
            st.pageStart = st.y;
            ++st.pageNo;
            newPage();
        }
        const bool cell = (f & 0x8) != 0;
        if ((f & 0x4) && !(f & 0x2)) {
            st.rowStart = p;
            st.rowHeight = 0;
        }
        if (cell) p->SpaceAfter = 0;

        std::int32_t h = 0, lines = 0;
        for (PTLine line = p->FirstLine; line; line = line->Next, ++lines) {
            const std::int32_t oldY = line->Y;
            const bool oldBreak = (line->Flags & 0x2) != 0;
            line->Y = addSat32(st.y, h);
            if (line->Flags & 0x8) ObjectsToLine(p, line, line == p->FirstLine);
            if (!FreezePageBreaks) line->Flags &= ~0x2;
            if (cell) {
                if (!line->Next) CalcLineHeight(p, line);
            } else if (paged && static_cast<std::int64_t>(line->Y) + line->Height - st.pageStart > st.body &&
                       line->Y > st.pageStart) {
                PTLine brk = line;
                PTLine first = p->FirstLine;
                if ((f & 0x200) && first != line && !(first->Flags & 0x2) && first->Y > st.pageStart) {
                    brk = first;
                    matched = false;   // an earlier line changed after it was compared
                }
                st.pageStart = brk->Y;
                if (!FreezePageBreaks) brk->Flags |= 0x2;
                ++st.pageNo;
                newPage();
                if (brk == line) matched = !dirty && oldBreak && oldY == line->Y;
            }
            if (!dirty && (oldY != line->Y || oldBreak != ((line->Flags & 0x2) != 0))) matched = false;
            h = addSat32(h, line->Height);
        }

        if (f & 0x4) {
            st.rowHeight = std::max(st.rowHeight, h);
            if (st.rowStart) p->SpaceAfter = h;
        } else if (!(f & 0x2)) {
            st.y = addSat32(st.y, h);
        } else {
            if (p->SpaceBefore > 0) st.rowHeight = addSat32(st.rowHeight, MulDiv(p->SpaceBefore, yres, 1440));
            st.rowHeight = std::max(st.rowHeight, h);
            p->SpaceAfter = h;
            st.y = addSat32(st.y, st.rowHeight);
            if (st.rowStart) {
                PTLine first = st.rowStart->FirstLine;
                if (paged && static_cast<std::int64_t>(first->Y) + st.rowHeight - st.pageStart > st.body &&
                    first->Y > st.pageStart) {
                    if (!FreezePageBreaks) first->Flags |= 0x2;
                    st.pageStart = first->Y;
                    ++st.pageNo;
                    newPage();
                    matched = false;
                }
                for (PTParagraph c = st.rowStart;; c = c->Next) {
                    const std::int32_t content = c->SpaceAfter;
                    c->SpaceAfter = TwipsOf(std::max(st.rowHeight - content, 0), yres);
                    if (PTLine ll = LastLineOf(c)) CalcLineHeight(c, ll);
                    SetParRects(c, c->FirstLine->Y, st.y);
                    if (c == p) break;
                }
            }
            st.rowStart = nullptr;
            st.rowHeight = 0;
        }
        if (!(f & 0x6) || !cell) SetParRects(p, p->FirstLine->Y, st.y);
        // Page marks are final once no row is open.
        if (!st.rowStart) numberThrough(p);

        if (p == goal.target) targetPassed = true;
        if (dirty || p == goal.target) linesSince = 0;
        else if (linesSince >= 0 && dirtyLeft == 0 && targetPassed) linesSince += lines;
    }
    if (end == TWalkEnd::End) {
        if (pending && last) numberThrough(last);
        PTLine ll = last ? LastLineOf(last) : nullptr;
        FWalkBottom = ll ? addSat32(ll->Y, ll->Height) : 0;
    }
    FLastLayoutVisited = visited;
    return end;
}

void TWPRTFTextPaint::FinishWalk(TWalkEnd end, PTParagraph stop, const LayoutState& st) {
    auto bottomFromTail = [&] {
        const std::int64_t b = static_cast<std::int64_t>(FTailState.y) + FTailStoredBottom - FTailStoredY;
        FLayoutResult = saturate<std::int32_t>(b);
    };
    switch (end) {
    case TWalkEnd::End:
        FLayoutResult = FWalkBottom;
        FTail = nullptr;
        // Every page start and forced break was counted once, and the text opens page one.
        FPageCount = static_cast<int>(st.counter) + 1;
        FPageCountValid = true;
        break;
    case TWalkEnd::Converged:   // nothing after it changed, the deferred part neither: the
        break;                  // page count neither
    case TWalkEnd::AtTail:
        FTailState = st;
        bottomFromTail();
        FPageCountValid = false;
        break;
    case TWalkEnd::Deferred:
        // Without a deferred part the old layout after `stop` is complete; with one, the walk
        // passed its start and `stop` lies in it.
        if (!FTail) FTailStoredBottom = FLayoutResult;
        FTail = stop;
        FPageCountValid = false;
        FTailStoredY = stop->FirstLine->Y;
        FTailState = st;
        bottomFromTail();
        break;
    }
}

bool TWPRTFTextPaint::FindIncrementalStart(PTParagraph& p0, bool& fromTail) {
    fromTail = false;
    if (!FLayoutValid || FLayoutChain != FirstPar || FDirtyOverflow || FDirty.empty() || !CursorPar ||
        FreezePageBreaks || OnMeasurePage || FLayoutYRes != Header.YRes || FLayoutPrintHF != HeaderFooterInLayout)
        return false;
    std::int32_t ph, mt, mb;
    if (BodyForPage(0, ph, mt, mb, true) != FLayoutBody0 || BodyForPage(1, ph, mt, mb, true) != FLayoutBody1)
        return false;
    // The dirty paragraphs must all lie near the cursor, and so must the deferred part's
    // start; pointers are only compared. Positions count from the cursor.
    PTParagraph back[kDirtyWindow];
    int nb = 0;
    for (PTParagraph p = CursorPar; p && nb < kDirtyWindow; p = p->Prev) back[nb++] = p;
    PTParagraph earliest = nullptr;
    int earliestAt = 0;
    bool tailFound = false;
    int tailAt = 0;
    std::size_t found = 0;
    for (int i = nb - 1; i >= 0; --i) {
        if (back[i] == FTail) {
            tailFound = true;
            tailAt = -i;
        }
        if (std::find(FDirty.begin(), FDirty.end(), back[i]) != FDirty.end()) {
            if (!earliest) {
                earliest = back[i];
                earliestAt = -i;
            }
            ++found;
        }
    }
    int nf = 0;
    for (PTParagraph p = CursorPar->Next; p && (nf < kDirtyWindow || (FTail && !tailFound && nf < kTailWindow));
         p = p->Next) {
        ++nf;
        if (p == FTail) {
            tailFound = true;
            tailAt = nf;
        }
        if (nf <= kDirtyWindow && std::find(FDirty.begin(), FDirty.end(), p) != FDirty.end()) {
            if (!earliest) {
                earliest = p;
                earliestAt = nf;
            }
            ++found;
        }
    }
    if (found != FDirty.size() || !earliest) return false;
    if (FTail) {
        // A changed start may be a new paragraph where a freed one was: lay out whole.
        if (!tailFound || std::find(FDirty.begin(), FDirty.end(), FTail) != FDirty.end()) return false;
        if (tailAt <= earliestAt) {
            // The changes lie in the deferred part: its walk starts at its true state.
            p0 = FTail;
            fromTail = true;
            return true;
        }
    }
    // Start before it at an ordinary paragraph that the last layout placed.
    PTParagraph p = earliest;
    for (int guard = 0; p != FirstPar; ++guard) {
        if (guard > 4 * kDirtyWindow) return false;
        const bool usable = p != earliest && std::find(FDirty.begin(), FDirty.end(), p) == FDirty.end() &&
                            !(p->Flags & 0xE) && p->Prev && p->Prev->Number + 1 == p->Number;
        if (usable) break;
        p = p->Prev;
        if (!p) return false;
    }
    // The state before it comes from the page number its neighbour keeps, which stops
    // counting at the last value a line holds.
    if (p != FirstPar && LastLineOf(p->Prev)->PageNumber == std::numeric_limits<std::uint16_t>::max()) return false;
    p0 = p;
    return true;
}

void TWPRTFTextPaint::InitStateBefore(PTParagraph p0, LayoutState& st) {
    st = LayoutState{};
    if (p0 == FirstPar) return;
    st.y = p0->FirstLine->Y;
    st.pageNo = LastLineOf(p0->Prev)->PageNumber;
    st.counter = st.pageNo;
    st.index = p0->Number;
    st.pageStart = 0;
    for (PTParagraph p = p0->Prev; p; p = p->Prev) {
        bool found = false;
        PTLine l = LastLineOf(p);
        for (; l; l = l->Prev)
            if (l->Flags & 0x2) {
                st.pageStart = l->Y;
                found = true;
                break;
            }
        if (!found && ForcedBreakBefore(p)) {
            st.pageStart = p->FirstLine->Y;
            found = true;
        }
        if (found) break;
    }
}

std::int32_t TWPRTFTextPaint::LayoutChain(PTParagraph first, bool paged) {
    if (!first) return 0;
    InGuard guard(FInLayout);
    // A whole walk leaves nothing deferred (and an unpaged one no paged layout).
    if (first == FirstPar || first == FLayoutChain) FTail = nullptr;
    LayoutState st;
    std::int32_t ph, mt, mb;
    st.body = BodyForPage(0, ph, mt, mb, paged);
    PTParagraph stop;
    RunLayout(first, st, paged, TWalkGoal{}, stop);
    const std::int32_t result = FWalkBottom;
    if (first == FirstPar) {
        FPageCount = static_cast<int>(st.counter) + 1;
        FPageCountValid = true;
    }
    if (first == FirstPar && paged) {
        FLayoutValid = true;
        FLayoutChain = first;
        FLayoutYRes = Header.YRes;
        FLayoutPrintHF = HeaderFooterInLayout;
        FLayoutBody0 = BodyForPage(0, ph, mt, mb, true);
        FLayoutBody1 = BodyForPage(1, ph, mt, mb, true);
        FLayoutResult = result;
    } else if (first == FirstPar || first == FLayoutChain) {
        FLayoutValid = false;
    }
    return result;
}

// Page layout of the active chain: incremental when only known paragraphs changed.
std::int32_t TWPRTFTextPaint::PageLayout(bool paged) {
    if (!FirstPar) return 0;
    std::int32_t result;
    PTParagraph p0 = nullptr;
    bool fromTail = false;
    if (paged && FindIncrementalStart(p0, fromTail)) {
        InGuard guard(FInLayout);
        LayoutState st;
        if (fromTail) {
            st = FTailState;
        } else {
            InitStateBefore(p0, st);
            std::int32_t ph, mt, mb;
            st.body = BodyForPage(st.pageNo, ph, mt, mb, true);
        }
        TWalkGoal goal;
        goal.incremental = true;
        goal.fromTail = fromTail;
        goal.mayDefer = true;
        PTParagraph stop;
        const TWalkEnd end = RunLayout(p0, st, true, goal, stop);
        FinishWalk(end, stop, st);
        result = FLayoutResult;
    } else {
        result = LayoutChain(FirstPar, paged);
    }
    FDirty.clear();
    FDirtyOverflow = false;
    return result;
}

// ---------------------------------------------------------------- the deferred part

bool TWPRTFTextPaint::LayoutAllowed() const {
    return !FInLayout && !UpdateLock && !LayoutSuppressed && CanMeasure() && FirstPar;
}

int TWPRTFTextPaint::LocateTail(PTParagraph anchor) const {
    if (!FTail || !anchor) return 0;
    int n = 0;
    for (PTParagraph p = anchor; p && n <= kTailWindow; p = p->Prev, ++n)
        if (p == FTail) return 1;
    n = 0;
    for (PTParagraph p = anchor->Next; p && n < kTailWindow; p = p->Next, ++n)
        if (p == FTail) return -1;
    return 0;
}

// Changes not laid out yet go first, so that the deferred part's state is the true one.
void TWPRTFTextPaint::LayOutPending() {
    if (!FLayoutValid || FLayoutChain != FirstPar || !FDirty.empty() || FDirtyOverflow) CalcLayout(0);
}

void TWPRTFTextPaint::CatchUp(PTParagraph target) {
    InGuard guard(FInLayout);
    LayoutState st = FTailState;
    TWalkGoal goal;
    goal.fromTail = true;
    goal.mayDefer = target != nullptr;
    goal.target = target;
    PTParagraph stop;
    const TWalkEnd end = RunLayout(FTail, st, true, goal, stop);
    FinishWalk(end, stop, st);
}

void TWPRTFTextPaint::EnsureLayout() {
    if (!FTail || !LayoutAllowed()) return;
    LayOutPending();
    if (!FTail) return;
    // The deferred part is followed only once found through the chain near the cursor.
    if (LocateTail(CursorPar) != 0) {
        CatchUp(nullptr);
    } else {
        LayoutChain(FirstPar, true);
    }
}

void TWPRTFTextPaint::EnsureLayoutTo(PTParagraph par) {
    if (!FTail || !par || !LayoutAllowed()) return;
    LayOutPending();
    if (!FTail) return;
    const int where = LocateTail(par);
    if (where < 0) return;   // par lies before the deferred part
    if (where > 0) CatchUp(par);
    else EnsureLayout();
}

bool TWPRTFTextPaint::CompleteAtTail(PTParagraph reached) {
    if (!FTail || reached != FTail || !LayoutAllowed()) return false;
    LayOutPending();
    if (FTail == reached) CatchUp(nullptr);
    else EnsureLayout();
    return true;
}

bool TWPRTFTextPaint::CachedPageCount(int& n) {
    // Only what the layout placed is counted: changes not laid out yet are counted as the
    // chain's marks stand, and a text of one empty paragraph has no page.
    if (!FPageCountValid || LayoutPending() || FTail || !FirstPar) return false;
    if (!FirstPar->Next && FirstPar->FirstLine && !FirstPar->FirstLine->Next && FirstPar->FirstLine->Length == 0)
        return false;
    n = FPageCount;
    return true;
}

int TWPRTFTextPaint::PageCount() {
    EnsureLayout();
    int n = 0;
    if (CachedPageCount(n)) return n;
    return TWPRTFText::PageCount();
}

int TWPRTFTextPaint::PageCountIfKnown() {
    if (LayoutDeferred()) return -1;
    int n = 0;
    if (CachedPageCount(n)) return n;
    return TWPRTFText::PageCount();
}

// ---------------------------------------------------------------- page queries

std::int32_t TWPRTFTextPaint::FindPageStart(std::int32_t page, PTParagraph& par, PTLine& line) {
    std::int32_t count = 0, passed = 0;
    for (PTParagraph p = FirstPar; p; p = p->Next) {
        if (CompleteAtTail(p)) {
            p = FirstPar;
            count = passed = 0;
        }
        // The first paragraph opens page 0; its own forced break counts once more, so
        // that the page of the cursor always finds the cursor's page.
        if (p == FirstPar) ++count;
        if (ForcedBreakBefore(p)) ++count;
        if (count > page) {
            par = p;
            line = p->FirstLine;
            return passed;
        }
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            if (l->Flags & 0x2) ++count;
            if (count > page) {
                par = p;
                line = l;
                return passed;
            }
            ++passed;
        }
    }
    par = nullptr;
    line = nullptr;
    return passed;
}

std::int32_t TWPRTFTextPaint::CursorPage() {
    EnsureLayoutTo(CursorPar);
    std::int32_t count = 0;
    for (PTParagraph p = FirstPar; p; p = p->Next) {
        if (ForcedBreakBefore(p)) ++count;
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            if (l->Flags & 0x2) ++count;
            if (l == CursorLine) return count;
        }
    }
    return count;
}

std::int32_t TWPRTFTextPaint::CursorLineInPage() {
    if (!CursorPar) return -1;
    EnsureLayoutTo(CursorPar);
    std::int32_t count = 0;
    PTParagraph p = CursorPar;
    PTLine l = CursorLine ? CursorLine : CursorPar->FirstLine;
    while (l) {
        ++count;
        if (l->Flags & 0x2) break;
        if (l == p->FirstLine) {
            if (ForcedBreakBefore(p) || !p->Prev) break;
            p = p->Prev;
            l = LastLineOf(p);
        } else {
            l = l->Prev;
        }
    }
    return count - 1;
}
