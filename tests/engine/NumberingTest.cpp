// Paragraph numbering: the number and bullet texts UpdateNumbering puts at the start of
// numbered paragraphs, and the cursor and selection around them.
#include <memory>
#include <string>
#include <vector>

#include "EditTestSupport.h"
#include "engine/WPRtfIO.h"
#include "engine/WPUndo.h"

namespace {

// Fixture for tests that number a small document and read it back. Numbers are real characters in
// the line records, marked with afsNumbers, so the helpers gather text and attributes across all
// records of a paragraph instead of looking at its first line only.
class Numbering : public testing::Test {
protected:
    std::unique_ptr<TWPRTFTextIo> T = TWPRTFText::Create<TWPRTFTextIo>();

    // T is a member initializer and therefore already exists when SetUp runs, so the defaults are
    // set after the text object is created.
    void SetUp() override { WPSetEngineDefaults(); }

    // One paragraph per text, each with its numbering byte.
    void Make(const std::vector<std::string>& texts, const std::vector<std::uint8_t>& numbering) {
        std::string doc;
        // The separator goes before each text but the first, so no extra empty paragraph appears
        // at the end. A bar inside a text starts a new line record within the same paragraph.
        for (std::size_t i = 0; i < texts.size(); ++i) doc += (i ? "\n" : "") + texts[i];
        makeDoc(*T, doc);
        PTParagraph p = T->FirstPar;
        // There may be fewer numbering bytes than paragraphs, but not more, because p is used
        // without a null check.
        for (std::uint8_t n : numbering) {
            p->Numbering = n;
            p = p->Next;
        }
    }

    int FontIndexOf(const std::string& name) const {
        for (int i = 0; i < WPFontCount; ++i)
            if (T->Header.FontNames[i] == name) return i;
        return -1;
    }

    // The characters of paragraph k that carry afsNumbers.
    std::string NumberOf(int k) const {
        std::string s;
        // k counts from 0 and must name an existing paragraph. The line records must have
        // attributes, so this works for rich text only.
        for (PTLine l = parAt(T->FirstPar, k)->FirstLine; l; l = l->Next)
            for (int i = 0; i < l->Length; ++i)
                if (l->Attrs[i].Style & afsNumbers) s += static_cast<char>(l->Text[i]);
        return s;
    }

    // The attributes of the characters of p, across line records.
    static std::vector<TAttr> AttrsOf(PTParagraph p) {
        std::vector<TAttr> v;
        for (PTLine l = p->FirstLine; l; l = l->Next)
            for (int i = 0; i < l->Length; ++i) v.push_back(l->Attrs[i]);
        return v;
    }

