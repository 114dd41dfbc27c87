/*
 * Checks the word list from file to memory and back: loading, the limit on entries, adding,
 * deleting and saving. Files are written enciphered into a temporary directory, and saved ones are
 * compared byte for byte with enciphered text. Message boxes are answered from a script, so an
 * answer must be queued before the call that asks; the recorded calls then show which messages
 * appeared. The last tests cover saves that must not go through, one for want of a directory and
 * one because the file could not be read before.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/WordList.h"
#include "platform/core/Files.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"

namespace {

// Serves for both input files and expected bytes, so the comparisons need EncryptString to give
// the same result for the same text and key.
std::string enciphered(const std::string& plain) {
    return EncryptString(plain, CipherSettings().DataFileKey);
}

// Counts down, so file order differs from sorted order: 3 gives w3, w2, w1. The line w1 is
// therefore the last one and the first to go when the limit cuts.
std::string numberedLines(int n) {
    std::string s;
    for (int i = n; i >= 1; --i) s += "w" + std::to_string(i) + "\r\n";
    return s;
}

}  // namespace

TEST(WordList, LoadsTrimmedSortedWordsAndSavesTheSameBytes) {
    wptest::TScriptedDialogs dialogs;
    wptest::TempDir dir;
    const std::string path = dir.file(TWordList::FileName);
    wptest::writeFile(path, enciphered("  zeta \r\n\tAlpha\r\n\r\nbeta\r\n"));
    TWordList list;
    list.LoadAllWords(path);
    // The blank third line counts as an entry and sorts to the front, while the line end after
    // "beta" does not start a fifth.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Word(0), "");
    EXPECT_EQ(list.Word(1), "Alpha");
    EXPECT_EQ(list.Word(2), "beta");
    EXPECT_EQ(list.Word(3), "zeta");
    EXPECT_TRUE(dialogs.Calls.empty());
    list.UpdateAndSaveAllWords(path);
    // The saved text is the trimmed, sorted list, so it differs from the file that was loaded; the
    // empty entry becomes a bare line end at the start.
    EXPECT_EQ(wptest::readFile(path), enciphered("\r\nAlpha\r\nbeta\r\nzeta\r\n"));
    EXPECT_FALSE(FileExists(dir.file("~QVWORDS.QVW")));
}

TEST(WordList, TheLimitDropsLinesPast120WithOneMessage) {
    struct Case {
        int lines;
        int loaded;
        bool message;
    } cases[] = {{120, 120, false}, {121, 120, true}, {300, 120, true}, {0, 0, false}};
    for (const Case& c : cases) {
        wptest::TScriptedDialogs dialogs;
        wptest::TempDir dir;
        const std::string path = dir.file(TWordList::FileName);
        wptest::writeFile(path, enciphered(numberedLines(c.lines)));
        // An answer is queued only where a message is due: 120 lines just fit, 121 are one too
        // many.
        if (c.message) dialogs.AnswerMessage(mrOk);
        TWordList list;
        list.LoadAllWords(path);
        EXPECT_EQ(list.Count(), c.loaded) << c.lines;
        ASSERT_EQ(dialogs.Calls.size(), c.message ? 1u : 0u) << c.lines;
        if (c.message) {
            EXPECT_EQ(dialogs.Calls[0].Text, WordLimitMessage);
            EXPECT_EQ(dialogs.Calls[0].Type, mtWarning);
            // The first 120 lines of the file, not the first 120 in sorted order.
            EXPECT_GE(list.Words().IndexOf("w" + std::to_string(c.lines)), 0);
            // With 121 lines, w121 to w2 stay and w1 is dropped. Sorting before the cut would have
            // kept w1, which comes first in that order.
            EXPECT_LT(list.Words().IndexOf("w1"), 0);
        }
    }
}

TEST(WordList, AMissingFileOrADirectoryInItsPlaceIsAnEmptyList) {
    wptest::TempDir dir;
    {
        wptest::TScriptedDialogs dialogs;
        TWordList list;
        list.LoadAllWords(dir.file("QVWORDS.QVW"));
        EXPECT_EQ(list.Count(), 0);
        EXPECT_TRUE(dialogs.Calls.empty());
    }
    {
        // A directory in the file's place cannot be read as a file.
        ASSERT_TRUE(CreateDir(dir.file("QVWORDS.QVW")));
        wptest::TScriptedDialogs dialogs;
        TWordList list;
        list.LoadAllWords(dir.file("QVWORDS.QVW"));
        EXPECT_EQ(list.Count(), 0);
        EXPECT_TRUE(dialogs.Calls.empty()) << "not a file: treated as missing";
    }
}

TEST(WordList, SaveWordCutsAtLineEndsRefusesDuplicatesInAnyCaseAndTheLimit) {
    wptest::TScriptedDialogs dialogs;
    TWordList list;
    EXPECT_TRUE(list.SaveWord("  Hello world\r\nsecond line"));
    // The text is cut at its first line break and the blanks around it are trimmed.
    EXPECT_EQ(list.Word(0), "Hello world");
    EXPECT_FALSE(list.SaveWord(""));
    // Nothing is left before the break, so this is refused like the empty text, without a message.
    EXPECT_FALSE(list.SaveWord("\r\nafter a break"));
    EXPECT_TRUE(dialogs.Calls.empty());

    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(list.SaveWord("HELLO WORLD"));
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    // The message quotes the spelling just entered, not the stored "Hello world".
    EXPECT_EQ(dialogs.Calls[0].Text, "HELLO WORLD already exists.");
    EXPECT_EQ(list.Count(), 1);

    // Starts at 1 because "Hello world" already takes one place, so MaxWords - 1 more words fill
    // the list exactly.
    for (int i = 1; i < TWordList::MaxWords; ++i) ASSERT_TRUE(list.SaveWord("w" + std::to_string(i)));
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(list.SaveWord("one too many"));
    EXPECT_EQ(dialogs.Calls.back().Text, WordLimitMessage);
    EXPECT_EQ(list.Count(), TWordList::MaxWords);
}

TEST(WordList, DeletingOneEntryOrAllAfterAYes) {
    wptest::TScriptedDialogs dialogs;
    TWordList list;
    list.SaveWord("b");
    list.SaveWord("a");
    // The words were added as b, a but are kept sorted, so index 1 is "b". Index 5 lies past the
    // end and changes nothing.
    list.DeleteWordAt(1);
    list.DeleteWordAt(5);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Word(0), "a");
    dialogs.AnswerMessage(mrNo);
    EXPECT_FALSE(list.DeleteAllWords());
    EXPECT_EQ(list.Count(), 1);
    dialogs.AnswerMessage(mrYes);
    EXPECT_TRUE(list.DeleteAllWords());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(dialogs.Calls[0].Text, DeleteAllWordsQuestion);
    EXPECT_EQ(dialogs.Calls[0].Buttons, mbYes | mbNo);
}

TEST(WordList, ASaveThatCannotWriteRaisesAndCreatesNothing) {
    wptest::TScriptedDialogs dialogs;
    wptest::TempDir dir;
    TWordList list;
    list.SaveWord("kept");
    // The target's directory does not exist: the save raises and writes nothing.
    EXPECT_ANY_THROW(list.UpdateAndSaveAllWords(dir.file("missing/QVWORDS.QVW")));
    EXPECT_FALSE(DirectoryExists(dir.file("missing")));
}

TEST(WordList, AFileThatCouldNotBeReadIsNeverOverwritten) {
    wptest::TScriptedDialogs dialogs;
    wptest::TempDir dir;
    const std::string path = dir.file(TWordList::FileName);
    const std::string words = enciphered("kept\r\nwords\r\n");
    wptest::writeFile(path, words);
    // The user's own file, which the user may write but not read.
    ::chmod(dir.path().c_str(), 0777);
    // The open directory and the owner's write permission leave the save free to replace the file,
    // so unchanged bytes at the end show that the list itself held back.
    wptest::handToOrdinaryUser(path);
    ASSERT_EQ(chmod(path.c_str(), S_IWUSR), 0);
    dialogs.AnswerMessage(mrOk);
    TWordList list;
    {
        // Reading has to be tried as an ordinary user, since permission bits do not stop root.
        wptest::TAsOrdinaryUser user;
        list.LoadAllWords(path);
        EXPECT_EQ(list.Count(), 0);
        ASSERT_EQ(dialogs.Calls.size(), 1u);
        EXPECT_EQ(dialogs.Calls[0].Type, mtError);
        list.SaveWord("new");
        // This save returns without raising, although it leaves the file as it was.
        list.UpdateAndSaveAllWords(path);
    }
    ASSERT_EQ(chmod(path.c_str(), S_IRUSR | S_IWUSR), 0);
    EXPECT_EQ(wptest::readFile(path), words);
    // Once the file reads again, the list is the file's and is saved as usual.
    list.LoadAllWords(path);
    // Two entries, not three: loading again replaces the list, so "new" from the failed round is
    // gone and does not reach the file below.
    ASSERT_EQ(list.Count(), 2);
    list.SaveWord("more");
    list.UpdateAndSaveAllWords(path);
    EXPECT_EQ(wptest::readFile(path), enciphered("kept\r\nmore\r\nwords\r\n"));
}
