// Tables as a user edits them through the toolbar and the keys: what is done to cells marked
// by the row and column icons, or to the whole text chosen by Select all, is an undo step of
// its own, so Undo gives back exactly the text before it, the last typing included.
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "editor/WPToolBar.h"
#include "tests/editor/RichTextFixture.h"

namespace {

class TableEditingTest : public rttest::RichTextTest {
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
    void Click(int group, int num) { QTest::mouseClick(Bar->IconButton(group, num), Qt::LeftButton); }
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
