/*
 * Exercises the publishing functions without a window: the file name helpers, the step that
 * rewrites a page line by line, and the readers that fetch colour and sound back out of a page.
 * The page tests write a new document to a temporary file with the text engine, pass it through a
 * TPagePostProcessor into the final page, then compare the bytes or restore the values. The later
 * tests cover publishes that fail, which must leave the old page as it was, and folders that pages
 * may not go into.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/ORVPublish.h"
#include "engine/WPRtfIO.h"
#include "formats/WPRegister.h"
#include "platform/core/Files.h"
#include "platform/core/SysUtils.h"
#include "platform/testing/TestSupport.h"

namespace {

// Ends every line with CRLF, the last one too, so a page compared with this must also finish with
// a line end.
std::string lines(std::initializer_list<std::string> ls) {
    std::string s;
    for (const auto& l : ls) s += l + "\r\n";
    return s;
}

// The writer's page for a new, empty document, as the frame saves it.
std::string writeNewDocument(const std::string& path) {
    WPRegisterAllClasses();
    auto doc = TWPRTFText::Create<TWPRTFTextIo>();
    doc->TextSaveFormat = "AUTO";
    doc->SaveToFile(path);
    // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function that
    // returns a value.
    EXPECT_EQ(doc->IOResult, 0);
    return wptest::readFile(path);
}

}  // namespace

TEST(Publish, NameHelpersTakeEitherSeparator) {
    EXPECT_EQ(getExtension("C:\\p\\a.Htm"), "HTM");
    EXPECT_EQ(getExtension("a"), "");
    // The dot belongs to a folder name, so the page itself has no extension.
    EXPECT_EQ(getExtension("/pages/my.dir/page"), "");
    EXPECT_EQ(getPathname("C:\\p\\a.htm"), "C:\\p\\");
    EXPECT_EQ(getPathname("/p/a.htm"), "/p/");
    EXPECT_EQ(getPathname("a.htm"), "");
    EXPECT_EQ(getPathname("C:\\p\\"), "");
    EXPECT_EQ(getFilename("C:\\p\\a.htm"), "a.htm");
    EXPECT_EQ(getFilename("/p/a.htm"), "a.htm");
    EXPECT_EQ(getFilename("a.htm"), "a.htm");
    EXPECT_TRUE(IsFilenameOnly("a.htm"));
    EXPECT_FALSE(IsFilenameOnly("p\\a.htm"));
    EXPECT_FALSE(IsFilenameOnly("p/a.htm"));
}

TEST(Publish, ColourToHtmlPutsRedFirst) {
    // TColor holds red in its lowest byte, so the bytes swap ends: 0x123456 has red 56, green 34
    // and blue 12, and gives #563412.
    const std::pair<TColor, const char*> cases[] = {
        {255, "#FF0000"}, {0xFF0000, "#0000FF"}, {0x123456, "#563412"}, {0xFFFFFF, "#FFFFFF"}, {0, "#000000"}};
    for (const auto& [c, html] : cases) EXPECT_EQ(ColorToHTML(c), html) << c;
}

TEST(Publish, FirstTagAndBlanks) {
    EXPECT_EQ(firstTAG("  a<b>c"), "<b>");
    EXPECT_EQ(firstTAG("abc"), "abc");
    // Text without brackets comes back whole, but here a "<" is never closed, so there is no tag
    // to return.
    EXPECT_EQ(firstTAG("a>b<c"), "");
    // Blanks are replaced one for one and only outside tags; the one between FONT and SIZE in the
    // next case must stay or the tag would break.
    EXPECT_EQ(convertSpace("<p>a  b"), "<p>a&nbsp;&nbsp;b");
    EXPECT_EQ(convertSpace("<p><FONT SIZE=3>x y</FONT></p>"), "<p><FONT SIZE=3>x&nbsp;y</FONT></p>");
}

TEST(Publish, PostProcessorLineTable) {
    const std::string colour = ColourTagLine(0xFFFFFF);
    // Paragraph lines are trimmed and get hard blanks, while list items and plain text keep
    // ordinary ones. The "<html>" line grows into the page's header, and whatever followed it on
    // that line is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"   <p>a b   ", "<p>a&nbsp;b"},
        {"<p ALIGN=\"CENTER\">a b</p>", "<p ALIGN=\"CENTER\">a&nbsp;b</p>"},
        {"<li>a b", "<li>a b"},
        {"x > y", "x > y"},
        {"    ", ""},
        {"</html>", "</BODY>\r\n</HTML>"},
        {"<html>", "<HTML>\r\n" + colour + "\r\n<BODY BGCOLOR=#FFFFFF>"},
        {"<html><p>dropped", "<HTML>\r\n" + colour + "\r\n<BODY BGCOLOR=#FFFFFF>"},
        // A stray ">" before any tag still holds text, so the line is kept.
        {"a>b<c>", "a>b<c>"},
    };
    for (const auto& [in, out] : cases) {
        // A new processor for each case, since it remembers from one line to the next whether it
        // is inside a TEXTAREA.
        TPagePostProcessor p;
        EXPECT_EQ(p.toHTMLformat(in), out) << in;
    }
}

TEST(Publish, TagLinesAreHexBetweenBracketsAndTheSoundAddsItsLines) {
    const std::string white = ColourTagLine(0xFFFFFF);
    // Two brackets and 34 hex digits: "ORVCOLOR=16777215" is 17 characters, each enciphered to one
    // byte and written as two digits.
    ASSERT_EQ(white.size(), 36u);
    EXPECT_EQ(white.front(), '<');
    EXPECT_EQ(white.back(), '>');
    EXPECT_EQ(white.substr(1, 34).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // HTML takes "<" as the start of a tag only when a letter follows; before a digit it would be
    // shown as text.
    EXPECT_TRUE(white[1] >= 'A' && white[1] <= 'F');
    std::string bytes;
    ASSERT_TRUE(HexDecode(white.substr(1, 34), bytes));
    EXPECT_EQ(DecryptString(bytes, CipherSettings().ColourTagKey), "ORVCOLOR=16777215");

    TPagePostProcessor p;
    p.Color = 255;
    p.SoundOn = true;
    p.SoundName = "/music/other/bell.wav";
    EXPECT_EQ(p.toHTMLformat("<html>"), "<HTML>\r\n" + ColourTagLine(255) + "\r\n" + SoundTagLine("bell.wav") +
                                            "\r\n<BODY BGCOLOR=#FF0000>\r\n"
                                            "<EMBED SRC=\"bell.wav\" HIDDEN=TRUE AUTOSTART=\"TRUE\" LOOP=\"TRUE\">");
    // An ampersand is escaped for the attribute, while quotes, angle brackets and each UTF-8 byte
    // beyond ASCII are percent-encoded.
    EXPECT_EQ(EmbedLine("a&\"<>\xE0\xB8\x81.wav"),
              "<EMBED SRC=\"a&amp;%22%3C%3E%E0%B8%81.wav\" HIDDEN=TRUE AUTOSTART=\"TRUE\" LOOP=\"TRUE\">");
    EXPECT_EQ(EmbedLine("my bell #2?%.wav"),
              "<EMBED SRC=\"my%20bell%20%232%3F%25.wav\" HIDDEN=TRUE AUTOSTART=\"TRUE\" LOOP=\"TRUE\">");
}

// Everything from the opening TEXTAREA tag to the line that closes it is the user's own text, so
// even "<html>" passes untouched there. Blanks before the opening tag are still converted, and a
// TEXTAREA closed on its own line leaves the next line to normal treatment.
TEST(Publish, MemoLinesPassUnchanged) {
    TPagePostProcessor p;
    EXPECT_EQ(p.toHTMLformat("<p>a b<TEXTAREA NAME=\"m\">  first"), "<p>a&nbsp;b<TEXTAREA NAME=\"m\">  first");
    EXPECT_EQ(p.toHTMLformat("   <p>not a paragraph  "), "   <p>not a paragraph  ");
    EXPECT_EQ(p.toHTMLformat("<html>"), "<html>");
    EXPECT_EQ(p.toHTMLformat("  last</TEXTAREA></p>"), "  last</TEXTAREA></p>");
    EXPECT_EQ(p.toHTMLformat("  <p>a b"), "<p>a&nbsp;b");
    EXPECT_EQ(p.toHTMLformat("<p><textarea>one line</textarea> x"), "<p><textarea>one line</textarea> x");
    EXPECT_EQ(p.toHTMLformat("<p>c d"), "<p>c&nbsp;d");
}

TEST(Publish, NewDocumentPageAndItsReopening) {
    wptest::TempDir dir;
    const std::string temp = dir.file("QVTMP.HTM"), page = dir.file("x.htm");
    const std::string written = writeNewDocument(temp);
    ASSERT_EQ(written.rfind("<html>\r\n", 0), 0u);
    // "<html>" and its CRLF take 8 characters, so the second line starts at offset 8. It is taken
    // from the writer's output and expected unchanged in the page.
    const std::string baseFont = written.substr(8, written.find("\r\n", 8) - 8);
    TPagePostProcessor p;
    PublishPage(temp, page, p);
    EXPECT_EQ(wptest::readFile(page),
              lines({"<HTML>", ColourTagLine(0xFFFFFF), "<BODY BGCOLOR=#FFFFFF>", baseFont, "<p></p>", "", "</BODY>",
                     "</HTML>"}));
    EXPECT_EQ(RestoreBGColor(page), 0xFFFFFF);
    EXPECT_FALSE(RestoreORVSound(page).has_value());
}

TEST(Publish, ColourAndSoundComeBack) {
    wptest::TempDir dir;
    const std::string temp = dir.file("QVTMP.HTM"), page = dir.file("x.htm");
    writeNewDocument(temp);
    TPagePostProcessor p;
    p.Color = 255;
    p.SoundOn = true;
    p.SoundName = "other/bell.wav";
    PublishPage(temp, page, p);
    const std::string text = wptest::readFile(page);
    EXPECT_NE(text.find("\r\n<BODY BGCOLOR=#FF0000>\r\n<EMBED SRC=\"bell.wav\""), std::string::npos);
    EXPECT_EQ(RestoreBGColor(page), 255);
    EXPECT_EQ(RestoreORVSound(page), std::optional<std::string>("bell.wav"));
}

TEST(Publish, TagScanRefusesBadValuesAndReadsTheRawForm) {
    wptest::TempDir dir;
    const auto& cs = CipherSettings();
    // Each call overwrites the same p.htm, so a page has to be read before the next one is made.
    auto pageWith = [&](const std::string& colourText, const std::string& soundText, bool hex) {
        auto line = [&](const std::string& plain, std::uint16_t key) {
            const std::string e = EncryptString(plain, key);
            return "<" + (hex ? HexEncode(e) : e) + ">";
        };
        wptest::writeFile(dir.file("p.htm"), lines({"<HTML>", line(colourText, cs.ColourTagKey),
                                                    line(soundText, cs.SoundTagKey), "</HTML>"}));
        return dir.file("p.htm");
    };
    std::string page = pageWith("ORVCOLOR=abc", "ORVSOUND=../../x.wav", true);
    EXPECT_EQ(RestoreBGColor(page), 0xFFFFFF);
    EXPECT_EQ(RestoreORVSound(page), std::optional<std::string>("x.wav"));
    // 16777216 is one more than 0xFFFFFF, so white is used instead. What remains of the sound path
    // after its last separator is "..", which is no file name.
    page = pageWith("ORVCOLOR=16777216", "ORVSOUND=C:\\music\\..", true);
    EXPECT_EQ(RestoreBGColor(page), 0xFFFFFF);
    EXPECT_FALSE(RestoreORVSound(page).has_value());
    page = pageWith("ORVCOLOR=-1", "ORVSOUND=", true);
    EXPECT_EQ(RestoreBGColor(page), 0xFFFFFF);
    EXPECT_FALSE(RestoreORVSound(page).has_value());

    // Raw enciphered bytes, as older pages were written, are read when free of line ends.
    int rawPages = 0;
    for (int colour = 0; colour < 40; ++colour) {
        const std::string plainC = "ORVCOLOR=" + std::to_string(colour * 4111);
        const std::string e = EncryptString(plainC, cs.ColourTagKey);
        // A line end among the enciphered bytes would split the tag over two lines.
        if (e.find_first_of("\r\n") != std::string::npos) continue;
        page = pageWith(plainC, "ORVSOUND=bell.wav", false);
        EXPECT_EQ(RestoreBGColor(page), colour * 4111);
        ++rawPages;
    }
    // Keeps the test from passing when nearly all the colours were skipped.
    EXPECT_GT(rawPages, 20);
    EXPECT_THROW(RestoreBGColor(dir.file("missing.htm")), EInOutError);
}

TEST(Publish, AFailedPublishLeavesTheOldPage) {
    wptest::TempDir dir;
    const std::string temp = dir.file("QVTMP.HTM");
    writeNewDocument(temp);
    const std::string sub = dir.file("ro");
    ASSERT_TRUE(CreateDir(sub));
    wptest::writeFile(sub + "/x.htm", "old page");
    // The user's own page, writable, in a folder the user may not write to.
    ::chmod(dir.path().c_str(), 0777);
    wptest::handToOrdinaryUser(sub + "/x.htm");
    chmod(sub.c_str(), 0555);
    TPagePostProcessor p;
    {
        wptest::TAsOrdinaryUser user;
        EXPECT_ANY_THROW(PublishPage(temp, sub + "/x.htm", p));
    }
    // The folder must be writable again before the file in it can be removed.
    chmod(sub.c_str(), 0755);
    EXPECT_EQ(wptest::readFile(sub + "/x.htm"), "old page");
}

TEST(Publish, AReadFailureMidwayLeavesTheOldPageAndNoTemporaryFile) {
    wptest::TempDir dir;
    const std::string page = dir.file("x.htm");
    wptest::writeFile(page, "old page");
    TPagePostProcessor p;
    EXPECT_ANY_THROW(PublishPage(dir.file("no-such-temp.htm"), page, p));
    EXPECT_EQ(wptest::readFile(page), "old page");
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        (void)e;
        ++entries;
    }
    // The one entry is the old page.
    EXPECT_EQ(entries, 1u);
}

TEST(Publish, RefusedDirectoriesByTheirCanonicalPlace) {
    wptest::TempDir dir;
    const std::string app = dir.path() + "/";
    for (const char* d : {"Cache", "Cache/sub", "CacheX", "ORVTPlate"}) ASSERT_TRUE(CreateDir(app + d));
    // ORVImage and QVImage are never created here, so a refused folder need not exist.
    const std::vector<std::string> refused = {app + "ORVImage", app + "Cache", app + "ORVTPlate", app + "QVImage"};
    EXPECT_TRUE(IsInRefusedDirectory(app + "Cache/sub/x.htm", refused));
    EXPECT_TRUE(IsInRefusedDirectory(app + "Cache/x.htm", refused));
    EXPECT_TRUE(IsInRefusedDirectory(app + "CacheX/../Cache/a.htm", refused));
    EXPECT_TRUE(IsInRefusedDirectory(app + "ORVTPlate/a.htm", refused));
    // CacheX merely begins with the same letters; whole folder names have to match.
    EXPECT_FALSE(IsInRefusedDirectory(app + "CacheX/a.htm", refused));
    EXPECT_FALSE(IsInRefusedDirectory(app + "a.htm", refused));
    ASSERT_EQ(symlink((app + "Cache").c_str(), (app + "link").c_str()), 0);
    EXPECT_TRUE(IsInRefusedDirectory(app + "link/a.htm", refused));
}

TEST(Publish, TheShippedTemplatesCarryTheirColourTags) {
    const std::string dir = std::string(WP_TEST_DATA) + "/../../resources/program/ORVTPlate/";
    const std::pair<const char*, TColor> templates[] = {
        {"Template1.htm", 0xFFFFFF}, {"Template2.htm", 0xE6F5FF}, {"Template3.htm", 0xF0FFF0}};
    for (const auto& [name, colour] : templates) {
        EXPECT_EQ(RestoreBGColor(dir + name), colour) << name;
        EXPECT_FALSE(RestoreORVSound(dir + name).has_value()) << name;
        // The hidden tag and the visible BODY colour must agree: 0xE6F5FF in Template2 appears as
        // #FFF5E6.
        EXPECT_NE(wptest::readFile(dir + name).find("<BODY BGCOLOR=" + ColorToHTML(colour) + ">"), std::string::npos);
    }
}
