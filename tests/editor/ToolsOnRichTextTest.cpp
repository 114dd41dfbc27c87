// The ruler, the toolbar and the paragraph and page dialogs on a shown rich-text editor, as a
// user meets them: what they show follows the cursor, their changes reach the right
// paragraphs, and undo takes them back with the tools showing the restored text.
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QMenu>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/WPEditorTools.h"
#include "editor/WPToolBar.h"
#include "editor/WpPagPrp.h"
#include "editor/WpParPrp.h"
#include "tests/editor/DialogFixture.h"
#include "tests/editor/RichTextFixture.h"
#include "tests/editor/RulerFixture.h"
#include "tests/editor/ToolBarFixture.h"

namespace {

class ToolsOnRichTextTest : public rttest::RichTextTest {
protected:
    TComponentPtr<TWPRuler> Ruler{TComponent::Create<TWPRuler>(nullptr)};

    void SetUp() override {
        rttest::RichTextTest::SetUp();
        Show(400, 160);
        Edit->SetTextFromBuffer(
            "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\li1440\\fi360\\sb120 First paragraph\\par\\pard\\li720 Second\\par"
            "\\pard Third\\par}");
        Edit->SetCPAbsolute(0);
        Changes = 0;
        Ruler->SetUnits(wrInch);
        Ruler->resize(600, 22);
        Edit->SetWPRuler(Ruler.get());
        Edit->UpdateEnvironment();
    }
    void TearDown() override {
        Edit.reset();
        Ruler.reset();
        rttest::RichTextTest::TearDown();
    }
    PTParagraph Par(int i) { return T().ParagraphAt(i); }
    void Drag(TIndentMarker& m, int dx) { rulertest::DragMarker(m, dx); }
    void ExpectRulerShows(PTParagraph p) {
        EXPECT_EQ(Ruler->Marker(imLeftIndent).Value(), p->IndentLeft);
        EXPECT_EQ(Ruler->Marker(imFirstIndent).Value(), p->IndentFirst);
        EXPECT_EQ(Ruler->Marker(imRightIndent).Value(), p->IndentRight);
    }
};

TEST_F(ToolsOnRichTextTest, RulerFollowsTheCursorAndUndo) {
    ExpectRulerShows(Par(0));
    Edit->SetCPAbsolute(18);   // into "Second"
    ASSERT_EQ(T().CursorPar, Par(1));
    ExpectRulerShows(Par(1));
    Drag(Ruler->Marker(imLeftIndent), 48);
    EXPECT_GT(Par(1)->IndentLeft, 720);
    EXPECT_EQ(Par(0)->IndentLeft, 1440);
    ExpectRulerShows(Par(1));
    Edit->Undo();
    EXPECT_EQ(Par(1)->IndentLeft, 720);
    ExpectRulerShows(Par(1));
}

TEST_F(ToolsOnRichTextTest, ParagraphDialogOKIsTakenBackByUndo) {
    dialogtest::ScriptedForms forms;
    forms.Expect("Paragraph Format", [](QDialog& f) {
        auto& form = static_cast<TWPParagraphProp&>(f);
        form.LeftIndent->SetValue(360);
        form.ALignment->setCurrentIndex(paralCenter);
        form.SpacingBefore->SetValue(480);
        form.ButOK->click();
        return form.ModalResult();
    });
    TWPParagraphPropDlg dlg;
    dlg.EditBox = Edit.get();
    dlg.Execute();
    EXPECT_EQ(Par(0)->IndentLeft, 360);
    EXPECT_EQ(Par(0)->Align, paralCenter);
    EXPECT_EQ(Par(0)->SpaceBefore, 480);
    EXPECT_GE(Changes, 1);
    // One OK, one undo step.
    Edit->Undo();
    EXPECT_EQ(Par(0)->SpaceBefore, 120);
    EXPECT_EQ(Par(0)->IndentLeft, 1440);
    EXPECT_EQ(Par(0)->Align, paralLeft);
    ExpectRulerShows(Par(0));
}

TEST_F(ToolsOnRichTextTest, ZoomedRulerClickPutsTheStopUnderTheClick) {
    for (int zoom : {50, 100, 200}) {
        SCOPED_TRACE(zoom);
        Edit->SetZooming(zoom);
        Edit->SetCPAbsolute(18);
        Edit->UpdateEnvironment();
        ASSERT_EQ(Ruler->Scale(), T().ZoomedScreenPPI);
        const int x = Ruler->CellAreaLeft + Ruler->XOffset() + T().ZoomedScreenPPI;   // one inch
        Ruler->AddOrToggleTab(x);
        ASSERT_NE(Par(1)->TabSet, 0u);
        int i = 0;
        while (!(Par(1)->TabSet & TabBit(i))) ++i;
        EXPECT_NEAR(T().Header.TabPos[std::size_t(i)], 1440, 30);
        TRecordingDevice dev;
        rulertest::PaintOn(*Ruler, dev);
        bool found = false;
        for (const auto& s : rulertest::Segments(dev))
            if (s.Width == 2 && s.From.X == x && s.To.X == x) found = true;
        EXPECT_TRUE(found);
        Ruler->AddOrToggleTab(x);
        EXPECT_EQ(Par(1)->TabSet, 0u);
    }
}

}  // namespace

