// The paragraph and table-size dialogs on a shown rich-text editor: what one OK applies is
// one undo step of its own, apart from the typing around it, and a table asked for inside a
// cell changes nothing.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>

#include "editor/WPPrTab1.h"
#include "editor/WpPagPrp.h"
#include "editor/WpParPrp.h"
#include "tests/editor/DialogFixture.h"
#include "tests/editor/RichTextFixture.h"

namespace {

// These tests run the real dialogs against a live document and judge them by its paragraphs, its
// undo steps and its change count. A helper queues an action for the expected form, executes the
// dialog on the fixture's editor, and the action fills fields and presses a button while the form
// is shown. The form's result then decides whether anything reaches the document. Numbers are
// typed as twips, since the fixture sets the shared unit. The paragraph looks further down are
// written straight into the document and compared field by field afterwards.
void Type(TWPValueEdit& e, const std::string& text) {
    e.Edit()->clear();
    QTest::keyClicks(e.Edit(), QString::fromStdString(text));
}

class DialogsOnRichTextTest : public rttest::RichTextTest {
protected:
    void SetUp() override {
        rttest::RichTextTest::SetUp();
        Show(400, 200);
        // The editor keeps the keyboard when a form closes, as the focus returns to it.
        Edit->ForceFocus = true;
        // The unit is shared by all dialogs and outlives a test, so it is set here; "720" typed
        // into a field then means 720 twips.
        DialogSharedUnit() = euTwips;
        Load("abc|def");
    }
    // The index counts from 0. The paragraph is looked up at each call, so the tests hold no
    // pointer across a Load or an Undo.
    PTParagraph Par(int i) { return T().ParagraphAt(i); }
    // Runs the whole path of a user's OK: the dialog reads the selection, fill edits the shown
    // form, and the click sets the result that Execute acts on. The runner lives just for this
    // call, so a dialog that shows no form fails here.
    void ParagraphOK(const std::function<void(TWPParagraphProp&)>& fill) {
        dialogtest::ScriptedForms forms;
        forms.Expect("Paragraph Format", [&](QDialog& f) {
            // The cast relies on the caption: the runner hands over whatever form came up, and the
            // type is not checked.
            auto& form = static_cast<TWPParagraphProp&>(f);
            fill(form);
            form.ButOK->click();
            return form.ModalResult();
        });
        TWPParagraphPropDlg dlg;
        dlg.EditBox = Edit.get();
        dlg.Execute();
    }
    // Drags out cols x rows on the grid and presses OK.
    void TableOK(int cols, int rows) {
        dialogtest::ScriptedForms forms;
        forms.Expect("New table", [&](QDialog& f) {
            auto& form = static_cast<TWPTableSelect&>(f);
            // The cell size is asked of the form because it is measured from a font. A press at
            // cols * cell, rows * cell lands on a cell corner and chooses exactly that many
            // columns and rows.
            const int cell = form.CellSize();
            form.PaintBox1MouseDown(cols * cell, rows * cell);
            form.PaintBox1MouseUp();
            form.OKButton->click();
            return form.ModalResult();
        });
        ExecuteTableSelect(nullptr, Edit.get(), static_cast<TWPCustomRtfEdit*>(Edit.get()));
    }
    // Counts paragraphs flagged as cells, which equals the number of cells as long as each cell
    // holds one paragraph, as in these tests: 3 columns by 2 rows give 6.
    int Cells() {
        int n = 0;
        for (PTParagraph p = T().FirstPar; p; p = p->Next) n += (p->Flags & parTableCell) != 0;
        return n;
    }
};

// Three changes are made in a row: "X" typed, the dialog's OK, "Y" typed. Three undos must take
// them back one at a time, so the dialog may neither join the typing before it nor let the typing
// after it join its own step.
TEST_F(DialogsOnRichTextTest, OneParagraphOKIsOneUndoStepApartFromTheTypingAroundIt) {
    struct Case {
        const char* Name;
        std::function<void(TWPParagraphProp&)> Fill;
        std::function<bool(const TParagraph&)> Applied;
    };
    const Case cases[] = {
        {"indent", [](TWPParagraphProp& f) { Type(*f.LeftIndent, "720"); },
         [](const TParagraph& p) { return p.IndentLeft == 720; }},
        {"alignment", [](TWPParagraphProp& f) { f.ALignment->setCurrentIndex(paralCenter); },
         [](const TParagraph& p) { return p.Align == paralCenter; }},
        {"spacing", [](TWPParagraphProp& f) { Type(*f.SpacingBefore, "480"); },
         [](const TParagraph& p) { return p.SpaceBefore == 480; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load("abc|def");
        Edit->SetCPAbsolute(3);
        QTest::keyClicks(Edit.get(), "X");
        ParagraphOK(c.Fill);
        // Stops the test here if the OK had no effect, as the undo checks below would then prove
        // nothing.
        ASSERT_TRUE(c.Applied(*Par(0)));
        QTest::keyClicks(Edit.get(), "Y");
        ASSERT_EQ(Text(), "abcXY|def");
        Edit->Undo();   // the typing after the dialog alone
        EXPECT_EQ(Text(), "abcX|def");
        EXPECT_TRUE(c.Applied(*Par(0)));
        Edit->Undo();   // the dialog's change alone
        // The dialog changes no characters, so the text is "abcX|def" before and after this undo;
        // Applied is what tells the two states apart.
        EXPECT_EQ(Text(), "abcX|def");
        EXPECT_FALSE(c.Applied(*Par(0)));
        Edit->Undo();   // then the typing before it
        EXPECT_EQ(Text(), "abc|def");
    }
}

// The cursor's line has text, so the dialog types a paragraph break before it inserts the table.
// Both must fall to a single undo: a break left behind would show up as an extra paragraph in the
// text.
TEST_F(DialogsOnRichTextTest, ATableAndTheBreakBeforeItGoInOneUndo) {
    Edit->SetCPAbsolute(3);
    QTest::keyClicks(Edit.get(), "X");
    TableOK(3, 2);
    EXPECT_EQ(Cells(), 6);
    // The break leaves "abcX" in paragraph 0 as plain text and the table starts with paragraph 1.
    EXPECT_TRUE(Par(1)->Flags & parTableCell);
    EXPECT_FALSE(Par(0)->Flags & parTableCell);
    Edit->Undo();
    EXPECT_EQ(Text(), "abcX|def");
    EXPECT_EQ(Cells(), 0);
    Edit->Undo();
    EXPECT_EQ(Text(), "abc|def");
}

// The first table is there to put the cursor into a cell; the second request is the one under
// test.
TEST_F(DialogsOnRichTextTest, ATableAskedForInACellChangesNothing) {
    Edit->SetCPAbsolute(4);   // start of "def": no break, the table starts here
    TableOK(2, 1);
    ASSERT_EQ(Cells(), 2);
    ASSERT_TRUE(T().CursorPar->Flags & parTableCell);
    QTest::keyClicks(Edit.get(), "xy");   // a cell with text: a break would be typed first
    const std::string before = Text();
    // The text comparison catches a stray paragraph break, the cell count a table that was
    // inserted after all.
    TableOK(3, 2);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(Cells(), 2);
}

// Three paragraphs that differ in every field the paragraph dialog shows.
struct TParLook {
    std::int32_t First, Left, Right, Before, After, Spacing;
    TParAlign Align;
    // Compares all seven fields, so a dialog that touches a neighbouring value is caught as well.
    bool operator==(const TParLook&) const = default;
};

// GoogleTest finds this by the argument's namespace and uses it in failure messages; without it a
// failed comparison would print raw bytes.
void PrintTo(const TParLook& l, std::ostream* os) {
    *os << "first " << l.First << " left " << l.Left << " right " << l.Right << " before " << l.Before << " after "
        << l.After << " spacing " << l.Spacing << " align " << int(l.Align);
}

TParLook LookOf(const TParagraph& p) {
    // The values are matched to the fields by position. Six of them have the same type, so a
    // swapped pair would still compile.
    return {p.IndentFirst, p.IndentLeft, p.IndentRight, p.SpaceBefore, p.SpaceAfter, p.LineSpacing,
            static_cast<TParAlign>(p.Align)};
}

// Writes past the editor, without its commands, so callers run ReformatAll afterwards to bring the
// layout in line with the new values.
void Give(TParagraph& p, const TParLook& l) {
    p.IndentFirst = l.First;
    p.IndentLeft = l.Left;
    p.IndentRight = l.Right;
    p.SpaceBefore = l.Before;
    p.SpaceAfter = l.After;
    p.LineSpacing = l.Spacing;
    p.Align = l.Align;
}

// The entries go to paragraphs 0, 1 and 2. The spacings cover single (0), the negative kind (-300)
// and a positive length (400), and the second paragraph has a hanging first line.
const TParLook Looks[3] = {{360, 720, 0, 240, 0, 0, paralLeft},
                           {-360, 1080, 500, 0, 120, -300, paralRight},
                           {0, 0, 200, 60, 60, 400, paralBlock}};

// With all three paragraphs selected the form can show just one value per field. An OK must write
// the field the user touched to every paragraph and leave the others as they were, or the shown
// values would spread over the selection.
TEST_F(DialogsOnRichTextTest, AMixedSelectionKeepsEveryValueTheUserLeftAlone) {
    struct Case {
        const char* Name;
        std::function<void(TWPParagraphProp&)> Fill;
        std::function<void(TParLook&)> Want;   // applied to each paragraph's own look
    };
    // Filled in by the last case while its form is open and read by that case's Want, which works
    // because Want runs after the dialog has closed.
    std::int32_t shownRight = -1;
    const Case cases[] = {
        {"alignment only", [](TWPParagraphProp& f) { f.ALignment->setCurrentIndex(paralCenter); },
         [](TParLook& l) { l.Align = paralCenter; }},
        {"left indent only", [](TWPParagraphProp& f) { Type(*f.LeftIndent, "100"); }, [](TParLook& l) { l.Left = 100; }},
        {"space after only", [](TWPParagraphProp& f) { Type(*f.SpacingAfter, "30"); }, [](TParLook& l) { l.After = 30; }},
        {"line spacing only",
         [](TWPParagraphProp& f) {
             // Kind 2 is stored as a negative spacing, so 280 typed here is expected as -280. The
             // kind comes first, because SpacingTypeClick sets up the field that the number is
             // typed into.
             f.SpacingType->setCurrentIndex(2);
             f.SpacingTypeClick();
             Type(*f.SpacingBetween, "280");
         },
         [](TParLook& l) { l.Spacing = -280; }},
        // The value shown, typed again, is still the user's choice for every paragraph.
        {"shown value typed again",
         [&](TWPParagraphProp& f) {
             // The test does not assume which paragraph's value a mixed selection shows, so the
             // value is read from the form first.
             shownRight = f.RightIndent->Value();
             Type(*f.RightIndent, f.RightIndent->Edit()->text().toStdString());
         },
         [&](TParLook& l) { l.Right = shownRight; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Load("abc|def|ghi");
        for (int i = 0; i < 3; ++i) Give(*Par(i), Looks[i]);
        Edit->ReformatAll();
        Edit->SelectAll();
        ParagraphOK(c.Fill);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // The expectation starts from the paragraph's own look and one field is changed. For
            // "left indent only" the second paragraph must become -360, 100, 500, 0, 120, -300,
            // right-aligned.
            TParLook want = Looks[i];
            c.Want(want);
            EXPECT_EQ(LookOf(*Par(i)), want);
        }
        // One OK over three paragraphs counts as one change, not three.
        EXPECT_EQ(Changes, 1);
    }
}

// An OK must compare before it writes. The form shows 240 for a stored spacing of 0, so writing
// back what is shown would change the paragraph and mark the document as modified.
TEST_F(DialogsOnRichTextTest, OKWithNothingChangedLeavesTheDocumentUnmodified) {
    Load("abc|def");
    Give(*Par(0), Looks[0]);   // single spacing kept as 0, shown as 1 line
    Edit->ReformatAll();
    const TParLook before = LookOf(*Par(0));
    // A reference into the document, so the same h gives the header's values after each dialog
    // too.
    const TTextHeader& h = T().Header;
    const std::int32_t page[6] = {h.LeftMargin(), h.RightMargin(), h.TopMargin(), h.BottomMargin(), h.PageWidth(),
                                  h.PageHeight()};
    struct Case {
        const char* Name;
        std::function<void()> Run;
    };
    const Case cases[] = {
        {"paragraph OK", [&] { ParagraphOK([](TWPParagraphProp&) {}); }},
        {"paragraph Update then OK",
         [&] {
             dialogtest::ScriptedForms forms;
             forms.Expect("Paragraph Format", [&](QDialog& f) {
                 auto& form = static_cast<TWPParagraphProp&>(f);
                 // Update leaves the form open, so Return can still press OK; neither of the two
                 // may apply anything.
                 form.ButUpdate->click();
                 QTest::keyClick(form.LeftIndent->Edit(), Qt::Key_Return);
                 return form.ModalResult();
             });
             TWPParagraphPropDlg dlg;
             dlg.EditBox = Edit.get();
             dlg.Execute();
         }},
        {"page OK",
         [&] {
             dialogtest::ScriptedForms forms;
             forms.Expect("Page Layout", [&](QDialog& f) {
                 auto& form = static_cast<TWPPageProp&>(f);
                 QTest::keyClick(form.MT->Edit(), Qt::Key_Return);
                 return form.ModalResult();
             });
             TWPPagePropDlg dlg;
             dlg.EditBox = Edit.get();
             dlg.Execute();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Loading and earlier cases may have raised the counter, and this loop loads no fresh
        // document.
        Changes = 0;
        c.Run();
        EXPECT_EQ(Changes, 0);
        EXPECT_EQ(LookOf(*Par(0)), before);
        const std::int32_t now[6] = {h.LeftMargin(), h.RightMargin(), h.TopMargin(), h.BottomMargin(), h.PageWidth(),
                                     h.PageHeight()};
        EXPECT_TRUE(std::equal(std::begin(page), std::end(page), std::begin(now)));
    }
}

// Keys go to whichever widget has the focus, so a wrong tab order sends the numbers into the wrong
// field and fails the test. The same entries are made twice, once ended with Enter and once with
// Esc.
TEST_F(DialogsOnRichTextTest, TheKeyboardAloneFillsTheParagraphDialogAndEscTakesNothing) {
    struct Case {
        Qt::Key Last;
        bool Applied;
    };
    for (const Case c : {Case{Qt::Key_Return, true}, Case{Qt::Key_Escape, false}}) {
        SCOPED_TRACE(c.Applied ? "Enter" : "Esc");
        Load("abc|def");
        Edit->SelectAll();
        dialogtest::ScriptedForms forms;
        forms.Expect("Paragraph Format", [&](QDialog& f) {
            auto& form = static_cast<TWPParagraphProp&>(f);
            // The keys below need a focus widget, so the window has to be on screen before the
            // focus is set.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
            form.ALignment->setFocus();
            const auto key = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
            key(Qt::Key_Down);   // Left -> Center
            key(Qt::Key_Tab);    // into the left indent, its text selected
            EXPECT_EQ(QApplication::focusWidget(), form.LeftIndent->Edit());
            QTest::keyClicks(QApplication::focusWidget(), "360");
            key(Qt::Key_Tab);   // its unit list
            key(Qt::Key_Tab);   // the right indent
            EXPECT_EQ(QApplication::focusWidget(), form.RightIndent->Edit());
            QTest::keyClicks(QApplication::focusWidget(), "90");
            key(c.Last);
            return form.ModalResult();
        });
        TWPParagraphPropDlg dlg;
        dlg.EditBox = Edit.get();
        dlg.Execute();
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Par(i)->Align, c.Applied ? paralCenter : paralLeft);
            EXPECT_EQ(Par(i)->IndentLeft, c.Applied ? 360 : 0);
            EXPECT_EQ(Par(i)->IndentRight, c.Applied ? 90 : 0);
            // The first-line indent was not typed into, so it keeps its 0 in both rounds.
            EXPECT_EQ(Par(i)->IndentFirst, 0);
        }
        EXPECT_EQ(Changes > 0, c.Applied);
        if (c.Applied) {
            Edit->Undo();   // the whole OK at once
            // Alignment and indents are separate settings on two paragraphs; one undo must bring
            // all of them back.
            EXPECT_EQ(Par(0)->Align, paralLeft);
            EXPECT_EQ(Par(1)->IndentLeft, 0);
            EXPECT_EQ(Par(1)->IndentRight, 0);
        }
    }
}

// A line with text would normally get a typed break first, so setting both flags shows that the
// cell check comes before the break.
TEST(TableSelectInCellTest, NothingIsTypedOrInsertedInACell) {
    dialogtest::DialogEditorStub stub;
    stub.LineHasText = true;
    stub.InCell = true;
    dialogtest::ScriptedForms forms;
    forms.Expect("New table", [](QDialog& f) {
        auto& form = static_cast<TWPTableSelect&>(f);
        form.PaintBox1MouseDown(3 * form.CellSize(), 2 * form.CellSize());
        form.OKButton->click();
        return form.ModalResult();
    });
    ExecuteTableSelect(nullptr, nullptr, &stub);
    EXPECT_TRUE(stub.Log.empty());
    // Not even an empty undo step may be opened, as the user would have to undo it for nothing.
    EXPECT_EQ(stub.UndoSteps, 0);
}

}  // namespace
