// Find and replace: hits forward and backward with case folding, whole words, the wildcard
// and attribute conditions; positions; replacing one hit and all of them.
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EditTestSupport.h"
#include "LayoutFixture.h"
#include "engine/WPFinder.h"
#include "engine/WPUndo.h"
#include "platform/testing/FakeServices.h"

namespace {

// Every test gets a fresh document and a finder bound to it. Tests move the finder with MoveTo,
// search with Next or Prior and read the result as a pair of position and length. Positions run
// through the whole chain: each character counts one, a paragraph end counts one and a record end
// counts nothing.
class Finder : public testing::Test {
protected:
    std::unique_ptr<TWPRTFText> T = TWPRTFText::Create<TWPRTFText>();
    TWPTextFinder F;

    void SetUp() override {
        F.Document = T.get();
        F.Header = &T->Header;
    }
    // Puts the finder back to the start because its CurrentPar points into the paragraph chain
    // being rebuilt. The search options are left as they were, so a test that fills several
    // documents carries WholeWord, Wildcard and AttrOptions over unless it sets them again.
    void Doc(const std::string& doc, const std::string& styles = "") {
        makeDoc(*T, doc, styles);
        F.ToStart();
    }
    // A failed search leaves {0, 0}. That cannot be mistaken for a hit at the start, which has a
    // length above zero.
    std::pair<int, int> Hit() const { return {F.FoundPosition(), F.FoundLength()}; }
};

using HitOrNone = std::optional<std::pair<int, int>>;

// The scans of 16 places at a time and, where the processor has it, of 32.
std::vector<bool> recordScans() {
    // WideScan as found tells whether the wide scan can be used, so this must be read before a
    // test assigns the flag.
    if (TWPTextFinder::WideScan) return {false, true};
    return {false};
}

// Puts the static flag back at scope end, also when an ASSERT leaves the test early. Otherwise a
// false left behind would make recordScans drop the wide scan from the tests that follow.
struct TKeepScan {
    bool Old = TWPTextFinder::WideScan;
    ~TKeepScan() { TWPTextFinder::WideScan = Old; }
};

struct SearchCase {
    const char* Name;
    const char* Doc;     // '|' ends a line record, '\n' a paragraph
    const char* Text;
    // For Prior this is the limit a hit must end at or before, not the place where it starts.
    int From;            // MoveTo position
    bool Backward;       // Prior instead of Next
    bool WholeWord;
    // 1 compares exactly; 0 and 2 both fold A-Z.
    std::uint8_t Case;
    char Wildcard;
    // Position and length, or nullopt where the search must fail.
    HitOrNone Expected;
};

// One search per row. In "He*w*r" the first wildcard takes any run and the second exactly one
// character, so the hit ends after "wor" and is 9 long. "He*w****d" needs four characters between
// w and d, but "world" has three. Whole words depend on the direction: in "foo|bar baz" a forward
// search sees the b after "foo" and rejects it, while a backward search takes the record end as
// the word's end.
TEST_F(Finder, SearchTable) {
    const SearchCase cases[] = {
        {"folded", "Hello world", "WORLD", 0, false, false, 0, 0, {{6, 5}}},
        {"exact", "Hello world", "WORLD", 0, false, false, 1, 0, std::nullopt},
        {"exact finds the same case", "Hello World", "World", 0, false, false, 1, 0, {{6, 5}}},
        {"2 folds like 0", "Hello world", "WORLD", 0, false, false, 2, 0, {{6, 5}}},
        {"only A-Z fold", "x\xC9y \xE9", "\xE9", 0, false, false, 0, 0, {{4, 1}}},
        {"backward folded", "Hello world", "HELLO", 11, true, false, 0, 0, {{0, 5}}},
        {"whole word not inside a word", "Hello world", "or", 0, false, true, 0, 0, std::nullopt},
        {"whole word at the paragraph end", "Hello world", "world", 0, false, true, 0, 0, {{6, 5}}},
        {"whole word at the end, backward", "Hello world", "world", 11, true, true, 0, 0, {{6, 5}}},
        {"digits are delimiters", "abc123", "abc", 0, false, true, 0, 0, {{0, 3}}},
        {"whole word skips an inner match", "xabc abc", "abc", 0, false, true, 0, 0, {{5, 3}}},
        {"a record start counts as a word start", "foo|bar baz", "bar", 0, false, true, 0, 0, {{3, 3}}},
        {"a word end is the next character forward", "foo|bar baz", "foo", 0, false, true, 0, 0, std::nullopt},
        {"a record end counts as a word end backward", "foo|bar baz", "foo", 11, true, true, 0, 0, {{0, 3}}},
        {"across soft line ends", "wor|ld is |here", "world is here", 0, false, false, 0, 0, {{0, 13}}},
        {"across empty line records", "wo||rld", "world", 0, false, false, 0, 0, {{0, 5}}},
        {"backward across soft line ends", "ab|cab|c", "abc", 6, true, false, 0, 0, {{3, 3}}},
        {"never across paragraphs", "wor\nld", "world", 0, false, false, 0, 0, std::nullopt},
        {"the paragraph end counts one", "ab\ncd", "c", 0, false, false, 0, 0, {{3, 1}}},
        {"from a position", "abc abc abc", "abc", 1, false, false, 0, 0, {{4, 3}}},
        {"backward from the end", "abc abc", "abc", 7, true, false, 0, 0, {{4, 3}}},
        {"backward hits end before the position", "abc abc", "abc", 6, true, false, 0, 0, {{0, 3}}},
        {"backward into the paragraphs before", "abc\nx\ny", "abc", 6, true, false, 0, 0, {{0, 3}}},
        {"wildcard between parts", "Hello world", "He*ld", 0, false, false, 0, '*', {{0, 11}}},
        {"wildcard alone takes the rest", "Hello world", "*", 6, false, false, 0, '*', {{6, 5}}},
        {"wildcard at the end takes the rest", "Hello world", "He*", 0, false, false, 0, '*', {{0, 11}}},
        {"wildcard at the start ends at the text", "Hello world", "*or", 2, false, false, 0, '*', {{2, 7}}},
        {"further wildcards match one character", "Hello world", "He*w*r", 0, false, false, 0, '*', {{0, 9}}},
        {"further wildcards need a character", "Hello world", "He*w****d", 0, false, false, 0, '*', std::nullopt},
        {"second part missing", "Hello world", "He*xy", 0, false, false, 0, '*', std::nullopt},
        {"wildcard off is a character", "a*b ab", "a*b", 0, false, false, 0, 0, {{0, 3}}},
        {"wildcard backward", "Hello world", "He*ld", 11, true, false, 0, '*', {{0, 11}}},
        {"wildcard alone backward", "Hello world", "*", 4, true, false, 0, '*', {{0, 4}}},
        {"an empty run goes on in the next paragraph", "ab\ncd", "*", 2, false, false, 0, '*', {{3, 2}}},
        {"empty text", "Hello", "", 0, false, false, 0, 0, std::nullopt},
        {"a long text is searched whole", "abc", "abcd", 0, false, false, 0, 0, std::nullopt},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc(c.Doc);
        F.WholeWord = c.WholeWord;
        F.CaseSensitive = c.Case;
        F.Wildcard = c.Wildcard;
        // Must come after Doc, which moves the finder to the start.
        F.MoveTo(c.From);
        const bool found = c.Backward ? F.Prior(c.Text) : F.Next(c.Text);
        EXPECT_EQ(found, c.Expected.has_value());
        // A row without a hit also checks that position and length were reset to zero, not left
        // from an earlier search.
        EXPECT_EQ(Hit(), c.Expected.value_or(std::pair{0, 0}));
    }
}

// Only letters are no delimiters below 128, so digits and the underscore end a word. The loop
// checks every byte value against a formula, and the pairs after it repeat some edges as plain
// constants, so a slip in the formula would show.
TEST_F(Finder, DelimiterTable) {
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int c = 0; c < 256; ++c) {
        const bool expected =
            c <= 64 || (c >= 91 && c <= 96) || (c >= 123 && c <= 191 && c != 138 && c != 140 && c != 154 && c != 156 && c != 159);
        EXPECT_EQ(F.IsDelimiter(static_cast<unsigned char>(c)), expected) << c;
    }
    for (auto [c, d] : {std::pair{48, true}, {65, false}, {95, true}, {127, true}, {138, false}, {191, true},
                        {192, false}, {255, false}})
        EXPECT_EQ(F.IsDelimiter(static_cast<unsigned char>(c)), d) << c;
}

