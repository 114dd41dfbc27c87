// Formatting commands applied as a user applies them, over selections that span paragraphs,
// table cells and a picture: each change is one undo step that gives back exactly the saved
// document from before, a second application gives exactly the first one's result, the text
// reports the change, and the toolbar shows the attributes of the text after undo.
#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <functional>

#include "editor/WPToolBar.h"
#include "editor/WPToolCommands.h"
#include "engine/WPObjEnv.h"
#include "objects/WPEmForm.h"
#include "platform/core/Bitmap.h"
#include "tests/editor/RichTextFixture.h"

namespace {

class FormatUndoTest : public rttest::RichTextTest {
protected:
    TComponentPtr<TWPToolBar> Bar{TComponent::Create<TWPToolBar>(nullptr, nullptr)};

    void SetUp() override {
        rttest::RichTextTest::SetUp();
        Bar->SetFontNames({"Arial", "DejaVu Serif"});
        Bar->show();
        Show(420, 200);
        Edit->SetWPToolBar(Bar.get());
    }
    void TearDown() override {
        Edit.reset();
        Bar.reset();
        rttest::RichTextTest::TearDown();
    }

    // Mixed sizes, fonts and styles, a centred paragraph, a table of two cells, a picture in
    // the first paragraph and an input field in the second.
    void LoadMixed() {
        Edit->SetTextFromBuffer(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\f0\\fs20 plain \\b bold\\b0  \\f1\\fs28 big\\par"
            "\\pard\\qc\\f0\\fs24 centred\\par\\trowd\\cellx2000\\cellx4000\\intbl\\fs16 a\\cell\\fs32 b\\cell\\row"
            "\\pard\\li360 end\\par}");
        Edit->SetCPAbsolute(3);
        TBitmap bmp(16, 12);
        bmp.ScanLine(6)[8] = pixelRGB(10, 200, 30);
        Edit->ObjectEnv().InsertGraphic(&bmp);
        Edit->SetCPAbsolute(21);   // in "centred"
        auto* field = TComponent::Create<TWPOEdit>(Edit.get());
        field->ObjName = "who";
        field->SetText("Jane");
        Edit->ObjectEnv().InsertObject(field, "", "", 0);
        Edit->PaintPending();
        Edit->SetCPAbsolute(0);
        Edit->UpdateEnvironment();
        Changes = 0;
    }

    std::string Saved(const char* format) {
        TMemoryStream s;
        E().SetTextSaveFormat(format);
        E().SaveToStream(s);
        return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size()));
    }
    std::string Rtf() { return Saved("RTF"); }
    std::string Html() { return Saved("HTML"); }

    void Click(int group, int num) {
        QTest::mouseClick(Bar->IconButton(group, num), Qt::LeftButton);
        QApplication::processEvents();
    }
    void ListChoice(TWpSelNr typ, const std::string& str, int num) {
        TWpSelNr t = typ;
        Edit->DoToolbarSelection(Bar.get(), t, str, num);
        QApplication::processEvents();
    }
};

// Saved documents are long: a difference is shown around its first place.
::testing::AssertionResult Same(const std::string& got, const std::string& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    const std::size_t from = i > 60 ? i - 60 : 0;
    return ::testing::AssertionFailure() << "differs at " << i << "\n got: " << got.substr(from, 160)
                                         << "\nwant: " << want.substr(from, 160);
}

struct Command {
    const char* Name;
    std::function<void()> Run;
};

