// Long mixed editing sessions driven through the widget as a person does it: keys, clicks
// and drags, the clipboard, character and paragraph commands, over plain paragraphs and a
// table. After every step the cursor and the selection must lie inside the text; at the end
// every undo must give back a state the text really had, ending with the one it started in.
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "engine/WPUndo.h"
#include "platform/testing/FakeClipboard.h"

using namespace edtest;

namespace {

const char* kMixed =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}{\\f1 Liberation Serif;}}\\f0\\fs24 "
    "first paragraph with some words\\par {\\b bold} and {\\i italic} run\\par "
    "\\trowd\\cellx1500\\cellx3000\\intbl cell one\\cell two\\cell\\row "
    "\\trowd\\cellx1500\\cellx3000\\intbl three\\cell four\\cell\\row "
    "\\pard after the table\\par last}";

class SequenceTest : public EditorTest {
protected:
    wptest::TFakeClipboard Clip;

    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(Edit.get(), k, m); }

    // Everything undo is meant to give back: the paragraphs with their table flags and
    // properties, each character with its attribute.
    std::string State() {
        std::ostringstream s;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            s << '[' << (p->Flags & (parTableCell | parCellHasPrev | parCellHasNext)) << ' ' << int(p->Align) << ' '
              << p->IndentFirst << ' ' << p->IndentLeft << ' ' << p->IndentRight << ']';
            for (PTLine l = p->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i) {
                    s << static_cast<char>(l->Text[i]);
                    if (l->Attrs) {
                        const TAttr& a = l->Attrs[i];
                        s << '{' << (a.Style & (afsBold | afsItalic | afsUnderline)) << ',' << int(a.FontIndex) << ','
                          << int(a.Size) << '}';
                    }
                }
            s << '\n';
        }
        return s.str();
    }

    // The cursor and both selection ends name a line of the chain and a place in it.
    void ExpectSound(const std::string& step) {
        TWPRTFTextInput& t = T();
        ASSERT_TRUE(t.FirstPar) << step;
        ASSERT_TRUE(InChain(t.FirstPar, t.CursorPar)) << step;
        ASSERT_TRUE(InPar(t.CursorPar, t.CursorLine)) << step;
        ASSERT_GE(t.CursorPos, 0) << step;
        ASSERT_LE(t.CursorPos, t.CursorLine->Length) << step;
        PTParagraph prev = nullptr;
        for (PTParagraph p = t.FirstPar; p; p = p->Next) {
            ASSERT_EQ(p->Prev, prev) << step;
            ASSERT_TRUE(p->FirstLine) << step;
            prev = p;
        }
        // The anchor may stand alone; an end never does.
        if (t.SelEndPar) {
            ASSERT_TRUE(t.SelStartPar) << step;
        }
        if (t.SelStartPar) {
            ASSERT_TRUE(InChain(t.FirstPar, t.SelStartPar)) << step;
            ASSERT_TRUE(InPar(t.SelStartPar, t.SelStartLine)) << step;
            ASSERT_LE(t.SelStartPos, t.SelStartLine->Length) << step;
        }
        if (t.SelEndPar) {
            ASSERT_TRUE(InChain(t.FirstPar, t.SelEndPar)) << step;
            ASSERT_TRUE(InPar(t.SelEndPar, t.SelEndLine)) << step;
            ASSERT_LE(t.SelEndPos, t.SelEndLine->Length) << step;
        }
        int abs = 0, line = 0, inPar = 0, par = 0;
        E().GetCursorPosition(abs, line, inPar, par);
        ASSERT_GE(abs, 0) << step;
    }

    // A point inside the text's visible lines.
    QPoint SomePoint(std::mt19937& rng) {
        std::vector<std::pair<PTParagraph, PTLine>> lines;
        for (PTParagraph p = T().FirstPar; p; p = p->Next)
            for (PTLine l = p->FirstLine; l; l = l->Next) lines.emplace_back(p, l);
        auto [p, l] = lines[rng() % lines.size()];
        const int pos = l->Length ? static_cast<int>(rng() % (l->Length + 1)) : 0;
        const int x = T().CharXOnScreen(p, l, pos);
        const int y = l->Y - T().VertScroll + l->Height / 2;
        return QPoint(std::clamp(x, 1, Edit->width() - 2), std::clamp(y, 1, Edit->height() - 2));
    }

    // One step of a person's editing; answers its name for the failure messages.
    std::string Step(std::mt19937& rng) {
        const int pick = static_cast<int>(rng() % 100);
        const bool shift = rng() % 3 == 0;
        const Qt::KeyboardModifiers m = shift ? Qt::ShiftModifier : Qt::NoModifier;
        if (pick < 22) {
            const char c = "abcdefgh xyz  "[rng() % 14];
            QTest::keyClicks(Edit.get(), QString(QChar(c)));
            return std::string("type ") + c;
        }
        if (pick < 28) { Key(Qt::Key_Return); return "Return"; }
        if (pick < 36) { Key(Qt::Key_Backspace); return "Backspace"; }
        if (pick < 44) { Key(Qt::Key_Delete); return "Delete"; }
        if (pick < 46) { Key(Qt::Key_Backspace, Qt::ControlModifier); return "Ctrl+Backspace"; }
        if (pick < 58) {
            static const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
            const Qt::Key k = keys[rng() % 6];
            const bool ctrl = rng() % 4 == 0;
            Key(k, m | (ctrl ? Qt::ControlModifier : Qt::NoModifier));
            return "move " + std::to_string(k) + (shift ? " shift" : "") + (ctrl ? " ctrl" : "");
        }
        if (pick < 66) {
            const QPoint a = SomePoint(rng), b = SomePoint(rng);
            QTest::mousePress(Edit.get(), Qt::LeftButton, Qt::NoModifier, a);
            QTest::mouseMove(Edit.get(), (a + b) / 2);
            QTest::mouseMove(Edit.get(), b);
            QTest::mouseRelease(Edit.get(), Qt::LeftButton, Qt::NoModifier, b);
            return "drag";
        }
        if (pick < 70) {
            QTest::mouseClick(Edit.get(), Qt::LeftButton, m, SomePoint(rng));
            return "click";
        }
        if (pick < 74) { Key(Qt::Key_X, Qt::ControlModifier); return "cut"; }
        if (pick < 77) { Key(Qt::Key_C, Qt::ControlModifier); return "copy"; }
        if (pick < 82) { Key(Qt::Key_V, Qt::ControlModifier); return "paste"; }
        if (pick < 88) {
            static const std::uint32_t styles[] = {afsBold, afsItalic, afsUnderline};
            if (E().BeforeChange()) {
                T().SetSelectionStyle(styles[rng() % 3], rng() % 2 == 0);
                E().Change();
            }
            T().NewUndoGroup();
            return "style";
        }
        if (pick < 92) {
            E().SetParAlignment(static_cast<TParAlign>(rng() % 4));
            T().NewUndoGroup();
            return "align";
        }
        if (pick < 95) {
            E().SetParIndents(static_cast<int>(rng() % 3) * 100, static_cast<int>(rng() % 3) * 200, 0);
            T().NewUndoGroup();
            return "indents";
        }
        if (pick < 97) { E().SelectAll(); return "select all"; }
        if (pick < 99) { Key(Qt::Key_Tab); return "Tab"; }
        Key(Qt::Key_Escape);
        return "Esc";
    }
};

}  // namespace

