// Rulers and dialogs on a real edit control: the cursor paragraph on the ruler, drags and
// clicks applied through the engine's commands with one undo step, refusals of a read-only
// text, the dialogs reading and writing the document, and a screenshot of the rulers over
// an edit control.
#include <gtest/gtest.h>

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "editor/WPEditorTools.h"
#include "editor/WPPrTab1.h"
#include "editor/WpPagPrp.h"
#include "editor/WpParPrp.h"
#include "tests/editor/DialogFixture.h"
#include "tests/editor/EditorFixture.h"
#include "tests/editor/RulerFixture.h"

namespace {

// Gives each test an edit control holding two paragraphs, the first with left indent 1440 and
// first-line indent 360, and a ruler attached to it. Tests act on the ruler's markers and tab
// area, then read the result back from the engine's paragraphs through T().
class RulerOnEditTest : public edtest::EditorTest {
protected:
    TComponentPtr<TWPRuler> Ruler{TComponent::Create<TWPRuler>(nullptr)};
    int Changes = 0;

    void SetUp() override {
        edtest::EditorTest::SetUp();
        Show(400, 150);
        Load("{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\li1440\\fi360 First paragraph\\par\\pard Second\\par}");
        // Attached after Load, so loading the text can't add to the count and tests start from
        // zero.
        Edit->OnChange = [this](TObject*) { ++Changes; };
        Ruler->SetEditor(Edit.get());
        Ruler->SetUnits(wrInch);
        Ruler->SetOptions(wrShowTabStops | wpDrawIndentLine);
        Ruler->resize(600, 22);
        // The cursor is written straight into the engine, paragraph and line together so that they
        // agree; the explicit refresh then brings that paragraph's indents onto the ruler.
        T().CursorPar = T().FirstPar;
        T().CursorLine = T().FirstPar->FirstLine;
        RefreshRulerFromEditor(*Ruler, *Edit);
    }

