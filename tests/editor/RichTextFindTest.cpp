// The shared find and replace dialogs driven through the scripted dialogs: what they open
// with, hits selected up and down, the wildcard, "Text not found", replacements inside the
// change frame, a stale hit never replaced, Esc during replace-all, and handlers that follow
// the editor that showed the dialogs last and leave with it.
#include "RichTextFixture.h"
#include "platform/core/EventLoop.h"
#include "platform/testing/FakeClipboard.h"

using rttest::RichTextTest;
using wptest::dkCloseFind;
using wptest::dkFind;
using wptest::dkReplace;
using wptest::dkShowMessage;

namespace {

TWPSharedDialogs& Shared() { return *WPSharedDialogs(); }

}  // namespace

TEST_F(RichTextTest, InitialisationMakesOneFindAndOneReplaceDialog) {
    TWPSharedDialogs* d = WPSharedDialogs();
    ASSERT_NE(d, nullptr);
    TFindDialog* find = d->Find;
    TReplaceDialog* replace = d->Replace;
    ASSERT_NE(find, nullptr);
    ASSERT_NE(replace, nullptr);
    WPInitEditor();
    EXPECT_EQ(WPSharedDialogs()->Find, find);
    EXPECT_EQ(WPSharedDialogs()->Replace, replace);
}

TEST_F(RichTextTest, TheDialogsOpenWithTheirOptionsAndCloseEachOther) {
    Shared().Find->Options = frMatchCase | frWholeWord;
    E().ShowFindDialog();
    EXPECT_EQ(Shared().Find->Options, frDown);
    EXPECT_EQ(Dialogs.ShownFind, Shared().Find);
    Shared().Replace->Options = frDown | frMatchCase;
    E().ShowReplaceDialog();
    EXPECT_EQ(Shared().Replace->Options, 0u);
    EXPECT_EQ(Dialogs.ShownFind, nullptr) << "the find dialog was closed";
    EXPECT_EQ(Dialogs.ShownReplace, Shared().Replace);
    E().ShowFindDialog();
    EXPECT_EQ(Dialogs.ShownReplace, nullptr);
    std::vector<wptest::TDialogKind> kinds;
    for (const wptest::TDialogCall& c : Dialogs.Calls) kinds.push_back(c.Kind);
    EXPECT_EQ(kinds, (std::vector<wptest::TDialogKind>{dkCloseFind, dkFind, dkCloseFind, dkReplace, dkCloseFind, dkFind}));
}

TEST_F(RichTextTest, FindSelectsTheHitWithTheCursorOnTheSideOfTheDirection) {
    Show();
    Load("one two|two three two");
    struct Step {
        std::string text;
        std::uint32_t options;
        int selStart, selLength, cursor;
    };
    // Positions: "one two" 0-6, paragraph end 7, "two three two" 8-20.
    const Step steps[] = {
        {"two", frDown, 4, 3, 7},
        {"two", frDown, 8, 3, 11},
        {"TWO", frDown, 18, 3, 21},
        {"two", 0, 18, 3, 18},                  // up: the hit before, the cursor at its start
        {"two", 0, 8, 3, 8},
        {"two", 0, 4, 3, 4},
        {"TWO", frDown | frMatchCase, -1, 0, -1},
    };
    E().ShowFindDialog();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text + " " + std::to_string(s.options));
        const int cursorBefore = E().GetCPAbsolute();
        if (s.selStart < 0) Dialogs.AnswerShowMessage();
        Dialogs.PressFind(s.text, s.options);
        if (s.selStart < 0) {
            ASSERT_EQ(Dialogs.Calls.back().Kind, dkShowMessage);
            EXPECT_EQ(Dialogs.Calls.back().Text, "Text not found");
            EXPECT_EQ(E().GetCPAbsolute(), cursorBefore);
            continue;
        }
        EXPECT_EQ(E().GetSelStart(), s.selStart);
        EXPECT_EQ(E().GetSelLength(), s.selLength);
        EXPECT_EQ(E().GetCPAbsolute(), s.cursor);
    }
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Text(), "one two|two three two");
}

