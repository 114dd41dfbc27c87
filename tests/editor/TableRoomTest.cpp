// Tables where the room is short: a word-wrapped window narrower than the page the table was
// made for.
#include <QApplication>
#include <QTest>
#include <vector>

#include "tests/editor/RichTextFixture.h"

namespace {

class TableRoomTest : public rttest::RichTextTest {
protected:
    struct Cell {
        PTParagraph Par;
        int Left, Right;
    };
    std::vector<std::vector<Cell>> Rows() {
        std::vector<std::vector<Cell>> rows;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) {
            if (!(p->Flags & parTableCell)) continue;
            if (!(p->Flags & parCellHasPrev)) rows.emplace_back();
            rows.back().push_back({p, T().ParLeftBound(p, true), T().ParRightBound(p, true)});
        }
        return rows;
    }
    int Px(int tw) { return MulDiv(tw, T().Header.XRes, 1440); }
};

// A row indented by 500 twips with its cells ending at 2000/4000/6000 twips, far narrower than
// the page, and a row of the same edges without the indent; the window is made narrower than
// the page. Every cell keeps a width of its own, in order, where a click reaches it; while the
// window holds the row's width the cells stand where the file put them.
TEST_F(TableRoomTest, CellsOfARowNarrowerThanThePageKeepTheirWidthInANarrowWindow) {
    Show(400, 200);
    E().SetWordWrap(true);
    Edit->SetTextFromBuffer("{\\rtf1\\ansi\\f0 top\\par"
                            "\\trowd\\trleft500\\cellx2000\\cellx4000\\cellx6000\\intbl a1\\cell b1\\cell c1\\cell\\row"
                            "\\trowd\\cellx2000\\cellx4000\\cellx6000\\intbl a2\\cell b2\\cell c2\\cell\\row"
                            "\\pard end\\par}");
    ASSERT_GT(T().Header.PageWidth() - T().Header.LeftMargin() - T().Header.RightMargin(), 6000 + 1000);
    for (int width : {Px(6000), Px(3000), Px(1200)}) {
        SCOPED_TRACE(width);
        Edit->resize(width, 200);
        QApplication::processEvents();
        ASSERT_EQ(T().WrapWidth, width);
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 2u);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), 3u);
            EXPECT_EQ(rows[r][0].Left, r == 0 ? Px(500) : 0);
            EXPECT_LE(rows[r][2].Right, width);
            for (std::size_t c = 0; c < 3; ++c) {
                const Cell& cell = rows[r][c];
                EXPECT_GT(cell.Right - cell.Left, Px(100)) << r << "," << c;
                if (c > 0) {
                    EXPECT_EQ(cell.Left, rows[r][c - 1].Right);
                }
                if (width == Px(6000)) {
                    EXPECT_NEAR(cell.Right, Px(2000 * static_cast<int>(c + 1)), 1);
                }
                // A click in the cell's middle puts the cursor into it.
                Edit->SetCPAbsolute(0);
                const PTLine line = cell.Par->FirstLine;
                QTest::mouseClick(Edit.get(), Qt::LeftButton, {}, QPoint((cell.Left + cell.Right) / 2, line->Y + line->Height / 2));
                EXPECT_EQ(T().CursorPar, cell.Par) << r << "," << c;
            }
        }
    }
}

// A row wider than the page (its last edge at 12000 twips) in word-wrapped windows wider and
// narrower than the page: the window never scrolls sideways, so the row fits it, and what is
// typed in its last cell is where the caret shows.
TEST_F(TableRoomTest, ARowWiderThanThePageFitsAWordWrappedWindow) {
    Show(400, 200);
    E().SetWordWrap(true);
    Edit->SetTextFromBuffer("{\\rtf1\\ansi\\f0 top\\par"
                            "\\trowd\\cellx3000\\cellx9000\\cellx12000\\intbl a\\cell b\\cell c\\cell\\row"
                            "\\pard end\\par}");
    const int page = T().Header.PageWidth() - T().Header.LeftMargin() - T().Header.RightMargin();
    ASSERT_LT(page, 12000);
    for (int width : {Px(page) + 150, Px(page) - 150}) {
        SCOPED_TRACE(width);
        Edit->resize(width, 200);
        QApplication::processEvents();
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].size(), 3u);
        EXPECT_NEAR(rows[0][2].Right, width, 1);
        EXPECT_GT(rows[0][2].Left, rows[0][1].Left);
        Edit->SetCPAbsolute(4);
        QTest::keyClick(Edit.get(), Qt::Key_End);   // in "a"
        QTest::keyClick(Edit.get(), Qt::Key_Right);
        QTest::keyClick(Edit.get(), Qt::Key_Right);
        QTest::keyClick(Edit.get(), Qt::Key_Right);
        QTest::keyClick(Edit.get(), Qt::Key_End);   // in "c"
        QTest::keyClicks(Edit.get(), "xy");
        ASSERT_EQ(T().CursorPar, rows[0][2].Par);
        EXPECT_EQ(T().HorzScroll, 0);
        EXPECT_GT(T().CaretX, rows[0][2].Left);
        EXPECT_LT(T().CaretX, width);
    }
}

}  // namespace
