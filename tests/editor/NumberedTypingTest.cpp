// Typing, joining and deleting in numbered and bulleted paragraphs through the keyboard: the
// numbers stay at the paragraph starts and count every item, and the cursor stays after the
// character it followed.
#include <QTest>
#include <functional>
#include <string>

#include "EditorFixture.h"
#include "platform/testing/FakeClipboard.h"

using edtest::EditorTest;

namespace {

// Three paragraphs numbered 1., 2., 3. (or bulleted) in the base font.
std::string ListDoc(int numbering, int items = 3) {
    // Five words are available, so items must stay between 0 and 5; a larger count would read past
    // the array.
    static const char* words[] = {"one", "two", "three", "four", "five"};
    std::string doc = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 \\wpsnr" + std::to_string(numbering) + " ";
    // The separator goes before each item but the first, so no empty paragraph follows the last
    // one: ListDoc(0x61, 2) ends in "\wpsnr97 one\par two}".
    for (int i = 0; i < items; ++i) doc += std::string(i ? "\\par " : "") + words[i];
    return doc + "}";
}

class NumberedTypingTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Show(400, 300);
    }
    // pos counts from the start of the paragraph's first line and includes the number's own
    // characters: in "1.\tone" 0 is before the number, 3 before the "o" and 6 the end. Nothing
    // clamps it, so it must lie within that line.
    void Cursor(int par, int pos) {
        T().CursorPar = T().ParagraphAt(par);
        // The line has to follow the paragraph, or the cursor would still point into a line of the
        // paragraph it left.
        T().CursorLine = T().CursorPar->FirstLine;
        T().CursorPos = pos;
    }
    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Edit.get(), k, m); }
    void Type(const char* s) { QTest::keyClicks(Edit.get(), s); }
    // The text of the cursor paragraph up to the cursor.
    std::string BeforeCursor() {
        std::string s;
        for (PTLine l = T().CursorPar->FirstLine; l; l = l->Next) {
            // Lines ahead of the cursor's line count whole, and the cursor's line just up to
            // CursorPos, so the result is also right in a wrapped paragraph.
            const int n = l == T().CursorLine ? T().CursorPos : l->Length;
            s.append(reinterpret_cast<const char*>(l->Text.get()), n);
            if (l == T().CursorLine) break;
        }
        return s;
    }
};

struct KeysCase {
    const char* Name;
    int Numbering;
    int Items;
    // Runs after the case's document is loaded, so the paragraphs it looks up belong to that
    // document.
    std::function<void()> Keys;
    std::string Expected;
    // This includes the number, so "3.\tnew" also tells which item the cursor is in.
    std::string BeforeCursor;
};

}  // namespace

TEST_F(NumberedTypingTest, NumbersStayAtTheStartsAndCountEveryItem) {
    const KeysCase cases[] = {
        {"a new item typed after Return gets its number", 0x61, 3,
         [&] {
             Cursor(1, 6);
             Key(Qt::Key_Return);
             Type("new");
         },
         "1.\tone|2.\ttwo|3.\tnew|4.\tthree", "3.\tnew"},
        {"a new bulleted item gets its bullet", 0x11, 2,
         [&] {
             Cursor(1, 5);
             Key(Qt::Key_Return);
             Type("x");
         },
         "l\tone|l\ttwo|l\tx", "l\tx"},
        {"typing into an emptied list", 0x61, 3,
         [&] {
             // The numbering outlives the deleted text: the one paragraph left still gives the
             // typed "q" its "1.".
             E().SelectAll();
             Key(Qt::Key_Delete);
             Type("q");
         },
         "1.\tq", "1.\tq"},
        {"Delete at an item's end joins the next item's text without its number", 0x61, 3,
         [&] {
             Cursor(0, 6);
             Key(Qt::Key_Delete);
         },
         "1.\tonetwo|2.\tthree", "1.\tone"},
        {"Backspace behind a number joins the item to the one before", 0x61, 3,
         [&] {
             // Position 3 is right behind the tab. The "k" typed afterwards shows that the cursor
             // landed at the seam between "one" and "two".
             Cursor(1, 3);
             Key(Qt::Key_Backspace);
             Type("k");
         },
         "1.\tonektwo|2.\tthree", "1.\tonek"},
        {"Backspace at the start of an item", 0x31, 3,
         [&] {
             Cursor(2, 0);
             Key(Qt::Key_Backspace);
         },
         "a)\tone|b)\ttwothree", "b)\ttwo"},
        {"typing before a number goes after it", 0x61, 3,
         [&] {
             // Home leads to the line start, yet "z" lands behind "2.\t". Return then splits after
             // "z", so "two" becomes item 3 with the cursor behind its number.
             Cursor(1, 5);
             Key(Qt::Key_Home);
             Type("z");
             Key(Qt::Key_Return);
         },
         "1.\tone|2.\tz|3.\ttwo|4.\tthree", "3.\t"},
        {"typing over a selection that ends before the next number", 0x61, 3,
         [&] {
             // Position 6 is the end of "one", so one step right selects just the paragraph break
             // and stops before "2.".
             Cursor(0, 6);
             Key(Qt::Key_Right, Qt::ShiftModifier);
             Type("Z");
         },
         "1.\toneZtwo|2.\tthree", "1.\toneZ"},
        {"deleting a selection over items renumbers the rest", 0x61, 5,
         [&] {
             Cursor(1, 4);   // after "2.\tt"
             // Two steps take "wo", one the break, eight "3.\tthree", one the next break and two
             // "4.", which makes 14. The selection ends inside the number, and its leftover tab
             // must not stay before "four".
             for (int i = 0; i < 14; ++i) Key(Qt::Key_Right, Qt::ShiftModifier);   // into "4.\t"
             Key(Qt::Key_Delete);
         },
         "1.\tone|2.\ttfour|3.\tfive", "2.\tt"},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load(ListDoc(c.Numbering, c.Items));
        Image();
        c.Keys();
        EXPECT_EQ(Text(), c.Expected);
        EXPECT_EQ(BeforeCursor(), c.BeforeCursor);
        // The numbers are the numbering's own: another run changes nothing.
        T().UpdateNumbering();
        EXPECT_EQ(Text(), c.Expected);
    }
}

