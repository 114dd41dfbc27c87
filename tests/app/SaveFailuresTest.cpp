// The page program when files fail it: folders and files it may not write, the user's
// file-size limit (as a full disk), pictures that cannot be put beside the page, a file it
// may not read and a printer file that cannot be written. Each failure is reported, the file
// on disk and the document stay as they were, and the next try works.
#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/MainORV.h"
#include "editor/WPRich.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmObj.h"
#include "platform/core/Files.h"
#include "platform/core/Picture.h"
#include "platform/core/Printer.h"
#include "platform/core/Strings.h"
#include "platform/qt/QtPrinter.h"
#include "platform/testing/TestSupport.h"
#include "MainWindowFixture.h"

namespace {

using wptest::readFile;
using wptest::writeBmp;

std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SaveFailures : public wptest::TMainWindowFixture {
protected:
    void SetUp() override {
        TMainWindowFixture::SetUp();
        // The program folder and the test's folders are the user's own, as they are when
        // the program runs for them.
        ::chmod(app.path().c_str(), 0777);
        ::chmod((App + "Cache").c_str(), 0777);
        Frm->ORVRichText->HandleNeeded();
    }
    std::string Text() const {
        std::string text;
        Frm->ORVRichText->SelectAll();
        Frm->ORVRichText->GetSelectedText(text);
        Frm->ORVRichText->HideSelection();
        return text;
    }
    std::string Folder(const std::string& name) {
        const std::string dir = app.file(name);
        CreateDir(dir);
        ::chmod(dir.c_str(), 0777);
        return dir;
    }
    TWPOImage* Picture(int i) const {
        return dynamic_cast<TWPOImage*>(Frm->ORVRichText->ObjectEnv().GetObjectByIndex(i));
    }
    std::vector<wptest::TDialogCall> Messages() const {
        std::vector<wptest::TDialogCall> m;
        for (const wptest::TDialogCall& c : dialogs.Calls)
            if (c.Kind == wptest::dkMessage || c.Kind == wptest::dkShowMessage) m.push_back(c);
        return m;
    }
    // The one message shown since the last call, which must be an error naming `file`.
    void ExpectOneErrorAbout(const std::string& file, const std::string& what) {
        const auto m = Messages();
        dialogs.Calls.clear();
        ASSERT_EQ(m.size(), 1u) << what;
        EXPECT_EQ(m[0].Type, mtError) << what;
        EXPECT_NE(m[0].Text.find(file), std::string::npos) << what << ": " << m[0].Text;
    }
};

}  // namespace

TEST_F(SaveFailures, ASaveThatCannotReplaceThePageKeepsTheOldFileAndTheDocument) {
    struct Block {
        const char* name;
        std::function<void(const std::string& dir, const std::string& page)> apply, lift;
        bool asUser;   // the user's rights, not root's
        std::uint64_t sizeLimit;
    };
    const Block blocks[] = {
        {"read-only folder", [](auto& dir, auto& page) { ::chmod(page.c_str(), 0666); ::chmod(dir.c_str(), 0555); },
         [](auto& dir, auto&) { ::chmod(dir.c_str(), 0777); }, true, 0},
        {"read-only file", [](auto&, auto& page) { ::chmod(page.c_str(), 0444); },
         [](auto&, auto& page) { ::chmod(page.c_str(), 0666); }, true, 0},
        {"file-size limit", [](auto&, auto&) {}, [](auto&, auto&) {}, false, 2000},
    };
    int n = 0;
    for (const char* ext : {"htm", "rtf", "txt"}) {
        for (const Block& b : blocks) {
            const std::string what = std::string(ext) + ", " + b.name;
            const std::string dir = Folder("f" + std::to_string(n++));
            const std::string page = dir + "/p." + ext;
            if (!Frm->Saved()) dialogs.AnswerMessage(mrNo);
            Frm->NewClick();
            Type("old text");
            dialogs.AnswerSave(page);
            ASSERT_TRUE(Frm->ORVSaveFile()) << what;
            const std::string before = readFile(page);
            Type(" new words " + std::string(3000, 'w'));
            const std::string text = Text();
            dialogs.Calls.clear();

            b.apply(dir, page);
            dialogs.AnswerMessage(mrOk);
            bool saved;
            {
                std::optional<wptest::TAsOrdinaryUser> user;
                std::optional<wptest::TFileSizeLimit> limit;
                if (b.asUser) user.emplace();
                if (b.sizeLimit) limit.emplace(b.sizeLimit);
                saved = Frm->ORVSaveFile();
            }
            b.lift(dir, page);
            EXPECT_FALSE(saved) << what;
            ExpectOneErrorAbout(page, what);
            EXPECT_EQ(readFile(page), before) << what;
            EXPECT_EQ(Names(dir), std::vector<std::string>{std::string("p.") + ext}) << what << ": nothing is left beside it";
            EXPECT_FALSE(FileExists(App + "QVTMP.HTM")) << what;
            EXPECT_EQ(Text(), text) << what;
            EXPECT_FALSE(Frm->Saved()) << what;
            EXPECT_EQ(Frm->StatusText("stChanged"), "Modified") << what;
            EXPECT_EQ(Frm->StatusText("stFileName"), UpperCase(page)) << what;

            // Once the file can be written, the same Save writes it.
            ASSERT_TRUE(Frm->ORVSaveFile()) << what;
            const std::string written = readFile(page);
            EXPECT_GE(std::count(written.begin(), written.end(), 'w'), 3000) << what;
            EXPECT_TRUE(Frm->Saved()) << what;
        }
    }
}

