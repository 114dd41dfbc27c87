// Tables as a user edits them through the toolbar and the keys: what is done to cells marked
// by the row and column icons, or to the whole text chosen by Select all, is an undo step of
// its own, so Undo gives back exactly the text before it, the last typing included.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "tests/editor/ToolBarFixture.h"

namespace {

class TableEditingTest : public rttest::ShownToolBarTest {
protected:
    PTParagraph Par(int i) { return T().ParagraphAt(i); }
    bool Bold(int par) {
        const PTLine l = Par(par)->FirstLine;
        return l->Length > 0 && l->Attrs && (l->Attrs[0].Style & afsBold);
    }
    // "top", a 2 x 2 table "a1 b1 / a2 b2", "end".
    void TypeTable() {
        Edit->SetTextFromBuffer("{\\rtf1\\ansi\\f0 top\\par\\trowd\\cellx2000\\cellx4000\\intbl \\cell \\cell\\row"
                                "\\trowd\\cellx2000\\cellx4000\\intbl \\cell \\cell\\row\\pard end\\par}");
        Edit->SetCPAbsolute(4);
        for (const char* cell : {"a1", "b1", "a2", "b2"}) {
            QTest::keyClicks(Edit.get(), cell);
            QTest::keyClick(Edit.get(), Qt::Key_Right);
        }
        ASSERT_EQ(Text(), "top|a1|b1|a2|b2|end|");
    }
};

TEST_F(TableEditingTest, WhatIsDoneToMarkedCellsOrToAllIsUndoneAloneLastTypingKept) {
    struct Case {
        const char* Name;
        int TypeAt;                    // "x" is typed there, then the icons are used
        std::vector<std::pair<int, int>> Icons;
        bool DeleteKey;
        std::string Typed, After;
        std::function<bool()> Applied;
    };
    const Case cases[] = {
        {"row icon, Delete key", 4, {{wpgTable, 7}}, true, "top|xa1|b1|a2|b2|end|", "top|||a2|b2|end|", nullptr},
        {"row icon on the last row, Delete key", 10, {{wpgTable, 7}}, true, "top|a1|b1|xa2|b2|end|",
         "top|a1|b1|||end|", nullptr},
        {"column icon, bold icon", 7, {{wpgTable, 10}, {wpgStyles, 2}}, false, "top|a1|xb1|a2|b2|end|",
         "top|a1|xb1|a2|b2|end|", [&] { return Bold(2) && Bold(4) && !Bold(1) && !Bold(3); }},
        {"row icon, centre icon", 10, {{wpgTable, 7}, {wpgAlign, 4}}, false, "top|a1|b1|xa2|b2|end|",
         "top|a1|b1|xa2|b2|end|", [&] { return Par(3)->Align == paralCenter && Par(4)->Align == paralCenter; }},
        {"Select all icon, Delete key", 13, {{wpgEdit, 4}}, true, "top|a1|b1|a2|xb2|end|", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TypeTable();
        Edit->SetCPAbsolute(c.TypeAt);
        QTest::keyClicks(Edit.get(), "x");
        ASSERT_EQ(Text(), c.Typed);
        Edit->UpdateEnvironment();
        for (const auto& [group, num] : c.Icons) Click(group, num);
        if (c.DeleteKey) QTest::keyClick(Edit.get(), Qt::Key_Delete);
        if (!c.After.empty()) {
            EXPECT_EQ(Text(), c.After);
        } else {
            EXPECT_NE(Text(), c.Typed);
        }
        if (c.Applied) {
            EXPECT_TRUE(c.Applied());
        }
        Edit->Undo();
        EXPECT_EQ(Text(), c.Typed);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_FALSE(Bold(i)) << i;
            EXPECT_EQ(Par(i)->Align, paralLeft) << i;
            EXPECT_TRUE(Par(i)->Flags & parTableCell) << i;
        }
        // The typing before is the next step back.
        Edit->Undo();
        EXPECT_EQ(Text(), "top|a1|b1|a2|b2|end|");
        T().UnmarkAllCells();
    }
}

}  // namespace

namespace {

// A page from another program with a table inside a cell, as the reader shows it: the outer
// row keeps its two cells side by side, the inner table's text stands in the first one.
TEST_F(TableEditingTest, ScreenshotOfAPageWithATableInsideACell) {
    WriteFile(Path("nested.htm"),
              "<table border><tr><td>outer<table><tr><td>in1</td><td>in2</td></tr></table>after</td>"
              "<td>right</td></tr><tr><td>a</td><td>b</td></tr></table><p>below</p>");
    E().Clear();
    E().LoadFromFile(Path("nested.htm"));
    ASSERT_EQ(Text(), "outer\nin1\nin2\nafter|right|a|b|below");
    const QImage& img = [&]() -> const QImage& {
        Edit->PaintPending();
        return Edit->Surface().Image();
    }();
    QDir().mkpath(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(img.save(QStringLiteral(WP_SCREENSHOT_DIR "/table-inside-a-cell.png")));
    // "right" stands beside "outer", at the same height, and is painted there.
    const TParObjectTable* left = TWPRTFTextPaint::FindParObjectTable(Par(0));
    const TParObjectTable* right = TWPRTFTextPaint::FindParObjectTable(Par(1));
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->Top, right->Top);
    EXPECT_GT(right->Left, left->Left);
    const int line = Par(0)->FirstLine->Height;   // the right cell's one line is as tall as the row
    EXPECT_GT(left->Bottom - left->Top, 3 * line);   // four lines tall
    auto ink = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(img.width(), x1); ++x) n += qGray(img.pixel(x, y)) < 100;
        return n;
    };
    const int ox = T().OriginX, oy = T().OriginY;
    const int lineBottom = right->Top + line;
    EXPECT_GT(ink(ox + right->Left + 3, ox + right->Right - 3, oy + right->Top + 2, oy + lineBottom), 20);
    // Nothing is painted in the right cell below its one line.
    EXPECT_EQ(ink(ox + right->Left + 3, ox + right->Right - 3, oy + lineBottom + 2, oy + right->Bottom - 3), 0);
}

}  // namespace
