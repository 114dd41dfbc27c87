#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/core/Files.h"
#include "platform/testing/TestSupport.h"

namespace {

TEST(Files, ExtractFileExtTakesTheNamePartOnly) {
    const struct {
        const char* in;
        const char* ext;
    } cases[] = {{"a.Htm", ".Htm"}, {"dir.x/page", ""},  {"C:\\my.dir\\page", ""}, {"C:\\my.dir\\p.rtf", ".rtf"},
                 {"noext", ""},     {"a.tar.gz", ".gz"}, {"dir/.hidden", ".hidden"}, {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(ExtractFileExt(c.in), c.ext) << c.in;
}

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
    atomicReplace(dir.file("link.txt"), [](TStream& s) {
        s.WriteString("through the link");
        return true;
    });
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
    EXPECT_EQ(wptest::readFile(target), "through the link");
    // A directory that does not exist raises and creates nothing.
    EXPECT_THROW(atomicReplace(dir.file("no/such/file"), writeNew), EFCreateError);
}

}  // namespace
