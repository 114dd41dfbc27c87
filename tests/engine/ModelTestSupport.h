// Helpers shared by the document-model tests: reading a chain back as strings, writing a
// line's text, and checking the storage invariants.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/WPRtfTxt.h"

using Lines = std::vector<std::string>;
using Doc = std::vector<Lines>;

inline Doc chainText(PTParagraph first) {
    Doc d;
    for (PTParagraph p = first; p; p = p->Next) {
        Lines ls;
        for (PTLine l = p->FirstLine; l; l = l->Next) ls.emplace_back(l->Str());
        d.push_back(ls);
    }
    return d;
}

inline PTParagraph parAt(PTParagraph first, int index) {
    while (first && index-- > 0) first = first->Next;
    return first;
}

inline PTLine lineAt(PTParagraph par, int index) {
    PTLine l = par ? par->FirstLine : nullptr;
    while (l && index-- > 0) l = l->Next;
    return l;
}

// Writes s into the line the way the editing code does: grow first, then copy.
inline void setLineText(TWPRTFText& t, PTLine line, const std::string& s) {
    if (line->Capacity < s.size() + 1) t.GrowLine(line, static_cast<int>(s.size()) + 1);
    std::memcpy(line->Text.get(), s.data(), s.size());
    line->Length = static_cast<std::uint16_t>(s.size());
    line->Text[line->Length] = 0;
    if (line->Attrs) {
        for (std::size_t i = 0; i <= s.size(); ++i) line->Attrs[i] = t.CurrentAttr;
    }
}

// A chain built from strings: one paragraph per entry, one line per string.
inline PTParagraph buildChain(TWPRTFText& t, const Doc& d) {
    PTParagraph first = nullptr, par = nullptr;
    for (const Lines& ls : d) {
        t.InsertParagraphAfter(par, 10);
        if (!first) first = par;
        PTLine line = par->FirstLine;
        for (std::size_t i = 0; i < ls.size(); ++i) {
            if (i > 0) t.NewLine(line, 10);
            setLineText(t, line, ls[i]);
        }
    }
    return first;
}

// Replaces the active chain of t by one built from d.
inline void setDoc(TWPRTFText& t, const Doc& d) {
    t.FreeParagraphChain(t.FirstPar);
    t.FirstPar = buildChain(t, d);
    t.CursorPar = t.FirstPar;
    t.CursorLine = t.FirstPar->FirstLine;
    t.CursorPos = 0;
}

// Links, terminators, capacities and the rich/plain attribute rule of one chain.
inline void expectChainSound(PTParagraph first, bool rich) {
    ASSERT_NE(first, nullptr) << "a chain is never empty";
    EXPECT_EQ(first->Prev, nullptr);
    for (PTParagraph p = first; p; p = p->Next) {
        if (p->Next) { EXPECT_EQ(p->Next->Prev, p); }
        ASSERT_NE(p->FirstLine, nullptr) << "every paragraph has a line";
        EXPECT_EQ(p->FirstLine->Prev, nullptr);
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            if (l->Next) { EXPECT_EQ(l->Next->Prev, l); }
            ASSERT_TRUE(l->Text);
            EXPECT_LT(l->Length, l->Capacity);
            EXPECT_LE(l->Capacity, WPMaxLineCapacity);
            EXPECT_EQ(l->Text[l->Length], 0);
            EXPECT_EQ(l->Attrs != nullptr, rich);
        }
    }
}