TEST_F(Finder, NextAndPriorWalkTheHits) {
    Doc("abc abc\nabc");
    F.MoveTo(0);
    std::vector<int> forward;
    while (F.Next("abc")) forward.push_back(F.FoundPosition());
    EXPECT_EQ(forward, (std::vector<int>{0, 4, 8}));
    EXPECT_EQ(Hit(), (std::pair{0, 0}));

    // The loop above ended with a failed Next, which leaves the finder beyond the end, so it has
    // to be moved back before searching forward again.
    F.MoveTo(0);
    ASSERT_TRUE(F.Next("abc"));
    ASSERT_TRUE(F.Next("abc"));
    EXPECT_EQ(F.FoundPosition(), 4);
    ASSERT_TRUE(F.Prior("abc"));   // the previous one, not the one just found
    EXPECT_EQ(Hit(), (std::pair{0, 3}));
    EXPECT_FALSE(F.Prior("abc"));  // nothing before the start, and nothing read before it
    EXPECT_EQ(Hit(), (std::pair{0, 0}));

    // A hit at a paragraph's start: Prior goes on in the paragraph before.
    F.MoveTo(8);
    ASSERT_TRUE(F.Next("abc"));
    EXPECT_EQ(F.FoundPosition(), 8);
    // The hit at 8 starts its paragraph, so nothing is left before it there, and the nearest
    // earlier hit is the one at 4 in the first paragraph.
    ASSERT_TRUE(F.Prior("abc"));
    EXPECT_EQ(F.FoundPosition(), 4);
}

TEST_F(Finder, PositionsBeyondTheTextFindNothing) {
    Doc("ab\ncd");
    // The result is where the paragraph holding the position starts, and Offset is the rest: "cd"
    // starts at 3, so 4 gives 3 and an Offset of 1.
    EXPECT_EQ(F.SetPosition(4), 3);
    EXPECT_EQ(F.Offset, 1);
    F.MoveTo(5);   // the end of "cd"
    // Position 5 is just behind "d" and still belongs to the second paragraph. One further, at 6,
    // there is no paragraph and CurrentPar is null.
    EXPECT_EQ(F.CurrentPar, T->FirstPar->Next);
    EXPECT_FALSE(F.Next("d"));
    F.MoveTo(6);
    EXPECT_EQ(F.CurrentPar, nullptr);
    EXPECT_FALSE(F.Next("c"));
    // Searching again from beyond the end must fail again and not wrap round to the start.
    EXPECT_FALSE(F.Next("c"));
    EXPECT_EQ(Hit(), (std::pair{0, 0}));
    // A negative position is not moved up to 0: if it were, Next would find the "a" there.
    F.MoveTo(-3);
    EXPECT_FALSE(F.Next("a"));
    EXPECT_FALSE(F.Prior("a"));
}