namespace {

using ToolBarOnRichTextTest = rttest::FormattedToolBarTest;

// The cursor placed by position (as Find, a drop and the file commands place it) takes the
// attributes of the text before it: the toolbar shows them and typing uses them.
TEST_F(ToolBarOnRichTextTest, StateFollowsTheCursorPlacedByPosition) {
    struct Case {
        int Pos;
        bool Bold;
        std::string Font, Size;
        int AlignIcon;
    };
    const Case cases[] = {
        {2, false, "Arial", "10", 1},
        {8, true, "Arial", "10", 1},
        {13, false, "DejaVu Serif", "14", 1},
        {17, false, "DejaVu Serif", "14", 4},   // \pard keeps the characters' font
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Pos);
        Edit->SetCPAbsolute(c.Pos);
        QApplication::processEvents();
        EXPECT_EQ(Down(wpgStyles, 2), c.Bold);
        EXPECT_EQ(Font(), c.Font);
        EXPECT_EQ(Size(), c.Size);
        EXPECT_TRUE(Down(wpgAlign, c.AlignIcon));
        EXPECT_EQ(T().CurrentAttr.Size, std::stoi(c.Size));
    }
    Edit->SetCPAbsolute(2);
    Edit->InputText("X");
    EXPECT_EQ(Text().substr(0, 4), "plXa");
    EXPECT_EQ(T().ParagraphAt(0)->FirstLine->Attrs[2].Size, 10);
    EXPECT_EQ(T().Header.FontNames[T().ParagraphAt(0)->FirstLine->Attrs[2].FontIndex], "Arial");
}

TEST_F(ToolBarOnRichTextTest, AnOpenedFileStartsWithItsFirstCharactersAttributes) {
    const std::string path = Path("in.rtf");
    WriteFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 DejaVu Serif;}}\\f0\\fs20 small \\f1\\fs28 big\\par}");
    Dialogs.AnswerOpen(std::vector<std::string>{path});
    Edit->ExecuteOpenDialog();
    ASSERT_EQ(Text(), "small big|");
    EXPECT_EQ(Size(), "10");
    EXPECT_EQ(Font(), "Arial");
    Edit->InputText("X");
    EXPECT_EQ(T().ParagraphAt(0)->FirstLine->Attrs[0].Size, 10);
}

TEST_F(ToolBarOnRichTextTest, BoldOnASelectionAndUndo) {
    T().SetSelection(0, 5);
    Edit->UpdateEnvironment();
    Click(wpgStyles, 2);
    EXPECT_TRUE(T().ParagraphAt(0)->FirstLine->Attrs[0].Style & afsBold);
    EXPECT_TRUE(Down(wpgStyles, 2));
    Edit->Undo();
    QApplication::processEvents();
    EXPECT_FALSE(T().ParagraphAt(0)->FirstLine->Attrs[0].Style & afsBold);
    Edit->SetCPAbsolute(2);
    EXPECT_FALSE(Down(wpgStyles, 2));
    // alignment icon and undo
    Click(wpgAlign, 4);
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralCenter);
    Edit->Undo();
    EXPECT_EQ(T().ParagraphAt(0)->Align, paralLeft);
    Edit->SetCPAbsolute(2);
    EXPECT_TRUE(Down(wpgAlign, 1));
    // bullets and undo
    Click(wpgNumbering, 1);
    EXPECT_EQ(T().ParagraphAt(0)->Numbering >> 4, wp_bullet);
    EXPECT_TRUE(Down(wpgNumbering, 1));
    Edit->Undo();
    EXPECT_EQ(T().ParagraphAt(0)->Numbering >> 4, wp_none);
    Edit->SetCPAbsolute(2);
    EXPECT_FALSE(Down(wpgNumbering, 1));
}

