// The rich-text component's file commands: the file name it keeps, the result byte, the
// open and save-as dialogs with their filter and extension rules, and failures that leave
// both the name and the old file as they were.
#include <algorithm>

#include "RichTextFixture.h"
#include "engine/WPMessages.h"
#include "engine/WPRtfIO.h"
#include "formats/Wpread2.h"
#include "formats/Wpwrite2.h"
#include "platform/core/Files.h"

using rttest::RichTextTest;
using wptest::dkMessage;
using wptest::dkOpen;
using wptest::dkSave;

namespace {
const char* kFilter = "RTF files|*.RTF|HTML files|*.HTM;*.HTML|TXT files|*.TXT|all files (*.*)|*.*";

// A plain-text reader that reads the text and then reports a failure, as a reader that
// stops part-way does.
class FailingReader : public TWPTextReader {
public:
    int ReadText(TStream* stream, PTParagraph& first) override {
        const int r = TWPTextReader::ReadText(stream, first);
        Result = 5;
        return r;
    }
};

// A plain-text writer that fails at the first paragraph end: by its result, or by raising.
class FailingWriter : public TWPTextWriter {
public:
    explicit FailingWriter(bool raise) : FRaise(raise) {}
    std::uint8_t WriteParEnd() override {
        if (FRaise) throw EWriteError("the disk is full");
        return 5;
    }

private:
    bool FRaise;
};

// Plain text goes through the failing classes for the lifetime of this object.
struct FailingPlainText {
    TWPFormatClassNames saved = WPFormatClasses;
    FailingPlainText(bool readFails, int writeFails) {
        RegisterTextReaderClass("TRichFailingReader", [] { return std::make_unique<FailingReader>(); });
        RegisterTextWriterClass("TRichFailingWriter", [] { return std::make_unique<FailingWriter>(false); });
        RegisterTextWriterClass("TRichRaisingWriter", [] { return std::make_unique<FailingWriter>(true); });
        if (readFails) WPFormatClasses.TextReader = "TRichFailingReader";
        if (writeFails == 1) WPFormatClasses.TextWriter = "TRichFailingWriter";
        if (writeFails == 2) WPFormatClasses.TextWriter = "TRichRaisingWriter";
    }
    ~FailingPlainText() { WPFormatClasses = saved; }
};
}  // namespace

TEST_F(RichTextTest, CreationAddsArialAndInsertModeAndAFinderOfItsOwn) {
    EXPECT_NE(std::find(std::begin(T().Header.FontNames), std::end(T().Header.FontNames), "Arial"),
              std::end(T().Header.FontNames));
    EXPECT_TRUE(E().Inserting());
    EXPECT_EQ(E().RichFinder().Document, &T());
    EXPECT_NE(static_cast<TWPTextFinder*>(&E().RichFinder()), &E().Finder());
    EXPECT_EQ(E().CurrentFileName(), "");
    EXPECT_EQ(WPLoadStr(56001), kFilter);
    // The attribute state hears of cursor moves and changes through the engine's hooks.
    EXPECT_TRUE(T().OnParAttrChanged);
    EXPECT_TRUE(T().OnCharAttrChanged);
    EXPECT_TRUE(T().OnRulerOffset);
    EXPECT_EQ(E().GetSetModeControl().Engine, &T());
}