// The text must match and the attributes of its characters must meet AttrOptions. Each option
// compares only its own part of the attribute with PatternAttr or ObjectNumber.
TEST_F(Finder, AttributeConditions) {
    Doc("a a", "..b");
    F.AttrOptions = wpfBold;
    // Only the last character is bold, so the equal "a" at 0 is passed over.
    ASSERT_TRUE(F.Next("a"));
    EXPECT_EQ(Hit(), (std::pair{2, 1}));

    // The wildcard alone finds the next run that meets them.
    Doc("xxbbbxx yy", "..bbb..bb.");
    F.Wildcard = '*';
    ASSERT_TRUE(F.Next("*"));
    // With a condition set, the wildcard's run starts and ends where the condition does.
    // Characters 2 to 4 are bold, which gives {2, 3}, and 7 to 8 give the next run.
    EXPECT_EQ(Hit(), (std::pair{2, 3}));
    ASSERT_TRUE(F.Next("*"));
    EXPECT_EQ(Hit(), (std::pair{7, 2}));
    ASSERT_TRUE(F.Prior("*"));
    EXPECT_EQ(Hit(), (std::pair{2, 3}));

    // Fonts, sizes, colours and objects compare with the pattern.
    Doc("aaaa");
    PTLine l = T->FirstPar->FirstLine;
    // Characters 1, 2 and 3 each get one property of their own and character 0 stays plain, so the
    // position of the hit tells which condition matched.
    l->Attrs[1].FontIndex = 3;
    l->Attrs[2].Colors = 0x52;
    l->Attrs[3].Style |= afsIsObject;
    l->Attrs[3].Tag = 9;
    F.Wildcard = 0;
    // Text and background colour each compare one half of Colors: the pattern 0x02 and the pattern
    // 0x50 both find the character holding 0x52. Object number 0 accepts any object, 9 only the
    // one with that Tag, and 8 finds none.
    struct {
        TWPFindAttrOptions Options;
        TAttr Pattern;
        std::uint16_t Object;
        int Expected;
    } rows[] = {
        {wpfFont, TAttr{.FontIndex = 3}, 0, 1},
        {wpfTextColor, TAttr{.Colors = 0x02}, 0, 2},
        {wpfBackColor, TAttr{.Colors = 0x50}, 0, 2},
        {wpfTextColor | wpfBackColor, TAttr{.Colors = 0x52}, 0, 2},
        {wpfObject, TAttr{}, 0, 3},
        {wpfObject, TAttr{}, 9, 3},
        {wpfObject, TAttr{}, 8, -1},
    };
    for (const auto& r : rows) {
        F.AttrOptions = r.Options;
        F.PatternAttr = r.Pattern;
        F.ObjectNumber = r.Object;
        F.MoveTo(0);
        EXPECT_EQ(F.Next("a"), r.Expected >= 0) << r.Options;
        // An Expected of -1 becomes 0, the position a failed search reports.
        EXPECT_EQ(F.FoundPosition(), std::max(r.Expected, 0)) << r.Options;
    }
}

TEST_F(Finder, SearchesTheActiveChainAndItsCells) {
    Doc("body word");
    T->HeaderPar = buildChain(*T, {{"the"}, {"head word"}});
    T->HeaderFooterEnabled = true;
    // Makes the header chain the active one. The MoveTo that follows puts the finder on that
    // chain.
    T->SetTextPart(1);
    F.MoveTo(0);
    ASSERT_TRUE(F.Next("word"));
    // "the" and its paragraph end take positions 0 to 3, so "head word" starts at 4 and its second
    // word at 9.
    EXPECT_EQ(Hit(), (std::pair{9, 4}));
    T->SetTextPart(0);

    Doc("before\ncell one\ncell two\nafter");
    PTParagraph a = T->FirstPar->Next, b = a->Next;
    // The two middle paragraphs become neighbouring cells of one row. Positions still count
    // through them like ordinary paragraphs: "cell two" starts at 16 and "two" at 21.
    a->Flags |= parTableCell | parCellHasNext;
    b->Flags |= parTableCell | parCellHasPrev;
    F.MoveTo(0);
    ASSERT_TRUE(F.Next("two"));
    EXPECT_EQ(Hit(), (std::pair{21, 3}));
    // ReplaceAll works from the finder's position onward, so without this the cells before the
    // last hit would be missed.
    F.MoveTo(0);
    F.ReplaceAll("cell", "c");
    EXPECT_EQ(F.ReplaceCount, 2);
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"before", "c one", "c two", "after"}));
}

TEST_F(Finder, ADerivedFindersComparisonDecides) {
    struct DashIsBlank : TWPTextFinder {
        // The document's '-' is turned into a blank before the base class compares, so "E T"
        // matches "e-t" at 2 with case still folded. This works only if the finder calls the
        // override for each character and does not scan whole blocks.
        bool CharMatches(unsigned char t, unsigned char s, const TAttr* p, const TAttr* a) override {
            if (t == '-') t = ' ';
            return TWPTextFinder::CharMatches(t, s, p, a);
        }
    } f;
    Doc("one-two");
    f.Document = T.get();
    f.ToStart();
    ASSERT_TRUE(f.Next("E T"));
    EXPECT_EQ(f.FoundPosition(), 2);
}

