// What the writers' test documents share: runs of characters with one attribute each, the
// lines of runs a paragraph is filled with, and a chain made the document's text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/WPRtfTxt.h"
#include "tests/engine/ModelTestSupport.h"

namespace testdocs {

// A run of characters with one attribute.
struct R {
    std::string text;
    std::uint32_t style = 0;
    std::uint8_t size = 0;
    std::uint8_t font = 0;
    std::uint8_t colors = 0;
    std::uint16_t tag = 0;

    TAttr attr() const {
        TAttr a;
        a.Style = style;
        a.Size = size;
        a.FontIndex = font;
        a.Colors = colors;
        a.Tag = tag;
        return a;
    }
};

using RunLines = std::vector<std::vector<R>>;

// The paragraph's first line and as many new ones as it takes, each with its runs' text and
// attributes; the end slot repeats the last attribute.
inline void fillLines(TWPRTFText& t, PTParagraph par, const RunLines& lines) {
    PTLine line = par->FirstLine;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) t.NewLine(line, 10);
        std::string s;
        for (const R& r : lines[i]) s += r.text;
        setLineText(t, line, s);
        int k = 0;
        for (const R& r : lines[i])
            for (std::size_t n = 0; n < r.text.size(); ++n) line->Attrs[k++] = r.attr();
        line->Attrs[k] = k ? line->Attrs[k - 1] : TAttr{};
    }
}

// The chain becomes the document's text, the cursor at its start.
inline void setChain(TWPRTFText& t, PTParagraph first) {
    t.FirstPar = first;
    t.CursorPar = first;
    t.CursorLine = first->FirstLine;
    t.CursorPos = 0;
}

}  // namespace testdocs
