// The index of a paragraph in the active chain without counting from the chain's start:
// undo records name paragraphs by index, and typing records one at every keystroke.
#include "engine/WPRtfTxt.h"

std::int32_t TWPRTFText::ChainIndexOf(PTParagraph par) {
    if (FIndexChain != FirstPar) {
        FIndexChain = FirstPar;
        FIndexHintCount = 0;
    }
    if (!par) {
        std::int32_t n = 0;
        for (PTParagraph p = FirstPar; p; p = p->Next) ++n;
        return n;
    }
    // Looks back and ahead at once: a deletion records its paragraphs from the last one
    // back, so the nearest remembered index often lies after the paragraph asked about.
    // A remembered index that answers is kept longest (the cursor's is asked at every record).
    auto hintOf = [this](PTParagraph p) -> const TIndexHint* {
        for (int i = 0; i < FIndexHintCount; ++i)
            if (FIndexHints[i].Par == p) {
                FIndexHints[i].Used = ++FIndexHintClock;
                return &FIndexHints[i];
            }
        return nullptr;
    };
    std::int32_t back = 0, ahead = 0;
    // Ahead follows only links that lead back (a paragraph taken out of the chain may still
    // point into it).
    PTParagraph p = par, q = FIndexHintCount && par->Next && par->Next->Prev == par ? par->Next : nullptr;
    for (;;) {
        ++IndexStepCount;
        if (const TIndexHint* h = hintOf(p)) {
            const std::int32_t index = h->Index + back;
            if (back > 0) NoteChainIndex(par, index);
            return index;
        }
        if (q) {
            ++ahead;
            if (const TIndexHint* h = hintOf(q)) {
                const std::int32_t index = h->Index - ahead;
                NoteChainIndex(par, index);
                return index;
            }
            q = q->Next && q->Next->Prev == q ? q->Next : nullptr;
        }
        if (!p->Prev) break;
        p = p->Prev;
        ++back;
    }
    if (p != FirstPar) {
        // Not in the active chain: the answer is the chain's length.
        std::int32_t n = 0;
        for (PTParagraph r = FirstPar; r; r = r->Next) ++n;
        return n;
    }
    NoteChainIndex(par, back);
    return back;
}

void TWPRTFText::NoteChainIndex(PTParagraph par, std::int32_t index) {
    if (!par || index < 0) return;
    if (FIndexChain != FirstPar) {
        FIndexChain = FirstPar;
        FIndexHintCount = 0;
    }
    for (int i = 0; i < FIndexHintCount; ++i) {
        if (FIndexHints[i].Par == par) {
            FIndexHints[i].Index = index;
            FIndexHints[i].Used = ++FIndexHintClock;
            return;
        }
    }
    int slot = FIndexHintCount;
    if (FIndexHintCount < static_cast<int>(FIndexHints.size())) {
        ++FIndexHintCount;
    } else {
        // The one answered longest ago goes.
        slot = 0;
        for (int i = 1; i < FIndexHintCount; ++i)
            if (FIndexHints[i].Used < FIndexHints[slot].Used) slot = i;
    }
    FIndexHints[slot] = {par, index, ++FIndexHintClock};
}

// A remembered pointer is followed only while no paragraph was freed or relinked since:
// every free and every change of the links counts in the version.
PTParagraph TWPRTFText::LastParagraph(PTParagraph from) {
    if (!FirstPar) return nullptr;
    PTParagraph p = from ? from : FirstPar;
    if (FLastPar && FLastParChain == FirstPar && FLastParVersion == FChainVersion) p = FLastPar;
    while (p->Next) p = p->Next;
    FLastPar = p;
    FLastParChain = FirstPar;
    FLastParVersion = FChainVersion;
    return p;
}
