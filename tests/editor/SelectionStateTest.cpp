// What the editor tells about its selection: the edit-state event and the toolbar's Cut and
// Copy icons must follow every change of the selection, whether keys, the mouse or a command
// made it, so that a listener never keeps a state the text no longer has.
#include <QApplication>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "RichTextFixture.h"
#include "editor/WPToolBar.h"
#include "platform/testing/FakeClipboard.h"

namespace {

// A paragraph, a table of two rows of two cells, a paragraph.
const char* kTable =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 before\\par "
    "\\trowd\\cellx1500\\cellx3000\\intbl AAAA\\cell BBBB\\cell\\row "
    "\\trowd\\cellx1500\\cellx3000\\intbl CCCC\\cell DDDD\\cell\\row "
    "\\pard after\\par}";

class SelectionStateTest : public rttest::RichTextTest {
protected:
    wptest::TFakeClipboard Clip;
    TComponentPtr<TWPToolBar> Bar{TComponent::Create<TWPToolBar>(nullptr, nullptr)};
    std::vector<bool> Told;   // selection_marked of every edit-state event

    void SetUp() override {
        rttest::RichTextTest::SetUp();
        Bar->show();
        Show(320, 300);
        Edit->SetWPToolBar(Bar.get());
        Edit->UpdateEnvironment();
        Edit->EditStateEvent = [this](TObject*, bool marked, bool) { Told.push_back(marked); };
    }
    void TearDown() override {
        Edit.reset();
        Bar.reset();
        rttest::RichTextTest::TearDown();
    }

    bool CutEnabled() { return Bar->IconButton(wpgEdit, 2)->isEnabled(); }
    bool CopyEnabled() { return Bar->IconButton(wpgEdit, 1)->isEnabled(); }

    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(Edit.get(), k, m);
        QApplication::processEvents();
    }

    // The i-th paragraph of the text.
    PTParagraph Par(int i) {
        PTParagraph p = T().FirstPar;
        while (p && i-- > 0) p = p->Next;
        return p;
    }

    // Client point in the middle of character pos of a paragraph's first line.
    QPoint PointOf(PTParagraph par, int pos) {
        E().PaintPending();
        const PTLine l = par->FirstLine;
        const int x0 = T().CharX(par, l, pos), x1 = T().CharX(par, l, pos + 1);
        return QPoint((x0 + x1) / 2, l->Y + l->Height / 2);
    }
};

}  // namespace