TEST_F(NumberedTypingTest, UndoOfAJoinGivesBothItemsBack) {
    Load(ListDoc(0x61));
    Image();
    Cursor(0, 6);
    Key(Qt::Key_Delete);
    ASSERT_EQ(Text(), "1.\tonetwo|2.\tthree");
    // One undo has to restore the break, the second item's number and the "3." that the join had
    // turned into "2.".
    E().Undo();
    EXPECT_EQ(Text(), "1.\tone|2.\ttwo|3.\tthree");
}

// Pasting into a list: a number stays the one number at its item's start, and a pasted item
// that continues another paragraph leaves its number behind.
TEST_F(NumberedTypingTest, PastedTextKeepsTheNumbersAtTheItemStarts) {
    wptest::TFakeClipboard clip;
    const std::string word = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 word}";
    // The "d" after the row has no \par behind it, so it runs into the item it is pasted before,
    // giving "dthree".
    const std::string row = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 \\trowd\\cellx1000\\intbl c\\cell\\row\\pard d}";
    struct PasteCase {
        const char* Name;
        // Offsets run through the whole document, counting number characters and one for each
        // paragraph break: "1.\tone" and its break take 7, so 7 starts "2.\ttwo". Length 6 is that
        // item, and 15 adds the break and the 8 characters of "3.\tthree".
        int CopyFrom, CopyLength;   // -1: the word above, -2: the row above is on the clipboard
        int Par, Pos;               // where it is pasted
        std::string Expected;
    };
    const PasteCase cases[] = {
        {"a word at the start of an item, before its number", -1, 0, 1, 0, "1.\tone|2.\twordtwo|3.\tthree|plain"},
        {"a word inside a number", -1, 0, 2, 1, "1.\tone|2.\ttwo|3.\twordthree|plain"},
        {"an item with its number into a plain paragraph", 7, 6, 3, 2, "1.\tone|2.\ttwo|3.\tthree|pltwoain"},
        {"an item with its number at the end of another", 7, 6, 0, 6, "1.\tonetwo|2.\ttwo|3.\tthree|plain"},
        {"two items into a plain paragraph", 7, 15, 3, 2, "1.\tone|2.\ttwo|3.\tthree|pltwo|1.\tthreeain"},
        {"two items at the start of an item", 7, 15, 1, 0, "1.\tone|2.\ttwo|3.\tthreetwo|4.\tthree|plain"},
        {"a table row at the start of an item", -2, 0, 2, 0, "1.\tone|2.\ttwo||4.\tc|dthree|plain"},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 \\wpsnr97 one\\par two\\par three\\par\\pard plain}");
        Image();
        const std::string original = Text();
        // Emptied for each case, so that a copy that puts nothing there cannot pass on the
        // previous case's content.
        clip.Content = {};
        if (c.CopyFrom < 0) {
            clip.Content.Rtf = c.CopyFrom == -1 ? word : row;
        } else {
            T().SetSelection(c.CopyFrom, c.CopyLength);
            E().CopyToClipboard();
            // With the selection collapsed, the paste inserts and does not replace the text just
            // copied.
            T().SetSelection(0, 0);
        }
        Cursor(c.Par, c.Pos);
        E().PasteFromClipboard();
        EXPECT_EQ(Text(), c.Expected);
        // No old number is left inside the text for a later renumber to take away.
        T().UpdateNumbering();
        EXPECT_EQ(Text(), c.Expected);
        // A single undo must take back the whole paste, so the renumbering run before it may not
        // add an undo step.
        E().Undo();
        EXPECT_EQ(Text(), original);
    }
}
