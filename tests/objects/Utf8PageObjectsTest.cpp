// Objects of UTF-8 pages: the texts of their tags (a picture's caption, a field's name and
// text) are read as the page's characters, so they show and save as the letters they are;
// file names stay the bytes the file system knows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/WPRtfIO.h"
#include "formats/WPRegister.h"
#include "objects/WPEmForm.h"
#include "objects/WPEmObj.h"
#include "platform/core/Streams.h"

namespace {

const std::string kRoop = "\xE0\xB8\xA3\xE0\xB8\xB9\xE0\xB8\x9B";   // three Thai letters in UTF-8
const std::string kRoopCp = "\xC3\xD9\xBB";                          // the same in the code page

std::unique_ptr<TWPRTFTextIo> loadPage(const std::string& page) {
    WPRegisterAllClasses();
    auto t = TWPRTFText::Create<TWPRTFTextIo>();
    t->TextLoadFormat = "HTML";
    TMemoryStream in(page);
    t->LoadFromStream(in);
    EXPECT_EQ(t->IOResult, 0);
    return t;
}

std::string savePage(TWPRTFTextIo& t) {
    t.TextSaveFormat = "HTML";
    TMemoryStream out;
    t.SaveToStream(out);
    EXPECT_EQ(t.IOResult, 0);
    return out.AsString();
}

std::vector<PTTextObj> records(const TWPRTFText& t) {
    std::vector<PTTextObj> out;
    for (PTTextObj r = t.FirstTextObj; r; r = r->Next) out.push_back(r);
    return out;
}

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

TEST(Utf8PageObjects, CaptionsAndFieldTextsAreThePagesLetters) {
    // 30 letters: 90 bytes of UTF-8, within the caption's 60 characters.
    const std::string longCaption = repeated(kRoop, 10);
    const std::string page = "<html><head><meta charset=\"utf-8\"></head><body><p>"
                             "<img src=\"" + kRoop + ".gif\" width=48 height=24 alt=\"" + longCaption + "\">"
                             "<input type=text name=\"" + kRoop + "\" text=\"" + kRoop + "1\">"
                             "<textarea name=\"" + kRoop + "2\" rows=2 cols=10>a</textarea>"
                             // References stand for their characters, and a letter the code
                             // page lacks gives nothing, as in the text.
                             "<img src=\"b.gif\" alt=\"&#3648;&#3608;&#3585; caf\xC3\xA9\"></p></body></html>";
    auto doc = loadPage(page);
    const std::vector<PTTextObj> recs = records(*doc);
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[3]->Name, "\xE0\xB8\xA1 caf");

    auto* image = dynamic_cast<TWPOImage*>(recs[0]->Obj);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(recs[0]->Name, repeated(kRoopCp, 10));
    EXPECT_EQ(image->FileName, kRoop + ".gif");   // a file name: the bytes on disk

    auto* edit = dynamic_cast<TWPOEdit*>(recs[1]->Obj);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->ObjName, kRoopCp);
    EXPECT_EQ(edit->GetText(), kRoopCp + "1");

    auto* memo = dynamic_cast<TWPOMemo*>(recs[2]->Obj);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->ObjName, kRoopCp + "2");

    // The saved page names the same letters (U+0E23 U+0E39 U+0E1B), and reads back the same.
    const std::string saved = savePage(*doc);
    EXPECT_NE(saved.find("ALT=\"" + repeated("&#3619;&#3641;&#3611;", 10) + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("NAME=\"&#3619;&#3641;&#3611;\" TYPE=text TEXT=\"&#3619;&#3641;&#3611;1\""), std::string::npos)
        << saved;
    auto again = loadPage(saved);
    const std::vector<PTTextObj> recs2 = records(*again);
    ASSERT_EQ(recs2.size(), 4u);
    EXPECT_EQ(recs2[0]->Name, recs[0]->Name);
    EXPECT_EQ(savePage(*again), saved);
}

TEST(Utf8PageObjects, PagesWithoutUtf8KeepTheirBytes) {
    auto doc = loadPage("<html><body><p><img src=\"a.gif\" alt=\"" + kRoopCp + "\">"
                        "<input type=text name=\"" + kRoopCp + "\"></p></body></html>");
    const std::vector<PTTextObj> recs = records(*doc);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]->Name, kRoopCp);
    auto* edit = dynamic_cast<TWPOEdit*>(recs[1]->Obj);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->ObjName, kRoopCp);
}

// The pages this program writes spell a Thai letter as a 7-byte reference ("&#3619;") and a
// byte of a file name as "%E0": a caption, a link or a file name of 20 letters is far more
// than 127 bytes of the page, yet no more than 127 characters, and comes back whole.
TEST(Utf8PageObjects, LongThaiTextsOfOurPagesComeBackWhole) {
    const std::string caption = repeated(kRoopCp, 10);   // 30 letters
    const std::string file = repeated(kRoop, 7) + ".gif";  // 21 letters, 63 bytes of UTF-8
    const std::string target = repeated(kRoopCp, 7) + ".htm";
    auto doc = loadPage("<html><body><p><img src=\"" + file + "\" width=48 height=24 alt=\"" + caption + "\">"
                        "<a href=\"" + target + "\">x</a> <a name=\"" + caption + "\">y</a></p></body></html>");
    std::vector<PTTextObj> recs = records(*doc);
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_EQ(recs[0]->Name, caption);
    ASSERT_EQ(dynamic_cast<TWPOImage*>(recs[0]->Obj)->FileName, file);

    const std::string saved = savePage(*doc);
    auto again = loadPage(saved);
    recs = records(*again);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]->Name, caption);
    auto* image = dynamic_cast<TWPOImage*>(recs[0]->Obj);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->FileName, file);
    ASSERT_EQ(again->BookmarkNames.size(), 1u);
    EXPECT_EQ(again->BookmarkNames[0], caption);
    EXPECT_NE(savePage(*again).find(saved.substr(saved.find("<p>"))), std::string::npos) << savePage(*again);

    // Beyond 127 characters a value is still cut there.
    auto cut = loadPage("<html><body><p><img src=\"a.gif\" alt=\"" + repeated("&#3619;", 130) + "\"></p></body></html>");
    recs = records(*cut);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0]->Name, repeated("\xC3", 60));
}