// Hits in long records, where whole blocks of a record are scanned at once, and at every kind
// of record edge. Every hit from the start is listed.
TEST_F(Finder, EveryHitWhereverItLiesInItsRecords) {
    const std::string x16(16, 'x'), x30(30, 'x');
    struct Case {
        const char* Name;
        std::string Doc;
        const char* Text;
        bool WholeWord;
        std::uint8_t Case;
        std::vector<int> Expected;   // positions; every hit is as long as the text
    };
    // 300 hits in one paragraph of records of 70 characters, some hits across their ends.
    std::string many;
    std::vector<int> manyAt;
    for (int k = 0; k < 300; ++k) {
        manyAt.push_back(7 * k);
        many += "needle ";
        // Splits every tenth needle as "nee|dle". The bar adds no position, so the hits stay at
        // multiples of 7.
        if (k % 10 == 9) many.insert(many.size() - 4, "|");
    }
    // Each row puts a hit at a place where a block scan could lose it. With 14 letters in front, a
    // needle covers 14 to 19 and so crosses the 16th character, and the next one starts at 20. In
    // "aaaab" the failed candidate at 30 must not hide the hit at 31. In the whole-word row
    // "needles" is rejected, while the needle after '-' counts at 47.
    const Case cases[] = {
        {"more hits in a paragraph than one scan hands out", many, "needle", false, 0, manyAt},
        {"across a soft line end", x30 + "nee|dle" + x30, "needle", false, 0, {30}},
        {"first byte at a record's last character", x30 + "n|eedle" + x30, "needle", false, 0, {30}},
        {"last byte at a record's first character", x30 + "needl|e" + x30, "needle", false, 0, {30}},
        {"across three records and an empty one", x30 + "ne||e|dle", "needle", false, 0, {30}},
        {"at the start and the end of a long record", "needle" + x30 + "needle", "needle", false, 0, {0, 36}},
        {"on both sides of a block edge", x16.substr(0, 14) + "needleneedle" + x16, "needle", false, 0, {14, 20}},
        {"on both sides of a wide block's edge", std::string(28, 'x') + "needleneedle" + x30, "needle", false, 0, {28, 34}},
        {"at the end of a record of two wide blocks", x30 + x30 + "xneedle", "needle", false, 0, {61}},
        {"past the first 64 windows of a long record", std::string(70, 'x') + "needle" + x30, "needle", false, 0, {70}},
        {"hits all along a record longer than three wide blocks",
         std::string(40, 'x') + "needle" + x30 + "needle" + std::string(40, 'x') + "needle" + x30 + "xneedle", "needle",
         false, 0, {40, 76, 122, 159}},
        {"a record just long enough for one block", "abcd" + std::string(16, 'y') + "|" + x16.substr(0, 15) + "abcd",
         "abcd", false, 0, {0, 35}},
        {"mixed case in a long record", x30 + "NeEdLe" + x16 + "needle", "needle", false, 0, {30, 52}},
        {"exact case in a long record", x30 + "NEEDLE" + x16 + "needle", "needle", false, 1, {52}},
        {"only A-Z fold in a long record", x30 + "\xC9t\xE9" + x16, "\xE9T\xE9", false, 0, {}},
        {"a single character", x30 + "q" + x16 + "|Q", "q", false, 0, {30, 47}},
        {"overlapping candidates", x30 + "aaaab", "aaab", false, 0, {31}},
        {"a text longer than any record", "abc|def|ghi" + x16, "cdefg", false, 0, {2}},
        {"whole words in a long record", x30 + " needle needles -needle", "needle", true, 0, {31, 47}},
        {"whole word after a record end", x30 + "|needle " + x16, "needle", true, 0, {30}},
        {"whole word running into a letter", x30 + " needle|s" + x16, "needle", true, 0, {}},
        {"whole word before a record of digits", x30 + " needle|12", "needle", true, 0, {31}},
    };
    TKeepScan keep;
    // Taken before the loops, since their body overwrites the flag this list is made from.
    const std::vector<bool> scans = recordScans();
    for (const bool wide : scans)
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SCOPED_TRACE(wide ? "32 at a time" : "16 at a time");
        TWPTextFinder::WideScan = wide;
        Doc(c.Doc);
        F.WholeWord = c.WholeWord;
        F.CaseSensitive = c.Case;
        F.MoveTo(0);
        std::vector<int> found;
        while (F.Next(c.Text)) {
            found.push_back(F.FoundPosition());
            // A hit that runs over record ends is as long as the text searched for, since the ends
            // add nothing.
            EXPECT_EQ(F.FoundLength(), static_cast<int>(std::string(c.Text).size()));
        }
        EXPECT_EQ(found, c.Expected);
    }
}

