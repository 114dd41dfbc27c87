// Helpers of the editing and undo tests: documents written as strings ("ab|cd\nef": '|'
// ends a line inside a paragraph, '\n' a paragraph), styles written the same way with one
// letter per character, and exact snapshots of a chain for before/after comparisons.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "engine/WPObj.h"
#include "engine/WPRtfTxt.h"

// One letter per style bit used in the tests; '.' is none.
struct StyleLetter {
    char Letter;
    std::uint32_t Bit;
};
inline constexpr StyleLetter kStyleLetters[] = {
    {'b', afsBold},      {'P', afsProtected}, {'I', afsIsInsertpoint}, {'A', afsAutomatic},
    {'W', afsWasChecked}, {'O', afsIsObject}, {'H', afsHidden},        {'L', afsHyperLink},
};

inline std::uint32_t styleOfLetter(char c) {
    for (auto& s : kStyleLetters) {
        if (s.Letter == c) return s.Bit;
    }
    return 0;
}

inline char letterOfStyle(std::uint32_t style) {
    for (auto& s : kStyleLetters) {
        if (style & s.Bit) return s.Letter;
    }
    return '.';
}

inline std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) out.emplace_back();
        else out.back().push_back(c);
    }
    return out;
}

// Replaces the active chain by the paragraphs and lines of `doc`; `styles`, when given,
// has the same shape and gives each character a style bit on top of CurrentAttr.
inline void makeDoc(TWPRTFText& t, const std::string& doc, const std::string& styles = "") {
    Doc d;
    for (const std::string& p : splitOn(doc, '\n')) d.push_back(splitOn(p, '|'));
    setDoc(t, d);
    if (styles.empty()) return;
    auto sp = splitOn(styles, '\n');
    PTParagraph par = t.FirstPar;
    for (std::size_t i = 0; i < sp.size() && par; ++i, par = par->Next) {
        auto sl = splitOn(sp[i], '|');
        PTLine line = par->FirstLine;
        for (std::size_t j = 0; j < sl.size() && line; ++j, line = line->Next) {
            for (std::size_t k = 0; k < sl[j].size() && k < line->Length; ++k)
                line->Attrs[k].Style |= styleOfLetter(sl[j][k]);
        }
    }
}

inline std::string docText(const TWPRTFText& t) {
    std::string s;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) {
        if (p != t.FirstPar) s += '\n';
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            if (l != p->FirstLine) s += '|';
            s.append(l->Str());
        }
    }
    return s;
}

inline std::string docStyles(const TWPRTFText& t) {
    std::string s;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) {
        if (p != t.FirstPar) s += '\n';
        for (PTLine l = p->FirstLine; l; l = l->Next) {
            if (l != p->FirstLine) s += '|';
            for (int i = 0; i < l->Length; ++i) s += l->Attrs ? letterOfStyle(l->Attrs[i].Style) : '.';
        }
    }
    return s;
}

// The text of every paragraph, line ends dropped.
inline std::vector<std::string> parTexts(const TWPRTFText& t) {
    std::vector<std::string> v;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) {
        std::string s;
        for (PTLine l = p->FirstLine; l; l = l->Next) s.append(l->Str());
        v.push_back(s);
    }
    return v;
}

inline std::vector<std::uint16_t> parFlags(const TWPRTFText& t) {
    std::vector<std::uint16_t> v;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) v.push_back(p->Flags);
    return v;
}

inline TParObjectTable* cellData(PTParagraph par) {
    for (TParObject* o = par ? par->ParObjects : nullptr; o; o = o->Next) {
        if (auto* c = dynamic_cast<TParObjectTable*>(o)) return c;
    }
    return nullptr;
}

// Everything of a paragraph that editing and undo must keep, less what layout writes
// (Number, line metrics) and the needs-reformat flag.
struct ParSnapshot {
    std::int32_t IndentFirst, IndentLeft, IndentRight, SpaceBefore, SpaceAfter, LineSpacing;
    std::uint8_t BorderSides, BorderStyle, BorderWidth, CellBorderColors, BorderColor, BorderSpacing;
    std::uint8_t Align;
    std::uint16_t Flags;
    std::uint8_t Numbering, StyleId, ShadingColors, Shading;
    TTabSet TabSet;
    TAttr ParAttr;
    bool HasCell;
    std::uint8_t CellWidth, CellLeft, Spans;
    std::int32_t RowId;
    std::vector<std::string> Lines;
    std::vector<std::vector<TAttr>> Attrs;   // Length + 1 entries a line
    bool operator==(const ParSnapshot&) const = default;
};

inline ParSnapshot snapshotOf(PTParagraph p) {
    ParSnapshot s{p->IndentFirst, p->IndentLeft, p->IndentRight, p->SpaceBefore, p->SpaceAfter, p->LineSpacing,
                  p->BorderSides, p->BorderStyle, p->BorderWidth, p->CellBorderColors, p->BorderColor,
                  p->BorderSpacing, p->Align, static_cast<std::uint16_t>(p->Flags & ~parNeedsReformat),
                  p->Numbering, p->StyleId, p->ShadingColors, p->Shading, p->TabSet, p->ParAttr,
                  false, 0, 0, 0, 0, {}, {}};
    if (TParObjectTable* c = cellData(p)) {
        s.HasCell = true;
        s.CellWidth = c->CellWidth;
        s.CellLeft = c->CellLeft;
        s.Spans = c->Spans;
        s.RowId = c->RowId;
    }
    for (PTLine l = p->FirstLine; l; l = l->Next) {
        s.Lines.emplace_back(l->Str());
        s.Attrs.emplace_back(l->Attrs ? std::vector<TAttr>(l->Attrs.get(), l->Attrs.get() + l->Length + 1)
                                      : std::vector<TAttr>());
    }
    return s;
}

using DocSnapshot = std::vector<ParSnapshot>;

inline DocSnapshot snapshotOf(const TWPRTFText& t) {
    DocSnapshot d;
    for (PTParagraph p = t.FirstPar; p; p = p->Next) d.push_back(snapshotOf(p));
    return d;
}

// A readable account of where two snapshots part, for failure messages.
inline std::string snapshotDiff(const DocSnapshot& a, const DocSnapshot& b) {
    if (a.size() != b.size())
        return "paragraph count " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        std::string msg = "paragraph " + std::to_string(i) + " differs";
        if (a[i].Lines != b[i].Lines) msg += " in its lines";
        else if (a[i].Attrs != b[i].Attrs) msg += " in its attributes";
        else if (a[i].Flags != b[i].Flags) msg += " in its flags " + std::to_string(a[i].Flags) + " vs " + std::to_string(b[i].Flags);
        else msg += " in its properties";
        return msg;
    }
    return "";
}

// An object that counts how often the text hides it.
class HidingObject : public TWPObject {
public:
    explicit HidingObject(int& hides) : FHides(hides) {}
    void HideControl() override { ++FHides; }

private:
    int& FHides;
};
