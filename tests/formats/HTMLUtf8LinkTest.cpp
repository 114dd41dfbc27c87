// Links of UTF-8 pages: their addresses and anchor names keep pointing where they pointed
// when the page is saved and read again.
#include <gtest/gtest.h>

#include <string>

#include "tests/formats/RtfReaderSupport.h"

namespace {

std::string savedAsPage(TWPRTFTextIo& t) {
    t.TextSaveFormat = "HTML";
    TMemoryStream out;
    t.SaveToStream(out);
    return out.AsString();
}

// The hidden runs of the text: link targets, in order.
std::vector<std::string> hiddenRuns(PTParagraph p) {
    std::vector<std::string> out;
    bool in = false;
    for (const rtftest::Char& c : rtftest::chars(p)) {
        const bool hidden = (c.A.Style & afsHidden) != 0;
        if (hidden && !in) out.emplace_back();
        if (hidden) out.back() += static_cast<char>(c.C);
        in = hidden;
    }
    return out;
}

TEST(HTMLUtf8Links, AddressesAndNamesOfUtf8PagesSurviveASave) {
    const std::string ko = "\xE0\xB8\x81";   // U+0E01, byte 0xA1 of the code page
    const std::string page = "<html><head><meta charset=utf-8></head><body>"
                             "<a href=\"" + ko + ".htm\">a</a> <a href=\"caf\xC3\xA9.htm\">b</a> "
                             "<a name=\"" + ko + "1\">c</a> <a href=\"#" + ko + "1\">d</a></body></html>";
    rtftest::Loaded first(page, "HTML");
    ASSERT_EQ(first.result(), 0);
    const std::vector<std::string> targets = hiddenRuns(first.first());
    // A letter the code page has is that letter; one it lacks stays the address a browser
    // makes of it.
    EXPECT_EQ(targets, (std::vector<std::string>{"\xA1.htm", "caf%C3%A9.htm", "#\xA1" "1"}));
    ASSERT_EQ(first.t->BookmarkNames.size(), 1u);
    EXPECT_EQ(first.t->BookmarkNames[0], "\xA1" "1");

    const std::string saved = savedAsPage(*first.t);
    EXPECT_NE(saved.find("HREF=\"&#3585;.htm\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("HREF=\"caf%C3%A9.htm\""), std::string::npos) << saved;
    rtftest::Loaded again(saved, "HTML");
    EXPECT_EQ(hiddenRuns(again.first()), targets);
    EXPECT_EQ(savedAsPage(*again.t), saved);

    // A page that declares no UTF-8 keeps its bytes, as before.
    rtftest::Loaded plain("<html><body><a href=\"\xA1.htm\">a</a></body></html>", "HTML");
    EXPECT_EQ(hiddenRuns(plain.first()), (std::vector<std::string>{"\xA1.htm"}));
}

}  // namespace
