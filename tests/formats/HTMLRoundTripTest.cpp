// Pages the HTML writer wrote read back to their documents, and write again as the same
// page.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "engine/WPRtfIO.h"
#include "objects/WPEmForm.h"
#include "platform/core/Strings.h"
#include "tests/formats/HTMLReaderSupport.h"
#include "tests/formats/HTMLTestPages.h"

namespace {

using namespace htmlpages;
using namespace htmlread;

// What survives a page: the characters (a tab as a blank, control bytes 0-3 dropped, number
// runs of list items left to the list), the styles the writer writes, fonts by name,
// colours by value, bookmarks by name, objects by their place.
struct RunView {
    std::string text;
    std::uint32_t style = 0;
    int size = 0;
    std::string font;
    TColor color = 0, background = 0;
    std::string bookmark;
    friend bool operator==(const RunView&, const RunView&) = default;
};

std::ostream& operator<<(std::ostream& o, const RunView& r) {
    return o << testing::PrintToString(r.text) << " style " << std::hex << r.style << std::dec << " size " << r.size
             << " font " << r.font << " colours " << r.color << "/" << r.background << " bookmark " << r.bookmark;
}

constexpr std::uint32_t writtenStyles =
    afsBold | afsItalic | afsUnderline | afsSuper | afsSub | afsHyperLink | afsHidden | afsBookmark | afsIsObject |
    afsIsFootnote;

// Sizes as the steps of a page give them.
int pageSize(int points) {
    static constexpr int steps[] = {8, 10, 12, 14, 18, 24, 36};
    if (points == 0) points = 10;
    for (const int s : steps)
        if (points <= s) return s;
    return 36;
}

std::vector<RunView> viewOf(TWPRTFText& t, PTParagraph p, bool heading) {
    std::vector<RunView> v;
    for (const Run& r : runsOf(p)) {
        const TAttr& a = r.attr;
        // Numbers are the engine's, made again from the numbering byte after every load.
        if ((a.Style & afsNumbers) && p->Numbering != 0) continue;
        // Hidden text other than a link's target is not published.
        if ((a.Style & afsHidden) && !(a.Style & afsHyperLink)) {
            if (v.empty() || !(v.back().style & afsHyperLink)) continue;
        }
        RunView rv;
        for (const char ch : r.text) {
            const auto c = static_cast<unsigned char>(ch);
            if (a.Style & afsIsFootnote) {
                // A kept tag stands for its record's text.
                const PTLinkRec rec = t.FindLinkRecord(a.Tag);
                if (rec) rv.text += "[" + (rec->Buffer.empty() ? rec->Text : rec->Buffer) + "]";
                continue;
            }
            if (c <= 3 && !(a.Style & afsIsObject)) continue;
            // Blanks of a page (not yet published) run together.
            const char b = c == '\t' ? ' ' : ch;
            if (b == ' ' && !(a.Style & afsHidden)) {
                const bool afterBlank = !rv.text.empty() ? rv.text.back() == ' '
                                                         : (v.empty() || v.back().text.back() == ' ');
                if (afterBlank) continue;
            }
            rv.text.push_back(b);
        }
        if (rv.text.empty()) continue;
        rv.style = a.Style & writtenStyles;
        if (a.Style & afsSuper) rv.style &= ~afsSub;
        if (!heading) {
            rv.size = pageSize(a.Size);
            rv.font = t.Header.FontNames[a.FontIndex];
            rv.color = ColorToRGB(t.Header.Colors[a.Colors & 15]);
            rv.background = ColorToRGB(t.Header.Colors[a.Colors >> 4]);
        } else {
            rv.style &= ~(afsBold | afsItalic | afsUnderline | afsSuper | afsSub);
        }
        if ((a.Style & afsBookmark) && a.Tag < t.BookmarkNames.size()) rv.bookmark = t.BookmarkNames[a.Tag];
        // A page marks where a bookmark starts.
        if (!v.empty() && !rv.bookmark.empty() && v.back().bookmark == rv.bookmark) rv.bookmark.clear();
        if (rv.bookmark.empty()) rv.style &= ~afsBookmark;
        if (a.Style & afsIsObject) {
            const PTTextObj rec = t.FindTextObj(a.Tag);
            rv.text = rec && rec->Obj ? "[object]" : "";
            if (rv.text.empty()) continue;
        }
        if (!v.empty() && v.back().style == rv.style && v.back().size == rv.size && v.back().font == rv.font &&
            v.back().color == rv.color && v.back().background == rv.background && v.back().bookmark == rv.bookmark)
            v.back().text += rv.text;
        else
            v.push_back(rv);
    }
    return v;
}

bool isHeading(TWPRTFText& t, PTParagraph p) {
    for (PTParPropsRec r = t.FirstParProps; r; r = r->Next)
        if (r->Id == p->StyleId && p->StyleId) return r->Name.size() == 2 && r->Name[0] == 'H' && r->Name[1] >= '1' && r->Name[1] <= '6';
    return false;
}

// What some test documents hold that their page does not say, by design of the page:
//   TableSpansAndCoveredCells: a covered cell that no cell above it spans.
//   OneColumnTable: one-cell rows are written as framed paragraphs are.
//   HardLineBreaks: the option turns line ends into line breaks.
//   ListKindsAndLevels: a list changes its kind only with a new level, and kind 7 is none.
//   LevelsWithoutANumberStyle: a page holds no outline level.
//   TableInsideAList: the cells of a table inside a list come back as paragraphs of the list.
bool lossy(const std::string& name, const std::string& what = "document") {
    if (what == "list kinds") return name == "ListKindsAndLevels";
    if (what == "cell numbering") return name == "TableInsideAList";
    return name == "TableSpansAndCoveredCells" || name == "OneColumnTable" || name == "HardLineBreaks" ||
           name == "LevelsWithoutANumberStyle";
}

// Paragraph by paragraph: alignment, list numbering, cell flags and runs.
void expectSameDocument(TWPRTFText& want, TWPRTFText& got, const std::string& name) {
    PTParagraph a = want.FirstPar, b = got.FirstPar;
    int i = 0;
    for (; a && b; a = a->Next, b = b->Next, ++i) {
        SCOPED_TRACE(name + " paragraph " + std::to_string(i));
        const bool heading = isHeading(want, a);
        EXPECT_EQ(heading, isHeading(got, b));
        EXPECT_EQ(viewOf(want, a, heading), viewOf(got, b, heading));
        const auto isRule = [](PTParagraph p) {
            const auto runs = runsOf(p);
            return (p->BorderSides & brdOn) && !runs.empty() && runs.back().text == "\xA0";
        };
        const bool rule = isRule(a);
        if (!rule) {   // a rule's paragraph has its own alignment
            EXPECT_EQ(a->Align, b->Align);
        }
        if (lossy(name, "list kinds")) {
            EXPECT_EQ(a->Numbering & 15, b->Numbering & 15);
        } else if (lossy(name, "cell numbering") && (a->Flags & parTableCell)) {
            EXPECT_EQ(b->Numbering, 8);
        } else {
            EXPECT_EQ(a->Numbering, b->Numbering);
        }
        EXPECT_EQ(a->Flags & (parTableCell | parCellHasPrev | parCellHasNext),
                  b->Flags & (parTableCell | parCellHasPrev | parCellHasNext));
        EXPECT_EQ(rule, isRule(b));
        if (a->Flags & parTableCell) {
            const TParObjectTable* ca = cellOf(a);
            const TParObjectTable* cb = cellOf(b);
            ASSERT_NE(cb, nullptr);
            EXPECT_NEAR(ca->CellWidth, cb->CellWidth, 1);   // equal columns of 255ths
            EXPECT_EQ(ca->Spans, cb->Spans);
        }
    }
    // A page that ends with a table gets the paragraph the editor needs below it.
    PTParagraph last = want.FirstPar;
    while (last->Next) last = last->Next;
    const bool tableLast = (last->Flags & parTableCell) || (last->BorderSides & brdOn);
    if (tableLast && b && !b->Next && textOf(b).empty()) b = nullptr;
    EXPECT_EQ(a, nullptr) << name << ": paragraphs missing after " << i;
    EXPECT_EQ(b, nullptr) << name << ": paragraphs added after " << i;
}


// The test pages' objects read their own tags back, standing in for the picture and the
// edit field under the class names the reader asks for.
class TReadPicture : public TTestPicture {
public:
    explicit TReadPicture(TComponent* = nullptr) {}
    bool ReadHTMLTag(const std::string&, TObject* reader) override {
        if (auto v = dynamic_cast<TWPCustomTextReader*>(reader)->GetAttribute("SRC")) FileName = AttrValueString(*v);
        return false;
    }
};
class TReadField : public TTestField {
public:
    explicit TReadField(TComponent* = nullptr) {}
    bool ReadHTMLTag(const std::string&, TObject* reader) override {
        if (auto v = dynamic_cast<TWPCustomTextReader*>(reader)->GetAttribute("NAME")) ObjName = AttrValueString(*v);
        return false;
    }
};

struct TestObjectClasses {
    ScopedObjectClass picture = ScopedObjectClass::with<TReadPicture>("TWPOImage");
    ScopedObjectClass field = ScopedObjectClass::with<TReadField>("TWPOEdit");
};

// Runs of blanks as one: a page that is not yet published holds them as they are, and a
// browser (and this reader) sees one.
std::string oneBlank(std::string s) {
    for (std::size_t at; (at = s.find("  ")) != std::string::npos;) s.erase(at, 1);
    return s;
}

TEST(HTMLRoundTrip, WritersPagesReadBackToTheirDocuments) {
    const TestObjectClasses classes;
    for (const PageCase& c : allCases()) {
        if (lossy(c.name)) continue;
        auto doc = makeDocument<TWPRTFTextIo>(c);
        const std::string page = pageOf(*doc);
        auto back = openPage(page, doc->Header.FontNames[0]);
        EXPECT_EQ(back->Header.Title, doc->Header.Title) << c.name;
        expectSameDocument(*doc, *back, c.name);
    }
}

TEST(HTMLRoundTrip, PagesReadAndWrittenAgainAreTheSame) {
    const TestObjectClasses classes;
    for (const PageCase& c : allCases()) {
        if (lossy(c.name) || lossy(c.name, "list kinds")) continue;
        auto doc = makeDocument<TWPRTFTextIo>(c);
        const std::string page = pageOf(*doc);
        auto back = openPage(page, doc->Header.FontNames[0]);
        std::string again = pageOf(*back);
        // The paragraph below a closing table.
        PTParagraph last = doc->FirstPar;
        while (last->Next) last = last->Next;
        if ((last->Flags & parTableCell) || (last->BorderSides & brdOn)) {
            const std::size_t at = again.rfind("<p></p>\r\n");
            if (at != std::string::npos) again.erase(at, 9);
        }
        EXPECT_EQ(oneBlank(again), oneBlank(page)) << c.name;
    }
}

// The styles of an RTF text are no headings of a page: read after a page with headings into
// the same text (opened after it, or pasted into it), its paragraphs stay paragraphs.
TEST(HTMLRoundTrip, RtfStylesAreNoHeadingsOfAnEarlierPage) {
    const std::string rtf =
        "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1\\li100 Body Text;}{\\s2\\sa60 List;}}"
        "\\pard\\s1 plain body\\par\\pard\\s2 listed\\par}";
    for (const bool opened : {true, false}) {
        auto t = openPage("<h2>Two</h2><h3>Three</h3><p>para</p>");
        if (opened) t->Clear();
        TMemoryStream in(rtf);
        t->TextLoadFormat = "RTF";
        t->LoadFromStream(in);
        ASSERT_EQ(t->IOResult, 0);
        const std::string page = pageOf(*t);
        EXPECT_EQ(page.find("plain body</H"), std::string::npos) << page;
        EXPECT_EQ(page.find("listed</H"), std::string::npos) << page;
        EXPECT_NE(page.find("plain body"), std::string::npos) << page;
        if (!opened) {
            EXPECT_NE(page.find("<H2 ALIGN=\"LEFT\">Two</H2>"), std::string::npos) << page;
            EXPECT_NE(page.find("<H3 ALIGN=\"LEFT\">Three</H3>"), std::string::npos) << page;
        }
    }
}

// Paragraphs pasted into a heading are no headings: "\\pard" gives them no named style. The
// heading's own text stays a heading, before, between and after them.
TEST(HTMLRoundTrip, ParagraphsPastedIntoAHeadingAreNoHeadings) {
    struct Case {
        int at;
        const char* page;
    };
    const Case cases[] = {
        {4, "<H2 ALIGN=\"LEFT\">Headone</H2>\r\n<p>two</p>\r\n<p>three</p>\r\n<p>x</p>"},
        {2, "<H2 ALIGN=\"LEFT\">Heone</H2>\r\n<p>two</p>\r\n<p>three<b>ad</b></p>\r\n<p>x</p>"},
        {0, "<p>one</p>\r\n<p>two</p>\r\n<H2 ALIGN=\"LEFT\">threeHead</H2>\r\n<p>x</p>"},
    };
    for (const Case& c : cases) {
        auto t = openPage("<h2>Head</h2><p>x</p>");
        t->CursorPar = t->FirstPar;
        t->CursorLine = t->FirstPar->FirstLine;
        t->CursorPos = c.at;
        TMemoryStream in(std::string("{\\rtf1\\pard\\plain one\\par\\pard\\plain two\\par\\plain three}"));
        t->TextLoadFormat = "RTF";
        t->LoadFromStream(in);
        ASSERT_EQ(t->IOResult, 0);
        // Without the size tags of the runs.
        std::string page = pageOf(*t);
        for (std::size_t i; (i = page.find("<FONT SIZE=")) != std::string::npos;) page.erase(i, page.find('>', i) - i + 1);
        for (std::size_t i; (i = page.find("</FONT>")) != std::string::npos;) page.erase(i, 7);
        EXPECT_NE(page.find(c.page), std::string::npos) << c.at << "\n" << page;
    }
}

// A break inside a list item starts a paragraph of the list with no number of its own: after
// the load (which remakes the numbers) it holds its text only, and so it does once more after
// being written and read again.
TEST(HTMLRoundTrip, AParagraphInsideAListItemGetsNoNumber) {
    auto doc = openPage("<ol><li>a<br>b<li>c</ol>");
    const std::vector<std::string> want{"1.\ta", "b", "2.\tc"};
    EXPECT_EQ(parTexts(doc->FirstPar), want);
    EXPECT_EQ(parAt(doc->FirstPar, 1)->Numbering, 8);
    auto back = openPage(pageOf(*doc));
    EXPECT_EQ(parTexts(back->FirstPar), want);
}

// Random paragraphs of runs in the forms a page holds (no blank at a run's edge next to
// another, none at a paragraph's start) come back run for run.
TEST(HTMLRoundTrip, RandomDocuments) {
    std::mt19937 rng(20240611);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const std::uint8_t sizes[] = {0, 8, 12, 14, 18, 24, 36};
    static const std::uint32_t styles[] = {0, afsBold, afsItalic, afsUnderline, afsBold | afsItalic, afsSuper, afsSub};
    for (int round = 0; round < 40; ++round) {
        std::vector<P> pars;
        const int n = 1 + pick(6);
        for (int i = 0; i < n; ++i) {
            std::vector<R> runs;
            const int k = 1 + pick(5);
            for (int j = 0; j < k; ++j) {
                std::string text;
                const int len = 1 + pick(8);
                for (int c = 0; c < len; ++c) {
                    const int kind = pick(10);
                    text += kind == 0 ? static_cast<char>(0xA1 + pick(0x5A)) : kind == 1 ? '&' : kind == 2 ? '<'
                                                                                 : static_cast<char>('a' + pick(26));
                }
                if (pick(3) == 0) text += " x";
                R r{text, styles[pick(7)], sizes[pick(7)], static_cast<std::uint8_t>(pick(2)),
                    static_cast<std::uint8_t>(pick(4) | pick(3) << 4)};
                runs.push_back(r);
            }
            P p(runs);
            pars.push_back(p.align(static_cast<std::uint8_t>(pick(4))));
        }
        const PageCase c{"random " + std::to_string(round), pars, {}};
        auto doc = makeDocument<TWPRTFTextIo>(c);
        for (int i = 1; i < 4; ++i) doc->Header.SetColor(i, static_cast<TColor>(0x102030 * i));
        auto back = openPage(pageOf(*doc));
        expectSameDocument(*doc, *back, c.name);
    }
}

TEST(HTMLRoundTrip, EveryByteAndTheTitle) {
    std::string all;
    for (int c = 33; c < 256; ++c) all.push_back(static_cast<char>(c));
    const PageCase c{"bytes", {P(all.c_str())}, {}, [](TWPRTFText& t) { t.Header.Title = "a\nb\x85"; }};
    auto doc = makeDocument<TWPRTFTextIo>(c);
    auto back = openPage(pageOf(*doc));
    EXPECT_EQ(textOf(back->FirstPar), all);
    EXPECT_EQ(back->Header.Title, "a\nb\x85");
}

// The publisher's forms: blanks of paragraph lines as "&nbsp;", a body line and tag lines
// after "<html>"; they add nothing, and runs of blanks come back.
TEST(HTMLRoundTrip, PublishedPagesKeepTheirBlanks) {
    const PageCase c{"published", {P("two  blanks and   three"), P(" lead")}, {}};
    auto doc = makeDocument<TWPRTFTextIo>(c);
    std::string page = pageOf(*doc);
    std::string published;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = page.find("\r\n", from);
        std::string line = page.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (line.rfind("<p", 0) == 0) {
            std::string out;
            for (const char ch : line) out += ch == ' ' ? std::string("&nbsp;") : std::string(1, ch);
            line = out;
        }
        published += line;
        if (line == "<html>") published += "\r\n<QVC 3F2A9B>\r\n<BODY BGCOLOR=#00FF00>";
        if (at == std::string::npos) break;
        published += "\r\n";
        from = at + 2;
    }
    auto back = openPage(published);
    EXPECT_EQ(parTexts(back->FirstPar), (std::vector<std::string>{"two  blanks and   three", " lead"}));
}

