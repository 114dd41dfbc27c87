// Plain-text files opened and saved again as users meet them: line ends of every kind,
// no final line end, control and code-page bytes, and files the reader cannot take whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RtfReaderSupport.h"
#include "engine/WPRtfIO.h"
#include "engine/WPRtfStrings.h"
#include "formats/WPRegister.h"
#include "platform/testing/TestSupport.h"

using rtftest::autoFormatText;
using rtftest::parTexts;
using namespace std::string_literals;

namespace {

std::string openAndSave(const std::string& path) {
    auto t = autoFormatText();
    t->LoadFromFile(path);
    EXPECT_EQ(t->IOResult, 0) << path;
    t->SaveToFile(path);
    EXPECT_EQ(t->IOResult, 0) << path;
    return wptest::readFile(path);
}

}  // namespace

// A save writes CR LF for every line end the file had and keeps a missing final line end
// missing; saving what was opened again changes nothing, so no line grows or vanishes over
// many saves.
TEST(PlainTextFile, SavesKeepEveryLineAndNeverGrow) {
    wptest::TempDir dir;
    const struct {
        std::string in, saved;
    } cases[] = {
        {"", ""},
        {"a", "a"},
        {"a\n", "a\r\n"},
        {"a\r\n", "a\r\n"},
        {"a\rb", "a\r\nb"},
        {"\n\n\n", "\r\n\r\n\r\n"},
        {"a\r\n\nb\rc\n", "a\r\n\r\nb\r\nc\r\n"},
        {"\xEF\xBB\xBF" "abc\r\n", "\xEF\xBB\xBF" "abc\r\n"},
        {"a\tb\fc\x1B\x7F\x08\xE9\xFC\xA0\r\n", "a\tb\fc\x1B\x7F\x08\xE9\xFC\xA0\r\n"},
        {std::string(70000, 'x') + "\n", std::string(70000, 'x') + "\r\n"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.file("t.txt");
        wptest::writeFile(path, c.in);
        EXPECT_EQ(openAndSave(path), c.saved) << testing::PrintToString(c.in.substr(0, 40));
        EXPECT_EQ(openAndSave(path), c.saved) << testing::PrintToString(c.in.substr(0, 40));
    }
}

// The reader ends the text at a NUL byte. A file with more than zeros behind one (a UTF-16
// file, a binary file) is not read whole: the load says so, as the string view's load does,
// so nobody saves the few characters read over the file. Closing zeros, as a stream save
// writes them, are no text of their own.
TEST(PlainTextFile, TextBehindANulFailsTheLoad) {
    wptest::TempDir dir;
    const struct {
        std::string bytes;
        bool whole;
        std::vector<std::string> read;
    } cases[] = {
        {"\xFF\xFE" "a\0b\0"s, false, {"\xFF\xFE" "a"}},
        {"ab\0cd"s, false, {"ab"}},
        {"\0text"s, false, {""}},
        {"ab\r\n\0"s, true, {"ab", ""}},
        {"ab\0\0\0\0"s, true, {"ab"}},
        {std::string(300000, 'x') + "\0y"s, false, {std::string(300000, 'x')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, 12)));
        const std::string path = dir.file("t.txt");
        wptest::writeFile(path, c.bytes);
        auto t = autoFormatText();
        t->LoadFromFile(path);
        EXPECT_EQ(t->IOResult == 0, c.whole);
        EXPECT_EQ(parTexts(t->FirstPar), c.read);

        auto lines = autoFormatText();
        TWPRtfStrings view(lines.get());
        view.LoadFromFile(path);
        EXPECT_EQ(lines->IOResult == 0, c.whole);
        EXPECT_EQ(parTexts(lines->FirstPar), c.read);
    }
    // A stream load still stops at the NUL and leaves the rest to its caller.
    auto t = autoFormatText();
    TMemoryStream s("ab\0cd"s);
    t->LoadFromStream(s);
    EXPECT_EQ(t->IOResult, 0);
    EXPECT_EQ(s.Position(), 3);
}