// A text split at each of its characters across two records of 16 and more, the way
// wrapped lines hold it: found in either case, and as a whole word only between delimiters.
TEST_F(Finder, ATextAcrossTwoLongRecordsAtEverySplit) {
    const std::string part = "Quick-Brown-Fox!";
    TKeepScan keep;
    for (const bool wide : recordScans())
    for (std::size_t m = 2; m <= part.size(); m += 7) {
        const std::string text = part.substr(0, m);
        std::string lower = text;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The split leaves at least one character on each side. With m at most 16, the second
        // record gets 1 to 15 of them, so the unsigned subtraction below cannot wrap.
        for (std::size_t k = 1; k < m; ++k) {
            SCOPED_TRACE(wide ? "32 at a time" : "16 at a time");
            SCOPED_TRACE("length " + std::to_string(m) + ", split after " + std::to_string(k));
            TWPTextFinder::WideScan = wide;
            // The next record holds exactly 16 characters, or more.
            const std::string after = std::string(16 - (m - k), 'y');
            // All hits are expected at 21, after twenty letters and a blank. The two rows without
            // a hit put a letter directly before or directly after the text, which rules it out as
            // a whole word.
            struct Case { std::string Before, After; bool WholeWord; std::vector<int> Expected; };
            const Case cases[] = {
                {std::string(20, 'x') + " ", " " + after, false, {21}},
                {std::string(20, 'x') + " ", " " + after + "zz", true, {21}},
                {std::string(21, 'x'), " " + after, true, {}},      // a letter before
                {std::string(20, 'x') + " ", "y" + after, true, {}}, // a letter after
            };
            for (const Case& c : cases) {
                Doc(c.Before + lower.substr(0, k) + "|" + lower.substr(k) + c.After);
                F.WholeWord = c.WholeWord;
                F.CaseSensitive = 0;
                F.MoveTo(0);
                std::vector<int> found;
                while (F.Next(text)) found.push_back(F.FoundPosition());
                EXPECT_EQ(found, c.Expected) << c.Before << " / " << c.After;
                // Once the loop has run out of hits, a further Next must still fail.
                EXPECT_EQ(F.Next(text), false);
            }
            // A second window right after a crossing one still starts in the next record.
            Doc(std::string(20, 'x') + lower.substr(0, k) + "|" + lower.substr(k) + lower + after);
            // The last row above left whole words on, and the two adjoining copies here would then
            // not be found.
            F.WholeWord = false;
            F.MoveTo(0);
            std::vector<int> found;
            while (F.Next(text)) found.push_back(F.FoundPosition());
            EXPECT_EQ(found, (std::vector<int>{20, 20 + static_cast<int>(m)}));
        }
    }
}

// A long run of Next over a long text scans the paragraphs ahead on several threads: the
// hits, their positions and the search's end must be those of comparing one character at a
// time, also where a part holds more hits than it keeps, past what one look-ahead takes, and
// when an option changes on the way.
TEST_F(Finder, ScansAheadOnSeveralThreadsAgreeWithComparingEachCharacter) {
    // Deriving from the finder is enough to make it compare character by character, so this empty
    // class is the reference.
    struct ByCharacter : TWPTextFinder {};
    // Also a derived class, needed to read the protected counter. Returning false from
    // OwnComparison keeps it on the scans of the base class; otherwise the test would compare the
    // reference with itself.
    struct Counting : TWPTextFinder {
        bool OwnComparison() const override { return false; }
        int LookAheads() const { return FLookAheads; }
    };
    struct KeepThreads {
        int Old = TWPTextFinder::ScanThreads;
        bool OldFollow = TWPTextFinder::ScanThreadsFollowLoad;
        ~KeepThreads() {
            TWPTextFinder::ScanThreads = Old;
            TWPTextFinder::ScanThreadsFollowLoad = OldFollow;
        }
    } keepThreads;
    // A fixed number of threads that does not follow the load, so the look-ahead does not depend
    // on how busy the machine is.
    TWPTextFinder::ScanThreads = 3;
    TWPTextFinder::ScanThreadsFollowLoad = false;
    auto doc = [](int pars, auto par) {
        std::string d;
        for (int i = 0; i < pars; ++i) d += (i ? "\n" : "") + par(i);
        return d;
    };
    struct Case {
        const char* Name;
        std::string Doc;
        const char* Search;
        bool WholeWord;
    };
    // The paragraph counts are high enough to start the look-ahead. In the third row a paragraph
    // has 61 equal letters in two records, which gives 30 hits of "aa" when searched from its
    // start.
    const Case cases[] = {
        {"sparse hits across records",
         doc(7000, [](int i) { return "par " + std::to_string(i) + (i % 7 ? " x|y" : " Nee|dle|") + " needles"; }),
         "needle", false},
        {"whole words", doc(7000, [](int i) { return std::string(i % 3 ? "needle" : "needles") + " ab|needle"; }),
         "needle", true},
        {"parts with more hits than they keep",
         doc(7000, [](int) { return std::string(40, 'a') + "|" + std::string(21, 'A'); }), "aa", false},
        {"more paragraphs than one look-ahead",
         doc(80000, [](int i) { return i % 100 ? std::string("p") : std::string("a needle"); }), "needle", false},
    };
    std::unique_ptr<TWPRTFText> other = TWPRTFText::Create<TWPRTFText>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        makeDoc(*T, c.Doc);
        makeDoc(*other, c.Doc);
        Counting f;
        f.Document = T.get();
        ByCharacter ref;
        ref.Document = other.get();
        // From 0 the options stay as they are. From 5 the whole-word option is switched after 300
        // hits, which tests that stored hits are dropped.
        for (const int from : {0, 5}) {
            SCOPED_TRACE(from);
            f.WholeWord = ref.WholeWord = c.WholeWord;
            f.MoveTo(from);
            ref.MoveTo(from);
            int hits = 0;
            for (;;) {
                // Half-way through, whole words are switched: the hits found ahead with the
                // old option must not be answered.
                if (from && hits == 300) f.WholeWord = ref.WholeWord = !c.WholeWord;
                const bool a = f.Next(c.Search);
                // Both finders step together and the test stops at the first difference, as later
                // hits would differ only in consequence.
                ASSERT_EQ(a, ref.Next(c.Search)) << "hit " << hits;
                ASSERT_EQ((std::pair{f.FoundPosition(), f.FoundLength()}),
                          (std::pair{ref.FoundPosition(), ref.FoundLength()}))
                    << "hit " << hits;
                if (!a) break;
                ++hits;
            }
            // Makes sure the comparison covered real hits and not two searches that both ended at
            // once.
            EXPECT_GT(hits, 100);
            // From beyond the end the search goes back as it does after one thread's search.
            ASSERT_EQ(f.Prior(c.Search), ref.Prior(c.Search));
            EXPECT_EQ(f.FoundPosition(), ref.FoundPosition());
        }
        // Without this the test would also pass if no search had ever used the threads.
        EXPECT_GT(f.LookAheads(), 0);
    }
}

