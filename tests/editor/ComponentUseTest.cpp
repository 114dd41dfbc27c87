// The rich-text component as another program's code drives it: the change notice that
// marks the program's document as modified comes once for each command that changes the
// text, and never for a command that a read-only text refused.
#include <QApplication>
#include <functional>

#include "RichTextFixture.h"
#include "editor/WPToolCtrl.h"
#include "platform/testing/FakeClipboard.h"

using rttest::RichTextTest;

namespace {

struct ChangeCase {
    const char* name;
    bool readOnly;
    bool select;   // the first two characters, else the cursor after them
    std::function<void(TWPRichText&)> command;
    std::string text;   // the text afterwards
    int changes;
};

void Key(TWPRichText& e, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(&e, key, mods); }

void Icon(TWPRichText& e, int group, int num) {
    TWpSelNr typ = wpsIconDown;
    e.DoToolbarIconSelection(nullptr, typ, "", group, num, 0);
}

}  // namespace

TEST_F(RichTextTest, EachCommandReportsItsChangeOnceAndARefusedOneNone) {
    wptest::TFakeClipboard clip;
    Show();
    const ChangeCase cases[] = {
        {"Ctrl+V", false, false, [](TWPRichText& e) { Key(e, Qt::Key_V, Qt::ControlModifier); }, "abzzc|de", 1},
        {"Shift+Insert", false, false, [](TWPRichText& e) { Key(e, Qt::Key_Insert, Qt::ShiftModifier); }, "abzzc|de", 1},
        {"Ctrl+X", false, true, [](TWPRichText& e) { Key(e, Qt::Key_X, Qt::ControlModifier); }, "c|de", 1},
        {"paste icon", false, false, [](TWPRichText& e) { Icon(e, wpgEdit, 3); }, "abzzc|de", 1},
        {"cut icon", false, true, [](TWPRichText& e) { Icon(e, wpgEdit, 2); }, "c|de", 1},
        {"Alt+Backspace", false, false,
         [](TWPRichText& e) {
             e.InputString("Q");
             Key(e, Qt::Key_Backspace, Qt::AltModifier);
         },
         "abc|de", 2},
        {"InsertTable", false, false, [](TWPRichText& e) { e.InsertTable(1, 2, nullptr, true); }, "abc|||de", 1},
        {"SetParAlignment", false, false, [](TWPRichText& e) { e.SetParAlignment(paralCenter); }, "abc|de", 1},
        {"read-only Ctrl+V", true, false, [](TWPRichText& e) { Key(e, Qt::Key_V, Qt::ControlModifier); }, "abc|de", 0},
        {"read-only paste icon", true, false, [](TWPRichText& e) { Icon(e, wpgEdit, 3); }, "abc|de", 0},
        {"read-only InsertTable", true, false, [](TWPRichText& e) { e.InsertTable(1, 2, nullptr, true); }, "abc|de", 0},
        {"read-only SetParAlignment", true, false, [](TWPRichText& e) { e.SetParAlignment(paralCenter); }, "abc|de", 0},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        E().SetReadOnly(false);
        Load("abc|de");
        clip.Content = {};
        clip.Content.Text = "zz";
        E().SetCPAbsolute(2);
        if (c.select) T().SetSelection(0, 2);
        E().SetReadOnly(c.readOnly);
        c.command(E());
        QApplication::processEvents();
        EXPECT_EQ(Text(), c.text);
        EXPECT_EQ(Changes, c.changes);
    }
    E().SetReadOnly(false);
    // The alignment is the paragraph's after its change notice.
    Load("abc|de");
    E().SetParAlignment(paralRight);
    EXPECT_EQ(T().FirstPar->Align, paralRight);
}

// The control's font formats the selected characters: that is a change of the document; with
// no selection, or on a read-only text, only the writing attribute takes it and nothing changed.
TEST_F(RichTextTest, AFontGivenToSelectedCharactersTellsTheChange) {
    Show();
    struct Case {
        const char* name;
        bool select, readOnly;
        bool firstBold;   // the first character afterwards
        int changes;
    };
    const Case cases[] = {
        {"selection", true, false, true, 1},
        {"no selection", false, false, false, 0},
        {"read-only selection", true, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        E().SetReadOnly(false);
        Load("abc|de");
        E().SetCPAbsolute(2);
        if (c.select) T().SetSelection(0, 2);
        E().SetReadOnly(c.readOnly);
        TFont f;
        f.Assign(E().Font());
        f.SetStyle(fsBold);
        E().SetFont(f);
        const PTLine l = T().FirstPar->FirstLine;
        EXPECT_EQ(l->Attrs && (l->Attrs[0].Style & afsBold) != 0, c.firstBold);
        EXPECT_NE(T().CurrentAttr.Style & afsBold, 0u) << "the writing attribute takes the font";
        EXPECT_EQ(Changes, c.changes);
    }
    E().SetReadOnly(false);
}

// A selection set by the program is told once, when both its ends stand: a listener reads
// the selection that was asked for, and may even change the text from there.
TEST_F(RichTextTest, ASelectionSetByTheProgramIsToldOnceAndWhole) {
    Show();
    Load("abc|de");
    std::vector<std::string> seen;
    E().EditStateEvent = [&](TObject*, bool, bool) { seen.push_back(Selected()); };
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { T().SetSelection(1, 3); }, "bc\r"},
        {[&] { T().SetSelection(4, 100); }, "de"},
        {[&] { E().SelectAll(); }, "abc\rde"},
        {[&] { T().SetSelection(0, 0); }, ""},
    };
    for (const auto& [select, text] : cases) {
        SCOPED_TRACE(text);
        seen.clear();
        select();
        EXPECT_EQ(seen, std::vector<std::string>{text});
    }
    // A listener that empties the text as soon as anything is selected.
    E().EditStateEvent = [&](TObject*, bool marked, bool) {
        if (marked) E().Clear();
    };
    T().SetSelection(1, 4);
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(E().GetSelLength(), 0);
    E().EditStateEvent = nullptr;
}