TEST_F(ToolBarOnRichTextTest, SizeAtTheCursorThenTyping) {
    Edit->SetCPAbsolute(2);
    auto* box = Bar->FontSizeBox();
    box->lineEdit()->selectAll();
    QTest::keyClicks(box->lineEdit(), "18");
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    Edit->setFocus();
    Edit->InputText("X");
    EXPECT_EQ(Text().substr(0, 4), "plXa");
    EXPECT_EQ(T().ParagraphAt(0)->FirstLine->Attrs[2].Size, 18);
    EXPECT_EQ(T().ParagraphAt(0)->FirstLine->Attrs[3].Size, 10);
    EXPECT_EQ(Size(), "18");
    Edit->Undo();
    EXPECT_EQ(Text().substr(0, 4), "plai");
}

}  // namespace
namespace {

// In a table cell the ruler measures from the cell's edge: a drag changes that cell's
// paragraph only and is taken back by undo, and a click adds a stop of the selected kind
// measured from the cell's edge.
TEST_F(ToolsOnRichTextTest, InATableCell) {
    Edit->SetTextFromBuffer(
        "{\\rtf1\\ansi\\f0 top\\par\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row\\pard end\\par}");
    Edit->SetCPAbsolute(0);
    QTest::keyClick(Edit.get(), Qt::Key_Down);
    QTest::keyClick(Edit.get(), Qt::Key_End);
    QTest::keyClick(Edit.get(), Qt::Key_Right);   // into "b"
    const PTParagraph b = T().CursorPar;
    ASSERT_EQ(b, Par(2));
    ASSERT_TRUE(b->Flags & parTableCell);
    int x = 0, w = 0;
    T().CellRect(b, x, w);
    EXPECT_EQ(Ruler->CellAreaLeft, x);
    EXPECT_EQ(Ruler->CellAreaWidth, w);
    TIndentMarker& left = Ruler->Marker(imLeftIndent);
    EXPECT_EQ(left.x() + left.width() / 2, x + Ruler->XOffset());
    EXPECT_TRUE(Ruler->Marker(imLeftBorder).isVisibleTo(Ruler.get()));

    Drag(left, 48);
    EXPECT_GT(b->IndentLeft, 0);
    EXPECT_EQ(Par(1)->IndentLeft, 0);
    ExpectRulerShows(b);
    Edit->Undo();
    EXPECT_EQ(b->IndentLeft, 0);
    ExpectRulerShows(b);

    Ruler->TabKindSelector().Click();   // right-aligned stops
    Ruler->AddOrToggleTab(Ruler->CellAreaLeft + Ruler->XOffset() + 96);
    ASSERT_NE(b->TabSet, 0u);
    EXPECT_EQ(Par(1)->TabSet, 0u);
    int i = 0;
    while (!(b->TabSet & TabBit(i))) ++i;
    EXPECT_EQ(T().Header.TabPos[std::size_t(i)], 1440);
    EXPECT_EQ(T().Header.TabKind[std::size_t(i)], 1);
}

// A stop clicked onto the ruler over a cell that does not start at the text's left edge: the
// text's tab ends under the stop the ruler then draws, at every zoom.
TEST_F(ToolsOnRichTextTest, ACellsStopStandsWhereItsTabEnds) {
    Edit->SetTextFromBuffer(
        "{\\rtf1\\ansi\\f0 top\\par\\trowd\\trleft720\\cellx2880\\cellx7200\\intbl a\\cell b\\tab c\\cell\\row"
        "\\pard end\\par}");
    for (int zoom : {100, 200}) {
        SCOPED_TRACE(zoom);
        Edit->SetZooming(zoom);
        Edit->SetCPAbsolute(7);   // into "b\tc"
        Edit->UpdateEnvironment();
        const PTParagraph cell = T().CursorPar;
        ASSERT_TRUE(cell->Flags & parTableCell);
        ASSERT_EQ(cell->FirstLine->Length, 3);
        cell->TabSet = 0;
        Ruler->AddOrToggleTab(Ruler->CellAreaLeft + Ruler->XOffset() + T().ZoomedScreenPPI);   // one inch in
        ASSERT_NE(cell->TabSet, 0u);
        TRecordingDevice dev;
        rulertest::PaintOn(*Ruler, dev);
        std::vector<int> stops;
        for (const auto& s : rulertest::Segments(dev))
            if (s.Width == 2 && s.From.X == s.To.X) stops.push_back(s.From.X);
        ASSERT_EQ(stops.size(), 1u);
        // The view may have scrolled sideways to show the cursor.
        const int textX =
            Edit->mapToGlobal(QPoint(T().CharXOnScreen(cell, cell->FirstLine, 2) + T().ScaleToScreen(T().HorzScroll), 0)).x();
        EXPECT_NEAR(Ruler->mapToGlobal(QPoint(stops[0], 0)).x(), textX, 1);
    }
}

}  // namespace

