// Keys: Qt key and input-method events as virtual keys and code-page characters, the
// navigation keys and their selections, the page keys, Insert, Tab with its handlers and
// the focus chain, Esc.
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <vector>

#include "EditorFixture.h"
#include "platform/core/EventLoop.h"

using edtest::EditorTest;

namespace {
// Twelve paragraphs, indices 0 to 11. The tests lean on the lengths of the first and last: "one
// two" has 7 characters, so End lands on 7, and "twelve" has 6. Change the text and those expected
// numbers change too.
const char* kLines =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs24 one two\\par second line\\par third\\par four\\par "
    "five\\par six\\par seven\\par eight\\par nine\\par ten\\par eleven\\par twelve}";

// Downs and Presses stay empty until a test calls Record, so a test can do its set-up first and
// log only the keys it is about.
class KeyTest : public EditorTest {
protected:
    std::vector<int> Downs;
    std::vector<int> Presses;
    // The handlers take the key and the character by reference but only copy them, so the editor
    // goes on with the values it had. Nothing here empties the lists; a test that checks several
    // keys in turn must clear them itself.
    void Record() {
        E().OnKeyDown = [this](TObject*, int& k, TShiftState) { Downs.push_back(k); };
        E().OnKeyPress = [this](TObject*, unsigned char& c) { Presses.push_back(c); };
    }
    // Places the cursor by writing its three fields, without any key handling, so an existing
    // selection is not touched. The position counts within the first line of the paragraph, and
    // both the paragraph and that line must exist.
    void Cursor(int par, int pos) {
        T().CursorPar = T().ParagraphAt(par);
        T().CursorLine = T().CursorPar->FirstLine;
        T().CursorPos = pos;
    }
    // The 1 is taken off so that the result counts from 0 like the argument of Cursor: the last
    // paragraph of kLines gives 11.
    int ParOfCursor() { return T().ParagraphIndex(T().CursorPar, T().FirstPar) - 1; }
};

}  // namespace

TEST_F(KeyTest, KeysBecomeVirtualKeysAndCodePageCharacters) {
    Show();
    Record();
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
        int down;              // 0: no KeyDown
        std::vector<int> chars;
    };
    // Ctrl with a letter is expected as the letter's control code, 'C' being 0x43 and giving 3,
    // even where Qt supplies no text, as in the V and X rows. Alt leaves the key down but no
    // character. An unknown key has no virtual key, so only its text can yield a character.
    const Case cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, "\b", VK_BACK, {8}},
        {Qt::Key_Backspace, Qt::ControlModifier, "", VK_BACK, {127}},
        {Qt::Key_Backspace, Qt::AltModifier, "", VK_BACK, {}},
        {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN, {13}},
        {Qt::Key_Enter, Qt::ShiftModifier, "\r", VK_RETURN, {13}},
        {Qt::Key_Escape, Qt::NoModifier, "", VK_ESCAPE, {27}},
        {Qt::Key_Delete, Qt::NoModifier, "", VK_DELETE, {}},
        {Qt::Key_Left, Qt::ShiftModifier, "", VK_LEFT, {}},
        {Qt::Key_PageDown, Qt::NoModifier, "", VK_NEXT, {}},
        {Qt::Key_Insert, Qt::NoModifier, "", VK_INSERT, {}},
        {Qt::Key_C, Qt::ControlModifier, "\x03", 'C', {3}},
        {Qt::Key_V, Qt::ControlModifier, "", 'V', {22}},
        {Qt::Key_X, Qt::ControlModifier, "", 'X', {24}},
        {Qt::Key_A, Qt::AltModifier, "a", 'A', {}},
        {Qt::Key_A, Qt::NoModifier, "a", 'A', {'a'}},
        {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xE0\xB8\x81"), 0, {0xA1}},   // ko kai
        {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("\xC3\xA9"), 0, {}},           // not in the code page
    };
    for (const Case& c : cases) {
        Downs.clear();
        Presses.clear();
        // The event is built by hand because the table pairs keys with texts of its own choice,
        // such as Key_unknown with a Thai letter. sendEvent returns after delivery, so the lists
        // can be read at once.
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
        QApplication::sendEvent(Edit.get(), &e);
        if (c.down) {
            // Must stop the test on failure, as the next line reads the first element.
            ASSERT_EQ(Downs.size(), 1u) << c.key;
            EXPECT_EQ(Downs[0], c.down) << c.key;
        } else {
            EXPECT_TRUE(Downs.empty()) << c.key;
        }
        EXPECT_EQ(Presses, c.chars) << c.key << " " << c.text.toStdString();
    }
}

// Counts the clipboard commands the keys reach.
class TClipboardCounter : public TWPCustomRtfEdit {
public:
    using TWPCustomRtfEdit::TWPCustomRtfEdit;
    int Copies = 0, Cuts = 0, Pastes = 0;
    // None of the three overrides calls its base, so the system clipboard is left alone and the
    // text stays as it is between keys.
    void CopyToClipboard() override { ++Copies; }
    void CutToClipboard() override { ++Cuts; }
    void PasteFromClipboard() override { ++Pastes; }
};