    // The character before the cursor ('\0' at a paragraph start).
    char BeforeCursor() const {
        // CursorPos counts within one line record, so the lengths of the records before it are
        // added. CursorLine must belong to CursorPar, or the walk runs off the chain.
        // ParagraphIndex counts from 1, hence the subtraction.
        int offset = T->CursorPos;
        for (PTLine l = T->CursorPar->FirstLine; l != T->CursorLine; l = l->Next) offset += l->Length;
        const std::string s = parTexts(*T)[T->ParagraphIndex(T->CursorPar, T->FirstPar) - 1];
        return offset > 0 ? s[offset - 1] : '\0';
    }
};

// Texts, Numbering and Expected run in parallel, with one entry per paragraph.
struct NumberCase {
    const char* Name;
    std::vector<std::string> Texts;
    std::vector<std::uint8_t> Numbering;
    std::vector<std::string> Expected;
};

TEST_F(Numbering, StylesLevelsRestartsAndEmptyParagraphs) {
    // The high digit of a numbering byte selects the style and the low digit the level, so 0x62 is
    // a decimal number on level 2. Returning to a higher level restarts the deeper ones: 0x61,
    // 0x62, 0x62, 0x61, 0x62 counts 1, 1, 2, 2, 1. A 0x00 paragraph restarts the count, while 0x08
    // leaves it running.
    const NumberCase cases[] = {
        {"level 2 starts its own count", {"a", "b", "c", "d", "e"}, {0x61, 0x61, 0x61, 0x62, 0x61},
         {"1.\ta", "2.\tb", "3.\tc", "1.\td", "4.\te"}},
        {"going up and down", {"a", "b", "c", "d", "e"}, {0x61, 0x62, 0x62, 0x61, 0x62},
         {"1.\ta", "1.\tb", "2.\tc", "2.\td", "1.\te"}},
        {"three levels", {"a", "b", "c", "d", "e", "f"}, {0x61, 0x62, 0x63, 0x63, 0x61, 0x63},
         {"1.\ta", "1.\tb", "1.\tc", "2.\td", "2.\te", "1.\tf"}},
        {"an unnumbered paragraph restarts", {"a", "b", "c"}, {0x61, 0x00, 0x61}, {"1.\ta", "b", "1.\tc"}},
        {"an empty paragraph counts but shows nothing", {"a", "", "c"}, {0x61, 0x61, 0x61}, {"1.\ta", "", "3.\tc"}},
        {"letters", {"a", "b", "c"}, {0x31, 0x31, 0x31}, {"a)\ta", "b)\tb", "c)\tc"}},
        {"capital letters", {"a", "b"}, {0x21, 0x21}, {"A)\ta", "B)\tb"}},
        {"roman", {"a", "b", "c", "d"}, {0x51, 0x51, 0x51, 0x51}, {"i.\ta", "ii.\tb", "iii.\tc", "iv.\td"}},
        {"capital roman", {"a", "b", "c"}, {0x41, 0x41, 0x41}, {"I.\ta", "II.\tb", "III.\tc"}},
        {"a style written elsewhere inserts nothing but counts", {"a", "b"}, {0x81, 0x61}, {"a", "2.\tb"}},
        {"styles share the level's count", {"a", "b"}, {0x61, 0x31}, {"1.\ta", "b)\tb"}},
        {"a paragraph inside a list without a number of its own shows none", {"a", "b", "c"}, {0x61, 0x08, 0x61},
         {"1.\ta", "b", "2.\tc"}},
        {"no style shows no number", {"a", "b"}, {0x01, 0x01}, {"a", "b"}},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Make(c.Texts, c.Numbering);
        T->UpdateNumbering();
        EXPECT_EQ(parTexts(*T), c.Expected);
        // Only the number and its tab carry the mark, and a second run changes nothing.
        for (std::size_t k = 0; k < c.Expected.size(); ++k) {
            const std::string& e = c.Expected[k];
            // The sample texts contain no tab, so one found here belongs to a number. Without a
            // tab, no character may carry the mark.
            const std::size_t tab = e.find('\t');
            EXPECT_EQ(NumberOf(static_cast<int>(k)), tab == std::string::npos ? "" : e.substr(0, tab + 1)) << k;
        }
        T->UpdateNumbering();
        EXPECT_EQ(parTexts(*T), c.Expected);
        expectChainSound(T->FirstPar, true);
    }
}

TEST_F(Numbering, ChangedNumberingRebuildsAndRemovesTheTexts) {
    Make({"a", "b|c", "d"}, {0x61, 0x61, 0x61});
    T->UpdateNumbering();
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"1.\ta", "2.\tbc", "3.\td"}));
    T->FirstPar->Numbering = 0;
    // Cleared so that the check below proves the renumbering set it again: this paragraph's own
    // byte stays the same, but its number drops from 3 to 2.
    parAt(T->FirstPar, 2)->Flags &= ~parNeedsReformat;
    T->UpdateNumbering();
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"a", "1.\tbc", "2.\td"}));
    EXPECT_TRUE(T->FirstPar->Flags & parNeedsReformat);
    EXPECT_TRUE(parAt(T->FirstPar, 2)->Flags & parNeedsReformat);
    expectChainSound(T->FirstPar, true);
}