TEST_F(RichTextTest, TheWildcardIsTheStar) {
    Load("xabcx");
    E().ShowFindDialog();
    Dialogs.PressFind("a*c", frDown);
    EXPECT_EQ(Selected(), "abc");
}

TEST_F(RichTextTest, FindFromTheTextStartUpwardFindsNothingAndChangesNothing) {
    Load("abc abc");
    E().ShowFindDialog();
    Dialogs.AnswerShowMessage();
    Dialogs.PressFind("abc", 0);
    EXPECT_EQ(E().GetSelLength(), 0);
    EXPECT_EQ(E().GetCPAbsolute(), 0);
}

TEST_F(RichTextTest, ReplaceAllReplacesEveryHitAfterTheCursorAsOneChangeWithUndo) {
    Show();
    Load("cat and cat|cat");
    E().ShowReplaceDialog();
    Dialogs.PressReplace("cat", "dog", frReplaceAll);
    EXPECT_EQ(Text(), "dog and dog|dog");
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(E().GetCPAbsolute(), 15) << "after the last replacement";
    // One undo step takes all three back.
    E().Undo();
    EXPECT_EQ(Text(), "cat and cat|cat");

    // Nothing to replace: no change told, and the user hears it.
    Changes = 0;
    E().SetCPAbsolute(0);
    Dialogs.AnswerShowMessage();
    Dialogs.PressReplace("cow", "dog", frReplaceAll);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Dialogs.Calls.back().Kind, dkShowMessage);
}

TEST_F(RichTextTest, ReadOnlyTextTakesNoReplacement) {
    Load("cat cat");
    E().SetReadOnly(true);
    E().ShowReplaceDialog();
    Dialogs.PressFind("cat", 0);
    ASSERT_EQ(Selected(), "cat");
    Dialogs.PressReplace("cat", "dog", frReplace);
    Dialogs.PressReplace("cat", "dog", frReplaceAll);
    EXPECT_EQ(Text(), "cat cat");
    EXPECT_EQ(Changes, 0);
}

TEST_F(RichTextTest, ReplaceTakesOnlyTheHitStillSelected) {
    Show();
    Load("aa bb aa bb aa");
    E().ShowReplaceDialog();
    // The replace dialog searches down although it has no direction option.
    Dialogs.PressFind("aa", 0);
    ASSERT_EQ(E().GetSelStart(), 0);
    Dialogs.PressReplace("aa", "X", frReplace);
    EXPECT_EQ(Text(), "X bb aa bb aa");
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Selected(), "X");

    // The selection is no hit now: Replace finds the next one and changes nothing.
    Dialogs.PressReplace("aa", "X", frReplace);
    EXPECT_EQ(Text(), "X bb aa bb aa");
    EXPECT_EQ(E().GetSelStart(), 5);
    EXPECT_EQ(Selected(), "aa");
    EXPECT_EQ(Changes, 1);

    // The user types between Find and Replace: the hit is stale, nothing is replaced, and
    // the next hit from the cursor is selected.
    E().HideSelection();
    E().SetCPAbsolute(1);
    E().InputText("Q");
    const int changesAfterTyping = Changes;
    ASSERT_GT(changesAfterTyping, 1);
    T().SetSelection(5, 2);   // the old hit's place and length, now "b "
    Dialogs.PressReplace("aa", "X", frReplace);
    EXPECT_EQ(Text(), "XQ bb aa bb aa");
    EXPECT_EQ(Selected(), "aa");
    EXPECT_EQ(E().GetSelStart(), 6);
    EXPECT_EQ(Changes, changesAfterTyping);

    // Now it is the hit: replaced.
    Dialogs.PressReplace("aa", "X", frReplace);
    EXPECT_EQ(Text(), "XQ bb X bb aa");
}

