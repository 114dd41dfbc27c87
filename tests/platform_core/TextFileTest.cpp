/*
 * Checks reading and writing of text lines over files and over streams. Reading accepts CR LF, LF
 * or CR as the end of a line and keeps other bytes as they are; writing ends a line with CR LF.
 * Reset opens for input and Rewrite for output, and one object can go through both in turn.
 * Failures surface as EInOutError, for a short write as late as Close.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/TextFile.h"
#include "platform/testing/TestSupport.h"

namespace {

using Lines = std::vector<std::string>;

Lines readAll(TTextFile& f) {
    Lines out;
    while (!f.Eof()) out.push_back(f.ReadLn());
    return out;
}

}  // namespace

TEST(TextFile, ReadsLinesByTheLineRule) {
    struct Case { std::string bytes; Lines lines; };
    // The CR is byte 8192. A reader that forgot it when refilling would take the LF for an extra
    // empty line.
    const std::string longLine(8191, 'x');   // its CR ends the first buffer, the LF starts the next
    // The explicit length 3 keeps the zero byte, where a plain literal would end.
    const Case cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"", {}},
        {"\r\n\r\n", {"", ""}},
        {std::string("\0\xFF\x01", 3) + "\n", {std::string("\0\xFF\x01", 3)}},
        {longLine + "\r\nz", {longLine, "z"}},
    };
    for (const Case& c : cases) {
        TMemoryStream m(c.bytes);
        TTextFile f;
        f.Reset(m);
        EXPECT_EQ(readAll(f), c.lines) << c.bytes.size();
        EXPECT_EQ(f.ReadLn(), "");   // past the end
    }
}

TEST(TextFile, WritesCrLfAndRewriteEmptiesTheFile) {
    wptest::TempDir dir;
    const std::string file = dir.file("list.txt");
    wptest::writeFile(file, "an older and longer content");
    TTextFile f;
    f.Rewrite(file);
    f.WriteLn("one");
    f.Write("tw");
    f.WriteLn("o");
    f.WriteLn();
    f.Close();
    EXPECT_EQ(wptest::readFile(file), "one\r\ntwo\r\n\r\n");
    f.Reset(file);
    // The last entry comes from the bare WriteLn; the final CR LF adds no further line.
    EXPECT_EQ(readAll(f), (Lines{"one", "two", ""}));
}

TEST(TextFile, FailuresRaiseTheInputOutputError) {
    wptest::TempDir dir;
    TTextFile f;
    EXPECT_THROW(f.Reset(dir.file("missing.txt")), EInOutError);
    EXPECT_THROW(f.Rewrite(dir.file("no/such/dir.txt")), EInOutError);
    EXPECT_THROW(f.ReadLn(), EInOutError);        // nothing open
    f.Rewrite(dir.file("out.txt"));
    EXPECT_THROW(f.ReadLn(), EInOutError);        // open for output
    f.Close();

    // A target that takes fewer bytes than written: the write is not reported as done.
    TLimitedStream small(4);
    f.Rewrite(small);
    // These 18 bytes exceed the limit of 4, yet the error is expected only from Close.
    f.WriteLn("longer than four");
    EXPECT_THROW(f.Close(), EInOutError);
    // A failed Close still leaves the object closed.
    EXPECT_FALSE(f.IsOpen());
}

TEST(TextFile, WritesIntoTheStreamOfAnAtomicReplace) {
    wptest::TempDir dir;
    const std::string file = dir.file("page.htm");
    wptest::writeFile(file, "old");
    atomicReplace(file, [](TStream& s) {
        TTextFile out;
        out.Rewrite(s);
        out.WriteLn("<HTML>");
        // Closing here puts the line into the stream before the callback reports success.
        out.Close();
        return true;
    });
    EXPECT_EQ(wptest::readFile(file), "<HTML>\r\n");
}