// Selecting across cells marks them. The marked cells are a selection that Cut and Copy act
// on, so the icons must be enabled, and the event must say that something is marked.
TEST_F(SelectionStateTest, CellsMarkedByKeysOrTheMouseEnableCutAndCopy) {
    struct Case {
        const char* name;
        std::function<void()> select;
    };
    const Case cases[] = {
        {"Shift+Right from the end of a row",
         [&] {
             E().SetCPAbsolute(16);   // after BBBB
             Key(Qt::Key_Right, Qt::ShiftModifier);
         }},
        {"Shift+Down from the first row",
         [&] {
             E().SetCPAbsolute(8);   // in AAAA
             Key(Qt::Key_Down, Qt::ShiftModifier);
         }},
        {"a drag from one cell into the next",
         [&] {
             const QPoint from = PointOf(Par(1), 1), to = PointOf(Par(2), 2);
             QTest::mousePress(Edit.get(), Qt::LeftButton, Qt::NoModifier, from);
             QTest::mouseMove(Edit.get(), to);
             QTest::mouseRelease(Edit.get(), Qt::LeftButton, Qt::NoModifier, to);
             QApplication::processEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        E().SetTextFromBuffer(kTable);
        Key(Qt::Key_Home, Qt::ControlModifier);
        ASSERT_FALSE(CutEnabled());
        Told.clear();
        c.select();
        ASSERT_GT(T().MarkedCount, 1) << "the keys mark cells";
        ASSERT_FALSE(Told.empty());
        EXPECT_TRUE(Told.back());
        EXPECT_TRUE(CutEnabled());
        EXPECT_TRUE(CopyEnabled());
        // Leaving the cells without Shift unmarks them, and the icons follow.
        Key(Qt::Key_Right);
        EXPECT_EQ(T().MarkedCount, 0);
        EXPECT_FALSE(Told.back());
        EXPECT_FALSE(CutEnabled());
    }
}

// Commands that take the selection away with the text it was made in: the last word told must
// be that nothing is selected, so Cut and Copy are no longer offered.
TEST_F(SelectionStateTest, ASelectionTakenAwayByACommandIsToldGone) {
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"Undo", [&] { E().Undo(); }},
        {"a new text", [&] { E().SetTextFromBuffer("other words"); }},
        {"Clear", [&] { E().Clear(); }},
        {"a file loaded", [&] {
             WriteFile(Path("b.txt"), "from a file");
             E().LoadFromFile(Path("b.txt"));
         }},
        {"the header edited", [&] { E().SetWorkOnText(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("one two three|four");
        E().InputText("X");   // a step for Undo to take back
        T().SetSelection(4, 3);
        ASSERT_TRUE(CutEnabled());
        ASSERT_EQ(Told, std::vector<bool>{true}) << "the selection was told once";
        c.command();
        QApplication::processEvents();
        EXPECT_EQ(E().GetSelLength(), 0);
        ASSERT_FALSE(Told.empty());
        EXPECT_FALSE(Told.back());
        EXPECT_FALSE(CutEnabled());
        EXPECT_FALSE(CopyEnabled());
        EXPECT_EQ(Told.size(), 2u) << "told once more";
        E().SetWorkOnText(0);
        Told.clear();
    }
}

// A link keeps its target as hidden text after its visible words. Word steps pass the target
// whole: the cursor never lands inside it, where typing would split the target or a
// selection would take only half of it.
TEST_F(SelectionStateTest, WordStepsPassALinksHiddenTargetWhole) {
    const char* page = "<HTML><BODY>ab <A HREF=\"http://t.example/x\">link</A> cd</BODY></HTML>";
    const std::string target = "http://t.example/x";
    // "ab link" then the target at 7..24, then " cd" (25..27).
    struct Case {
        const char* name;
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int to;
    };
    const Qt::KeyboardModifiers c = Qt::ControlModifier, cs = Qt::ControlModifier | Qt::ShiftModifier;
    const Case cases[] = {
        {"Ctrl+Right from the link", 3, Qt::Key_Right, c, 26},
        {"Ctrl+Right inside the link", 5, Qt::Key_Right, c, 26},
        {"Ctrl+Shift+Right from the link", 3, Qt::Key_Right, cs, 26},
        {"Ctrl+Left from after the link", 26, Qt::Key_Left, c, 3},
        {"Ctrl+Left from the text end", 27, Qt::Key_Left, c, 26},
        {"Ctrl+Shift+Left from after the link", 26, Qt::Key_Left, cs, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        E().SetTextFromBuffer(page);
        std::string hidden;
        for (PTLine l = T().FirstPar->FirstLine; l; l = l->Next)
            for (int i = 0; i < l->Length; ++i)
                if (l->Attrs && (l->Attrs[i].Style & afsHidden)) hidden += static_cast<char>(l->Text[i]);
        ASSERT_EQ(hidden, target) << "the page gives a link with a hidden target";
        E().SetCPAbsolute(k.from);
        Key(Qt::Key_Left);   // the cursor settles without a selection
        Key(Qt::Key_Right);
        ASSERT_EQ(E().GetCPAbsolute(), k.from);
        Key(k.key, k.mods);
        EXPECT_EQ(E().GetCPAbsolute(), k.to);
        if (k.mods & Qt::ShiftModifier) {
            EXPECT_EQ(E().GetSelStart(), std::min(k.from, k.to));
            EXPECT_EQ(E().GetSelLength(), std::abs(k.to - k.from));
        } else {
            // Typed where the step ends, the character is seen and the target stays whole.
            E().InputText("Z");
            std::vector<std::string> runs;   // the hidden runs of the text
            bool inRun = false;
            for (PTLine l = T().FirstPar->FirstLine; l; l = l->Next)
                for (int i = 0; i < l->Length; ++i) {
                    const bool h = l->Attrs && (l->Attrs[i].Style & afsHidden);
                    if (h && !inRun) runs.emplace_back();
                    if (h) runs.back() += static_cast<char>(l->Text[i]);
                    inRun = h;
                }
            EXPECT_EQ(runs, std::vector<std::string>{target});
        }
    }
}

// A selection whose two ends met again (Shift+Right, then Shift+Left) holds nothing. Copying
// or cutting it must leave the clipboard as it was, not replace it with an empty text.
TEST_F(SelectionStateTest, CopyingASelectionOfNothingKeepsTheClipboard) {
    struct Case {
        const char* name;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"Ctrl+C", [&] { Key(Qt::Key_C, Qt::ControlModifier); }},
        {"Ctrl+X", [&] { Key(Qt::Key_X, Qt::ControlModifier); }},
        {"Ctrl+Insert", [&] { Key(Qt::Key_Insert, Qt::ControlModifier); }},
        {"copy icon", [&] { QTest::mouseClick(Bar->IconButton(wpgEdit, 1), Qt::LeftButton); }},
        {"cut icon", [&] { QTest::mouseClick(Bar->IconButton(wpgEdit, 2), Qt::LeftButton); }},
    };
    for (const bool selectOne : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (selectOne ? " of one character" : " of nothing"));
            Load("hello world");
            E().SetCPAbsolute(3);
            Key(Qt::Key_Right, Qt::ShiftModifier);
            if (!selectOne) Key(Qt::Key_Left, Qt::ShiftModifier);
            ASSERT_EQ(E().GetSelLength(), selectOne ? 1 : 0);
            Clip.Content = {};
            Clip.Content.Text = "kept";
            c.command();
            QApplication::processEvents();
            ASSERT_TRUE(Clip.Content.Text.has_value());
            const std::string text = Clip.Content.Text->substr(0, Clip.Content.Text->find('\0'));
            EXPECT_EQ(text, selectOne ? "l" : "kept");
            EXPECT_EQ(Clip.Content.Rtf.has_value(), selectOne);
        }
    }
}