// Seeded so that a failure names its step and repeats exactly. SEQ_SEED and SEQ_STEPS run
// one other session; SEQ_DUMP lists its states when undo goes wrong.
TEST_F(SequenceTest, MixedEditingStaysSoundAndUndoGivesEveryEarlierStateBack) {
    Show(320, 400);
    std::vector<unsigned> seeds{1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u};
    int steps = 200;
    if (const char* e = std::getenv("SEQ_SEED")) seeds = {unsigned(std::atoi(e))};
    if (const char* e = std::getenv("SEQ_STEPS")) steps = std::atoi(e);
    for (unsigned seed : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        Load(kMixed);
        T().FreeUndo();
        Image();
        E().SetCPAbsolute(0);
        std::vector<std::string> states{State()};
        std::vector<std::string> log;
        for (int i = 0; i < steps; ++i) {
            log.push_back(Step(rng));
            Image();
            ExpectSound(log.back() + " at step " + std::to_string(i));
            if (HasFatalFailure()) return;
            states.push_back(State());
        }
        // Each undo goes back to a state of the session, further back each time, down to the start.
        std::size_t at = states.size() - 1;
        int undos = 0;
        while (T().LastUndoKind() != wpuNone && undos < 1000) {
            E().Undo();
            ++undos;
            Image();
            ExpectSound("undo " + std::to_string(undos));
            if (HasFatalFailure()) return;
            const std::string now = State();
            std::size_t found = at;
            while (found > 0 && states[found] != now) --found;
            if (states[found] != now) {
                for (std::size_t k = 0; k < log.size(); ++k) std::cerr << k << ": " << log[k] << "\n";
                if (std::getenv("SEQ_DUMP"))
                    for (std::size_t k = 0; k < states.size(); ++k) std::cerr << "state " << k << "\n" << states[k];
            }
            ASSERT_EQ(states[found], now) << "undo " << undos << " gave a state the session never had";
            at = found;
        }
        EXPECT_EQ(State(), states.front()) << "after " << undos << " undos";
    }
}