// Selections: from inside the first paragraph (around the picture) into the second cell,
// and the whole text.
TEST_F(FormatUndoTest, EachCommandOverASelectionIsUndoneExactlyAndAppliesTheSameAgain) {
    const std::vector<Command> commands = {
        {"bold", [this] { Click(wpgStyles, 2); }},
        {"italic", [this] { Click(wpgStyles, 3); }},
        {"underline", [this] { Click(wpgStyles, 4); }},
        {"normal", [this] { Click(wpgStyles, 1); }},
        {"font", [this] { ListChoice(wpsFontName, "DejaVu Serif", 0); }},
        {"size", [this] { ListChoice(wpsFontSize, "", 18); }},
        {"colour", [this] { ListChoice(wpsTextColor, "", 4); }},
        {"background", [this] { ListChoice(wpsBackColor, "", 6); }},
        {"A+", [this] { Edit->GetSetModeControl().IncFontSize(1); }},
        {"A-", [this] { Edit->GetSetModeControl().DecFontSize(1); }},
        {"centre", [this] { Click(wpgAlign, 4); }},
        {"right", [this] { Click(wpgAlign, 2); }},
        {"indent", [this] { Edit->GetSetModeControl().SetIndentLeft(720); }},
        {"space before", [this] { Edit->GetSetModeControl().SetSpaceBefore(240); }},
        {"space between", [this] { Edit->GetSetModeControl().SetSpaceBetween(360); }},
        {"bullets", [this] { Click(wpgNumbering, 1); }},
    };
    struct Range {
        int Start, Length;
    };
    const Range ranges[] = {{2, 26}, {0, 0x0FFFFFF}};
    for (const Range& r : ranges) {
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(c.Name) + " from " + std::to_string(r.Start));
            LoadMixed();
            const std::string rtf0 = Rtf(), html0 = Html();
            T().SetSelection(r.Start, r.Length);
            T().NewUndoGroup();
            Edit->UpdateEnvironment();
            c.Run();
            const std::string rtf1 = Rtf(), html1 = Html();
            EXPECT_NE(rtf1, rtf0);
            // The field and its value stay through the change (RTF keeps it in hex).
            ASSERT_NE(html0.find("Jane"), std::string::npos);
            EXPECT_NE(html1.find("Jane"), std::string::npos);
            EXPECT_NE(rtf1.find("4a616e65"), std::string::npos);
            EXPECT_GE(Changes, 1);
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                Changes = 0;
                Edit->Undo();
                QApplication::processEvents();
                EXPECT_TRUE(Same(Rtf(), rtf0));
                EXPECT_TRUE(Same(Html(), html0));
                EXPECT_GE(Changes, 1);
                T().SetSelection(r.Start, r.Length);
                T().NewUndoGroup();
                Edit->UpdateEnvironment();
                Changes = 0;
                c.Run();
                EXPECT_TRUE(Same(Rtf(), rtf1));
                EXPECT_TRUE(Same(Html(), html1));
                EXPECT_GE(Changes, 1);
            }
        }
    }
}

// After undo the toolbar shows, and typing uses, the attributes of the text at the cursor,
// not the ones of the change taken back.
TEST_F(FormatUndoTest, AfterUndoTheToolbarAndTypingFollowTheRestoredText) {
    struct Case {
        const char* Name;
        std::function<void()> Run;
    };
    const Case cases[] = {
        {"size", [this] { ListChoice(wpsFontSize, "", 18); }},
        {"A+", [this] { Edit->GetSetModeControl().IncFontSize(1); }},
        {"font", [this] { ListChoice(wpsFontName, "Arial", 0); }},
        {"bold", [this] { Click(wpgStyles, 2); }},
    };
    // "big" selected forwards leaves the cursor after it; "plain" selected backwards leaves it
    // at the paragraph's start, where typing takes the paragraph's own attribute.
    struct Selection {
        int From;
        Qt::Key Key;
        const char* Text;
        int Cursor, Size;
        const char* Font;
    };
    const Selection selections[] = {{6, Qt::Key_End, "big", 9, 14, "DejaVu Serif"},
                                    {5, Qt::Key_Home, "plain", 0, 10, "Arial"}};
    for (const Selection& sel : selections) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + " on " + sel.Text);
            Edit->SetTextFromBuffer(
                "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\f0\\fs20 plain \\f1\\fs28 big\\par}");
            Edit->SetCPAbsolute(0);
            Edit->UpdateEnvironment();
            Edit->SetCPAbsolute(sel.From);
            QTest::keyClick(Edit.get(), sel.Key, Qt::ShiftModifier);
            ASSERT_EQ(Selected(), sel.Text);
            c.Run();
            Edit->Undo();
            QApplication::processEvents();
            const TAttr near = T().ParagraphAt(0)->FirstLine->Attrs[sel.Cursor == 0 ? 0 : sel.Cursor - 1];
            ASSERT_EQ(near.Size, sel.Size);
            // Undo leaves the cursor where the change was made.
            ASSERT_EQ(T().CursorPos, sel.Cursor);
            EXPECT_EQ(T().CurrentAttr.Size, sel.Size);
            EXPECT_EQ(Bar->FontSizeBox()->currentText().toStdString(), std::to_string(sel.Size));
            EXPECT_EQ(Bar->FontNameBox()->currentText().toStdString(), sel.Font);
            EXPECT_FALSE(Bar->IconButton(wpgStyles, 2)->isChecked());
            Edit->InputText("X");
            const TAttr x = T().ParagraphAt(0)->FirstLine->Attrs[sel.Cursor];
            EXPECT_EQ(x.Size, sel.Size);
            EXPECT_EQ(x.FontIndex, near.FontIndex);
            EXPECT_FALSE(x.Style & afsBold);
        }
    }
}

