// Documents written by the RTF writer and read back: the second write gives the same bytes,
// and the read document equals the original field by field.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "RTFTestDocs.h"
#include "RtfReaderSupport.h"
#include "engine/WPObj.h"
#include "engine/WPRtfPA.h"
#include "tests/engine/ModelTestSupport.h"

using namespace rtftest;

namespace {

// Loads the bytes into a fresh text through a memory stream. The format is named before the load.
// A non-zero IOResult is recorded with EXPECT, so the caller still gets the object and goes on
// with whatever was read.
std::unique_ptr<TWPRTFTextIo> readRtf(const std::string& bytes) {
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    TMemoryStream in(bytes);
    t->TextLoadFormat = "RTF";
    t->LoadFromStream(in);
    EXPECT_EQ(t->IOResult, 0);
    return t;
}

// A random document of several paragraphs with properties, borders, shading, tabs,
// character runs of every kind the writer writes, footnotes, bookmarks and page fields.
void randomDocument(TWPRTFTextIo& t, std::mt19937& rng) {
    // Both ends are inclusive, so pick(0, 5) == 0 holds one time in six. Each call advances the
    // shared generator, and adding, removing or reordering a draw changes the rest of this
    // document and the later ones.
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    t.Header.FontNames[0] = "Arial";
    t.Header.FontNames[1] = "Tahoma";
    t.Header.FontNames[2] = "Courier New";
    // Loading adds the bullet font of the numbering layer; the original has it already.
    t.Header.FontNames[3] = "WingDings";
    const int pars = pick(1, 8);
    Doc d;
    for (int i = 0; i < pars; ++i) {
        std::string s;
        const int n = pick(0, 30);
        // The set mixes plain letters with characters that RTF treats specially: braces, the
        // backslash and the tab. sizeof counts the terminating zero, so 13 - 2 = 11 is the index
        // of the last usable character. About one character in six is a byte above ASCII instead.
        static const char alphabet[] = "ab xyz{}\\\t.-";
        for (int k = 0; k < n; ++k)
            s += pick(0, 5) == 0 ? static_cast<char>(pick(0xA1, 0xFB)) : alphabet[pick(0, sizeof alphabet - 2)];
        // A length of 0 is allowed and gives an empty paragraph, for which the attribute loop
        // below does nothing.
        d.push_back({s});
    }
    setDoc(t, d);
    t.BookmarkNames = {"first", "second"};
    int parIndex = 0;
    for (PTParagraph p = t.FirstPar; p; p = p->Next, ++parIndex) {
        p->IndentLeft = pick(0, 4) * 360;
        // The first line indent runs from -240 to 240 independently of the left indent, so a
        // hanging first line also occurs where IndentLeft is 0.
        p->IndentFirst = pick(-2, 2) * 120;
        p->IndentRight = pick(0, 2) * 100;
        p->SpaceBefore = pick(0, 3) * 60;
        p->SpaceAfter = pick(0, 3) * 60;
        p->LineSpacing = pick(0, 1) * 240;
        // The multiple flag is set only along with a spacing of 240, so a flag without a spacing
        // does not occur here.
        if (p->LineSpacing && pick(0, 1)) p->Flags |= parLineSpacingMultiple;
        p->Align = static_cast<std::uint8_t>(pick(0, 3));
        if (parIndex > 0 && pick(0, 4) == 0) p->Flags |= parPageBreak;
        if (pick(0, 4) == 0) p->Flags |= parKeepTogether;
        if (pick(0, 2) == 0) {
            static const std::uint8_t sides[] = {brdTop, brdBottom, brdLeft, brdRight, brdBox};
            // One side or the box is drawn, not a mix of single sides. Colour and width start at
            // 1, so a bordered paragraph has non-zero values for both.
            p->BorderSides = brdOn | sides[pick(0, 4)];
            p->BorderWidth = static_cast<std::uint8_t>(pick(1, 30));
            p->BorderColor = static_cast<std::uint8_t>(pick(1, 15));
            p->BorderSpacing = static_cast<std::uint8_t>(pick(0, 5));
        }
        if (pick(0, 3) == 0) {
            p->ShadingColors = static_cast<std::uint8_t>(pick(1, 255));
            // Percent 0 is written as "\shading10000" and reads as 100: the same look.
            p->Shading = static_cast<std::uint8_t>(pick(1, 10) * 10);
        }
        if (pick(0, 2) == 0) {
            // LastTabSet is taken right after AddTab, while it still belongs to the stop just
            // added. Positions run from 360 to 7200 in steps of 360, and two paragraphs may draw
            // the same stop.
            t.Header.AddTab(pick(1, 20) * 360, pick(0, 3));
            p->TabSet |= t.Header.LastTabSet;
        }
        PTLine l = p->FirstLine;
        for (int k = 0; k < l->Length; ++k) {
            TAttr& a = l->Attrs[k];
            // The first character must get attributes of its own, because the other branch copies
            // from k - 1. Later characters start a new run one time in four, which gives runs of
            // about four characters.
            if (k == 0 || pick(0, 3) == 0) {
                a.FontIndex = static_cast<std::uint8_t>(pick(0, 2));
                a.Size = static_cast<std::uint8_t>(pick(4, 30));
                // One byte holds two colour indexes: 0x2F is index 15 in the low four bits and
                // index 2 in the high four.
                a.Colors = static_cast<std::uint8_t>(pick(0, 255));
                static const std::uint32_t bits[] = {afsBold, afsItalic, afsUnderline, afsStrikeOut, afsSuper,
                                                     afsSub, afsProtected, afsHidden};
                // The style starts from zero and each bit is then drawn separately, so
                // combinations such as superscript with subscript occur too.
                a.Style = 0;
                for (std::uint32_t b : bits)
                    if (pick(0, 5) == 0) a.Style |= b;
                if (pick(0, 6) == 0) {
                    a.Style |= afsBookmark;
                    // The tag of a bookmarked character is an index into BookmarkNames, which
                    // holds two names, hence 0 or 1.
                    a.Tag = static_cast<std::uint16_t>(pick(0, 1));
                }
            } else {
                a = l->Attrs[k - 1];
            }
        }
    }
    // A bordered block ends where the next paragraph's border differs, as editing marks it.
    for (PTParagraph q = t.FirstPar; q && q->Next; q = q->Next)
        if (q->BorderSides && (q->Next->BorderSides != q->BorderSides || q->Next->BorderWidth != q->BorderWidth ||
                               q->Next->BorderColor != q->BorderColor || q->Next->BorderSpacing != q->BorderSpacing))
            q->BorderSides |= brdGroupEnd;
    // A footnote at the end of the first paragraph.
    PTParagraph p = t.FirstPar;
    PTLine l = p->FirstLine;
    // The footnote replaces an existing character, so an empty first paragraph gets none, nor does
    // one that ends in a backslash.
    if (l->Length > 0 && l->Text[l->Length - 1] != '\\') {
        const PTLinkRec rec = t.AddLinkRecord('#', 2, "note <&> {x}\\");
        TAttr& a = l->Attrs[l->Length - 1];
        l->Text[l->Length - 1] = '*';
        rec->Mark = '*';
        // The bookmark bit has to go because Tag now holds the link record's Id. If it stayed, the
        // comparison would use that Id as an index into BookmarkNames.
        a.Style = (a.Style & ~(afsSuper | afsBookmark)) | afsIsFootnote;
        a.Tag = rec->Id;
    }
}

// Fonts, colours, tab stops, bookmarks and footnotes are compared by what they refer to, each
// looked up in its own document, because indexes and ids may differ after reading. Differing texts
// end this function at once, since the parallel walks below would no longer line up; the calling
// test carries on.
void expectSameDocument(TWPRTFTextIo& a, TWPRTFTextIo& b, const std::string& where) {
    ASSERT_EQ(parTexts(a.FirstPar), parTexts(b.FirstPar)) << where;
    PTParagraph p = a.FirstPar, q = b.FirstPar;
    for (int i = 0; p && q; p = p->Next, q = q->Next, ++i) {
        SCOPED_TRACE(where + " paragraph " + std::to_string(i));
        EXPECT_EQ(p->IndentLeft, q->IndentLeft);
        EXPECT_EQ(p->IndentFirst, q->IndentFirst);
        EXPECT_EQ(p->IndentRight, q->IndentRight);
        EXPECT_EQ(p->SpaceBefore, q->SpaceBefore);
        EXPECT_EQ(p->SpaceAfter, q->SpaceAfter);
        EXPECT_EQ(p->LineSpacing, q->LineSpacing);
        EXPECT_EQ(p->Align, q->Align);
        constexpr std::uint16_t flags = parPageBreak | parLineSpacingMultiple | parKeepTogether | parTableCell;
        EXPECT_EQ(p->Flags & flags, q->Flags & flags);
        // The group end mark is masked out, so two documents may differ in where it is set. Width,
        // colour and spacing count only where the paragraph has border bits.
        EXPECT_EQ(p->BorderSides & ~brdGroupEnd, q->BorderSides & ~brdGroupEnd);
        if (p->BorderSides) {
            EXPECT_EQ(p->BorderWidth, q->BorderWidth);
            EXPECT_EQ(p->BorderColor & 15, q->BorderColor & 15);
            EXPECT_EQ(p->BorderSpacing, q->BorderSpacing);
        }
        // Fully shaded, the background colour does not show and is not written.
        const std::uint8_t shown = p->Shading == 100 ? 0x0F : 0xFF;
        // With Shading at 100 the mask is 0x0F, so 0x2F and 0x0F compare equal. At 50 the mask is
        // 0xFF and the same pair would fail.
        EXPECT_EQ(p->ShadingColors & shown, q->ShadingColors & shown);
        if (p->ShadingColors) { EXPECT_EQ(p->Shading, q->Shading); }
        // Tab stops by position and kind (slots may differ).
        const auto stops = [](TWPRTFTextIo& t, PTParagraph par) {
            std::vector<std::pair<int, int>> s;
            for (int k = 0; k < WPTabCount; ++k)
                if (par->TabSet & TabBit(k)) s.emplace_back(t.Header.TabPos[k], t.Header.TabKind[k]);
            // The loop collects stops in slot order. Sorting makes a stop at 720 in slot 0 and
            // another at 1440 in slot 1 equal to the same two stops in swapped slots.
            std::sort(s.begin(), s.end());
            return s;
        };
        EXPECT_EQ(stops(a, p), stops(b, q));
    }
    const auto ca = chars(a.FirstPar), cb = chars(b.FirstPar);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(ca.size(), cb.size());
    for (std::size_t i = 0; i < ca.size(); ++i) {
        SCOPED_TRACE(where + " char " + std::to_string(i));
        const TAttr &x = ca[i].A, &y = cb[i].A;
        EXPECT_EQ(a.Header.FontNames[x.FontIndex], b.Header.FontNames[y.FontIndex]);
        // Size 0 stands for the default of 10, so 0 on one side matches 10 on the other.
        EXPECT_EQ(x.Size ? x.Size : 10, y.Size ? y.Size : 10);
        EXPECT_EQ(a.Header.Colors[x.Colors & 15], b.Header.Colors[y.Colors & 15]);
        // A high half of 0 means no second colour to look up, so the table entry is compared only
        // for other values.
        if (x.Colors >> 4) { EXPECT_EQ(a.Header.Colors[x.Colors >> 4], b.Header.Colors[y.Colors >> 4]); }
        EXPECT_EQ(x.Style, y.Style);
        if (x.Style & afsBookmark) { EXPECT_EQ(a.BookmarkNames.at(x.Tag), b.BookmarkNames.at(y.Tag)); }
        if (x.Style & afsIsFootnote) {
            // The Id may change on reading, so each record is found through its own document's
            // tag. Both pointers are checked before their fields are used.
            const PTLinkRec ra = a.FindLinkRecord(x.Tag), rb = b.FindLinkRecord(y.Tag);
            ASSERT_TRUE(ra && rb);
            EXPECT_EQ(ra->Text, rb->Text);
            EXPECT_EQ(ra->Number, rb->Number);
            EXPECT_EQ(ra->Mark, rb->Mark);
        }
    }
}

}  // namespace