namespace {

// Toolbar, ruler and editor together with the cursor in a bold word of a table cell: the
// ruler's white band covers the cell only and the Bold button is down.
TEST(ToolsScreenshotTest, ToolbarAndRulerOverACell) {
    edtest::InitEditorOnce();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    TComponentPtr<TWPToolBar> bar(TComponent::Create<TWPToolBar>(nullptr, &window));
    bar->SetFontNames({"Arial", "DejaVu Serif"});
    TComponentPtr<TWPRuler> ruler(TComponent::Create<TWPRuler>(nullptr, &window));
    ruler->setFixedHeight(22);
    ruler->SetOptions(ruler->Options() | wrShowTabSelector);
    TComponentPtr<TWPRichText> edit(TComponent::Create<TWPRichText>(nullptr, &window));
    column->addWidget(bar.get());
    column->addWidget(ruler.get());
    column->addWidget(edit.get(), 1);
    window.resize(900, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->SetTextFromBuffer(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Above the table\\par\\trowd\\cellx2880\\cellx5760\\intbl left\\cell"
        "\\li360 \\b right\\b0\\cell\\row\\pard Below\\par}");
    edit->SetWPToolBar(bar.get());
    edit->SetWPRuler(ruler.get());
    edit->setFocus();
    edit->SetCPAbsolute(0);
    QTest::keyClick(edit.get(), Qt::Key_Down);
    QTest::keyClick(edit.get(), Qt::Key_End);
    for (int i = 0; i < 3; ++i) QTest::keyClick(edit.get(), Qt::Key_Right);   // "ri|ght"
    edit->UpdateEnvironment();
    QApplication::processEvents();
    edit->PaintPending();
    ASSERT_TRUE(edit->RtfText()->CursorPar->Flags & parTableCell);
    EXPECT_TRUE(bar->IconButton(wpgStyles, 2)->isChecked());
    const QImage shot = window.grab().toImage();
    QDir().mkpath(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QString(WP_SCREENSHOT_DIR) + "/tools-over-cell.png"));
    const int y = ruler->mapTo(&window, QPoint(0, 6)).y();
    const int cellLeft = ruler->mapTo(&window, QPoint(ruler->CellAreaLeft + ruler->XOffset(), 0)).x();
    EXPECT_EQ(shot.pixel(cellLeft + 10, y), rulertest::Rgb(clWindow));
    EXPECT_EQ(shot.pixel(cellLeft - 10, y), rulertest::Rgb(clBtnShadow));
    // The left indent of the cell's paragraph, a quarter inch into the cell.
    const TIndentMarker& m = ruler->Marker(imLeftIndent);
    EXPECT_EQ(m.x() + m.width() / 2, ruler->CellAreaLeft + ruler->XOffset() + 24);
    edit.reset();
    ruler.reset();
    bar.reset();
}

}  // namespace