TEST_F(KeyTest, ThePlatformsClipboardKeysReachTheClipboardCommands) {
    TComponentPtr<TClipboardCounter> edit(TComponent::Create<TClipboardCounter>(nullptr));
    edit->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit.get()));
    // This editor does not come from the fixture's Show, and keys are ignored without focus, so
    // the flag stands in for a real window focus.
    edit->ForceFocus = true;
    struct Case {
        QKeySequence::StandardKey key;
        // A pointer to member names the counter to watch, so one loop serves all three commands.
        int TClipboardCounter::*count;
    };
    for (const Case& c : {Case{QKeySequence::Copy, &TClipboardCounter::Copies},
                          Case{QKeySequence::Cut, &TClipboardCounter::Cuts},
                          Case{QKeySequence::Paste, &TClipboardCounter::Pastes}}) {
        const QList<QKeySequence> bindings = QKeySequence::keyBindings(c.key);
        // Without a binding the inner loop would run no check and the test would pass for nothing.
        ASSERT_FALSE(bindings.isEmpty());
        for (const QKeySequence& seq : bindings) {
            const QKeyCombination k = seq[0];
            const int before = (*edit).*c.count;
            // The sum catches a key that reaches a second command as well: if Copy also pasted,
            // Copies would rise by 1 as expected but the sum by 2.
            const int all = edit->Copies + edit->Cuts + edit->Pastes;
            QTest::keyClick(edit.get(), k.key(), k.keyboardModifiers());
            EXPECT_EQ((*edit).*c.count, before + 1) << seq.toString().toStdString();
            EXPECT_EQ(edit->Copies + edit->Cuts + edit->Pastes, all + 1) << seq.toString().toStdString();
        }
    }
}

TEST_F(KeyTest, InputMethodTextArrivesByteByByte) {
    Show();
    Record();
    QInputMethodEvent e;
    // Ten UTF-8 bytes, but four characters, and each becomes one code-page byte. Ko kai is U+0E01
    // and arrives as 0xA1, sara i is U+0E34 and arrives as 0xD4.
    e.setCommitString(QString::fromUtf8("\xE0\xB8\x81\xE0\xB8\xB4x\xE2\x82\xAC"));   // ko kai, sara i, x, euro
    QApplication::sendEvent(Edit.get(), &e);
    EXPECT_EQ(Presses, (std::vector<int>{0xA1, 0xD4, 'x', 0x80}));
    EXPECT_TRUE(E().testAttribute(Qt::WA_InputMethodEnabled));
    Load(kLines);
    Image();
    QInputMethodQueryEvent query(Qt::ImCursorRectangle);
    QApplication::sendEvent(Edit.get(), &query);
    const QRectF caret = query.value(Qt::ImCursorRectangle).toRectF();
    EXPECT_EQ(caret.x(), E().Caret().X);
    EXPECT_EQ(caret.height(), E().Caret().Height);
}