// A picture file that cannot be copied beside the page is written there from the window, as
// one whose file is gone; when that cannot be written either, the page is not published
// without it.
TEST_F(SaveFailures, APictureThatCannotBeCopiedBesideThePageIsNeverLostSilently) {
    const std::string src = Folder("src");
    const std::string pic = src + "/pic.bmp";
    writeBmp(pic, 200, 150);   // about 90 KB
    ASSERT_TRUE(Frm->InsertPictureFile(pic));
    Type(" caption");

    // The disk fills: neither the copy nor a picture from the window fits.
    const std::string full = Folder("full");
    dialogs.AnswerSave(full + "/p.htm");
    dialogs.AnswerMessage(mrOk);
    bool saved;
    {
        wptest::TFileSizeLimit limit(40000);
        saved = Frm->ORVSaveFile();
    }
    EXPECT_FALSE(saved);
    ExpectOneErrorAbout(full + "/p.htm", "full disk");
    EXPECT_TRUE(Names(full).empty());
    EXPECT_FALSE(Frm->Saved());
    EXPECT_EQ(Frm->CurrentFileName(), "");

    // The picture file may not be read: the page gets the picture from the window.
    const std::string site = Folder("site");
    ::chmod(pic.c_str(), 0);
    dialogs.AnswerSave(site + "/p.htm");
    {
        wptest::TAsOrdinaryUser user;
        saved = Frm->ORVSaveFile();
    }
    ::chmod(pic.c_str(), 0644);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(Messages().empty());
    Frm->NewClick();
    dialogs.AnswerOpen(std::vector<std::string>{site + "/p.htm"});
    ASSERT_TRUE(Frm->ORVOpenFile());
    TWPOImage* img = Picture(0);
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->DataLoaded);
    ASSERT_NE(img->GetPicture(), nullptr);
    EXPECT_EQ(img->GetPicture()->Width(), 200);

    // A sound that does not fit beside the page: the page is not published naming it.
    const std::string sound = src + "/long.wav";
    wptest::writeFile(sound, "RIFF" + std::string(60000, 's'));
    dialogs.AnswerOpen(std::vector<std::string>{sound});
    Frm->SoundMnuClick();
    const std::string loud = Folder("loud");
    dialogs.Calls.clear();
    dialogs.AnswerSave(loud + "/p.htm");
    dialogs.AnswerMessage(mrOk);
    {
        wptest::TFileSizeLimit limit(40000);
        saved = Frm->SaveAsMnuClick();
    }
    EXPECT_FALSE(saved);
    ExpectOneErrorAbout("long.wav", "sound");
    EXPECT_TRUE(Names(loud).empty());
    EXPECT_EQ(Frm->soundname(), sound);
}

TEST_F(SaveFailures, AFileThatCannotBeReadIsReportedAndNothingIsNamedAfterIt) {
    const std::string dir = Folder("site");
    const std::string first = dir + "/first.htm";
    Type("first page");
    dialogs.AnswerSave(first);
    ASSERT_TRUE(Frm->ORVSaveFile());
    struct {
        const char* what;
        std::string file;
    } cases[] = {{"not readable", dir + "/locked.htm"}, {"a named pipe", dir + "/pipe.htm"}};
    wptest::writeFile(cases[0].file, "<html><p>secret</p></html>");
    ::chmod(cases[0].file.c_str(), 0);
    ASSERT_EQ(::mkfifo(cases[1].file.c_str(), 0666), 0);
    for (const auto& c : cases) {
        dialogs.Calls.clear();
        dialogs.AnswerOpen(std::vector<std::string>{c.file});
        dialogs.AnswerMessage(mrOk);
        bool opened;
        {
            wptest::TAsOrdinaryUser user;
            opened = Frm->ORVOpenFile();
        }
        EXPECT_FALSE(opened) << c.what;
        ExpectOneErrorAbout(c.file, c.what);
        EXPECT_EQ(Text(), "") << c.what;
        EXPECT_EQ(Frm->CurrentFileName(), "") << c.what;
        EXPECT_EQ(Frm->StatusText("stFileName"), "Untitle") << c.what;
        EXPECT_TRUE(Frm->Saved()) << c.what;
        // What is typed next is a new document: Save asks for a name.
        Type("new");
        dialogs.AnswerSave(std::nullopt);
        EXPECT_FALSE(Frm->ORVSaveFile()) << c.what;
    }
    EXPECT_NE(readFile(first).find("first"), std::string::npos);
}

TEST_F(SaveFailures, APrintThatCannotBeWrittenSaysSoAndTheWindowGoesOn) {
    const std::string pdf = app.file("print.pdf");
    wptest::writeFile(pdf, "an older print");
    auto previous = SetPrinter(std::make_unique<TQtPrinter>(pdf, true));
    struct Restore {
        std::unique_ptr<TPrinter>& p;
        ~Restore() { SetPrinter(std::move(p)); }
    } restore{previous};
    for (int i = 0; i < 120; ++i) Type("A line of the document to print " + std::to_string(i) + "\r");
    const std::string text = Text();
    QAction* print = Frm->MenuAction("File/Print");
    ASSERT_NE(print, nullptr);
    dialogs.AnswerMessage(mrOk);
    {
        wptest::TFileSizeLimit limit(3000);
        print->trigger();
    }
    ExpectOneErrorAbout("print.pdf", "print");
    EXPECT_EQ(readFile(pdf), "an older print");
    EXPECT_EQ(Text(), text);
    EXPECT_FALSE(Printer().Printing());
    print->trigger();
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");
}