// A selection from a paragraph before a table into the first cell of a row joins that cell
// away; undo must give the whole row back, the cells after it with their row flags.
TEST_F(SequenceTest, UndoOfADeletionIntoARowsFirstCellGivesTheRowBack) {
    Show(320, 400);
    struct Case {
        const char* rows;   // the table's RTF
        int endPos;         // where in the row's first cell the selection ends
    };
    const Case cases[] = {
        {"\\trowd\\cellx1500\\cellx3000\\intbl cell one\\cell two\\cell\\row ", 0},
        {"\\trowd\\cellx1500\\cellx3000\\intbl cell one\\cell two\\cell\\row ", 3},
        {"\\trowd\\cellx1500\\cellx3000\\intbl cell one\\cell two\\cell\\row ", 8},
        {"\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl a\\cell b\\cell c\\cell\\row "
         "\\trowd\\cellx1500\\cellx3000\\intbl d\\cell e\\cell\\row ",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rows) + " at " + std::to_string(c.endPos));
        Load(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 first paragraph\\par middle\\par ") +
             c.rows + "\\pard after\\par}");
        T().FreeUndo();
        Image();
        const std::string before = State();
        PTParagraph first = T().FirstPar;
        PTParagraph cell = first->Next->Next;
        ASSERT_TRUE(cell->Flags & parTableCell);
        T().SetSelectionMark(first, first->FirstLine, 0, 5);
        T().SetSelectionMark(cell, cell->FirstLine, 1, c.endPos);
        Key(Qt::Key_Backspace);
        Image();
        ASSERT_NE(State(), before);
        E().Undo();
        Image();
        EXPECT_EQ(State(), before);
        EXPECT_EQ(T().LastUndoKind(), wpuNone);
    }
}

// Delete leaves the anchor at the cursor; a paste moves the cursor on, and the next Shift
// move must select from there, not from where the paste began.
TEST_F(SequenceTest, AShiftMoveAfterAPasteSelectsFromTheCursor) {
    Show(320, 200);
    Load("hello world|second");
    E().SetCPAbsolute(6);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Delete);
    ASSERT_EQ(Text(), "hello orld|second");
    Clip.Content.Text = std::string("AB\r\nC");
    Key(Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Text(), "hello AB|Corld|second");
    ExpectSound("paste");
    Key(Qt::Key_Left, Qt::ShiftModifier);
    std::string selected;
    E().GetSelectedText(selected);
    EXPECT_EQ(selected, "C");
    Key(Qt::Key_Delete);
    EXPECT_EQ(Text(), "hello AB|orld|second");
}

// Select all, delete and paste: the paste reads into the emptied text, and one undo must
// give back the text from before the deletion, with its paragraph properties and without
// any of the pasted paragraphs.
TEST_F(SequenceTest, UndoOfAPasteIntoTheEmptiedTextGivesTheFormerTextBack) {
    Show(320, 200);
    const char* pastes[] = {
        "{\\rtf1\\ansi\\qc\\fi200 y}",
        "{\\rtf1\\ansi\\qr\\li400 one\\par two\\par three}",
        "{\\rtf1\\ansi plain}",
    };
    for (const char* rtf : pastes) {
        SCOPED_TRACE(rtf);
        Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 some {\\b text}\\par more}");
        T().FreeUndo();
        Image();
        const std::string before = State();
        E().SelectAll();
        Key(Qt::Key_Backspace);
        ASSERT_EQ(Text(), "");
        Clip.Content.Rtf = std::string(rtf);
        Key(Qt::Key_V, Qt::ControlModifier);
        ASSERT_NE(Text(), "");
        ExpectSound("paste");
        E().Undo();
        Image();
        ExpectSound("undo");
        EXPECT_EQ(State(), before);
        EXPECT_EQ(T().LastUndoKind(), wpuNone);
    }
    // Into a text that was empty from the start the paste is one step of its own.
    Load("");
    T().FreeUndo();
    const std::string empty = State();
    Clip.Content.Rtf = std::string(pastes[1]);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Text(), "one|two|three");
    EXPECT_EQ(T().LastUndoKind(), wpuPaste);
    E().Undo();
    EXPECT_EQ(State(), empty);
}