TEST_F(Numbering, BulletsUseTheBulletFontAndTheFontTableAlwaysHasIt) {
    Make({"plain"}, {0x00});
    T->UpdateNumbering();
    const int bullet = FontIndexOf("WingDings");
    ASSERT_GE(bullet, 0);
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"plain"}));

    Make({"x", "y"}, {0x11, 0x61});
    T->Header.FontNames[3] = "Liberation Serif";
    // The first character is the one a number copies its font from, so setting index 3 there is
    // enough.
    for (PTParagraph p = T->FirstPar; p; p = p->Next) p->FirstLine->Attrs[0].FontIndex = 3;
    T->UpdateNumbering();
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"l\tx", "2.\ty"}));   // a bullet counts too
    const std::vector<TAttr> a = AttrsOf(T->FirstPar);
    EXPECT_EQ(a[0].FontIndex, bullet);
    EXPECT_EQ(a[1].FontIndex, 0);   // the tab after a bullet
    EXPECT_EQ(a[2].FontIndex, 3);
    EXPECT_TRUE(a[0].Style & afsNumbers);
    EXPECT_TRUE(a[1].Style & afsNumbers);
    EXPECT_FALSE(a[2].Style & afsNumbers);
    // A number takes the font of the text after it.
    const std::vector<TAttr> b = AttrsOf(T->FirstPar->Next);
    EXPECT_EQ(b[0].FontIndex, 3);
    // Index 2 is the tab after "2.", which follows the text font, unlike the tab after a bullet.
    EXPECT_EQ(b[2].FontIndex, 3);
}

TEST_F(Numbering, ANumberAfterBulletTextUsesTheLastNumberFont) {
    Make({"a", "b"}, {0x61, 0x61});
    const int bullet = T->Header.AddFont("WingDings");
    T->Header.FontNames[2] = "Arial";
    T->FirstPar->FirstLine->Attrs[0].FontIndex = 2;
    // In the bullet font the digits would show as symbols, so the number falls back to font 2,
    // used by the number before it.
    T->FirstPar->Next->FirstLine->Attrs[0].FontIndex = static_cast<std::uint8_t>(bullet);
    T->UpdateNumbering();
    EXPECT_EQ(AttrsOf(T->FirstPar->Next)[0].FontIndex, 2);
    EXPECT_EQ(AttrsOf(T->FirstPar->Next)[3].FontIndex, bullet);   // the text keeps its font
}

TEST_F(Numbering, TheNumberTakesTheLookButNotTheRoleOfTheFirstCharacter) {
    Make({"link"}, {0x61});
    TAttr& first = T->FirstPar->FirstLine->Attrs[0];
    first.Style |= afsBold | afsHyperLink | afsBookmark | afsHidden;
    first.Tag = 7;
    first.Colors = 0x21;
    T->UpdateNumbering();
    const TAttr n = AttrsOf(T->FirstPar)[0];
    // Compares the whole style, so a link, bookmark or hidden flag copied along with bold would
    // fail here.
    EXPECT_EQ(n.Style, afsBold | afsNumbers);
    EXPECT_EQ(n.Colors, 0x21);
    EXPECT_EQ(n.Tag, 0);
    EXPECT_TRUE(AttrsOf(T->FirstPar)[3].Style & afsHyperLink);   // the link itself is kept
}