// The scans that read whole records must find what comparing one character at a time finds,
// the way a derived finder compares: random documents, searches in both directions and
// replacements.
TEST_F(Finder, RecordScansAgreeWithComparingEachCharacter) {
    struct ByCharacter : TWPTextFinder {};
    unsigned seed = 7;
    // A generator with a fixed seed, so a failing round can be repeated. The high bits are used
    // because the low bits of such a generator repeat after short periods. The argument must not
    // be 0, as it is a divisor.
    auto rnd = [&](unsigned n) { return (seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF) % n; };
    // Few characters, so random texts often match: letters in both cases, delimiters including a
    // digit, and two bytes above 127 that must not fold into each other.
    const std::string alphabet = "aAbB -1\xC9\xE9";
    auto text = [&](unsigned len) {
        std::string s;
        for (unsigned i = 0; i < len; ++i) s += alphabet[rnd(static_cast<unsigned>(alphabet.size()))];
        return s;
    };
    std::unique_ptr<TWPRTFText> other = TWPRTFText::Create<TWPRTFText>();
    TKeepScan keep;
    // Each scan on every other round: the same random documents would only repeat.
    const std::vector<bool> scans = recordScans();
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        TWPTextFinder::WideScan = scans[static_cast<std::size_t>(round) % scans.size()];
        std::string doc;
        for (unsigned par = 0, pars = 1 + rnd(3); par < pars; ++par) {
            if (par) doc += '\n';
            for (unsigned rec = 0, recs = 1 + rnd(5); rec < recs; ++rec) {
                if (rec) doc += '|';
                // One record in four has 0 to 2 characters and the others have up to 44, so empty
                // records, hits over several records and records longer than a wide block all
                // occur.
                doc += text(rnd(4) == 0 ? rnd(3) : rnd(45));
            }
        }
        const std::string search = text(1 + rnd(4));
        Doc(doc);
        makeDoc(*other, doc);
        ByCharacter ref;
        ref.Document = other.get();
        for (TWPTextFinder* f : {static_cast<TWPTextFinder*>(&F), static_cast<TWPTextFinder*>(&ref)}) {
            f->WholeWord = rnd(2) == 0;
            f->CaseSensitive = static_cast<std::uint8_t>(rnd(2));
            f->MoveTo(0);
        }
        // Both finders must search under the same options, so those drawn for the reference are
        // replaced by the ones of F.
        ref.WholeWord = F.WholeWord;
        ref.CaseSensitive = F.CaseSensitive;
        // Long runs of Next go past the hits one scan hands out at a time; a changed option
        // in between must not answer from the hits found with the old one.
        for (int step = 0; step < 45; ++step) {
            if (rnd(16) == 0) ref.WholeWord = F.WholeWord = !F.WholeWord;
            // About five steps in six go forward, which gives long runs of Next with a turn now
            // and then.
            const bool forward = rnd(6) != 0;
            const bool a = forward ? F.Next(search) : F.Prior(search);
            const bool b = forward ? ref.Next(search) : ref.Prior(search);
            ASSERT_EQ(a, b) << docText(*T) << " / " << search << " step " << step;
            ASSERT_EQ(Hit(), (std::pair{ref.FoundPosition(), ref.FoundLength()})) << docText(*T) << " / " << search;
        }
        const std::string replacement = text(rnd(5));
        // The steps above left both finders wherever the last search ended, and the replacement
        // must cover the whole document.
        F.MoveTo(0);
        ref.MoveTo(0);
        // Undo must find the paragraphs the scan recorded, however many it walked past.
        T->EditOptions |= wpActivateUndo;
        const std::vector<std::string> before = parTexts(*T);
        F.ReplaceAll(search, replacement);
        ref.ReplaceAll(search, replacement);
        EXPECT_EQ(F.ReplaceCount, ref.ReplaceCount);
        EXPECT_EQ(parTexts(*T), parTexts(*other)) << doc << " / " << search;
        // A round that replaced nothing has no step of its own to undo.
        if (F.ReplaceCount > 0) {
            T->Undo();
            EXPECT_EQ(parTexts(*T), before) << doc << " / " << search;
        }
        T->EditOptions &= ~wpActivateUndo;
    }
}

// ---------------------------------------------------------------- replacing

TEST_F(Finder, ReplaceAllMovesPastWhatItInserted) {
    Doc("aaa");
    F.ReplaceAll("a", "aa");
    // The search goes on behind each inserted "aa". If it went on inside, every replacement would
    // offer new hits and the run would never end.
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"aaaaaa"}));
    EXPECT_EQ(F.ReplaceCount, 3);
    EXPECT_TRUE(T->FirstPar->Flags & parNeedsReformat);

    Doc("one two one\n\none|one");
    F.ReplaceAll("one", "1");
    EXPECT_EQ(F.ReplaceCount, 4);
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"1 two 1", "", "11"}));
    expectChainSound(T->FirstPar, true);

    // From the middle on only.
    Doc("x x x");
    F.MoveTo(1);
    F.ReplaceAll("x", "");
    // Starting at 1 skips the first x. The other two are removed and both blanks stay.
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"x  "}));
    EXPECT_EQ(F.ReplaceCount, 2);
}