TEST_F(RichTextTest, SaveAsAddsTheExtensionOfTheChosenFilterOnlyToANameWithoutOne) {
    struct Case {
        std::string answer;
        int filterIndex;
        std::string saved;
    };
    const Case cases[] = {
        {"page", 2, "page.HTM"}, {"page", 3, "page.TXT"}, {"page", 1, "page.RTF"},
        {"page", 4, "page.RTF"}, {"page.txt", 2, "page.txt"}, {"dir.x/page", 3, "dir.x/page.TXT"},
    };
    std::filesystem::create_directories(Dir / "dir.x");
    Load("hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer + " / " + std::to_string(c.filterIndex));
        Dialogs.AnswerSave(Path(c.answer), c.filterIndex);
        std::string name = "stale";
        E().ExecuteSaveAsDialog(name);
        EXPECT_EQ(name, Path(c.saved));
        EXPECT_EQ(E().IOResult(), 0);
        EXPECT_EQ(E().CurrentFileName(), Path(c.saved));
        EXPECT_TRUE(std::filesystem::exists(Path(c.saved)));
        ASSERT_FALSE(Dialogs.Calls.empty());
        const wptest::TDialogCall& call = Dialogs.Calls.back();
        EXPECT_EQ(call.Kind, dkSave);
        EXPECT_EQ(call.Filter, kFilter);
        EXPECT_EQ(call.FilterIndex, 1);
    }
    // The writer follows the extension: the HTML save is a page, the text save plain text.
    EXPECT_NE(ReadFile(Path("page.HTM")).find("<html"), std::string::npos);
    EXPECT_EQ(ReadFile(Path("page.TXT")), "hello");
    EXPECT_EQ(ReadFile(Path("page.RTF")).rfind("{\\rtf", 0), 0u);
}

TEST_F(RichTextTest, SaveFileWithoutANameAsksAndACancelLeavesNoName) {
    Load("x");
    E().InitialDir = Dir.string();
    Dialogs.AnswerSave(std::nullopt);
    E().SaveFile();
    EXPECT_EQ(E().IOResult(), 1);
    EXPECT_EQ(E().CurrentFileName(), "");
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].InitialDir, Dir.string());

    // Confirmed: saved, named, and the change mark cleared.
    E().ChangeAllowed = true;
    Dialogs.AnswerSave(Path("a"), 3);
    E().SaveFile();
    EXPECT_EQ(E().IOResult(), 0);
    EXPECT_EQ(E().CurrentFileName(), Path("a.TXT"));
    EXPECT_FALSE(E().ChangeAllowed);
    EXPECT_EQ(ReadFile(Path("a.TXT")), "x");

    // With a name: no dialog, the same file again.
    Load("y");
    E().SaveFile();
    EXPECT_EQ(ReadFile(Path("a.TXT")), "y");
    EXPECT_EQ(Dialogs.Calls.size(), 2u);
}

TEST_F(RichTextTest, AFailedSaveKeepsTheOldFileAndTheNameAndSaysWhy) {
    Load("old|text");
    E().SaveToFile(Path("doc.TXT"));
    ASSERT_EQ(E().IOResult(), 0);
    const std::string before = ReadFile(Path("doc.TXT"));
    Load("new|text");
    {
        // A writer that reports a failure: no exception, result 5.
        FailingPlainText failing(false, 1);
        E().SaveToFile(Path("doc.TXT"));
        EXPECT_EQ(E().IOResult(), 5);
        Dialogs.AnswerSave(Path("other.TXT"));
        std::string name = "stale";
        E().ExecuteSaveAsDialog(name);
        EXPECT_EQ(E().IOResult(), 5);
        EXPECT_EQ(name, "");
        EXPECT_FALSE(std::filesystem::exists(Path("other.TXT")));
    }
    {
        // A writer that raises: SaveToFile passes it on; the dialog reports it.
        FailingPlainText raising(false, 2);
        EXPECT_THROW(E().SaveToFile(Path("doc.TXT")), EWriteError);
        EXPECT_EQ(E().IOResult(), 5);
        Dialogs.AnswerSave(Path("doc.TXT"), 3);
        Dialogs.AnswerMessage(mrOk);
        std::string name = "stale";
        EXPECT_NO_THROW(E().ExecuteSaveAsDialog(name));
        EXPECT_EQ(E().IOResult(), 5);
        EXPECT_EQ(name, "");
        ASSERT_EQ(Dialogs.Calls.size(), 3u);
        EXPECT_EQ(Dialogs.Calls[2].Kind, dkMessage);
        EXPECT_EQ(Dialogs.Calls[2].Text, "the disk is full");
        // SaveFile with a name lets the error reach the caller's event boundary.
        EXPECT_THROW(E().SaveFile(), EWriteError);
    }
    EXPECT_EQ(E().CurrentFileName(), Path("doc.TXT"));
    EXPECT_EQ(ReadFile(Path("doc.TXT")), before);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator(Dir)) ++files;
    EXPECT_EQ(files, 1u) << "no partial file is left beside the target";
}

