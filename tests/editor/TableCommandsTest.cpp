// The table icons as a user meets them in a table of two rows of three cells: inserting and
// deleting a row from any cell is one undo step of its own, apart from the typing before and
// after it.
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include "editor/WPToolBar.h"
#include "tests/editor/RichTextFixture.h"

namespace {

class TableCommandsTest : public rttest::RichTextTest {
protected:
    TComponentPtr<TWPToolBar> Bar{TComponent::Create<TWPToolBar>(nullptr, nullptr)};
    void SetUp() override {
        rttest::RichTextTest::SetUp();
        Bar->show();
        Show(400, 200);
        Edit->ForceFocus = true;
        Edit->SetWPToolBar(Bar.get());
    }
    void TearDown() override {
        Edit.reset();
        Bar.reset();
        rttest::RichTextTest::TearDown();
    }
    void Click(int group, int num) {
        Edit->UpdateEnvironment();
        QTest::mouseClick(Bar->IconButton(group, num), Qt::LeftButton);
    }
    // Paragraphs joined with '/', a row's cells in brackets joined with '|'.
    std::string Rows() {
        std::string s;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            const bool cell = p->Flags & parTableCell;
            if (cell && !(p->Flags & parCellHasPrev)) s += "[";
            for (PTLine l = p->FirstLine; l; l = l->Next) s.append(reinterpret_cast<const char*>(l->Text.get()), l->Length);
            s += cell ? ((p->Flags & parCellHasNext) ? "|" : "]") : "/";
        }
        return s;
    }
    void LoadTable() {
        Edit->SetTextFromBuffer("{\\rtf1\\ansi\\f0 top\\par"
                                "\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl a1\\cell b1\\cell c1\\cell\\row"
                                "\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl a2\\cell b2\\cell c2\\cell\\row"
                                "\\pard end\\par}");
        ASSERT_EQ(Rows(), "top/[a1|b1|c1][a2|b2|c2]end//");
    }
};

TEST_F(TableCommandsTest, InsertingOrDeletingARowIsAnUndoStepApartFromTheTypingAround) {
    struct Case {
        int Icon, At;   // the cursor's position, where "x" is typed before the icon
        std::string Typed, After, TypedAfter;
    };
    const Case cases[] = {
        // Insert row from the first cell of the first row and from the last cell of the last.
        {8, 4, "top/[xa1|b1|c1][a2|b2|c2]end//", "top/[xa1|b1|c1][||][a2|b2|c2]end//",
         "top/[xYa1|b1|c1][||][a2|b2|c2]end//"},
        {8, 19, "top/[a1|b1|c1][a2|b2|xc2]end//", "top/[a1|b1|c1][a2|b2|xc2][||]end//",
         "top/[a1|b1|c1][a2|b2|xYc2][||]end//"},
        // Delete row from a middle cell of the first row and from the last row: the cursor goes
        // to the row after, or to the paragraph after the table.
        {9, 7, "top/[a1|xb1|c1][a2|b2|c2]end//", "top/[a2|b2|c2]end//", "top/[Ya2|b2|c2]end//"},
        {9, 16, "top/[a1|b1|c1][a2|xb2|c2]end//", "top/[a1|b1|c1]end//", "top/[a1|b1|c1]Yend//"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.After);
        LoadTable();
        Edit->SetCPAbsolute(c.At);
        QTest::keyClicks(Edit.get(), "x");
        ASSERT_EQ(Rows(), c.Typed);
        Click(wpgTable, c.Icon);
        EXPECT_EQ(Rows(), c.After);
        QTest::keyClicks(Edit.get(), "Y");
        EXPECT_EQ(Rows(), c.TypedAfter);
        Edit->Undo();
        EXPECT_EQ(Rows(), c.After);
        Edit->Undo();
        EXPECT_EQ(Rows(), c.Typed);
        Edit->Undo();
        EXPECT_EQ(Rows(), "top/[a1|b1|c1][a2|b2|c2]end//");
    }
}

}  // namespace