TEST_F(Finder, ReplaceAllEndsOnEveryText) {
    Doc("ab\ncd\n\nef");
    F.Wildcard = '*';
    // The wildcard takes each paragraph's whole text as one hit. The '*' in the replacement is
    // inserted as it stands, and the empty paragraph offers no hit, so the count is 3.
    F.ReplaceAll("*", "[*]");
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"[*]", "[*]", "", "[*]"}));
    EXPECT_EQ(F.ReplaceCount, 3);

    // An empty search changes nothing and leaves no stale count.
    F.ReplaceAll("", "x");
    EXPECT_EQ(F.ReplaceCount, 0);
    F.ToStart();
    F.Wildcard = 0;
    F.ReplaceAll("zz", "x");
    EXPECT_EQ(F.ReplaceCount, 0);
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"[*]", "[*]", "", "[*]"}));
}

TEST_F(Finder, ASearchTextLongerThan255IsComparedWhole) {
    const std::string longText(300, 'a');
    // The first 255 characters equal the search text and the 256th differs, so a comparison
    // stopping at 255 would report a false hit.
    Doc(std::string(255, 'a') + "b" + std::string(44, 'a'));
    EXPECT_FALSE(F.Next(longText));
    Doc(std::string(310, 'a'));
    ASSERT_TRUE(F.Next(longText));
    EXPECT_EQ(F.FoundLength(), 300);
    F.ReplaceFound("x");
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"x" + std::string(10, 'a')}));
}

TEST_F(Finder, AReplacementTakesTheHitsAttribute) {
    Doc("Hello world!", "......bbbbb.");
    ASSERT_TRUE(F.Next("world"));
    ASSERT_TRUE(F.ReplaceFound("there"));
    EXPECT_EQ(F.FoundLength(), 5);
    EXPECT_EQ(F.ReplacedText, "there");
    EXPECT_EQ(docText(*T), "Hello there!");
    EXPECT_EQ(docStyles(*T), "......bbbbb.");
    // A replacement across records, and a longer one, keep their attribute too.
    Doc("ab|cd ef", "..|b.");
    ASSERT_TRUE(F.Next("bcd"));
    ASSERT_TRUE(F.ReplaceFound("BCDE"));
    // The hit starts on the plain "b" and its attribute goes to the whole replacement, so the bold
    // that "c" had in the second record is gone.
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"aBCDE ef"}));
    EXPECT_EQ(docStyles(*T).find('b'), std::string::npos);   // the hit began on a plain 'b'
    // The next search starts after the replacement.
    ASSERT_TRUE(F.Next("e"));
    // Case is folded, so a search going on inside "BCDE" would stop at its E at 4. The hit at 6
    // shows that it started behind the replacement.
    EXPECT_EQ(F.FoundPosition(), 6);
}

TEST_F(Finder, AReplacementLongerThanALineIsSplitNeverCut) {
    Doc("start X end");
    // Longer than one record may be, so the text has to be spread over several records while the
    // paragraph still reads as one.
    const std::string big(WPMaxLineLength + 2500, 'q');
    ASSERT_TRUE(F.Next("X"));
    ASSERT_TRUE(F.ReplaceFound(big));
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"start " + big + " end"}));
    expectChainSound(T->FirstPar, true);
    F.MoveTo(0);
    // Every record full of q has to double in length, so records must be split while the replacing
    // is still going on.
    F.ReplaceAll("q", "qq");
    EXPECT_EQ(F.ReplaceCount, static_cast<int>(big.size()));
    EXPECT_EQ(parTexts(*T)[0].size(), std::string("start  end").size() + 2 * big.size());
    expectChainSound(T->FirstPar, true);
}

TEST_F(Finder, ProtectedHitsAreLeftAlone) {
    // Only the first letter of the middle "ab" is protected, and that is enough to keep the whole
    // hit.
    Doc("ab ab ab", "...P....");
    T->ProtectedProp = ppProtected;
    int notified = 0;
    T->OnProtectedChange = [&](TObject*, const std::string&, int) { ++notified; };
    F.ReplaceAll("ab", "X");
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"X ab X"}));
    EXPECT_EQ(F.ReplaceCount, 2);
    F.MoveTo(2);
    ASSERT_TRUE(F.Next("ab"));
    // Next still finds protected text; only the replacement is refused, and without calling
    // OnProtectedChange.
    EXPECT_FALSE(F.ReplaceFound("Y"));
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"X ab X"}));
    EXPECT_EQ(notified, 0);
}

TEST_F(Finder, EscStopsReplaceAllEveryThirtyReplacements) {
    wptest::TFakeEventLoop loop;
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += "a ";
    Doc(hundred);
    loop.SetKeyDown(VK_ESCAPE, true);
    F.ReplaceAll("a", "b");
    // The key is down from the beginning but is looked at only after a batch of 30, so the first
    // batch is always completed and messages are processed once.
    EXPECT_EQ(F.ReplaceCount, 30);
    EXPECT_EQ(loop.MessagesProcessed, 1);

    // Esc pressed while the second batch is replaced.
    loop.SetKeyDown(VK_ESCAPE, false);
    loop.OnProcessMessages = [&] {
        // The count goes on from the 1 of the first run: the first batch here makes it 2 and the
        // second 3, so the run stops after 60 replacements.
        if (loop.MessagesProcessed == 3) loop.SetKeyDown(VK_ESCAPE, true);
    };
    F.MoveTo(0);
    F.ReplaceAll("a", "c");
    EXPECT_EQ(F.ReplaceCount, 60);
    // The flag must also be reset when the run is broken off.
    EXPECT_FALSE(F.Replacing);
}

