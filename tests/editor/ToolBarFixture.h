// A shown rich-text editor with a toolbar beside it, and the formatted text the attribute
// tests start from.
#pragma once

#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <string>

#include "editor/WPToolBar.h"
#include "tests/editor/RichTextFixture.h"

namespace rttest {

// The bar outlives the editor, which lets go of it first.
class ToolBarTest : public RichTextTest {
protected:
    TComponentPtr<TWPToolBar> Bar{TComponent::Create<TWPToolBar>(nullptr, nullptr)};
    void TearDown() override {
        Edit.reset();
        Bar.reset();
        RichTextTest::TearDown();
    }
    bool Down(int group, int num) { return Bar->IconButton(group, num)->isChecked(); }
    void Click(int group, int num) { QTest::mouseClick(Bar->IconButton(group, num), Qt::LeftButton); }
};

// The bar and a 400 x 200 editor shown, the editor taking the keys and the bar attached.
class ShownToolBarTest : public ToolBarTest {
protected:
    void SetUp() override {
        ToolBarTest::SetUp();
        Bar->show();
        Show(400, 200);
        Edit->ForceFocus = true;
        Edit->SetWPToolBar(Bar.get());
    }
};

// "plain bold big" in 10 pt Arial, bold and 14 pt DejaVu Serif, then a centred paragraph;
// the cursor at the start and the bar attached.
class FormattedToolBarTest : public ToolBarTest {
protected:
    void SetUp() override {
        ToolBarTest::SetUp();
        Bar->SetFontNames({"Arial", "DejaVu Serif"});
        Bar->show();
        Show(400, 160);
        Edit->SetTextFromBuffer(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\f0\\fs20 plain \\b bold\\b0  \\f1\\fs28 big\\par"
            "\\pard\\qc centred\\par}");
        Edit->SetCPAbsolute(0);
        Edit->SetWPToolBar(Bar.get());
        Edit->UpdateEnvironment();
        Changes = 0;
    }
    std::string Size() { return Bar->FontSizeBox()->currentText().toStdString(); }
    std::string Font() { return Bar->FontNameBox()->currentText().toStdString(); }
};

}  // namespace rttest