TEST_F(KeyTest, ArrowsHomeEndAndTheirSelections) {
    Show();
    Load(kLines);
    Cursor(0, 0);
    QTest::keyClick(Edit.get(), Qt::Key_Right);
    EXPECT_EQ(T().CursorPos, 1);
    QTest::keyClick(Edit.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(T().CursorPos, 4);   // the start of "two"
    // From 4 the two steps take in "tw", so the selection is 2 long.
    QTest::keyClick(Edit.get(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(Edit.get(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(E().GetSelLength(), 2);
    QTest::keyClick(Edit.get(), Qt::Key_Left);   // without Shift the selection goes first
    EXPECT_EQ(E().GetSelLength(), 0);
    QTest::keyClick(Edit.get(), Qt::Key_End);
    EXPECT_EQ(T().CursorPos, 7);
    QTest::keyClick(Edit.get(), Qt::Key_Home);
    EXPECT_EQ(T().CursorPos, 0);
    QTest::keyClick(Edit.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(ParOfCursor(), 11);
    QTest::keyClick(Edit.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ParOfCursor(), 0);
    QTest::keyClick(Edit.get(), Qt::Key_Down);
    EXPECT_EQ(ParOfCursor(), 1);
    QTest::keyClick(Edit.get(), Qt::Key_Up);
    EXPECT_EQ(ParOfCursor(), 0);

    // Shift+Up on the first line selects to the text start, Shift+Down on the last to its end.
    Cursor(0, 3);
    // The cursor stands at 3, after "one", so the selection runs from 0 to 3.
    QTest::keyClick(Edit.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(E().GetSelStart(), 0);
    EXPECT_EQ(E().GetSelLength(), 3);
    // Drops the selection just made; Cursor would leave it in place for the next check.
    QTest::keyClick(Edit.get(), Qt::Key_Escape);
    Cursor(11, 1);
    // Moves from 1 to 2, so that Shift+Down selects from 2 to 6, which makes 4 characters.
    QTest::keyClick(Edit.get(), Qt::Key_Right);
    QTest::keyClick(Edit.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(E().GetSelLength(), 4);   // "elve"
    EXPECT_EQ(T().CursorPos, 6);
}

TEST_F(KeyTest, CtrlPageDownScrollsWithoutMovingTheCursor) {
    // The view is kept low so that the twelve paragraphs do not fit and there is something to
    // scroll.
    Show(240, 60);
    Load(kLines);
    Image();
    Cursor(0, 1);
    QTest::keyClick(Edit.get(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_GT(T().VertScroll, 0);
    EXPECT_EQ(ParOfCursor(), 0);
    EXPECT_EQ(T().CursorPos, 1);
    QTest::keyClick(Edit.get(), Qt::Key_PageUp, Qt::ControlModifier);
    // Back at the top with the cursor still in paragraph 0, the plain PageDown below starts from a
    // known place.
    EXPECT_EQ(T().VertScroll, 0);
    QTest::keyClick(Edit.get(), Qt::Key_PageDown);   // moves the cursor a page on
    EXPECT_GT(ParOfCursor(), 0);
}

TEST_F(KeyTest, InsertTogglesOverwriteUnlessAlwaysInsert) {
    Show();
    Load(kLines);
    ASSERT_TRUE(T().Inserting);
    QTest::keyClick(Edit.get(), Qt::Key_Insert);
    EXPECT_FALSE(T().Inserting);
    QTest::keyClick(Edit.get(), Qt::Key_Insert);
    EXPECT_TRUE(T().Inserting);
    // The option is added to those already set. Overwrite is off at this point, so a working
    // toggle would turn Inserting false and the last check would notice.
    E().SetEditOptions(E().EditOptions() | wpAlwaysInsert);
    QTest::keyClick(Edit.get(), Qt::Key_Insert);
    EXPECT_TRUE(T().Inserting);
}

TEST_F(KeyTest, TabHandlersAndTheFocusChain) {
    Show();
    Load(kLines);
    int shiftTabs = 0, ctrlTabs = 0;
    E().ShiftTabPressed = [&](TObject*) { ++shiftTabs; };
    E().CtrlTabPressed = [&](TObject*) { ++ctrlTabs; };
    // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with Shift.
    QTest::keyClick(Edit.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(Edit.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(shiftTabs, 1);
    EXPECT_EQ(ctrlTabs, 1);

    // Without WantTabs the key moves the focus and never reaches the keyboard handling.
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    Edit->setParent(&form);
    layout->addWidget(Edit.get());
    auto* next = new QLineEdit(&form);
    layout->addWidget(next);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    Edit->setFocus();
    // Window activation arrives through the event loop, and hasFocus is true only in the active
    // window.
    QApplication::processEvents();
    if (!Edit->hasFocus()) GTEST_SKIP() << "no window focus on this platform";
    // Recording starts only now, so the earlier Tab keys are not in Downs.
    Record();
    E().WantTabs = false;
    QTest::keyClick(Edit.get(), Qt::Key_Tab);
    EXPECT_TRUE(Downs.empty());
    EXPECT_TRUE(next->hasFocus());
    E().WantTabs = true;
    // The Tab before moved the focus to the line edit, so it is brought back before the second
    // half.
    Edit->setFocus();
    QTest::keyClick(Edit.get(), Qt::Key_Tab);
    EXPECT_EQ(Downs, std::vector<int>{VK_TAB});
    EXPECT_TRUE(Edit->hasFocus());
    Edit->setParent(nullptr);
}

TEST_F(KeyTest, EscClearsTheSelection) {
    Show();
    Load(kLines);
    E().SelectAll();
    // Makes sure there is a selection to clear; otherwise the final 0 would prove nothing.
    ASSERT_GT(E().GetSelLength(), 0);
    QTest::keyClick(Edit.get(), Qt::Key_Escape);
    EXPECT_EQ(E().GetSelLength(), 0);
}

TEST_F(KeyTest, KeysNeedTheFocusAndAVisibleControl) {
    Show();
    Load(kLines);
    Cursor(0, 0);
    E().ForceFocus = false;
    E().clearFocus();
    int key = VK_RIGHT;
    // KeyDown is called directly, so it is the editor's own check that refuses the key and not
    // Qt's event delivery.
    E().KeyDown(key, 0);
    EXPECT_EQ(T().CursorPos, 0);
    // With the focus granted again, being hidden is the only reason left for the key to be
    // ignored.
    E().ForceFocus = true;
    E().SetVisible(false);
    E().KeyDown(key, 0);
    EXPECT_EQ(T().CursorPos, 0);
    E().SetVisible(true);
    // The same key now moves the cursor from 0 to 1, which shows that the two zeros above came
    // from the missing focus and the hidden control.
    E().KeyDown(key, 0);
    EXPECT_EQ(T().CursorPos, 1);
}
