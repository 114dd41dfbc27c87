// The table icons as a user meets them in a table of two rows of three cells: inserting and
// deleting a row from any cell is one undo step of its own, apart from the typing before and
// after it.
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <array>
#include <vector>

#include "tests/editor/ToolBarFixture.h"

namespace {

class TableCommandsTest : public rttest::ShownToolBarTest {
protected:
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

// Rows of their own widths and left edges (as other programs write them): the row that moves
// up when a row above it is deleted keeps its own cells' places and its own row record, and so
// its edges in the RTF saved.
TEST_F(TableCommandsTest, ARowDeletedAboveAnotherLeavesThatRowItsOwnCells) {
    // Left edge, width, spans and row record of each cell.
    auto places = [&] {
        std::vector<std::array<int, 4>> v;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            const TParObjectTable* c = TWPRTFTextPaint::FindParObjectTable(p);
            if (c && (p->Flags & parTableCell)) v.push_back({c->CellLeft, c->CellWidth, c->Spans, c->RowId});
        }
        return v;
    };
    Edit->SetTextFromBuffer("{\\rtf1\\ansi\\f0 top\\par"
                            "\\trowd\\trleft500\\cellx1000\\cellx5000\\intbl a1\\cell b1\\cell\\row"
                            "\\trowd\\cellx3000\\cellx6000\\intbl a2\\cell b2\\cell\\row\\pard end\\par}");
    ASSERT_EQ(Rows(), "top/[a1|b1][a2|b2]end//");
    // The definition of the second row as saved.
    auto definition = [&](int row) {
        E().SaveToFile(Path("rows.rtf"));
        const std::string rtf = ReadFile(Path("rows.rtf"));
        std::size_t at = rtf.find("\\trowd");
        for (int i = 0; i < row && at != std::string::npos; ++i) at = rtf.find("\\trowd", at + 1);
        return at == std::string::npos ? std::string() : rtf.substr(at, rtf.find("\\intbl", at) - at);
    };
    const std::string second = definition(1);
    ASSERT_NE(second, definition(0));
    const auto before = places();
    ASSERT_EQ(before.size(), 4u);
    ASSERT_NE(before[0], before[2]);
    Edit->SetCPAbsolute(7);   // in "b1"
    Click(wpgTable, 9);
    EXPECT_EQ(Rows(), "top/[a2|b2]end//");
    EXPECT_EQ(places(), decltype(before)(before.begin() + 2, before.end()));
    EXPECT_EQ(definition(0), second);
    Edit->Undo();
    EXPECT_EQ(Rows(), "top/[a1|b1][a2|b2]end//");
    EXPECT_EQ(places(), before);
}

// A page's cell that spans two rows ("A" over the empty covered cell left of "C"): deleting
// or inserting rows keeps every cell either open to typing or covered by a cell still there,
// and the page saved keeps "C" in the second column.
TEST_F(TableCommandsTest, RowsDeletedOrInsertedAcrossARowSpanLeaveNoCellCoveredByNothing) {
    struct Case {
        int At, Icon;
        std::string After;
        std::vector<int> TypeIn;   // "x" is typed at the start of these paragraphs
        std::string Typed;         // as typed, and after the page is saved and opened again
        const char* Span;          // the row span the saved page has, or none
    };
    const Case cases[] = {
        // The spanning row goes: the cell it covered is a cell of its own.
        {4, 9, "top/[|C][E|F]end/", {1}, "top/[x|C][E|F]end/", nullptr},
        // The covered row goes: "A" spans no more.
        {10, 9, "top/[A|B][E|F]end/", {3}, "top/[A|B][xE|F]end/", nullptr},
        // A row inserted under "A" is spanned too: nothing can be typed in its first cell.
        {6, 8, "top/[A|B][|][|C][E|F]end/", {3, 4}, "top/[A|B][|x][|C][E|F]end/", "<td ROWSPAN=3>"},
    };
    const std::string page = "<p>top<table border><tr><td rowspan=2>A<td>B<tr><td>C<tr><td>E<td>F</table><p>end";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.After);
        WriteFile(Path("span.htm"), page);
        E().Clear();
        E().LoadFromFile(Path("span.htm"));
        ASSERT_EQ(Rows(), "top/[A|B][|C][E|F]end/");
        Edit->SetCPAbsolute(c.At);
        Click(wpgTable, c.Icon);
        EXPECT_EQ(Rows(), c.After);
        for (int i : c.TypeIn) {
            T().CursorPar = T().ParagraphAt(i);
            T().CursorLine = T().CursorPar->FirstLine;
            T().CursorPos = 0;
            QTest::keyClicks(Edit.get(), "x");
        }
        EXPECT_EQ(Rows(), c.Typed);
        E().SaveToFile(Path("saved.htm"));
        const std::string saved = ReadFile(Path("saved.htm"));
        if (c.Span) {
            EXPECT_NE(saved.find(c.Span), std::string::npos) << saved;
        } else {
            EXPECT_EQ(saved.find("ROWSPAN"), std::string::npos) << saved;
        }
        E().Clear();
        E().LoadFromFile(Path("saved.htm"));
        EXPECT_EQ(Rows(), c.Typed);
        // Undo gives the span back as it was.
        E().Clear();
        E().LoadFromFile(Path("span.htm"));
        Edit->SetCPAbsolute(c.At);
        Click(wpgTable, c.Icon);
        Edit->Undo();
        EXPECT_EQ(Rows(), "top/[A|B][|C][E|F]end/");
        E().SaveToFile(Path("undone.htm"));
        EXPECT_NE(ReadFile(Path("undone.htm")).find("<td ROWSPAN=2>"), std::string::npos);
    }
}

}  // namespace

// Bullets and numbers on marked cells reach the marked cells only, as every other paragraph
// command does, not the cells between the first and the last of a marked column.
TEST_F(TableCommandsTest, BulletsAndNumbersOnMarkedCellsReachOnlyThoseCells) {
    struct Case {
        int Mark, At, Numbering;   // the marking icon, the cursor's cell, the numbering icon
        std::string After;
    };
    const Case cases[] = {
        {10, 8, 1, "top/[a1|l\tb1|c1][a2|l\tb2|c2]end//"},    // middle column, bullets
        // First column, numbers: the unnumbered cells between start the count again.
        {10, 4, 2, "top/[1.\ta1|b1|c1][1.\ta2|b2|c2]end//"},
        {7, 14, 2, "top/[a1|b1|c1][1.\ta2|2.\tb2|3.\tc2]end//"},   // second row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.After);
        LoadTable();
        const std::string before = Rows();
        Edit->SetCPAbsolute(c.At);
        Click(wpgTable, c.Mark);
        ASSERT_GT(T().MarkedCount, 0);
        Click(wpgNumbering, c.Numbering);
        EXPECT_EQ(Rows(), c.After);
        // Let up again, the icon takes the numbering off the same cells.
        Click(wpgNumbering, c.Numbering);
        EXPECT_EQ(Rows(), before);
        Edit->Undo();
        EXPECT_EQ(Rows(), c.After);
        Edit->Undo();
        EXPECT_EQ(Rows(), before);
    }
}