TEST(RtfRoundTrip, RandomDocumentsWriteReadWriteTheSameBytes) {
    WPRegisterAllClasses();
    // One generator with a fixed seed runs through all rounds, so each round gets a different
    // document and a rerun repeats them. The standard fixes the output of mt19937 but not that of
    // uniform_int_distribution, so another standard library may produce other documents.
    std::mt19937 rng(2024);
    for (int round = 0; round < 150; ++round) {
        auto original = TWPRTFText::Create<TWPRTFTextIo>();
        randomDocument(*original, rng);
        const std::string first = rtfOf(*original);
        auto read = readRtf(first);
        const std::string second = rtfOf(*read);
        EXPECT_EQ(first, second) << "round " << round;
        expectSameDocument(*original, *read, "round " + std::to_string(round));
        // HasFailure also sees failures recorded inside the helpers. The first failing round
        // prints its RTF and stops the loop, which keeps the log to one document.
        if (HasFailure()) {
            ADD_FAILURE() << first;
            break;
        }
    }
}

TEST(RtfRoundTrip, TablesFieldsAndObjects) {
    WPRegisterAllClasses();
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    // Hand-written source with a two-cell row whose right edges are 3000 and 6000, then a
    // paragraph with a page field between p and q and a merge field between q and r. The two
    // adjacent literals join, so that stretch reads as an empty group followed by the closing
    // brace.
    const std::string rtf = "{\\rtf1 before\\par{\\pard\\trowd\\trgaph108\\trleft0\\cellx3000\\cellx6000\\intbl{a\\cell}"
                            "\\intbl{b\\cell}\\row}\\pard p{\\field{\\*\\fldinst{PAGE }}}q"
                            "{\\field{\\*\\fldinst { MERGEFIELD \"Customer Name\" }}XYZ}r"
                            "{\\*\\razevaz{" "}}end}";
    auto once = readRtf(rtf);
    // The source is not in the writer's own form, so the first written text is the reference: w1
    // is compared with w2, not with rtf.
    const std::string w1 = rtfOf(*once);
    auto twice = readRtf(w1);
    const std::string w2 = rtfOf(*twice);
    EXPECT_EQ(w1, w2);
    expectSameDocument(*once, *twice, "tables");
    const auto a = chars(once->FirstPar), b = chars(twice->FirstPar);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].A.Style & (afsIsObject | afsIsInsertpoint | afsAutomatic),
                  b[i].A.Style & (afsIsObject | afsIsInsertpoint | afsAutomatic));
        if (a[i].A.Style & afsIsObject) {
            // Every character marked as an object must lead to a TWPObjectField. Another kind of
            // object makes the cast null and ends the test.
            auto* fa = dynamic_cast<TWPObjectField*>(once->FindTextObj(a[i].A.Tag)->Obj);
            auto* fb = dynamic_cast<TWPObjectField*>(twice->FindTextObj(b[i].A.Tag)->Obj);
            ASSERT_TRUE(fa && fb);
            EXPECT_EQ(fa->FieldName, fb->FieldName);
        }
    }
    // The first paragraph is the text before the table, so the one after it is the first cell.
    const TParObjectTable* ca = once->GetParObjectTable(once->FirstPar->Next);
    const TParObjectTable* cb = twice->GetParObjectTable(twice->FirstPar->Next);
    EXPECT_EQ(ca->CellWidth, cb->CellWidth);
    // The merge field's name, space included, must still be found in the name list after the
    // second reading.
    EXPECT_EQ(twice->NameList.IdOfName("Customer Name") > 0, true);
}