TEST_F(RichTextTest, AHitLeftBehindByUndoIsNeverReplaced) {
    Show();
    Load("one|two|find me");
    E().ShowReplaceDialog();
    E().SetCPAbsolute(8);
    Dialogs.PressFind("find", 0);
    ASSERT_EQ(E().GetSelStart(), 8);
    // A paragraph is joined away and given back by Undo: the finder's paragraph may be gone.
    E().SetCPAbsolute(3);
    E().KeyDown(*std::make_unique<int>(VK_DELETE), 0);
    E().Undo();
    ASSERT_EQ(Text(), "one|two|find me");
    T().SetSelection(8, 4);
    Dialogs.PressReplace("find", "lose", frReplace);
    // Either it is seen as the hit (the same characters at the same place) or the next hit is
    // selected; the text is never damaged.
    const std::string text = Text();
    EXPECT_TRUE(text == "one|two|lose me" || text == "one|two|find me") << text;
}

TEST_F(RichTextTest, EscStopsAReplaceAllAfterThirtyReplacements) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "ab ";
    Load(text);
    Loop.SetKeyDown(VK_ESCAPE, true);
    bool busySeen = false;
    Loop.OnProcessMessages = [&] { busySeen |= T().Busy; };
    E().ShowReplaceDialog();
    Dialogs.PressReplace("ab", "c", frReplaceAll);
    const std::string now = Text();
    int replaced = 0;
    for (std::size_t p = 0; (p = now.find("c ", p)) != std::string::npos; ++p) ++replaced;
    EXPECT_EQ(replaced, 30);
    EXPECT_TRUE(busySeen) << "input waits while the replacements run";
    EXPECT_FALSE(T().Busy);
    EXPECT_EQ(Changes, 1);
}

TEST_F(RichTextTest, TheDialogsFollowTheEditorThatShowedThemLastAndLeaveWithIt) {
    Load("first");
    TComponentPtr<TWPRichText> other(TComponent::Create<TWPRichText>(nullptr));
    other->SetTextFromBuffer("second first");
    other->SetCPAbsolute(0);
    int otherChanges = 0;
    other->OnChange = [&](TObject*) { ++otherChanges; };

    E().ShowReplaceDialog();
    other->ShowReplaceDialog();
    Dialogs.PressReplace("first", "1st", frReplaceAll);
    EXPECT_EQ(otherChanges, 1);
    EXPECT_EQ(Changes, 0);
    EXPECT_EQ(Text(), "first");

    // A refresh binds them too.
    E().UpdateEnvironment();
    E().SetCPAbsolute(0);
    Dialogs.PressReplace("first", "1st", frReplaceAll);
    EXPECT_EQ(Text(), "1st");

    // The editor that does not own them goes: this editor keeps them.
    other.reset();
    E().SetCPAbsolute(0);
    Dialogs.PressReplace("1st", "one", frReplaceAll);
    EXPECT_EQ(Text(), "one");

    // The owner goes: every handler of both dialogs is cleared; the dialogs outlive it.
    E().ShowFindDialog();
    Edit.reset();
    for (TFindDialog* d : {static_cast<TFindDialog*>(Shared().Find), static_cast<TFindDialog*>(Shared().Replace)}) {
        EXPECT_FALSE(d->OnFind);
        EXPECT_FALSE(d->OnClose);
    }
    EXPECT_FALSE(Shared().Replace->OnReplace);
    Dialogs.PressFind("one", frDown);
    Dialogs.PressClose();
}

TEST_F(RichTextTest, ClosingADialogEndsMouseTrackingWithoutHarm) {
    Show();
    Load("text");
    E().ShowFindDialog();
    Dialogs.PressClose();
    EXPECT_EQ(Dialogs.ShownFind, nullptr);
    EXPECT_EQ(Text(), "text");
}


namespace {

// Absolute positions of every occurrence of `what` in a '|'-joined text (a '|' counts one).
std::vector<int> Occurrences(const std::string& text, const std::string& what) {
    std::vector<int> out;
    for (std::size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) out.push_back(int(p));
    return out;
}

}  // namespace

