// Pictures that came inside a rich-text file (no picture file of their own) published as a
// page: each gets a file beside the page, the page names it, reopening gives it back, and
// saving again neither makes a second copy nor touches a file the user had there.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/MainORV.h"
#include "editor/WPRich.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmObj.h"
#include "platform/core/BitmapFile.h"
#include "platform/core/Files.h"
#include "platform/core/Picture.h"
#include "platform/core/Streams.h"
#include "platform/testing/TestSupport.h"
#include "tests/objects/PictureTestSupport.h"
#include "MainWindowFixture.h"

namespace {

std::string metafileGroup(const std::string& records) {
    return "{\\pict\\wmetafile8\\picw2646\\pich1323\\picwgoal1500\\pichgoal750\n" + wptest::hexOf(records) + "}";
}

std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

class PicturesWithoutFilesTest : public wptest::TMainWindowFixture {
protected:
    TWPOImage* Image(int i) {
        return dynamic_cast<TWPOImage*>(Frm->ORVRichText->ObjectEnv().GetObjectByIndex(i));
    }
    void Open(const std::string& file) {
        dialogs.AnswerOpen(std::vector<std::string>{file});
        ASSERT_TRUE(Frm->ORVOpenFile());
    }
    // The first picture's pixels equal the gradient's at a few places; the second holds the
    // rectangle metafile's records.
    void ExpectPictures(const char* when) {
        SCOPED_TRACE(when);
        TWPOImage* bmp = Image(0);
        TWPOImage* wmf = Image(1);
        ASSERT_NE(bmp, nullptr);
        ASSERT_NE(wmf, nullptr);
        ASSERT_TRUE(bmp->GetPicture()->HoldsBitmap());
        const TBitmap& got = bmp->GetPicture()->Bitmap();
        ASSERT_EQ(got.Width(), gradient.Width());
        ASSERT_EQ(got.Height(), gradient.Height());
        for (auto [x, y] : {std::pair{0, 0}, {11, 0}, {5, 4}, {11, 7}})
            EXPECT_EQ(got.Pixel(x, y), gradient.Pixel(x, y)) << x << "," << y;
        ASSERT_TRUE(wmf->GetPicture()->HoldsMetafile());
        const auto& data = wmf->GetPicture()->Metafile().Data();
        EXPECT_EQ(std::string(data.begin(), data.end()), pictest::metafileRecords());
    }

    TBitmap gradient = pictest::gradient(12, 8);
};

}  // namespace

TEST_F(PicturesWithoutFilesTest, APublishedPageGetsItsPicturesAsFilesBesideIt) {
    CreateDir(app.file("src"));
    CreateDir(app.file("site"));
    TMemoryStream rtf("{\\rtf1\\ansi a " + wptest::rtfPictureGroup(gradient) + " b " + metafileGroup(pictest::metafileRecords()) + " c}");
    rtf.SaveToFile(app.file("src/doc.rtf"));
    // A file of the user's that has the first name a picture would get.
    TMemoryStream mine(std::string("not a picture"));
    mine.SaveToFile(app.file("site/p1.bmp"));

    Open(app.file("src/doc.rtf"));
    ExpectPictures("rich text read");
    ASSERT_TRUE(Image(0)->FileName.empty());
    ASSERT_TRUE(Image(1)->FileName.empty());

    dialogs.AnswerSave(app.file("site/p.htm"));
    ASSERT_TRUE(Frm->SaveAsMnuClick());
    EXPECT_EQ(wptest::readFile(app.file("site/p1.bmp")), "not a picture");
    const std::set<std::string> expected{"p.htm", "p1.bmp", "p2.bmp", "p3.wmf"};
    EXPECT_EQ(filesIn(app.file("site")), expected);
    const std::string page = wptest::readFile(app.file("site/p.htm"));
    EXPECT_NE(page.find("<IMG SRC=\"p2.bmp\""), std::string::npos) << page;
    EXPECT_NE(page.find("<IMG SRC=\"p3.wmf\""), std::string::npos) << page;
    const auto written = decodePictureFile(app.file("site/p2.bmp"));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->Pixel(5, 4), gradient.Pixel(5, 4));
    const std::string bmpBytes = wptest::readFile(app.file("site/p2.bmp"));
    const std::string wmfBytes = wptest::readFile(app.file("site/p3.wmf"));

    // Saved again, as it stands and after reopening: the same files, as they were.
    ASSERT_TRUE(Frm->ORVSaveFile());
    Open(app.file("site/p.htm"));
    ExpectPictures("page reopened");
    ASSERT_TRUE(Frm->ORVSaveFile());
    EXPECT_EQ(filesIn(app.file("site")), expected);
    EXPECT_EQ(wptest::readFile(app.file("site/p1.bmp")), "not a picture");
    EXPECT_EQ(wptest::readFile(app.file("site/p2.bmp")), bmpBytes);
    EXPECT_EQ(wptest::readFile(app.file("site/p3.wmf")), wmfBytes);
    Open(app.file("site/p.htm"));
    ExpectPictures("page saved again and reopened");
}

// Any entry of the page's directory holds its name: a folder named like the first picture
// file is passed over, not written into or failed on.
TEST_F(PicturesWithoutFilesTest, ANameTakenByAFolderIsPassedOver) {
    CreateDir(app.file("src"));
    CreateDir(app.file("site"));
    TMemoryStream rtf("{\\rtf1\\ansi a " + wptest::rtfPictureGroup(gradient) + " b}");
    rtf.SaveToFile(app.file("src/doc.rtf"));
    ASSERT_TRUE(CreateDir(app.file("site/p1.bmp")));
    Open(app.file("src/doc.rtf"));
    ASSERT_NE(Image(0), nullptr);
    ASSERT_TRUE(Image(0)->GetPicture()->HoldsBitmap());
    dialogs.AnswerSave(app.file("site/p.htm"));
    ASSERT_TRUE(Frm->SaveAsMnuClick());
    const std::string page = wptest::readFile(app.file("site/p.htm"));
    EXPECT_NE(page.find("IMG SRC=\"p2.bmp\""), std::string::npos) << page;
    EXPECT_TRUE(FileExists(app.file("site/p2.bmp")));
    EXPECT_TRUE(DirectoryExists(app.file("site/p1.bmp")));
}