TEST_F(RichTextTest, OpenLoadsTheChosenFileAndNamesItOnlyWhenItWasRead) {
    Show();
    WriteFile(Path("in.TXT"), "first\r\nsecond");
    Load("before");
    E().ChangeAllowed = true;
    E().InitialDir = Dir.string();
    Dialogs.AnswerOpen(std::vector<std::string>{Path("in.TXT")});
    Loop.OnProcessMessages = [&] {
        // Pending events run before the text is emptied.
        EXPECT_EQ(Text(), "before");
    };
    E().ExecuteOpenDialog();
    EXPECT_EQ(E().IOResult(), 0);
    EXPECT_EQ(Text(), "first|second");
    EXPECT_EQ(E().CurrentFileName(), Path("in.TXT"));
    EXPECT_EQ(E().GetCPAbsolute(), 0);
    EXPECT_FALSE(E().ChangeAllowed);
    EXPECT_GE(Loop.MessagesProcessed, 1);
    EXPECT_GT(Changes, 0);
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Kind, dkOpen);
    EXPECT_EQ(Dialogs.Calls[0].Filter, kFilter);
    EXPECT_EQ(Dialogs.Calls[0].InitialDir, Dir.string());
    // Painting and the editor are as they were.
    EXPECT_FALSE(T().PaintSuppressed);
    EXPECT_TRUE(E().isEnabled());
}

TEST_F(RichTextTest, AnOpenThatFailsReportsFiveAndBindsNoName) {
    Show();
    Load("mine");
    E().SaveToFile(Path("mine.TXT"));
    ASSERT_EQ(E().CurrentFileName(), Path("mine.TXT"));

    // A file that is not there raises inside: reported, not passed on.
    Dialogs.AnswerOpen(std::vector<std::string>{Path("missing.RTF")});
    Dialogs.AnswerMessage(mrOk);
    EXPECT_NO_THROW(E().ExecuteOpenDialog());
    EXPECT_EQ(E().IOResult(), 5);
    EXPECT_NE(E().CurrentFileName(), Path("missing.RTF"));
    // The text was emptied for the load: it may not carry the old file's name either, or a
    // save would put the empty text in its place.
    EXPECT_EQ(E().CurrentFileName(), "");

    // A file the reader cannot read whole: part of it is in the editor, under no name.
    WriteFile(Path("broken.TXT"), "part one\rpart two");
    {
        FailingPlainText failing(true, 0);
        Dialogs.AnswerOpen(std::vector<std::string>{Path("broken.TXT")});
        E().ExecuteOpenDialog();
    }
    EXPECT_EQ(E().IOResult(), 5);
    EXPECT_EQ(E().CurrentFileName(), "");
    EXPECT_FALSE(T().PaintSuppressed);
    // A later save asks for a name instead of writing over the unreadable file.
    Dialogs.AnswerSave(std::nullopt);
    E().SaveFile();
    EXPECT_EQ(ReadFile(Path("broken.TXT")), "part one\rpart two");
}

TEST_F(RichTextTest, OpenRefusedOrCancelledChangesNothing) {
    Load("keep");
    E().SaveToFile(Path("k.TXT"));
    // Read-only: no dialog, and the result says refused rather than the save's 0.
    E().SetReadOnly(true);
    E().ExecuteOpenDialog();
    EXPECT_EQ(E().IOResult(), 4);
    EXPECT_TRUE(Dialogs.Calls.empty());
    E().SetReadOnly(false);

    // The change frame refuses (the text already overflows its height limit).
    E().resize(200, 40);
    E().SetLimitTextHeight(true);
    Load("1|2|3|4|5|6|7|8|9|10");
    E().ExecuteOpenDialog();
    EXPECT_EQ(E().IOResult(), 4);
    EXPECT_TRUE(Dialogs.Calls.empty());
    E().SetLimitTextHeight(false);

    Load("keep");
    Dialogs.AnswerOpen(std::nullopt);
    E().ExecuteOpenDialog();
    EXPECT_EQ(E().IOResult(), 1);
    EXPECT_EQ(Text(), "keep");
    EXPECT_EQ(E().CurrentFileName(), Path("k.TXT"));
    EXPECT_FALSE(T().PaintSuppressed);
}

