// Small documents for the RTF writer's tests (and round trips through the reader): runs of
// characters with one attribute each, paragraphs with every field the writer reads, and the
// exact header the writer gives for the shared fonts and the initial colours.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <string>
#include <vector>

#include "engine/WPObj.h"
#include "engine/WPRtfIO.h"
#include "engine/WPRtfTxt.h"
#include "formats/WPWrtRTF.h"
#include "tests/formats/TestDocRuns.h"

namespace rtfdocs {

using testdocs::R;

// A paragraph: lines of runs, the paragraph's fields (links unused) and its cell data.
struct P {
    testdocs::RunLines lines;
    TParagraph f{};
    bool hasCell = false;
    std::uint8_t cellLeft = 0, cellWidth = 0;
    std::int32_t rowId = 0;

    P(const char* text) : lines{{R{text}}} {}
    P(std::vector<R> runs) : lines{std::move(runs)} {}
    P line(std::vector<R> runs) const { P c = *this; c.lines.push_back(std::move(runs)); return c; }
    P with(const std::function<void(TParagraph&)>& set) const { P c = *this; set(c.f); return c; }
    P align(std::uint8_t v) const { return with([=](TParagraph& p) { p.Align = v; }); }
    P flags(std::uint16_t v) const { return with([=](TParagraph& p) { p.Flags |= v; }); }
    P numbering(std::uint8_t v) const { return with([=](TParagraph& p) { p.Numbering = v; }); }
    P tabs(TTabSet v) const { return with([=](TParagraph& p) { p.TabSet = v; }); }
    P border(std::uint8_t sides, std::uint8_t width = 0, std::uint8_t color = 0, std::uint8_t spacing = 0,
             std::uint8_t style = 0) const {
        return with([=](TParagraph& p) {
            p.BorderSides = sides;
            p.BorderWidth = width;
            p.BorderColor = color;
            p.BorderSpacing = spacing;
            p.BorderStyle = style;
        });
    }
    P shading(std::uint8_t colors, std::uint8_t percent) const {
        return with([=](TParagraph& p) {
            p.ShadingColors = colors;
            p.Shading = percent;
        });
    }
    // A table cell with its row flags (parCellHasPrev, parCellHasNext).
    P cell(std::uint16_t rowFlags, std::uint8_t left, std::uint8_t width, std::int32_t row = 0) const {
        P c = flags(parTableCell | rowFlags);
        c.hasCell = true;
        c.cellLeft = left;
        c.cellWidth = width;
        c.rowId = row;
        return c;
    }
};

inline void copyFields(TParagraph& dst, const TParagraph& src) {
    dst.IndentFirst = src.IndentFirst;
    dst.IndentLeft = src.IndentLeft;
    dst.IndentRight = src.IndentRight;
    dst.SpaceBefore = src.SpaceBefore;
    dst.SpaceAfter = src.SpaceAfter;
    dst.LineSpacing = src.LineSpacing;
    CopyBorderBytes(dst, src);
    dst.Align = src.Align;
    dst.Flags = src.Flags;
    dst.Numbering = src.Numbering;
    dst.StyleId = src.StyleId;
    dst.ShadingColors = src.ShadingColors;
    dst.Shading = src.Shading;
    dst.TabSet = src.TabSet;
}

// A chain of the paragraphs, in rich text.
inline PTParagraph buildPars(TWPRTFText& t, const std::vector<P>& pars) {
    PTParagraph first = nullptr, par = nullptr;
    for (const P& p : pars) {
        t.InsertParagraphAfter(par, 10);
        if (!first) first = par;
        testdocs::fillLines(t, par, p.lines);
        copyFields(*par, p.f);
        if (p.hasCell) {
            TParObjectTable* c = t.GetParObjectTable(par);
            c->CellLeft = p.cellLeft;
            c->CellWidth = p.cellWidth;
            c->RowId = p.rowId;
        }
    }
    return first;
}

inline void setPars(TWPRTFText& t, const std::vector<P>& pars) {
    t.FreeParagraphChain(t.FirstPar);
    testdocs::setChain(t, buildPars(t, pars));
}

// A rich-text document of the paragraphs with the one font "Arial" and the initial colours.
template <class T = TWPRTFTextIo>
std::unique_ptr<T> makeDoc(const std::vector<P>& pars, const std::function<void(std::type_identity_t<T>&)>& setup = {}) {
    auto doc = TWPRTFText::Create<T>();
    doc->Header.FontNames[0] = "Arial";
    doc->Header.FontCharsets[0] = 0;
    setPars(*doc, pars);
    if (setup) setup(*doc);
    return doc;
}

// Header, walk and footer, the way the saving frame runs a writer over the whole text.
inline std::uint8_t writeRtf(TWPRTFText& doc, TStream& out) {
    TWPRTFWriter w;
    w.Reset();
    w.Document = &doc;
    w.FirstPar = doc.FirstPar;
    std::uint8_t r = w.WriteHeader(&out);
    if (!r) r = w.WriteText(&out);
    if (!r) r = w.WriteFooter(&out);
    return r;
}

inline std::string rtfOf(TWPRTFText& doc) {
    TMemoryStream out;
    EXPECT_EQ(writeRtf(doc, out), 0);
    return out.AsString();
}

// The colour table of the initial colours, all sixteen slots.
inline const std::string InitialColorTable =
    "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;"
    "\\red255\\green255\\blue0;\\red255\\green0\\blue255;\\red128\\green0\\blue128;\\red128\\green0\\blue0;"
    "\\red0\\green255\\blue0;\\red0\\green255\\blue255;\\red0\\green128\\blue128;\\red0\\green0\\blue128;"
    "\\red255\\green255\\blue255;\\red192\\green192\\blue192;\\red128\\green128\\blue128;\\red0\\green0\\blue0;}";
inline const std::string DefaultPage = "\\paperw12240\\paperh15840\\margl1880\\margr1880\\margt1440\\margb1440";
inline const std::string ArialHeader =
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss\\charset0 Arial;}}" + InitialColorTable + DefaultPage;

// The paragraph start of a plain paragraph and the attribute words of a plain run.
inline const std::string Q = "\\ql\\li0\\fi0\\ri0\\sb0\\sl\\sa0 ";
inline const std::string Plain = "\\plain\\f0\\fs20\\cf0 ";

// A whole file of the Arial document: header, one document group holding body, CR LF, "}".
inline std::string file(const std::string& body) { return ArialHeader + "{" + body + "}\r\n}"; }

}  // namespace rtfdocs