// The form fields write their tags and read them back through the reader.
TEST(HTMLRoundTrip, FormFields) {
    WPRegisterAllClasses();
    const PageCase c{"fields",
                     {P({{"a"}, {"\x01", afsIsObject, 0, 0, 0, 1}, {" b"}, {"\x01", afsIsObject, 0, 0, 0, 2}, {"c"}})},
                     {}};
    auto doc = makeDocument<TWPRTFTextIo>(c);
    auto* combo = static_cast<TWPOComboBox*>(CreateObjectByClassName(nullptr, "TWPOComboBox"));
    combo->ObjName = "list";
    combo->Items().Add("a");
    combo->Items().Add("b");
    doc->AddTextObj(combo);
    auto* edit = static_cast<TWPOEdit*>(CreateObjectByClassName(nullptr, "TWPOEdit"));
    edit->ObjName = "field";
    doc->AddTextObj(edit);
    const std::string page = pageOf(*doc);
    auto back = openPage(page);
    EXPECT_EQ(textOf(back->FirstPar), "a\x01 b\x01" "c");
    std::vector<std::string> names, items;
    for (const htmlread::Run& r : runsOf(back->FirstPar)) {
        if (!(r.attr.Style & afsIsObject)) continue;
        const PTTextObj rec = back->FindTextObj(r.attr.Tag);
        ASSERT_NE(rec, nullptr);
        names.push_back(rec->Obj->ObjName);
        if (auto* list = dynamic_cast<TWPOComboBox*>(rec->Obj))
            for (int i = 0; i < list->Items().Count(); ++i) items.push_back(list->Items().Strings(i));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"list", "field"}));
    EXPECT_EQ(items, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(pageOf(*back), page);
}

}  // namespace