// A formatting command from the toolbar or the attribute state between typing is an undo step
// of its own: undo takes back the typing after it, then the format alone, then the typing
// before it.
TEST_F(FormatUndoTest, ACommandAfterTypingIsAStepOfItsOwn) {
    const std::vector<Command> commands = {
        {"centre", [this] { Click(wpgAlign, 4); }},
        {"bullets", [this] { Click(wpgNumbering, 1); }},
        {"indent", [this] { Edit->GetSetModeControl().SetIndentLeft(720); }},
        {"space before", [this] { Edit->GetSetModeControl().SetSpaceBefore(240); }},
        {"paragraph colour", [this] { ListChoice(wpsParColor, "", 3); }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.Name);
        Edit->SetTextFromBuffer("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 one\\par two\\par}");
        Edit->SetCPAbsolute(3);
        Edit->UpdateEnvironment();
        const std::string rtf0 = Rtf();
        QTest::keyClicks(Edit.get(), "XY");
        ASSERT_EQ(Text(), "oneXY|two|");
        const std::string typed = Rtf();
        c.Run();
        const std::string formatted = Rtf();
        ASSERT_FALSE(Same(formatted, typed));
        QTest::keyClicks(Edit.get(), "Q");
        ASSERT_NE(Text().find("oneXYQ|two|"), std::string::npos) << Text();
        Edit->Undo();
        EXPECT_TRUE(Same(Rtf(), formatted));
        Edit->Undo();
        EXPECT_EQ(Text(), "oneXY|two|");
        EXPECT_TRUE(Same(Rtf(), typed));
        Edit->Undo();
        EXPECT_TRUE(Same(Rtf(), rtf0));
    }
}

// Whole rows marked with the table tools take a character format as one step, undone exactly.
TEST_F(FormatUndoTest, MarkedCellsTakeAFormatAsOneStep) {
    const std::vector<Command> commands = {
        {"bold", [this] { Click(wpgStyles, 2); }},
        {"size", [this] { ListChoice(wpsFontSize, "", 18); }},
        {"A-", [this] { Edit->GetSetModeControl().DecFontSize(1); }},
        {"centre", [this] { Click(wpgAlign, 4); }},
    };
    for (const Command& c : commands) {
        SCOPED_TRACE(c.Name);
        Edit->SetTextFromBuffer(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 top\\par\\trowd\\cellx2000\\cellx4000\\intbl\\fs16 a\\cell"
            "\\fs32 b\\cell\\row\\pard end\\par}");
        Edit->SetCPAbsolute(5);   // in "a"
        Edit->UpdateEnvironment();
        ASSERT_TRUE(T().CursorPar->Flags & parTableCell);
        QTest::keyClicks(Edit.get(), "Z");
        const std::string typed = Rtf();
        Click(wpgTable, 7);   // mark the row
        ASSERT_GT(T().MarkedCount, 0);
        c.Run();
        const std::string done = Rtf();
        ASSERT_FALSE(Same(done, typed));
        EXPECT_GE(Changes, 1);
        Edit->Undo();
        EXPECT_TRUE(Same(Rtf(), typed));
        EXPECT_NE(Text().find('Z'), std::string::npos);
    }
}

}  // namespace