// Cell borders come back as they were written: width, sides, style and the four side
// colours, through any number of trips (a width that changed on reading shrank on every copy).
TEST(RtfRoundTrip, CellBordersKeepTheirWidthSidesAndColours) {
    WPRegisterAllClasses();
    using rtfdocs::P;
    // Each colour byte serves two sides. In color the low four bits are the top and the high four
    // the bottom; in cellColors they are left and right. The first case, 0x21 and 0x43, therefore
    // means top 1, bottom 2, left 3, right 4.
    struct Case {
        std::uint8_t sides, width, color, cellColors, style;
    };
    const Case cases[] = {
        {brdOn | brdBox, 1, 0x21, 0x43, 0},
        {brdOn | brdBox, 10, 0, 0, 0},
        {brdOn | brdBox | brdDouble, 20, 0x12, 0x34, brsDotted},
        {brdOn | brdTop | brdBottom, 40, 0x53, 0, 0},
        {brdOn | brdLeft | brdRight, 75, 0, 0x65, 0},
        {brdOn | brdBox, 255, 0x77, 0x77, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width));
        // The two cells lie side by side: the first starts at 0 with width 128 and the second at
        // 128 with width 127, 255 together. The row flags tell each cell which neighbour it has.
        const auto cell = [&](const char* text, std::uint16_t rowFlags, std::uint8_t left, std::uint8_t w) {
            return P(text).cell(rowFlags, left, w).border(c.sides, c.width, c.color, 0, c.style).with(
                [&](TParagraph& p) { p.CellBorderColors = c.cellColors; });
        };
        auto original = rtfdocs::makeDoc({cell("a", parCellHasNext, 0, 128), cell("b", parCellHasPrev, 128, 127),
                                          P("after")},
                                         // Loading adds the numbering layer's bullet font.
                                         [](TWPRTFTextIo& t) { t.Header.FontNames[1] = "WingDings"; });
        const std::string first = rtfOf(*original);
        auto once = readRtf(first);
        const std::string second = rtfOf(*once);
        auto twice = readRtf(second);
        EXPECT_EQ(first, second);
        EXPECT_EQ(second, rtfOf(*twice));
        for (TWPRTFTextIo* read : {once.get(), twice.get()}) {
            int i = 0;
            // The walk stops after the two cells, because the paragraph that follows them has no
            // border to check.
            for (PTParagraph p = read->FirstPar; p && i < 2; p = p->Next, ++i) {
                SCOPED_TRACE("cell " + std::to_string(i));
                ASSERT_TRUE(p->Flags & parTableCell);
                EXPECT_EQ(p->BorderWidth, c.width);
                // A box reads back as all four sides with the box bit.
                const std::uint8_t sides = (c.sides & brdBox) ? brdBox | brdTop | brdBottom | brdLeft | brdRight
                                                               : c.sides & ~brdOn;
                // In the box case the expected sides are built without brdDouble, so that bit is
                // added back from the case itself.
                EXPECT_EQ(p->BorderSides & (brdBox | brdTop | brdBottom | brdLeft | brdRight | brdDouble),
                          sides | (c.sides & brdDouble));
                EXPECT_EQ(p->BorderStyle, c.style);
                // Only the colours of sides that are drawn are written.
                const std::uint8_t bc = (sides & brdTop ? 0x0F : 0) | (sides & brdBottom ? 0xF0 : 0);
                const std::uint8_t cc = (sides & brdLeft ? 0x0F : 0) | (sides & brdRight ? 0xF0 : 0);
                // With top and bottom drawn, bc is 0xFF and cc is 0, so 0x53 is compared in full
                // and the cell colours are ignored. With left and right drawn it is the other way
                // round.
                EXPECT_EQ(p->BorderColor & bc, c.color & bc);
                EXPECT_EQ(p->CellBorderColors & cc, c.cellColors & cc);
            }
        }
    }
}

