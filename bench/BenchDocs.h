// The generated documents the benchmarks share: paragraphs of one line each filled with a
// text in one attribute, built under the update lock so that the document is laid out once
// afterwards, and the Liberation Sans attribute the benchmarks that draw with real fonts use.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/WPRtfPA.h"

// The line holds s, every character and the end slot in attribute a.
inline void FillBenchLine(TWPRTFTextPaint& t, PTLine l, const std::string& s, const TAttr& a) {
    t.GrowLine(l, static_cast<int>(s.size()) + 8);
    for (std::size_t i = 0; i < s.size(); ++i) {
        l->Text[i] = static_cast<unsigned char>(s[i]);
        l->Attrs[i] = a;
    }
    l->Length = static_cast<std::uint16_t>(s.size());
    l->Text[s.size()] = 0;
    l->Attrs[s.size()] = a;
}

// n paragraphs from the text's first on, paragraph k holding textOf(k) in attribute a;
// nothing is measured or laid out yet (the caller reformats once).
template <class TextOf>
std::vector<PTParagraph> FillBenchParagraphs(TWPRTFTextPaint& t, int n, TextOf textOf, const TAttr& a) {
    std::vector<PTParagraph> pars;
    pars.reserve(static_cast<std::size_t>(n));
    PTParagraph p = t.FirstPar;
    t.UpdateLock = true;
    for (int k = 0; k < n; ++k) {
        const std::string s = textOf(k);
        if (k) t.InsertParagraphAfter(p, static_cast<int>(s.size()) + 8);
        FillBenchLine(t, p->FirstLine, s, a);
        pars.push_back(p);
    }
    t.UpdateLock = false;
    return pars;
}

// Liberation Sans at size points, added to the header and made the typing attribute.
inline TAttr UseLiberationSans(TWPRTFTextPaint& t, int size = 12) {
    TAttr a{};
    a.FontIndex = static_cast<std::uint8_t>(t.Header.AddFont("Liberation Sans"));
    a.Size = static_cast<std::uint8_t>(size);
    t.CurrentAttr = a;
    return a;
}