TEST_F(RichTextTest, FindNextWalksEveryHitOnceDownAndUpThroughWrappedLinesAndCells) {
    Show(200, 300);
    std::string body;
    for (int i = 0; i < 12; ++i) body += "word cat word ";
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard cat start\\par " + body +
         "\\par\\trowd\\cellx1500\\cellx3000\\intbl a cat\\cell cat b\\cell\\row\\pard end cat\\par}");
    const std::string text = Text();
    SCOPED_TRACE(text);
    const std::vector<int> hits = Occurrences(text, "cat");
    E().ShowFindDialog();
    std::vector<int> down, up;
    for (std::size_t i = 0; i < hits.size(); ++i) {
        Dialogs.PressFind("cat", frDown);
        ASSERT_EQ(Selected(), "cat") << i;
        down.push_back(E().GetSelStart());
    }
    Dialogs.AnswerShowMessage();
    Dialogs.PressFind("cat", frDown);
    EXPECT_EQ(Dialogs.Calls.back().Kind, dkShowMessage);
    EXPECT_EQ(down, hits);
    for (std::size_t i = 0; i < hits.size(); ++i) {
        Dialogs.PressFind("cat", 0);
        ASSERT_EQ(Selected(), "cat") << i;
        up.push_back(E().GetSelStart());
    }
    std::reverse(up.begin(), up.end());
    EXPECT_EQ(up, hits);
    const std::size_t calls = Dialogs.Calls.size();
    Dialogs.AnswerShowMessage();
    Dialogs.PressFind("cat", 0);
    EXPECT_EQ(Dialogs.Calls.size(), calls + 1);
    EXPECT_EQ(Changes, 0);
}

