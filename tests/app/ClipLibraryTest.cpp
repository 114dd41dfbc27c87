/*
 * Checks the clip-picture library without its dialog: categories are directories under QVImage,
 * and an encrypted catalogue file beside that directory lists their names. The tests call the
 * commands behind the buttons and compare the messages, the directories and the decrypted
 * catalogue. Replies are taken in the order in which they were queued, so each test queues them in
 * the order the command asks. A second library object on the same path plays the part of the
 * program's next run.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ClipLibrary.h"
#include "platform/core/Files.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"

namespace {

// GoogleTest builds this anew for each test, so no test sees another's files or replies. The
// QVImage directory is not made here; tests that need it create it themselves or through a
// category.
struct Library : ::testing::Test {
    wptest::TempDir app;
    wptest::TScriptedDialogs dialogs;
    std::string root() const { return app.file("QVImage"); }
    std::string catalogue() const { return wptest::readFile(app.file("QVIMAGE.QVW")); }
    // Uses the key from the program's own settings, so the checks can compare plain text: one name
    // a line, each ended by CR LF.
    std::string plain(const std::string& cipher) const {
        return DecryptString(cipher, CipherSettings().DataFileKey);
    }
    // Counts files and directories alike, hidden ones included, but not what lies deeper. It
    // throws when dir does not exist.
    std::size_t entries(const std::string& dir) const {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            (void)e;
            ++n;
        }
        return n;
    }
};

}  // namespace

TEST_F(Library, WithoutACatalogueTheListIsEmptyAndANewCategoryIsWrittenAtOnce) {
    // The trailing slash is deliberate: the path must work with it as well as without it, as in
    // the other tests.
    TClipLibrary lib(app.path() + "/");
    EXPECT_EQ(lib.Categories().GetCount(), 0);
    dialogs.AnswerInput(" Animals ");
    // The blanks around the typed name are gone from the result, the directory and the catalogue.
    EXPECT_EQ(lib.NewCategoryCommand(), std::optional<std::string>("Animals"));
    EXPECT_EQ(dialogs.Calls[0].Caption, "New Category");
    EXPECT_EQ(dialogs.Calls[0].Text, "Type Category name");
    EXPECT_TRUE(DirectoryExists(root() + "/Animals"));
    // Read while lib still lives, so the catalogue cannot have waited for the destructor.
    EXPECT_EQ(plain(catalogue()), "Animals\r\n");

    // The next run lists it; a name differing in case counts as existing.
    TClipLibrary next(app.path());
    ASSERT_EQ(next.Categories().GetCount(), 1);
    dialogs.AnswerInput("animals");
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(next.NewCategoryCommand().has_value());
    EXPECT_EQ(dialogs.Calls.back().Text, "animals category already exists");
    EXPECT_EQ(dialogs.Calls.back().Type, mtError);
    dialogs.AnswerInput(std::nullopt);   // Cancel: the empty default, nothing happens
    EXPECT_FALSE(next.NewCategoryCommand().has_value());
    EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(Library, CategoryNamesThatWouldLeaveTheLibraryAreRefused) {
    // Made beforehand so that the count of its entries below has a directory to read.
    ASSERT_TRUE(CreateDir(root()));
    TClipLibrary lib(app.path());
    // The cases cover the directory itself and its parent, both kinds of slash, a colon and a
    // control character (the \t is a tab). Each takes two replies: the name, then the OK for the
    // error.
    for (const char* bad : {"..", ".", "../x", "a/b", "a\\b", "c:d", "tab\there"}) {
        dialogs.AnswerInput(bad);
        dialogs.AnswerMessage(mrOk);
        EXPECT_FALSE(lib.NewCategoryCommand().has_value()) << bad;
        EXPECT_EQ(dialogs.Calls.back().Text, "Cannot create new category.") << bad;
    }
    EXPECT_EQ(entries(root()), 0u);
    EXPECT_EQ(entries(app.path()), 1u);   // only the root: nothing outside it, no catalogue

    // A catalogue that names such a directory never lists it, so it cannot be deleted.
    wptest::writeFile(app.file("QVIMAGE.QVW"), EncryptString("..\r\nok\r\n\r\na/b\r\n", CipherSettings().DataFileKey));
    // Reads the catalogue again into the living object. Of its four lines, "..", "ok", an empty
    // one and "a/b", only "ok" is kept.
    lib.ShowSubjectList();
    ASSERT_EQ(lib.Categories().GetCount(), 1);
    EXPECT_EQ(lib.Categories().Get(0), "ok");
    // The question comes before the name is turned down, so Yes is queued first and then the OK
    // for the error.
    dialogs.AnswerMessage(mrYes);
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(lib.DeleteCategoryCommand(".."));
    EXPECT_EQ(dialogs.Calls.back().Text, "Category cannot delete.");
    // Under the root, ".." would be the application directory, which holds the root itself.
    EXPECT_TRUE(DirectoryExists(root()));
}

TEST_F(Library, AnExistingDirectoryIsTakenAndTheRootIsMadeWhenMissing) {
    TClipLibrary lib(app.path());
    EXPECT_TRUE(lib.createNewCategory("Birds"));   // the root did not exist
    // Made behind the library's back: a directory that exists on disk but not in the catalogue is
    // adopted without an error.
    ASSERT_TRUE(CreateDir(root() + "/Trees"));
    EXPECT_TRUE(lib.createNewCategory("Trees"));
    EXPECT_TRUE(dialogs.Calls.empty());
    EXPECT_EQ(plain(catalogue()), "Birds\r\nTrees\r\n");
}

TEST_F(Library, DeletingACategoryRemovesItsPicturesAndFailsOnOtherFiles) {
    TClipLibrary lib(app.path());
    ASSERT_TRUE(lib.createNewCategory("a"));
    ASSERT_TRUE(lib.createNewCategory("b"));
    // The contents are single letters and not real pictures, so what gets deleted is decided by
    // the names, whatever the case of the extension.
    wptest::writeFile(root() + "/a/x.JPG", "j");
    wptest::writeFile(root() + "/a/y.gif", "g");
    wptest::writeFile(root() + "/b/z.bmp", "b");
    wptest::writeFile(root() + "/b/notes.txt", "t");

    dialogs.AnswerMessage(mrYes);
    EXPECT_TRUE(lib.DeleteCategoryCommand("a"));
    EXPECT_EQ(dialogs.Calls[0].Text, "Do you want to remove a category? This category will be remove.");
    EXPECT_FALSE(DirectoryExists(root() + "/a"));

    dialogs.AnswerMessage(mrYes);
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(lib.DeleteCategoryCommand("b"));
    EXPECT_EQ(dialogs.Calls.back().Text, "Category cannot delete.");
    // A refused delete is not undone: the pictures go first, and only then does the leftover
    // notes.txt keep the directory, and with it the catalogue entry.
    EXPECT_FALSE(FileExists(root() + "/b/z.bmp"));
    EXPECT_TRUE(FileExists(root() + "/b/notes.txt"));
    EXPECT_EQ(plain(catalogue()), "b\r\n");

    // Even a blank name gets the question first, so two replies are needed here as well.
    dialogs.AnswerMessage(mrYes);
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(lib.DeleteCategoryCommand("  "));
    EXPECT_EQ(dialogs.Calls.back().Text, "Please select category for delete.");
    // After No there is no further message, so one reply is enough.
    dialogs.AnswerMessage(mrNo);
    EXPECT_FALSE(lib.DeleteCategoryCommand("b"));
    EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(Library, ACategoryWhoseDirectoryWentAwayCanStillBeDeleted) {
    {
        TClipLibrary lib(app.path());
        ASSERT_TRUE(lib.createNewCategory("gone"));
        ASSERT_TRUE(lib.createNewCategory("kept"));
    }
    std::filesystem::remove_all(root() + "/gone");
    TClipLibrary lib(app.path());
    // The list comes from the catalogue and not from the directories, so the missing one still
    // counts.
    ASSERT_EQ(lib.Categories().GetCount(), 2);
    dialogs.AnswerMessage(mrYes);
    EXPECT_TRUE(lib.DeleteCategoryCommand("gone"));
    // Only the question was asked: a directory that is already gone counts as deleted.
    EXPECT_EQ(dialogs.Calls.size(), 1u) << "no error after the question";
    EXPECT_EQ(plain(catalogue()), "kept\r\n");
    EXPECT_TRUE(DirectoryExists(root() + "/kept"));
    // Its name is free again.
    EXPECT_TRUE(lib.createNewCategory("gone"));
    EXPECT_TRUE(DirectoryExists(root() + "/gone"));
}

TEST_F(Library, ImportKeepsExistingFilesAndDeletingSelectsAValidPosition) {
    TClipLibrary lib(app.path());
    ASSERT_TRUE(lib.createNewCategory("c"));
    wptest::TempDir src;
    for (const char* n : {"a.gif", "b.jpg", "c.bmp"}) wptest::writeFile(src.file(n), std::string("new ") + n);
    // Takes one of the import's names in advance, with contents that tell the two files apart.
    wptest::writeFile(root() + "/c/b.jpg", "old");
    wptest::writeFile(root() + "/c/.hidden.gif", "h");

    dialogs.AnswerMessage(mrOk);
    lib.ImportCommand("", {src.file("a.gif")});
    EXPECT_EQ(dialogs.Calls.back().Text, "Please select category for import file.");

    // The failed copy is reported by a plain notice, which has its own kind of reply, unlike the
    // question and error boxes.
    dialogs.AnswerShowMessage();
    lib.ImportCommand("c", {src.file("a.gif"), src.file("b.jpg"), src.file("c.bmp")});
    EXPECT_EQ(dialogs.Calls.back().Text, "Cannot copied file.");
    EXPECT_EQ(wptest::readFile(root() + "/c/b.jpg"), "old");
    // c.bmp comes after the clash in the import list and still arrives, so one failed copy does
    // not stop the rest. The hidden GIF is left out of the list.
    EXPECT_EQ(lib.Pictures("c"), (std::vector<std::string>{"a.gif", "b.jpg", "c.bmp"}));

    dialogs.AnswerMessage(mrYes);
    // The return value is the row to select next. With three pictures, deleting row 2 leaves rows
    // 0 and 1, so 1; deleting row 0 of two gives 0; deleting the last one gives -1 for none.
    EXPECT_EQ(lib.DeletePictureCommand("c", 2), 1);   // the last one: the new last is selected
    dialogs.AnswerMessage(mrYes);
    EXPECT_EQ(lib.DeletePictureCommand("c", 0), 0);
    dialogs.AnswerMessage(mrYes);
    EXPECT_EQ(lib.DeletePictureCommand("c", 0), -1);
    dialogs.AnswerMessage(mrYes);
    dialogs.AnswerMessage(mrOk);
    // Passing on the -1 of an empty list is allowed: the question is asked, then the error.
    lib.DeletePictureCommand("c", -1);
    EXPECT_EQ(dialogs.Calls.back().Text, "Please select file for delete.");
    // It was never in the list, so no row could lead to it.
    EXPECT_TRUE(FileExists(root() + "/c/.hidden.gif"));
}

TEST_F(Library, YesNeedsAPreviewedPicture) {
    TClipLibrary lib(app.path());
    dialogs.AnswerMessage(mrOk);
    // A name of blanks alone counts as no picture; a real path comes back unchanged and without a
    // message.
    EXPECT_FALSE(lib.YesCommand("  ").has_value());
    EXPECT_EQ(dialogs.Calls.back().Text, "Cannot insert image. Please select a image from libraly.");
    EXPECT_EQ(lib.YesCommand("/lib/a.gif"), std::optional<std::string>("/lib/a.gif"));
}