TEST_F(Finder, ReplaceAllIsOneUndoStep) {
    Doc("one\ntwo one\nthree one\none");
    T->EditOptions |= wpActivateUndo;
    PTParagraph third = parAt(T->FirstPar, 2);
    T->CursorPar = third;
    T->CursorLine = third->FirstLine;
    T->CursorPos = 3;
    const std::vector<std::string> before = parTexts(*T);
    F.MoveTo(4);   // from the second paragraph on
    F.ReplaceAll("one", "1");
    EXPECT_EQ(F.ReplaceCount, 3);
    F.MoveTo(0);
    F.ReplaceAll("t", "T");
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"one", "Two 1", "Three 1", "1"}));
    // Each ReplaceAll is undone as a whole: first the two T, then the three 1. After that the undo
    // stack is empty.
    T->Undo();
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"one", "two 1", "three 1", "1"}));
    T->Undo();
    EXPECT_EQ(parTexts(*T), before);
    EXPECT_EQ(T->UndoStack, nullptr);
    // Looked up by its place in the chain and not compared with the pointer kept earlier, since
    // undo may have put another paragraph object there.
    EXPECT_EQ(T->CursorPar, parAt(T->FirstPar, 2));
    EXPECT_EQ(T->CursorPos, 3);
}

TEST_F(Finder, PlainTextIsSearchedAndReplaced) {
    Doc("Plain text, plain words");
    T->SetMemoryFormat(fmPlainText);
    F.WholeWord = true;
    // Both "Plain" and "plain" are found, and the replacement is inserted exactly as given,
    // without taking over the capital.
    F.ReplaceAll("PLAIN", "bare");
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"bare text, bare words"}));
    expectChainSound(T->FirstPar, false);
}

TEST_F(Finder, ClearDropsHitAndOptions) {
    Doc("abc");
    F.WholeWord = true;
    F.Wildcard = '*';
    F.AttrOptions = wpfBold;
    // The text has no bold character, so the condition alone makes this search fail.
    ASSERT_FALSE(F.Next("b"));
    F.AttrOptions = 0;
    F.WholeWord = false;
    F.MoveTo(0);   // a failed search leaves the finder beyond the end
    ASSERT_TRUE(F.Next("b"));
    F.ReplaceFound("B");
    F.Clear();
    EXPECT_FALSE(F.Found);
    EXPECT_EQ(F.Wildcard, 0);
    EXPECT_FALSE(F.WholeWord);
    EXPECT_EQ(F.AttrOptions, 0);
    EXPECT_EQ(F.ReplacedText, "");
    // Clear also moves the finder to the start of the document, besides dropping the options and
    // the last replacement.
    EXPECT_EQ(F.CurrentPar, T->FirstPar);
    EXPECT_EQ(F.Offset, 0);
}

}  // namespace

namespace {

// The view selects a hit by the finder's positions: both count a paragraph end as one.
class FinderOnTheView : public LayoutFixture {};

TEST_F(FinderOnTheView, AHitSelectedByItsPositionIsTheFoundText) {
    Build({"first line of text", "second has the word", "a longer paragraph wrapped over lines with word"});
    TWPTextFinder f;
    f.Document = T.get();
    f.MoveTo(0);
    std::vector<int> found;
    while (f.Next("word")) {
        found.push_back(f.FoundPosition());
        // Selecting between two calls of Next must not disturb the finder's place. The third
        // paragraph is wrapped, so the selected text is right only if finder and view both leave
        // the soft line ends out of the count.
        T->SetSelection(f.FoundPosition(), f.FoundLength());
        std::string selected;
        T->GetSelText(selected);
        EXPECT_EQ(selected, "word");
    }
    EXPECT_EQ(found.size(), 2u);
}

}  // namespace

namespace {

// A replace-all over many hits in one paragraph of many records goes on from the record of
// the hit before instead of walking the paragraph from its first record at every hit (it
// walks again only after each look at the messages), and the result and its undo are those
// of replacing hit by hit. Replacements shorter, as long as and longer than the hit.
TEST_F(Finder, ReplaceAllInALongParagraphSeeksOnFromTheLastHit) {
    constexpr int records = 2000;
    for (const std::string replacement : {"x", "cat", "tiger"}) {
        SCOPED_TRACE(replacement);
        std::string doc, text, want;
        for (int i = 0; i < records; ++i) {
            // Each record holds two hits, one of them at its very end, so the search has to step
            // to the next record after every second replacement.
            doc += (i ? "|" : "") + std::string("a cat b cat");
            text += "a cat b cat";
            want += "a " + replacement + " b " + replacement;
        }
        Doc(doc);
        T->EditOptions |= wpActivateUndo;
        // Reset for each replacement, so the limit below applies to a single run.
        F.SeekStepCount = 0;
        F.ReplaceAll("cat", replacement);
        EXPECT_EQ(F.ReplaceCount, 2 * records);
        // The limit is 2000 * 2000 / 10 = 400,000 steps. Walking from the first record for each of
        // the 4000 hits would take about 4,000,000. A walk after every 30th hit, about 133 of them
        // over 1000 records on average, takes some 133,000 and stays below it.
        EXPECT_LT(F.SeekStepCount, std::uint64_t{records} * records / 10) << "a walk from the paragraph's start per hit";
        EXPECT_EQ(parTexts(*T), std::vector<std::string>{want});
        T->Undo();
        EXPECT_EQ(parTexts(*T), std::vector<std::string>{text}) << "undo";
        T->EditOptions &= ~wpActivateUndo;
    }
}

}  // namespace