    void Drag(TIndentMarker& m, int dx) { rulertest::DragMarker(m, dx); }
};

TEST_F(RulerOnEditTest, TheCursorParagraphOnTheRuler) {
    EXPECT_EQ(Ruler->Editor()->RulerEngine(), &T());
    EXPECT_EQ(Ruler->Scale(), T().ZoomedScreenPPI);
    // Marker values are in twips, and the first-line value is relative to the left indent: 360
    // here, not 1440 + 360.
    EXPECT_EQ(Ruler->Marker(imLeftIndent).Value(), 1440);
    EXPECT_EQ(Ruler->Marker(imFirstIndent).Value(), 360);
    EXPECT_EQ(Ruler->TextAreaLeft, T().OriginX);
    EXPECT_EQ(Ruler->CellAreaWidth, Ruler->TextAreaWidth);
    EXPECT_FALSE(Ruler->Marker(imLeftBorder).isVisibleTo(Ruler.get()));
}

TEST_F(RulerOnEditTest, ADragIsOneCommandAndOneUndoStep) {
    // At 96 pixels per inch, 48 pixels are half an inch or 720 twips, so the left indent falls
    // from 1440 to 720. The first line stays at 1800 from the edge because its relative indent
    // grows by the same amount: 720 + 1080.
    Drag(Ruler->Marker(imLeftIndent), -48);
    EXPECT_EQ(T().FirstPar->IndentLeft, 720);
    EXPECT_EQ(T().FirstPar->IndentFirst, 360 + 720);   // the first line kept its place
    EXPECT_EQ(T().FirstPar->Next->IndentLeft, 0);
    // Press, move and release together must notify once; checked before Undo, which could add
    // notifications of its own.
    EXPECT_EQ(Changes, 1);
    EXPECT_FALSE(T().ShowIndentLine);
    Edit->Undo();
    EXPECT_EQ(T().FirstPar->IndentLeft, 1440);
    EXPECT_EQ(T().FirstPar->IndentFirst, 360);

    // The right indent is measured inward from the right edge, so dragging 96 pixels to the left
    // raises it from 0 to 1440.
    Drag(Ruler->Marker(imRightIndent), -96);
    EXPECT_EQ(T().FirstPar->IndentRight, 1440);
    Edit->Undo();
    EXPECT_EQ(T().FirstPar->IndentRight, 0);

    // At 10 pixels per inch a drag goes past 16 bits; the indent stays what was dragged.
    RefreshRulerFromEditor(*Ruler, *Edit);
    // Set after the refresh, which takes the scale from the engine's zoom. 300 pixels at 10 per
    // inch are 30 inches, or 43200 twips; the sum of 44640 would turn negative in a signed 16-bit
    // field.
    Ruler->SetScale(10);
    Drag(Ruler->Marker(imLeftIndent), 300);
    EXPECT_EQ(T().FirstPar->IndentLeft, 1440 + 43200);
    EXPECT_GT(T().FirstPar->IndentLeft, 0);
}

TEST_F(RulerOnEditTest, ReadOnlyTextsRefuseDragsAndClicks) {
    Edit->SetReadOnly(true);
    Drag(Ruler->Marker(imLeftIndent), -48);
    EXPECT_EQ(T().FirstPar->IndentLeft, 1440);
    // The marker itself must return to 1440 as well, or the ruler would show an indent the
    // document doesn't have.
    EXPECT_EQ(Ruler->Marker(imLeftIndent).Value(), 1440);
    EXPECT_EQ(Changes, 0);
    Ruler->AddOrToggleTab(Ruler->CellAreaLeft + 96);
    EXPECT_EQ(T().FirstPar->TabSet, 0u);
    EXPECT_EQ(Changes, 0);
}

TEST_F(RulerOnEditTest, ClicksSetAndRemoveTheParagraphsStops) {
    Ruler->AddOrToggleTab(Ruler->CellAreaLeft + 96);
    // A TabSet of 0 means the paragraph has no stops; the second click at the same position must
    // bring it back to 0.
    const TTabSet set = T().FirstPar->TabSet;
    ASSERT_NE(set, 0u);
    EXPECT_EQ(T().Header.RulerTabSet, set);   // the ruler shows it as the paragraph's
    EXPECT_EQ(T().FirstPar->Next->TabSet, 0u);
    EXPECT_EQ(Changes, 1);
    Ruler->AddOrToggleTab(Ruler->CellAreaLeft + 96);
    EXPECT_EQ(T().FirstPar->TabSet, 0u);
    EXPECT_EQ(Changes, 2);
}

TEST_F(RulerOnEditTest, TheEditControlGoingDetachesTheRuler) {
    Edit.reset();
    EXPECT_EQ(Ruler->Editor(), nullptr);
    EXPECT_EQ(Ruler->Engine(), nullptr);
    // These calls have no expectations: the test passes if a ruler without an editor or engine
    // survives a click and a marker press.
    Ruler->AddOrToggleTab(100);
    Ruler->Marker(imLeftIndent).MouseDown(mbLeft, 0, 4, 2);
    Ruler->Marker(imLeftIndent).MouseUp(mbLeft, 0, 4, 2);
}

TEST_F(RulerOnEditTest, DialogsReadAndWriteTheDocument) {
    dialogtest::ScriptedForms forms;
    // The script is registered before Execute opens the form with this title. The cast is
    // unchecked, so title and form class must match.
    forms.Expect("Paragraph Format", [](QDialog& f) {
        auto& form = static_cast<TWPParagraphProp&>(f);
        EXPECT_EQ(form.LeftIndent->Value(), 1440);
        form.LeftIndent->SetValue(720);
        form.ALignment->setCurrentIndex(paralCenter);
        form.SpacingType->setCurrentIndex(2);
        form.SpacingTypeClick();
        form.SpacingBetween->SetValue(300);
        form.ButOK->click();
        return form.ModalResult();
    });
    TWPParagraphPropDlg par;
    par.EditBox = Edit.get();
    par.Execute();
    EXPECT_EQ(T().FirstPar->IndentLeft, 720);
    EXPECT_EQ(T().FirstPar->Align, paralCenter);
    // The form's 300 is stored negated for the spacing type at index 2, so the sign carries
    // meaning in LineSpacing.
    EXPECT_EQ(T().FirstPar->LineSpacing, -300);

    forms.Expect("Page Layout", [](QDialog& f) {
        auto& form = static_cast<TWPPageProp&>(f);
        form.Button4->click();
        form.Button2->click();
        return form.ModalResult();
    });
    // Read before the dialog runs, since the test expects width and height to have changed places
    // afterwards.
    const std::int32_t w = Edit->Header().PageWidth(), h = Edit->Header().PageHeight();
    TWPPagePropDlg page;
    page.EditBox = Edit.get();
    page.Execute();
    EXPECT_EQ(Edit->Header().PageWidth(), h);
    EXPECT_EQ(Edit->Header().PageHeight(), w);

    forms.Expect("New table", [](QDialog& f) {
        auto& form = static_cast<TWPTableSelect&>(f);
        const int c = form.CellSize();
        // Three cell sizes across and two down select a 3 by 2 grid, which gives the 6 cells
        // counted below.
        form.PaintBox1MouseDown(3 * c, 2 * c);
        form.PaintBox1DblClick();
        return form.ModalResult();
    });
    // Paragraph, line and position move together to the end of the second paragraph, so the table
    // is inserted there.
    T().CursorPar = T().FirstPar->Next;
    T().CursorLine = T().CursorPar->FirstLine;
    T().CursorPos = T().CursorLine->Length;
    ExecuteTableSelect(nullptr, Edit.get(), Edit.get());
    int cells = 0;
    for (PTParagraph p = T().FirstPar; p; p = p->Next) cells += (p->Flags & parTableCell) != 0;
    EXPECT_EQ(cells, 6);
}

TEST(RulerScreenshotTest, RulersOverAnEditControl) {
    edtest::InitEditorOnce();
    QWidget window;
    window.resize(480, 200);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* ruler = TComponent::Create<TWPRuler>(nullptr, &window);
    ruler->setFixedHeight(22);
    column->addWidget(ruler);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* vert = TComponent::Create<TWPVertRuler>(nullptr, &window);
    vert->setFixedWidth(20);
    row->addWidget(vert);
    auto* edit = TComponent::Create<TWPCustomRtfEdit>(nullptr, &window);
    row->addWidget(edit, 1);
    column->addLayout(row, 1);
    edit->EditorMargins().SetLeft(20);
    edit->EditorMargins().SetTop(10);
    // At 96 pixels per inch the left indent of 720 lies at 48 pixels, and the stops at 2160 and
    // 3600 lie at 144 and 240.
    edit->SetTextFromBuffer(
        "{\\rtf1\\ansi {\\fonttbl{\\f0 Arial;}}\\li720\\fi-360\\ri1440\\tx2160\\tqr\\tx3600 Indented\\tab text\\tab end\\par"
        " Second paragraph\\par}");
    ruler->SetEditor(edit);
    ruler->SetOptions(ruler->Options() | wrShowTabSelector);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->RtfText()->CursorPar = edit->RtfText()->FirstPar;
    RefreshRulerFromEditor(*ruler, *edit);
    RefreshRulerFromEditor(*vert, *edit);
    // Pending events and the control's outstanding painting are finished first, so the grab shows
    // the final state.
    QApplication::processEvents();
    edit->PaintPending();
    const QImage shot = window.grab().toImage();
    QDir().mkpath(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(QString(WP_SCREENSHOT_DIR) + "/rulers-over-edit.png"));
    // The zero of the scale stands over the text's left edge, the left indent half an inch on.
    const int zero = ruler->TextAreaLeft;
    // The vertical ruler's width of 20 plus the edit control's left margin of 20.
    EXPECT_EQ(zero, 20 + 20);
    EXPECT_EQ(ruler->Marker(imLeftIndent).Left() + 4, zero + 48);
    EXPECT_EQ(shot.pixel(zero + 30, 6), rulertest::Rgb(clWindow));
    EXPECT_EQ(shot.pixel(zero - 8, 6), rulertest::Rgb(clBtnShadow));
    // Both stops are the paragraph's: drawn black.
    EXPECT_EQ(shot.pixel(zero + 144, 14), rulertest::Rgb(clBlack));
    // Freed while the parent window still exists; its destructor then finds no children left to
    // delete.
    TComponent::Free(ruler);
    TComponent::Free(vert);
    TComponent::Free(edit);
}

}  // namespace