namespace {
// A text that tells the colour its painting gives a paragraph's shading.
class ShadingProbe : public TWPRTFTextPaint {
public:
    using TWPRTFTextPaint::ShadingColor;
};
}  // namespace

// A cell is painted in the same colour after any number of saves and loads: a background
// from another program's file, a pattern colour, both, and this program's own form.
TEST(RtfRoundTrip, CellShadingKeepsItsPaintedColour) {
    WPRegisterAllClasses();
    // The first entry of the colour table below is empty, so index 1 is red and index 2 is green
    // in the control words.
    constexpr TColor red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    const struct {
        const char* words;
        TColor painted;
    } cases[] = {
        {"\\clcbpat2", green},
        // Without a percent the background shows through the pattern.
        {"\\clcfpat1\\clcbpat2", green},
        {"\\clshdng\\clcfpat0\\clcbpat2", green},
        // A pattern colour after the background covers it.
        {"\\clcbpat2\\clcfpat1", red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        std::string rtf = std::string("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green255\\blue0;}\\trowd") +
                          c.words + "\\cellx2000\\intbl a\\cell\\row}";
        std::string previous;
        // Trip 0 reads the hand-written row; the later trips read what the writer made of it in
        // the trip before.
        for (int trip = 0; trip < 3; ++trip) {
            SCOPED_TRACE("trip " + std::to_string(trip));
            // ShadingColor is reached through the probe class, so the load steps are repeated here
            // instead of calling readRtf, which creates a plain TWPRTFTextIo.
            auto t = TWPRTFText::Create<ShadingProbe>();
            TMemoryStream in(rtf);
            t->TextLoadFormat = "RTF";
            t->LoadFromStream(in);
            ASSERT_EQ(t->IOResult, 0);
            PTParagraph cell = t->FirstPar;
            ASSERT_TRUE(cell->Flags & parTableCell);
            ASSERT_NE(cell->ShadingColors, 0);
            EXPECT_EQ(t->ShadingColor(cell), c.painted);
            rtf = rtfOf(*t);
            // The first output may differ from the source, but from then on each save must repeat
            // the one before it byte for byte.
            if (trip > 0) { EXPECT_EQ(rtf, previous); }
            previous = rtf;
        }
    }
}

// Other programs' field instructions: a quoted target holding backslashes (a file path as
// Word writes it) comes back unchanged however often the text is saved and read.
TEST(RtfRoundTrip, FieldTargetsKeepTheirBackslashes) {
    WPRegisterAllClasses();
    // The mask is the quoted target with its quotes and with as many backslashes as the file has:
    // four in the C++ literal are two in the file and two in the mask. In the second case the
    // switch after the target and its tip are not part of the mask.
    struct Case {
        const char* instruction;   // as the file holds it
        const char* name;
        const char* mask;
    };
    const Case cases[] = {
        {"HYPERLINK \"C:\\\\\\\\docs\\\\\\\\a.doc\"", "HYPERLINK", "\"C:\\\\\\\\docs\\\\\\\\a.doc\""},
        {"HYPERLINK \"..\\\\up\\\\b.rtf\" \\\\o \"tip\"", "HYPERLINK", "\"..\\\\up\\\\b.rtf\""},
        {"HYPERLINK \"http://x.org/a?b=1&c=2\"", "HYPERLINK", "\"http://x.org/a?b=1&c=2\""},
        {"FORMTEXT ", "FORMTEXT", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instruction);
        std::string rtf = std::string("{\\rtf1 a{\\field{\\*\\fldinst ") + c.instruction + "}{\\fldrslt x}}b}";
        for (int trip = 0; trip < 3; ++trip) {
            auto doc = readRtf(rtf);
            TWPObjectField* field = nullptr;
            // Records of other kinds are passed over. If several fields were present the last
            // would be kept, but the source holds one.
            for (PTTextObj r = doc->FirstTextObj; r; r = r->Next)
                if (auto* f = dynamic_cast<TWPObjectField*>(r->Obj)) field = f;
            ASSERT_NE(field, nullptr) << trip << "\n" << rtf;
            EXPECT_EQ(field->FieldName, c.name) << trip;
            EXPECT_EQ(field->FieldMask, c.mask) << trip << "\n" << rtf;
            // The next trip reads this output, so a backslash gained or lost in one save would
            // show in the next mask.
            rtf = rtfOf(*doc);
        }
    }
}

// Font names as pages may give them (a semicolon, braces, a backslash) come back from a
// save unchanged, and every character keeps its font; the names of the other fonts stay.
TEST(RtfRoundTrip, FontNamesWithSemicolonsAndBracesKeepTheirFonts) {
    WPRegisterAllClasses();
    // In an RTF font table a semicolon ends a name, while braces and backslashes are syntax, so
    // these names need special handling to survive. They cover a semicolon inside, before a space
    // and at the very start.
    const std::vector<std::string> names = {"Arial", "Ver;dana", "x{y}\\z", "Tahoma; Arial", ";Garuda", "WingDings"};
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    for (std::size_t i = 0; i < names.size(); ++i) t->Header.FontNames[i] = names[i];
    setDoc(*t, {{"abcde"}});
    // Letter i uses font i, so a name split or shifted in the table shows up as a wrong font on a
    // particular letter.
    for (int i = 0; i < 5; ++i) t->FirstPar->FirstLine->Attrs[i].FontIndex = static_cast<std::uint8_t>(i);
    std::string rtf = rtfOf(*t);
    for (int trip = 0; trip < 2; ++trip) {
        // The trace shows the text up to the colour table, which includes the font table. If no
        // colour table is found, substr returns the whole text.
        SCOPED_TRACE(rtf.substr(0, rtf.find("{\\colortbl")));
        auto back = readRtf(rtf);
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(back->Header.FontNames[i], names[i]) << i;
        const auto cs = chars(back->FirstPar);
        // The list may be longer than the five letters, so a minimum is required before they are
        // indexed.
        ASSERT_GE(cs.size(), 5u);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(back->Header.FontNames[cs[i].A.FontIndex], names[i]) << cs[i].C;
        rtf = rtfOf(*back);
    }
}
