/*
 * Checks the file helpers in two ways. Those that work on text alone, such as splitting, joining,
 * name checks and masks, run through tables of input and expected answer. Those that touch the
 * disk work inside a temporary directory of their own, where the tests compare file contents and
 * permissions and count the directory's entries. That count is what reveals a temporary file left
 * behind by a failed replace or copy.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Files.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/TestSupport.h"

namespace {

// Only the last dot after the last separator of either kind counts, so the dot in my.dir is
// ignored and a.tar.gz gives .gz. A name that starts with its only dot is extension as a whole.
TEST(Files, ExtractFileExtTakesTheNamePartOnly) {
    const struct {
        const char* in;
        const char* ext;
    } cases[] = {{"a.Htm", ".Htm"}, {"dir.x/page", ""},  {"C:\\my.dir\\page", ""}, {"C:\\my.dir\\p.rtf", ".rtf"},
                 {"noext", ""},     {"a.tar.gz", ".gz"}, {"dir/.hidden", ".hidden"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ExtractFileExt(c.in), c.ext) << c.in;
}

// Counts files, directories and links directly inside dir, without descending. A missing directory
// raises.
int entriesIn(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

TEST(Files, AtomicReplaceKeepsTheOldFileUnlessTheWriteSucceeded) {
    wptest::TempDir dir;
    const std::string target = dir.file("doc.txt");
    const auto writeNew = [](TStream& s) {
        s.WriteString("new bytes");
        return true;
    };
    // The two ways a write can fail: the callback answers false, which is not an error for the
    // caller, or it raises, and then its own exception comes through. Both write some bytes first,
    // so there is partial output to discard.
    const struct {
        const char* what;
        std::function<bool(TStream&)> write;
        bool raises;
    } failures[] = {
        {"answers false", [](TStream& s) { s.WriteString("partial"); return false; }, false},
        {"raises", [](TStream& s) -> bool { s.WriteString("partial"); throw EWriteError("disk full"); }, true},
    };
    for (const auto& f : failures) {
        wptest::writeFile(target, "old bytes");
        if (f.raises) EXPECT_THROW(atomicReplace(target, f.write), EWriteError);
        else atomicReplace(target, f.write);
        EXPECT_EQ(wptest::readFile(target), "old bytes") << f.what;
        EXPECT_EQ(entriesIn(dir.path()), 1) << f.what << ": no temporary file is left";
    }
    ::chmod(target.c_str(), 0640);
    // The mode set just above is one the new file has to take over from the old, since a
    // replacement is a different file with permissions of its own.
    atomicReplace(target, writeNew);
    EXPECT_EQ(wptest::readFile(target), "new bytes");
    EXPECT_EQ(entriesIn(dir.path()), 1);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the replacement keeps the permissions";

    // A file that did not exist is created; a link's file is replaced, the link stays.
    atomicReplace(dir.file("fresh.txt"), writeNew);
    EXPECT_EQ(wptest::readFile(dir.file("fresh.txt")), "new bytes");
    std::filesystem::create_symlink(target, dir.file("link.txt"));
    // Replacing the link itself would leave the target with its previous text, so both the link
    // and the content behind it are checked.
    atomicReplace(dir.file("link.txt"), [](TStream& s) {
        s.WriteString("through the link");
        return true;
    });
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(wptest::readFile(target), "through the link");
    // A directory that does not exist raises and creates nothing.
    EXPECT_THROW(atomicReplace(dir.file("no/such/file"), writeNew), EFCreateError);
}

// Both slash and backslash separate, whichever comes last, because stored paths may use either.
// The directory part keeps its separator, so directory and name joined give the path again.
TEST(Files, NamesSplitAtEitherSeparator) {
    struct Case { const char* path; const char* name; const char* dir; };
    const Case cases[] = {
        {"C:\\pics\\a.bmp", "a.bmp", "C:\\pics\\"},
        {"/home/u/page.htm", "page.htm", "/home/u/"},
        {"mixed/dir\\x.gif", "x.gif", "mixed/dir\\"},
        {"bare.wav", "bare.wav", ""},
        {"dir/", "", "dir/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(bareFileName(c.path), c.name) << c.path;
        EXPECT_EQ(ExtractFilePath(c.path), c.dir) << c.path;
    }
    EXPECT_EQ(UpperCase(ExtractFileExt("a.Htm")), ".HTM");

    struct Join { const char* dir; const char* name; const char* joined; };
    // Exactly one separator ends up between the parts, even for /data// and /Cache. An empty
    // directory adds none, or the relative name Cache would turn into /Cache at the root.
    const Join joins[] = {
        {"/data", "Cache", "/data/Cache"}, {"/data/", "Cache", "/data/Cache"}, {"/data//", "/Cache", "/data/Cache"},
        {"", "Cache", "Cache"}, {"/", "etc", "/etc"}, {"C:\\pics\\", "a.bmp", "C:\\pics\\a.bmp"},
    };
    for (const Join& j : joins) EXPECT_EQ(joinPath(j.dir, j.name), j.joined) << j.dir << " + " << j.name;
    EXPECT_EQ(IncludeTrailingPathDelimiter("/data"), "/data/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/data/"), "/data/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\x\\"), "C:\\x\\");
    // An empty path stays empty for the same reason: a lone separator would mean the root
    // directory.
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "");
}

TEST(Files, SafeFileNamesNameOneEntryOfTheirDirectory) {
    struct Case { std::string name; bool safe; };
    // Dots are refused only when they are the whole name, so a..b passes. Control characters and
    // 7F are refused, but bytes such as A1 are letters in the single-byte Thai code page and must
    // pass, which a comparison of signed chars could get wrong. The name is a std::string so that
    // a case can carry a zero byte.
    const Case cases[] = {
        {"Flowers", true}, {"\xA1\xA2 b.wav", true}, {"a..b", true}, {".hidden", true},
        {"", false}, {".", false}, {"..", false}, {"..\\..\\x", false}, {"a/b", false},
        {"C:x", false}, {"tab\there", false}, {std::string("nul\0", 4), false}, {"del\x7F", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSafeFileName(c.name), c.safe) << c.name;
}

TEST(Files, TheProgramDirectoryIsTheExecutablesWithASeparator) {
    const std::string dir = ProgramDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(DirectoryExists(dir));
    // Relies on the test executable being called test_platform_core; renaming the build target
    // means changing this line.
    EXPECT_TRUE(FileExists(dir + "test_platform_core"));
}

TEST(Files, ExistsCreateRemoveDelete) {
    wptest::TempDir dir;
    const std::string sub = dir.file("Category");
    const std::string file = dir.file("a.txt");
    EXPECT_FALSE(DirectoryExists(sub));
    EXPECT_TRUE(CreateDir(sub));
    EXPECT_FALSE(CreateDir(sub));                 // exists already
    EXPECT_FALSE(CreateDir(dir.file("x/y")));     // one level only
    EXPECT_TRUE(DirectoryExists(sub));
    EXPECT_FALSE(FileExists(sub));                // a directory is not a file
    wptest::writeFile(file, "x");
    wptest::writeFile(sub + "/in.gif", "x");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    // These helpers answer false and do not raise when the entry is of the wrong kind, not empty
    // or already gone, so callers have to look at the result.
    EXPECT_FALSE(RemoveDir(sub));                 // not empty
    EXPECT_FALSE(DeleteFile(sub));                // not a file
    EXPECT_TRUE(DeleteFile(sub + "/in.gif"));
    EXPECT_FALSE(DeleteFile(sub + "/in.gif"));
    EXPECT_TRUE(RemoveDir(sub));
    EXPECT_TRUE(DeleteFile(file));
    EXPECT_FALSE(FileExists(file));
}

TEST(Files, CopyFileNeverHarmsTheTarget) {
    wptest::TempDir dir;
    const std::string src = dir.file("src.wav");
    const std::string dst = dir.file("dst.wav");
    // The length of 9 counts the zero byte between RIFF and data, so a copy that treated the
    // content as text would come out short.
    wptest::writeFile(src, std::string("RIFF\0data", 9));
    ::chmod(src.c_str(), 0640);

    // The third argument means fail if the target exists: true protects an existing file, false
    // overwrites it.
    EXPECT_TRUE(CopyFile(src, dst, true));
    EXPECT_EQ(wptest::readFile(dst), wptest::readFile(src));
    struct stat st {};
    ASSERT_EQ(::stat(dst.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // Without overwriting, an existing target keeps its bytes.
    wptest::writeFile(dst, "kept");
    EXPECT_FALSE(CopyFile(src, dst, true));
    EXPECT_EQ(wptest::readFile(dst), "kept");
    // A missing source or a directory as source fails and leaves the target.
    EXPECT_FALSE(CopyFile(dir.file("missing"), dst, false));
    EXPECT_FALSE(CopyFile(dir.path(), dst, false));
    EXPECT_EQ(wptest::readFile(dst), "kept");
    // Overwriting replaces it whole.
    EXPECT_TRUE(CopyFile(src, dst, false));
    EXPECT_EQ(wptest::readFile(dst), wptest::readFile(src));
    // Into a missing directory: false, and no file is left behind anywhere.
    EXPECT_FALSE(CopyFile(src, dir.file("none/dst.wav"), true));
    // Just the source and the target remain, after the failed copies as well as the good ones.
    EXPECT_EQ(entriesIn(dir.path()), 2);
}

TEST(Files, MasksAndFiltersIgnoreCase) {
    struct Case { const char* name; const char* filter; bool match; };
    // Spaces around the masks are dropped, and a filter without a mask matches nothing. The
    // pattern *.* also accepts a name without a dot. For abcabd and *abd the star first stops at
    // the leading ab, fails on c, and has to try again further on.
    const Case cases[] = {
        {"rose.gif", "*.GIF; *.JPG;*.BMP", true},
        {"ROSE.JPG", "*.GIF; *.JPG;*.BMP", true},
        {"rose.png", "*.GIF; *.JPG;*.BMP", false},
        {"rose.gif.txt", "*.gif", false},
        {"noext", "*.*", true},
        {"a.wav", "*.wav; *.mid", true},
        {"a.mid", "*.wav; *.mid", true},
        {"a.b", "?.b", true},
        {"ab.b", "?.b", false},
        {"abcabd", "*abd", true},
        {"x", "", false},
        {"x", " ; ", false},
        {"\xA1.GIF", "*.gif", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesFilter(c.name, c.filter), c.match) << c.name << " / " << c.filter;
    // Thirty stars against sixty letters would take a plain recursive matcher an exponential
    // number of steps.
    EXPECT_FALSE(MatchesMask(std::string(60, 'a'), std::string(30, '*') + "b"));   // no blow-up, no match

    wptest::TempDir dir;
    for (const char* n : {"b.gif", "A.GIF", "c.jpg", "d.txt"}) wptest::writeFile(dir.file(n), "x");
    // A directory whose name fits the mask, to show that FindFiles returns files only.
    CreateDir(dir.file("sub.gif"));
    EXPECT_EQ(FindFiles(dir.path(), "*.GIF;*.jpg"), (std::vector<std::string>{"A.GIF", "b.gif", "c.jpg"}));
    EXPECT_EQ(FindFiles(dir.file("missing"), "*.*"), std::vector<std::string>{});
}

}  // namespace

namespace {

TEST(Files, AtomicReplaceRefusesAFileTheUserMayNotWrite) {
    wptest::TempDir dir;
    const std::string target = dir.file("locked.txt");
    wptest::writeFile(target, "keep");
    // The user's own file in a folder the user may write to: only the file's bits refuse.
    ::chmod(dir.path().c_str(), 0777);
    // The test may run as root, whom permission bits do not stop, so the file changes owner and
    // the attempt below is made as an ordinary user. The folder stays writable because renaming
    // over a file needs rights on the folder only; the refusal must come from looking at the
    // file's own mode.
    wptest::handToOrdinaryUser(target);
    ::chmod(target.c_str(), 0444);
    bool called = false;
    {
        wptest::TAsOrdinaryUser user;
        // The callback sets the flag and answers true, so the check after the block shows that the
        // refusal came before anything was written.
        EXPECT_THROW(atomicReplace(target, [&](TStream&) { return called = true; }), EFCreateError);
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(wptest::readFile(target), "keep");
    EXPECT_EQ(entriesIn(dir.path()), 1);
}

}  // namespace