TEST_F(RichTextTest, LoadAndSaveKeepTheNameOnlyOnSuccessAndLoadAlwaysTellsTheChange) {
    WriteFile(Path("ok.TXT"), "abc");
    E().LoadFromFile(Path("ok.TXT"));
    EXPECT_EQ(E().IOResult(), 0);
    EXPECT_EQ(E().CurrentFileName(), Path("ok.TXT"));
    EXPECT_EQ(Changes, 1);

    WriteFile(Path("bad.TXT"), "abc");
    E().Clear();
    Changes = 0;
    {
        FailingPlainText failing(true, 0);
        E().LoadFromFile(Path("bad.TXT"));
    }
    EXPECT_EQ(E().IOResult(), 5);
    EXPECT_EQ(E().CurrentFileName(), "");
    EXPECT_EQ(Changes, 1);

    // Raises for a file that cannot be opened, still telling the change.
    Changes = 0;
    EXPECT_ANY_THROW(E().LoadFromFile(Path("nothere.TXT")));
    EXPECT_EQ(E().IOResult(), 5);
    EXPECT_EQ(E().CurrentFileName(), "");
    EXPECT_EQ(Changes, 1);
}

TEST_F(RichTextTest, FilesOpenByTheirContentWhateverTheirExtension) {
    struct Case {
        std::string name, bytes, text;
        bool bold;
    };
    const Case cases[] = {
        {"rtf-as.dat", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain {\\b strong}}", "plain strong", true},
        {"html-as",  "<html><body><p>plain <b>strong</b></p></body></html>", "plain strong", true},
        {"text-as.bin", "just text", "just text", false},
        // A known extension decides before the content does.
        {"rtf-named.TXT", "{\\rtf1 x}", "{\\rtf1 x}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(Path(c.name), c.bytes);
        E().Clear();
        E().LoadFromFile(Path(c.name));
        EXPECT_EQ(E().IOResult(), 0);
        EXPECT_EQ(Text(), c.text);
        bool anyBold = false;
        for (PTLine l = T().FirstPar->FirstLine; l; l = l->Next)
            for (int i = 0; l->Attrs && i < l->Length; ++i) anyBold |= (l->Attrs[i].Style & afsBold) != 0;
        EXPECT_EQ(anyBold, c.bold);
    }
}

TEST_F(RichTextTest, ClearEmptiesTheTextAndForgetsTheName) {
    Load("one|two");
    E().SaveToFile(Path("c.TXT"));
    E().SetCPAbsolute(5);
    E().ChangeAllowed = true;
    Changes = 0;
    E().Clear();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(E().GetCPAbsolute(), 0);
    EXPECT_EQ(E().CurrentFileName(), "");
    EXPECT_FALSE(E().ChangeAllowed);
    EXPECT_EQ(Changes, 1);
}

TEST_F(RichTextTest, SelectionGoesToAStreamOnlyWhenThereIsOne) {
    Load("alpha beta");
    E().SetTextSaveFormat("ANSI");
    TMemoryStream none;
    E().SaveSelectionToStream(none);
    EXPECT_EQ(none.Size(), 0);
    T().SetSelection(6, 4);
    TMemoryStream some;
    E().SaveSelectionToStream(some);
    EXPECT_EQ(some.AsString().substr(0, 4), "beta");
}

// The page alone changing is one change of the document; a refused change is none.
TEST_F(RichTextTest, SetPageLayoutFiresChangeOnceAndNotWhenRefused) {
    Load("alpha");
    Changes = 0;
    E().SetPageLayout(1000, -1000, -1000, -1000, -1000, -1000);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(T().Header.LeftMargin(), 1000);
    E().SetReadOnly(true);
    E().SetPageLayout(1200, -1000, -1000, -1000, -1000, -1000);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(T().Header.LeftMargin(), 1000);
}