TEST_F(Numbering, TheCursorStaysAfterTheSameCharacter) {
    // Ten paragraphs make the last number two digits long. Once the first loses its number, "10."
    // shrinks to "9." and the text after it moves by one character.
    std::vector<std::string> texts(10, "x");
    texts[9] = "ab|cd";
    Make(texts, std::vector<std::uint8_t>(10, 0x61));
    PTParagraph last = parAt(T->FirstPar, 9);
    T->CursorPar = last;
    T->CursorLine = last->FirstLine->Next;
    T->CursorPos = 1;   // after "c"
    T->UpdateNumbering();
    EXPECT_EQ(parTexts(*T)[9], "10.\tabcd");
    EXPECT_EQ(BeforeCursor(), 'c');

    // A typed character, then the number gets shorter.
    ASSERT_TRUE(T->InsertChar(T->CursorPar, T->CursorLine, T->CursorPos, 'Z'));
    // InsertChar leaves the cursor before the new character, so it is moved past Z by hand.
    ++T->CursorPos;
    T->FirstPar->Numbering = 0;
    T->UpdateNumbering();
    EXPECT_EQ(parTexts(*T)[9], "9.\tabcZd");
    EXPECT_EQ(BeforeCursor(), 'Z');

    // A cursor inside the old number ends at the paragraph start.
    T->CursorLine = T->CursorPar->FirstLine;
    T->CursorPos = 1;
    last->Numbering = 0;
    T->UpdateNumbering();
    EXPECT_EQ(parTexts(*T)[9], "abcZd");
    EXPECT_EQ(BeforeCursor(), '\0');
}

TEST_F(Numbering, NothingChangesWhileBusy) {
    Make({"a"}, {0x61});
    T->Busy = true;
    T->UpdateNumbering();
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"a"}));
    // The bullet font is missing as well, so a busy text is left alone before even the font table
    // is touched.
    EXPECT_EQ(FontIndexOf("WingDings"), -1);
    EXPECT_TRUE(T->Busy);
}

TEST_F(Numbering, ASelectionGrowsToWholeParagraphsRunningForward) {
    Make({"one", "two|more", "three"}, {0x61, 0x61, 0x61});
    PTParagraph p0 = T->FirstPar, p1 = p0->Next;
    // The selection runs backward, from inside the second paragraph to inside the first.
    // Afterwards it must start at position 0 of the first and end after the last character of the
    // second.
    T->SelStartPar = p1;
    T->SelStartLine = p1->FirstLine->Next;
    T->SelStartPos = 2;
    T->SelEndPar = p0;
    T->SelEndLine = p0->FirstLine;
    T->SelEndPos = 1;
    T->SelReversed = true;
    T->UpdateNumbering();
    EXPECT_EQ(T->SelStartPar, p0);
    EXPECT_EQ(T->SelStartLine, p0->FirstLine);
    EXPECT_EQ(T->SelStartPos, 0);
    EXPECT_EQ(T->SelEndPar, p1);
    EXPECT_EQ(T->SelEndLine, TWPRTFText::LastLine(p1));
    EXPECT_EQ(T->SelEndPos, TWPRTFText::LastLine(p1)->Length);
    EXPECT_FALSE(T->SelReversed);
}

TEST_F(Numbering, PlainTextGetsNoNumberThatCouldPileUp) {
    Make({"a", "b"}, {0x61, 0x61});
    // Plain text has no attributes and so no afsNumbers mark by which a later run could recognize
    // an old number. The second UpdateNumbering call would expose a number added twice.
    T->SetMemoryFormat(fmPlainText);
    T->UpdateNumbering();
    T->UpdateNumbering();
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"a", "b"}));
}

TEST_F(Numbering, UndoBringsBackTheNumbersOfTheLaterParagraphs) {
    Make({"a", "b", "c"}, {0x61, 0x61, 0x61});
    T->UpdateNumbering();
    T->EditOptions |= wpActivateUndo;
    PTParagraph p1 = T->FirstPar->Next;
    // Both records are needed before the change: the numbering byte is a paragraph property, while
    // the number itself is part of the text.
    T->SaveUndo(p1, undoParProps, wpuChanges);
    T->SaveUndo(p1, undoText, wpuChanges);
    p1->Numbering = 0;
    T->UpdateNumbering();
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"1.\ta", "b", "1.\tc"}));
    T->Undo();
    // The test saves only paragraph b, yet c must also return from 1 to 3, because its number
    // depends on the paragraphs before it.
    EXPECT_EQ(parTexts(*T), (std::vector<std::string>{"1.\ta", "2.\tb", "3.\tc"}));
}

}  // namespace
