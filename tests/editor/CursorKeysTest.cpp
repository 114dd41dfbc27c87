// Keys in tables as a person uses them: selections taken with Shift over table rows, in both
// directions, and what copying them gives; Ctrl+Backspace at the start of a cell.
#include <QTest>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "platform/testing/FakeClipboard.h"

using edtest::EditorTest;

namespace {

// A paragraph, a table of two rows of two cells, a paragraph.
const char* kTable =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 before\\par "
    "\\trowd\\cellx1500\\cellx3000\\intbl AAAA\\cell BBBB\\cell\\row "
    "\\trowd\\cellx1500\\cellx3000\\intbl CCCC\\cell DDDD\\cell\\row "
    "\\pard after\\par}";

struct KeyStroke {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
};

class CursorKeysTest : public EditorTest {
protected:
    wptest::TFakeClipboard Clip;

    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(Edit.get(), k, m);
        QApplication::processEvents();
    }

    // The characters from absolute position a up to b, paragraph ends as CR.
    std::string Between(int a, int b) {
        std::string s = Text().substr(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
        for (char& c : s)
            if (c == '|') c = '\r';
        return s;
    }

    // The plain text that copying put on the clipboard: its closing zeros and the line end
    // after the last paragraph dropped, paragraph ends as CR.
    std::string ClipText() {
        if (!Clip.Content.Text) return "(nothing)";
        std::string s = *Clip.Content.Text;
        s.erase(s.find_last_not_of('\0') + 1);
        if (s.size() >= 2 && s.compare(s.size() - 2, 2, "\r\n") == 0) s.resize(s.size() - 2);
        std::string out;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (!(s[i] == '\n' && i > 0 && s[i - 1] == '\r')) out += s[i];
        return out;
    }
};

}  // namespace

// Shift+Up from a cell into the row above marks cells; the selection must still know that
// its moving end lies before the anchor: copying gives the characters between the two ends
// (not the text from the anchor to the end of the document), and a move back into the
// anchor's cell keeps the anchor.
TEST_F(CursorKeysTest, ABackwardSelectionOverTableRowsKnowsItsDirection) {
    struct Case {
        const char* name;
        int anchor;                       // absolute cursor position before the keys
        std::vector<KeyStroke> keys;
        int selStart, selEnd;             // the selection the keys give
    };
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Case cases[] = {
        {"first column up", 19, {{Qt::Key_Up, shift}}, 9, 19},
        {"second column up", 24, {{Qt::Key_Up, shift}}, 14, 24},
        {"up, right, back down", 19, {{Qt::Key_Up, shift}, {Qt::Key_Right, shift}, {Qt::Key_Down, shift}}, 19, 20},
        {"up, left, back down", 19, {{Qt::Key_Up, shift}, {Qt::Key_Left, shift}, {Qt::Key_Left, shift}, {Qt::Key_Down, shift}}, 17, 19},
    };
    Show(300, 300);
    for (const Case& c : cases) {
        Load(kTable);
        Image();
        const std::string text = Text();
        ASSERT_EQ(text, "before|AAAA|BBBB|CCCC|DDDD|after|");
        E().SetCPAbsolute(c.anchor);
        Key(Qt::Key_Escape);
        for (const KeyStroke& k : c.keys) Key(k.key, k.mods);
        EXPECT_EQ(E().GetSelStart(), c.selStart) << c.name;
        EXPECT_EQ(E().GetSelLength(), c.selEnd - c.selStart) << c.name;
        EXPECT_EQ(T().SelReversed, c.selStart < c.anchor) << c.name;
        std::string selected;
        E().GetSelectedText(selected);
        EXPECT_EQ(selected, Between(c.selStart, c.selEnd)) << c.name;
        Clip.Content = {};
        Key(Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(ClipText(), Between(c.selStart, c.selEnd)) << c.name;
        EXPECT_EQ(Text(), text) << c.name;
    }
}

// Ctrl+Backspace deletes the word before the cursor within its paragraph. At the start of a
// cell the word before lies in another cell: nothing goes there (Backspace does nothing
// either), where the word step used to mark the cells and the deletion emptied them.
TEST_F(CursorKeysTest, CtrlBackspaceAtACellStartLeavesTheCellsAlone) {
    const char* table =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 before\\par "
        "\\trowd\\cellx1500\\cellx3000\\intbl AA AA\\cell BB BB\\cell\\row "
        "\\trowd\\cellx1500\\cellx3000\\intbl CC CC\\cell DD DD\\cell\\row "
        "\\pard after\\par}";
    const char* kOriginal = "before|AA AA|BB BB|CC CC|DD DD|after|";
    struct Case {
        const char* name;
        int cursor;
        const char* text;   // after Ctrl+Backspace
    };
    const Case cases[] = {
        {"second cell of a row", 13, kOriginal},
        {"first cell of the second row", 19, kOriginal},
        {"last cell", 25, kOriginal},
        {"inside a cell the word goes", 15, "before|AA AA| BB|CC CC|DD DD|after|"},
        {"at a cell's end the last word goes", 18, "before|AA AA|BB |CC CC|DD DD|after|"},
    };
    Show(300, 300);
    for (const Case& c : cases) {
        Load(table);
        Image();
        ASSERT_EQ(Text(), kOriginal);
        E().SetCPAbsolute(c.cursor);
        Key(Qt::Key_Backspace, Qt::ControlModifier);
        EXPECT_EQ(Text(), c.text) << c.name;
        EXPECT_EQ(T().MarkedCount, 0) << c.name;
        E().Undo();
        EXPECT_EQ(Text(), kOriginal) << c.name;
    }
}

// Up and Down between table rows go to the cell of the same column; where the next row has
// fewer cells, to its last cell. Up used to step back along the text into the cell before in
// the same row instead.
TEST_F(CursorKeysTest, UpAndDownReachTheShorterRowsLastCell) {
    Show(400, 300);
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 top\\par "
         "\\trowd\\cellx1500\\cellx3000\\cellx4500\\intbl a1\\cell b1\\cell c1\\cell\\row "
         "\\trowd\\cellx2000\\cellx4000\\intbl a2\\cell b2\\cell\\row "
         "\\trowd\\cellx1500\\cellx3000\\cellx4500\\intbl a3\\cell b3\\cell c3\\cell\\row "
         "\\pard bottom\\par}");
    Image();
    auto cursorText = [this] { return std::string(T().CursorPar->FirstLine->Str()); };
    auto startIn = [this](const std::string& cell) {
        for (PTParagraph p = T().FirstPar; p; p = p->Next)
            if (p->FirstLine->Str() == cell) {
                T().CursorPar = p;
                T().CursorLine = p->FirstLine;
                T().CursorPos = 1;
                return;
            }
        FAIL() << cell;
    };
    struct Case {
        const char* start;
        Qt::Key key;
        std::vector<std::string> cells;   // the cursor's cell after each press
    };
    const Case cases[] = {
        {"c1", Qt::Key_Down, {"b2", "b3", "bottom"}},
        {"c3", Qt::Key_Up, {"b2", "b1", "top"}},
        {"a1", Qt::Key_Down, {"a2", "a3", "bottom"}},
        {"b3", Qt::Key_Up, {"b2", "b1", "top"}},
    };
    for (const Case& c : cases) {
        startIn(c.start);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            Key(c.key);
            got.push_back(cursorText());
        }
        EXPECT_EQ(got, c.cells) << c.start;
    }
}