// Cells side by side start at one height: a selection taken back from a row's second cell
// into its first must still know which end comes first, or deleting it empties the text
// after the table.
TEST_F(SequenceTest, ASelectionBackIntoTheCellBeforeDeletesOnlyWhatItCovers) {
    Show(320, 300);
    struct Case {
        const char* how;
        bool mouse;
    };
    for (const Case c : {Case{"drag", true}, Case{"Shift+Left", false}}) {
        SCOPED_TRACE(c.how);
        Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 before\\par "
             "\\trowd\\cellx1500\\cellx3000\\intbl left cell\\cell right cell\\cell\\row "
             "\\pard after the table\\par last}");
        T().FreeUndo();
        Image();
        const std::string start = State();
        PTParagraph left = T().FirstPar->Next;
        PTParagraph right = left->Next;
        ASSERT_TRUE((left->Flags & parTableCell) && (right->Flags & parCellHasPrev));
        if (c.mouse) {
            auto at = [&](PTParagraph p, int pos) {
                PTLine l = p->FirstLine;
                return QPoint(T().CharXOnScreen(p, l, pos), l->Y - T().VertScroll + l->Height / 2);
            };
            QTest::mousePress(Edit.get(), Qt::LeftButton, Qt::NoModifier, at(right, 3));
            QTest::mouseMove(Edit.get(), at(left, 2));
            QTest::mouseRelease(Edit.get(), Qt::LeftButton, Qt::NoModifier, at(left, 2));
        } else {
            T().CursorPar = right;
            T().CursorLine = right->FirstLine;
            T().CursorPos = 0;
            Key(Qt::Key_Left, Qt::ShiftModifier);
        }
        ExpectSound(c.how);
        Key(Qt::Key_Backspace);
        Image();
        ExpectSound("Backspace");
        const std::string text = Text();
        EXPECT_EQ(text.substr(0, 7), "before|");
        const std::string tail = "|after the table|last";
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        E().Undo();
        Image();
        EXPECT_EQ(State(), start);
    }
}

// A deletion from a boxed paragraph across whole table rows joins the paragraph after it and
// takes the box away; undo gives the box back with the text.
TEST_F(SequenceTest, UndoOfADeletionAcrossWholeRowsGivesTheBoxBack) {
    Show(320, 300);
    struct Case {
        const char* table;
        int from, to;   // absolute positions of the selection
    };
    const Case cases[] = {
        {"\\trowd\\cellx1500\\cellx3000\\intbl p\\cell q\\cell\\row ", 3, 16},
        {"\\trowd\\cellx1500\\cellx3000\\intbl p\\cell q\\cell\\row \\trowd\\cellx3000\\intbl r\\cell\\row ", 0, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Load(std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 \\pard\\box\\brdrs boxed text\\par ") +
             c.table + "\\pard after\\par last}");
        T().FreeUndo();
        Image();
        const std::string before = State();
        const std::uint8_t sides = T().FirstPar->BorderSides, style = T().FirstPar->BorderStyle;
        ASSERT_TRUE(sides & brdBox);
        T().SetSelection(c.from, c.to - c.from);
        Key(Qt::Key_Delete);
        Image();
        ASSERT_EQ(Text().find('p'), std::string::npos) << Text();
        E().Undo();
        Image();
        ExpectSound("undo");
        EXPECT_EQ(State(), before);
        EXPECT_EQ(T().FirstPar->BorderSides, sides);
        EXPECT_EQ(T().FirstPar->BorderStyle, style);
        EXPECT_EQ(T().LastUndoKind(), wpuNone);
    }
}