TEST_F(RichTextTest, ReplaceAllWithLongerShorterAndEmptyTextsEndsAndUndoesInOneStep) {
    struct Case { std::string text, find, repl; int cursor; std::string want; };
    // A replacement that holds the search text (or makes a new hit with what follows) is
    // passed over, never searched again.
    const Case cases[] = {
        {"a ab a|a", "a", "aa", 0, "aa aab aa|aa"},
        {"a ab a|a", "a", "", 0, " b |"},
        {"xa ab a|a", "a", "XYZ", 2, "xa XYZb XYZ|XYZ"},
        {"aaaa", "aa", "a", 0, "aa"},
        {"cat Cat CAT", "cat", "dog", 0, "dog dog dog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + c.find + "->" + c.repl);
        Load(c.text);
        E().SetCPAbsolute(c.cursor);
        E().ShowReplaceDialog();
        Dialogs.PressReplace(c.find, c.repl, frReplaceAll);
        EXPECT_EQ(Text(), c.want);
        EXPECT_EQ(Changes, 1);
        E().Undo();
        EXPECT_EQ(Text(), c.text);
    }
}

TEST_F(RichTextTest, ReplaceOneAtATimeWithEmptyAndLongerTextsUndoesStepByStep) {
    Show();
    Load("aa bb aa bb aa");
    E().ShowReplaceDialog();
    Dialogs.PressFind("aa", 0);
    Dialogs.PressReplace("aa", "", frReplace);
    EXPECT_EQ(Text(), " bb aa bb aa");
    Dialogs.PressReplace("aa", "", frReplace);
    EXPECT_EQ(Selected(), "aa");
    Dialogs.PressReplace("aa", "", frReplace);
    EXPECT_EQ(Text(), " bb  bb aa");
    Dialogs.PressReplace("aa", "LONGER", frReplace);
    EXPECT_EQ(Selected(), "aa");
    Dialogs.PressReplace("aa", "LONGER", frReplace);
    EXPECT_EQ(Text(), " bb  bb LONGER");
    EXPECT_EQ(Selected(), "LONGER");
    EXPECT_EQ(Changes, 3);
    E().Undo();
    EXPECT_EQ(Text(), " bb  bb aa");
    E().Undo();
    EXPECT_EQ(Text(), " bb aa bb aa");
    E().Undo();
    EXPECT_EQ(Text(), "aa bb aa bb aa");
}

TEST_F(RichTextTest, ReplaceAllThatTakesTheSelectedHitFirstIsStillOneUndoStep) {
    Show();
    Load("x cat cat|cat cats");
    E().ShowReplaceDialog();
    E().SetCPAbsolute(1);
    Dialogs.PressFind("cat", 0);
    ASSERT_EQ(E().GetSelStart(), 2);
    Dialogs.PressReplace("cat", "dog", frReplaceAll | frWholeWord | frMatchCase);
    EXPECT_EQ(Text(), "x dog dog|dog cats");
    EXPECT_EQ(Changes, 1);
    E().Undo();
    EXPECT_EQ(Text(), "x cat cat|cat cats") << "one undo gives the selected hit back with the rest";
}

TEST_F(RichTextTest, ReplaceAllReachesTableCellsAndUndoGivesThemBack) {
    Show();
    Load("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard cat\\par\\trowd\\cellx1500\\cellx3000\\intbl a cat\\cell cat b\\cell\\row\\pard end cat\\par}");
    const std::string before = Text();
    E().ShowReplaceDialog();
    Dialogs.PressReplace("cat", "lion", frReplaceAll);
    std::string want = before;
    for (std::size_t p = 0; (p = want.find("cat", p)) != std::string::npos; p += 4) want.replace(p, 3, "lion");
    EXPECT_EQ(Text(), want);
    E().Undo();
    EXPECT_EQ(Text(), before);
}

TEST_F(RichTextTest, CommandsGivenWhileAReplaceAllRunsWaitForIt) {
    // A long replace-all lets the event loop run (to see Esc); the undo command, the
    // dialogs' buttons, a file opened and changes given then must neither stop it half-way,
    // nor start it again from the cursor over what it already wrote, nor leave a step that
    // undo cannot give back.
    wptest::TFakeClipboard clip;
    Show();
    std::string line;
    for (int i = 0; i < 40; ++i) line += "ab ";
    const std::string before = line + "|" + line;
    std::string after = before;
    for (std::size_t p = 0; (p = after.find("ab", p)) != std::string::npos; p += 4) after.replace(p, 2, "abab");
    struct Case {
        const char* name;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"undo", [&] { E().Undo(); }},
        {"find next", [&] { Dialogs.PressFind("ab", frDown); }},
        {"replace", [&] { Dialogs.PressReplace("ab", "abab", frReplace); }},
        {"replace all", [&] { Dialogs.PressReplace("ab", "abab", frReplaceAll); }},
        // Opening a file then would mix it into this text and name it after that file.
        {"open a file", [&] {
             E().LoadFromFile(Path("other.txt"));
             EXPECT_EQ(E().GetIOResult(), wpioRefused);
         }},
        // Changes given then would be written into the middle of the walk and its step.
        {"paste", [&] {
             TClipboardContent text;
             text.Text = "ab pasted";
             clip.SetContent(text);
             E().PasteFromClipboard();
         }},
        {"insert a table", [&] { E().InsertTable(2, 2, nullptr, true); }},
        {"set a text", [&] { E().SetTextFromBuffer("other text"); }},
        {"Ctrl+V", [&] {
             TClipboardContent text;
             text.Text = "ab pasted";
             clip.SetContent(text);
             QTest::keyClick(Edit.get(), Qt::Key_V, Qt::ControlModifier);
         }},
        // A move whose deletion the walk refuses must not drop a copy into the text.
        {"drag selected text", [&] {
             T().SetSelection(0, 5);
             E().MouseDown(mbLeft, ssLeft, 8, 8);
             ASSERT_TRUE(E().DragPending);
             E().MouseMove(ssLeft, 20, 10);
             E().MouseMove(ssLeft, 150, 8);
             E().MouseUp(mbLeft, 0, 150, 8);
         }},
    };
    WriteFile(Path("other.txt"), "other file");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(before);
        int presses = 0;
        Loop.OnProcessMessages = [&] {
            if (presses++ == 0) c.press();
        };
        E().ShowReplaceDialog();
        Dialogs.PressReplace("ab", "abab", frReplaceAll);
        Loop.OnProcessMessages = nullptr;
        EXPECT_GT(presses, 0) << "the loop ran while replacing";
        EXPECT_EQ(Text(), after);
        EXPECT_EQ(Changes, 1);
        EXPECT_EQ(E().CurrentFileName(), "");
        E().Undo();
        EXPECT_EQ(Text(), before);
    }
}
