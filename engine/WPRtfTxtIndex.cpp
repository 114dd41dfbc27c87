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
    std::int32_t back = 0;
    PTParagraph p = par;
    for (;; p = p->Prev, ++back) {
        for (int i = 0; i < FIndexHintCount; ++i) {
            if (FIndexHints[i].Par == p) {
                const std::int32_t index = FIndexHints[i].Index + back;
                if (back > 0) NoteChainIndex(par, index);
                return index;
            }
        }
        if (!p->Prev) break;
    }
    if (p != FirstPar) {
        // Not in the active chain: the answer is the chain's length.
        std::int32_t n = 0;
        for (PTParagraph q = FirstPar; q; q = q->Next) ++n;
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
            return;
        }
    }
    if (FIndexHintCount < static_cast<int>(FIndexHints.size())) {
        FIndexHints[FIndexHintCount++] = {par, index};
        return;
    }
    FIndexHints[FIndexHintNext] = {par, index};
    FIndexHintNext = (FIndexHintNext + 1) % static_cast<int>(FIndexHints.size());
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
