// The page's modified state as a user meets it in the window: what only looks at a page, or
// is cancelled, leaves it saved; what changes it marks it; and the questions and names around
// New, Open, Save As and closing keep every change.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>

#include "app/MainORV.h"
#include "app/TmpltDlg.h"
#include "editor/WPPrTab1.h"
#include "editor/WPRich.h"
#include "editor/WPToolBar.h"
#include "editor/WpPagPrp.h"
#include "editor/WpParPrp.h"
#include "platform/core/Files.h"
#include "platform/testing/FakeClipboard.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/TestSupport.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/editor/DialogFixture.h"

namespace {

using wptest::readFile;
using wptest::writeFile;
using wptest::writeBmp;

// Drives one real main window through tables of named actions and checks the saved flag, the
// status bar texts, the document text and the bytes on disk. MakePage builds and saves a page,
// OpenPage loads it again before a row acts, and New then shows whether the window thinks there is
// anything to save. Answers to dialogs are queued before the command that raises them, and the
// fixture's TearDown fails on answers left over. Rows share the window, so a row has to end in a
// state from which the next can start.
class ModifiedStateTest : public wptest::TMainWindowFixture {
protected:
    // The base set-up creates the window, so it must run first. The size is set before the window
    // is shown, which makes the points used by the mouse rows and the height the page scrolls in
    // the same in every test here.
    void SetUp() override {
        TMainWindowFixture::SetUp();
        Frm->resize(700, 400);
        ShowWithTheEditorFocused();
    }
    TWPRichText& E() { return *Frm->ORVRichText; }
    // Reads the whole text by selecting it, then puts the caret at position 0. That side effect
    // matters: a test that calls this and goes on typing types at the start, and a selection made
    // earlier is lost.
    std::string Text() {
        std::string s;
        E().SelectAll();
        E().GetSelectedText(s);
        E().SetCPAbsolute(0);
        return s;
    }
    // Searches the editor's child widgets at any depth and gives null when no vertical bar exists,
    // so the caller asserts before using it.
    QScrollBar* VertBar() {
        for (QScrollBar* b : E().findChildren<QScrollBar*>())
            if (b->orientation() == Qt::Vertical) return b;
        return nullptr;
    }
    // A published page with many paragraphs, a table and a picture beside it.
    std::string MakePage() {
        // The picture and the page are kept in the same folder. EXPECT is used below instead of
        // ASSERT because this method returns a value, and a failing ASSERT can only leave a void
        // function.
        CreateDir(app.file("site"));
        writeBmp(app.file("site/a.bmp"), 30, 20);
        // Two rows of two cells, with right edges at 2000 and 4000 twips. The closing \pard resets
        // \intbl, so the paragraphs added next stand outside the table.
        std::string rtf = "{\\rtf1\\ansi\\f0 top line\\par"
                          "\\trowd\\cellx2000\\cellx4000\\intbl a1\\cell b1\\cell\\row"
                          "\\trowd\\cellx2000\\cellx4000\\intbl a2\\cell b2\\cell\\row\\pard ";
        for (int i = 0; i < 60; ++i) rtf += "line " + std::to_string(i) + "\\par ";
        rtf += "end}";
        E().SetTextFromBuffer(rtf);
        E().SetCPAbsolute(0);
        EXPECT_TRUE(Frm->InsertPictureFile(app.file("site/a.bmp")));
        const std::string page = app.file("site/p.htm");
        // The new text has no file name yet, so saving asks for one; the answer must be waiting
        // before ORVSaveFile runs.
        dialogs.AnswerSave(page);
        EXPECT_TRUE(Frm->ORVSaveFile());
        QApplication::processEvents();
        return page;
    }
    // Call it with nothing unsaved in the window, or the save question would come before the open
    // dialog. A failed ASSERT here leaves just this helper, and the calling test carries on.
    void OpenPage(const std::string& page) {
        dialogs.AnswerOpen(std::vector<std::string>{page});
        ASSERT_TRUE(Frm->ORVOpenFile());
        QApplication::processEvents();
        E().setFocus();
    }
    // Gives the middle of the character at pos, counted from the paragraph's start, in window
    // coordinates. It walks the lines and takes each length off pos: with lines of 10 and 8
    // characters, pos 13 fails the first test, becomes 3 and is found on the second line. A pos
    // past the last line gives the point (0, 0).
    QPoint CharPoint(PTParagraph par, int pos) {
        TWPRTFTextInput& t = *E().RtfText();
        for (PTLine l = par->FirstLine; l; l = l->Next) {
            if (pos <= l->Length) {
                // A pos equal to the line's length stays on this line, just after its last
                // character. No character follows to measure there, so a width of 4 pixels stands
                // in for it.
                const int x0 = t.CharX(par, l, pos);
                const int x1 = pos < l->Length ? t.CharX(par, l, pos + 1) : x0 + 4;
                // Line positions are counted from the top of the document; taking off VertScroll
                // turns them into a place in the window.
                return QPoint((x0 + x1) / 2, l->Y + l->Height / 2 - t.VertScroll);
            }
            pos -= l->Length;
        }
        return {};
    }
    // The window box of the page's red picture (empty when none is shown).
    QRect RedBox() {
        // Finds the picture by its colour in a snapshot of the editor, so no knowledge of the
        // layout is needed. The limits leave room for slightly changed shades of the pure red that
        // writeBmp paints. Other strongly red content in view would widen the box, and a picture
        // scrolled out of view is not found.
        const QImage img = E().grab().toImage();
        QRect r;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                // Uniting with the still empty rectangle gives the pixel itself, so the first
                // match starts the box and later ones stretch it.
                if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) r |= QRect(x, y, 1, 1);
            }
        return r;
    }
    void ClickThePicture() {
        const QRect r = RedBox();
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(&E(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    }
    // A press at from, moved to `to` and let go there, as a drag of the selection is made.
    void Drag(QPoint from, QPoint to) {
        // Calls the editor's own mouse handlers directly. A short step of 4 by 3 pixels comes
        // between the press and the jump to the target, so the handler sees the pointer leave the
        // pressed point before it arrives.
        E().MouseDown(mbLeft, ssLeft, from.x(), from.y());
        E().MouseMove(ssLeft, from.x() + 4, from.y() + 3);
        E().MouseMove(ssLeft, to.x(), to.y());
        E().MouseUp(mbLeft, 0, to.x(), to.y());
    }
    // Lives as long as the test, since rows cut, copy and paste. TearDown destroys the window
    // before this member goes.
    wptest::TFakeClipboard clipboard;
};

// From an opened page, each row only looks, moves, selects or is cancelled: the page must
// stay saved, and New must not ask.
TEST_F(ModifiedStateTest, WhatOnlyLooksOrIsCancelledLeavesAnOpenedPageSaved) {
    const std::string page = MakePage();
    EXPECT_TRUE(Frm->Saved()) << "just saved";
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"nothing (opening only)", [] {}},
        {"save again", [&] { ASSERT_TRUE(Frm->ORVSaveFile()); }},
        {"scroll bar", [&] {
             QScrollBar* b = VertBar();
             ASSERT_NE(b, nullptr);
             b->setValue(b->maximum() / 2);
         }},
        {"wheel", [&] {
             // Wheel angles come in eighths of a degree, 120 to a usual notch, so -360 is three
             // notches down.
             QWheelEvent ev(QPointF(40, 40), E().mapToGlobal(QPointF(40, 40)), QPoint(), QPoint(0, -360),
                            Qt::NoButton, {}, Qt::NoScrollPhase, false);
             QApplication::sendEvent(&E(), &ev);
         }},
        {"arrow keys and Ctrl+End", [&] {
             QTest::keyClick(&E(), Qt::Key_Down);
             QTest::keyClick(&E(), Qt::Key_Right);
             QTest::keyClick(&E(), Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(&E(), Qt::Key_Home, Qt::ControlModifier);
         }},
        {"shift selection", [&] {
             QTest::keyClick(&E(), Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(&E(), Qt::Key_Down, Qt::ShiftModifier);
         }},
        {"mouse click and drag", [&] {
             QTest::mouseClick(&E(), Qt::LeftButton, {}, QPoint(60, 20));
             QTest::mousePress(&E(), Qt::LeftButton, {}, QPoint(40, 20));
             QTest::mouseMove(&E(), QPoint(120, 60));
             QTest::mouseRelease(&E(), Qt::LeftButton, {}, QPoint(120, 60));
         }},
        {"double click", [&] { QTest::mouseDClick(&E(), Qt::LeftButton, {}, QPoint(60, 20)); }},
        {"right click", [&] { QTest::mouseClick(&E(), Qt::RightButton, {}, QPoint(60, 20)); }},
        {"picture selected by a click", [&] { ClickThePicture(); }},
        {"selection dropped onto itself", [&] {
             // Characters 2 and 5 both lie inside the selection that starts at 1, so the text is
             // let go within itself and there is nowhere to move it.
             E().RtfText()->SetSelection(1, 8);
             Drag(CharPoint(E().RtfText()->FirstPar, 2), CharPoint(E().RtfText()->FirstPar, 5));
         }},
        {"Esc, Insert and page keys", [&] {
             // Insert is pressed twice so that a typing mode switched by it is back where it was
             // for the following rows.
             for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Insert, Qt::Key_Insert, Qt::Key_PageDown, Qt::Key_PageUp})
                 QTest::keyClick(&E(), k);
         }},
        {"select all, copy, hide selection", [&] {
             Run("Edit/Select All");
             Run("Edit/Copy");
             Run("Edit/Hide Select");
         }},
        {"zoom", [&] {
             // One step in, two steps out, then back to actual size, because later rows in the
             // same window click at fixed points.
             Run("View/Zoom In");
             Run("View/Zoom Out");
             Run("View/Zoom Out");
             Run("View/Actual Size");
         }},
        {"replace dialog used to find only", [&] {
             E().ShowReplaceDialog();
             dialogs.PressFind("line", frDown);
             dialogs.PressClose();
         }},
        {"find", [&] {
             E().ShowFindDialog();
             dialogs.PressFind("line", frDown);
             dialogs.PressClose();
         }},
        {"paragraph dialog cancelled", [&] {
             dialogtest::ScriptedForms forms;
             // The handler must be registered before the menu command runs, as it plays the user
             // while the form is open. The cast relies on the title belonging to this form class.
             forms.Expect("Paragraph Format", [&](QDialog& f) {
                 auto& form = static_cast<TWPParagraphProp&>(f);
                 form.ButCancel->click();
                 return form.ModalResult();
             });
             Run("Format/Paragraph...");
         }},
        {"page dialog cancelled", [&] {
             dialogtest::ScriptedForms forms;
             forms.Expect("Page Layout", [&](QDialog& f) {
                 auto& form = static_cast<TWPPageProp&>(f);
                 form.Button3->click();
                 return form.ModalResult();
             });
             Run("Format/Page Layout...");
         }},
        {"table dialog cancelled", [&] {
             dialogtest::ScriptedForms forms;
             forms.Expect("New table", [](QDialog&) { return 2; });   // closed without OK
             Click(Frm->ORVToolBar->IconButton(wpgTable, 1));
         }},
        {"row and column marked", [&] {
             // Position 12 is past the eight characters of "top line" and inside the table, which
             // the row and column icons need.
             E().SetCPAbsolute(12);
             Click(Frm->ORVToolBar->IconButton(wpgTable, 7));
             Click(Frm->ORVToolBar->IconButton(wpgTable, 10));
         }},
        {"row icons outside a table", [&] {
             // Ctrl+End goes to the last paragraph, "end", well below the table. Icons 8 and 9
             // insert and delete a row when the caret is in a table; here they have none to work
             // on.
             QTest::keyClick(&E(), Qt::Key_End, Qt::ControlModifier);
             Click(Frm->ORVToolBar->IconButton(wpgTable, 8));
             Click(Frm->ORVToolBar->IconButton(wpgTable, 9));
         }},
        {"colour dialog cancelled", [&] {
             dialogs.AnswerColor(std::nullopt);
             Run("Insert/Set background color...");
         }},
        {"picture dialog cancelled", [&] {
             dialogs.AnswerOpen(std::nullopt);
             Run("Insert/Image from file...");
         }},
        {"sound dialog cancelled", [&] {
             dialogs.AnswerOpen(std::nullopt);
             Run("Insert/Sound...");
         }},
        {"save as cancelled", [&] {
             dialogs.AnswerSave(std::nullopt);
             Run("File/Save As...");
         }},
        {"preview", [&] { Run("View/Preview..."); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPage(page);
        ASSERT_TRUE(Frm->Saved());
        // Besides keeping the text for comparison, this leaves the caret at the start, which is
        // where the action begins.
        const std::string before = Text();
        c.act();
        QApplication::processEvents();
        EXPECT_TRUE(Frm->Saved());
        // The status field holds a single space, not an empty text, while the page is unmodified.
        EXPECT_EQ(Frm->StatusText("stChanged"), " ");
        EXPECT_EQ(Text(), before);
        // No answer is queued for New; an unchanged number of calls proves that it raised no
        // dialog.
        const std::size_t asked = dialogs.Calls.size();
        Frm->NewClick();
        EXPECT_EQ(dialogs.Calls.size(), asked) << "New asked a question";
        // After a failed row the page may still be marked. Answering No throws the changes away,
        // so the next OpenPage does not meet a save question and fail as well.
        if (!Frm->Saved()) dialogs.AnswerMessage(mrNo), Frm->NewClick();
    }
}

// From an opened page, each row makes one change the user can see: the page must be marked,
// New must ask, and Yes must write the change over the page.
TEST_F(ModifiedStateTest, EachChangeOfAnOpenedPageMarksItAndTheQuestionSavesIt) {
    const std::string page = MakePage();
    // Answering Yes overwrites the page in every row, so its first bytes are kept to put back.
    const std::string original = readFile(page);
    // Held across all the openings below, so it relies on the editor keeping the same text object
    // when a file is loaded.
    TWPRTFTextInput& t = *E().RtfText();
    struct Case {
        const char* name;
        std::function<void()> act;
        // Rows that leave this out get true; the page dialog row sets it to false.
        bool inPage = true;   // whether a page keeps it (a page has no margins)
    };
    const Case cases[] = {
        {"Delete", [&] { QTest::keyClick(&E(), Qt::Key_Delete); }},
        {"Return", [&] { QTest::keyClick(&E(), Qt::Key_Return); }},
        {"Backspace", [&] {
             // At the very start Backspace has nothing before it to delete, so the caret first
             // steps over one character.
             QTest::keyClick(&E(), Qt::Key_Right);
             QTest::keyClick(&E(), Qt::Key_Backspace);
         }},
        {"cut", [&] {
             t.SetSelection(0, 3);
             Run("Edit/Cut");
         }},
        {"paste", [&] {
             // The End key also drops the selection. Pasting over it would replace the three
             // characters with themselves and change nothing to be seen.
             t.SetSelection(0, 3);
             Run("Edit/Copy");
             QTest::keyClick(&E(), Qt::Key_End);   // the paste goes at the line's end
             Run("Edit/Paste");
         }},
        {"drag and drop move", [&] {
             t.SetSelection(0, 3);
             const QPoint from = CharPoint(t.FirstPar, 1);
             PTParagraph to = t.FirstPar;
             // Goes up to eight paragraphs on and stops at the last one, so the target is never
             // null. It has to lie outside the selection, or the drop would move nothing.
             for (int i = 0; i < 8 && to->Next; ++i) to = to->Next;
             Drag(from, CharPoint(to, 2));
         }},
        {"text dropped from outside", [&] {
             // Qt offers a drag in this order: enter, move, drop. The events hold just a pointer
             // to the data, which must therefore outlive them all.
             QMimeData m;
             m.setText("dropped");
             const QPoint p(60, 20);
             QDragEnterEvent enter(p, Qt::CopyAction, &m, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&E(), &enter);
             QDragMoveEvent move(p, Qt::CopyAction, &m, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&E(), &move);
             QDropEvent d(QPointF(p), Qt::CopyAction, &m, Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&E(), &d);
         }},
        {"typing in a cell", [&] {
             E().SetCPAbsolute(12);
             QTest::keyClicks(&E(), "zz");
         }},
        {"picture deleted", [&] {
             ClickThePicture();
             QTest::keyClick(&E(), Qt::Key_Delete);
         }},
        {"word from the word menu", [&] {
             // The word is stored first, then the popup handler is run to have the menu ready, and
             // then its first entry is chosen. The caret is moved in between so that the word goes
             // in at a new place instead of over the selection it came from.
             t.SetSelection(1, 4);
             Frm->SaveWordClick();
             E().SetCPAbsolute(6);
             Frm->WordPopupPopup();
             ASSERT_NE(Frm->SelectWord, nullptr);
             ASSERT_FALSE(Frm->SelectWord->actions().isEmpty());
             Frm->SelectWord->actions().front()->trigger();
         }},
        {"font name list", [&] {
             t.SetSelection(0, 3);
             QComboBox* box = Frm->ORVToolBar->FontNameBox();
             ASSERT_NE(box, nullptr);
             // Looks for the first font other than the current one: if entry 0 is current, i ends
             // at 1, otherwise it stays 0. Choosing the current font again would be no change. A
             // list with no other font ends at count and fails the check below.
             int i = 0;
             while (i < box->count() && box->itemText(i) == box->currentText()) ++i;
             ASSERT_LT(i, box->count());
             box->setCurrentIndex(i);
             // Qt sends activated for a user's choice but not for setCurrentIndex, so the test
             // sends it itself.
             emit box->activated(i);
         }},
        {"font size list", [&] {
             t.SetSelection(0, 3);
             QComboBox* box = Frm->ORVToolBar->FontSizeBox();
             ASSERT_NE(box, nullptr);
             // findText gives -1 for a size that is not in the list, which the next check catches.
             const int i = box->findText("24");
             ASSERT_GE(i, 0);
             box->setCurrentIndex(i);
             emit box->activated(i);
         }},
        {"text colour list", [&] {
             t.SetSelection(1, 3);
             QToolButton* b = Frm->ORVToolBar->ColorButton(wpsTextColor);
             ASSERT_NE(b, nullptr);
             b->menu()->actions().at(3)->trigger();
         }},
        {"italic icon", [&] {
             t.SetSelection(0, 3);
             Click(Frm->ORVToolBar->IconButton(wpgStyles, 3));
         }},
        {"centre icon", [&] { Click(Frm->ORVToolBar->IconButton(wpgAlign, 4)); }},
        {"bullet icon", [&] { Click(Frm->ORVToolBar->IconButton(wpgNumbering, 1)); }},
        {"numbers icon", [&] { Click(Frm->ORVToolBar->IconButton(wpgNumbering, 2)); }},
        {"row inserted", [&] {
             E().SetCPAbsolute(12);
             Click(Frm->ORVToolBar->IconButton(wpgTable, 8));
         }},
        {"row deleted", [&] {
             E().SetCPAbsolute(12);
             Click(Frm->ORVToolBar->IconButton(wpgTable, 9));
         }},
        {"table inserted", [&] {
             E().SetCPAbsolute(3);
             dialogtest::ScriptedForms forms;
             forms.Expect("New table", [&](QDialog& f) {
                 auto& form = static_cast<TWPTableSelect&>(f);
                 // The press point is worked out from the form's own cell size: with cells of 20
                 // pixels it is (40, 40). The mouse must be released before OK so that the choice
                 // is finished.
                 const int cell = form.CellSize();
                 form.PaintBox1MouseDown(2 * cell, 2 * cell);
                 form.PaintBox1MouseUp();
                 form.OKButton->click();
                 return form.ModalResult();
             });
             Click(Frm->ORVToolBar->IconButton(wpgTable, 1));
         }},
        {"paragraph dialog", [&] {
             dialogtest::ScriptedForms forms;
             forms.Expect("Paragraph Format", [&](QDialog& f) {
                 auto& form = static_cast<TWPParagraphProp&>(f);
                 form.ALignment->setCurrentIndex(paralCenter);
                 form.ButOK->click();
                 return form.ModalResult();
             });
             Run("Format/Paragraph...");
         }},
        {"page dialog", [&] {
             dialogtest::ScriptedForms forms;
             forms.Expect("Page Layout", [&](QDialog& f) {
                 auto& form = static_cast<TWPPageProp&>(f);
                 // Cleared first, or the typed digit would be added to the margin already in the
                 // field.
                 form.MT->Edit()->clear();
                 QTest::keyClicks(form.MT->Edit(), "3");
                 form.Button2->click();
                 return form.ModalResult();
             });
             Run("Format/Page Layout...");
         },
         false},
        {"background colour", [&] {
             dialogs.AnswerColor(TColor(0x00FFFF));
             Run("Insert/Set background color...");
         }},
        {"picture", [&] {
             dialogs.AnswerOpen(std::vector<std::string>{app.file("site/a.bmp")});
             Run("Insert/Image from file...");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenPage(page);
        const std::string saved = readFile(page);
        c.act();
        QApplication::processEvents();
        EXPECT_FALSE(Frm->Saved());
        EXPECT_EQ(Frm->StatusText("stChanged"), "Modified");
        // Forgets the open dialog, so that the first call recorded from here on is New's question.
        dialogs.Calls.clear();
        dialogs.AnswerMessage(mrYes);
        Frm->NewClick();
        // Must stop the test when nothing was asked, because front() of an empty list is
        // undefined.
        ASSERT_FALSE(dialogs.Calls.empty());
        EXPECT_EQ(dialogs.Calls.front().Text, SaveQuestionText);
        if (c.inPage) {
            // Compared inside EXPECT_TRUE, so a failure prints the short message and not the whole
            // of both files.
            EXPECT_TRUE(readFile(page) != saved) << "the page was not written anew";
        }
        EXPECT_TRUE(Frm->Saved());
        writeFile(page, original);   // the next row starts from the page as it was
    }
}

// Yes to the save question, then a save that does not complete (its dialog cancelled, or the
// page's folder gone): every document command stops and keeps the changes, still marked.
TEST_F(ModifiedStateTest, ASaveQuestionWhoseSaveDoesNotCompleteKeepsEverything) {
    TtemplateDlg templates(App);
    Frm->SetForms(nullptr, nullptr, nullptr, &templates);
    struct Command {
        const char* name;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"New menu", [&] { Run("File/New"); }},
        {"Close menu", [&] { Run("File/Close"); }},
        {"Open menu", [&] { Run("File/Open..."); }},
        {"New icon", [&] { Click(Frm->ORVToolBar->IconButton(wpgFile, 2)); }},
        {"Open icon", [&] { Click(Frm->ORVToolBar->IconButton(wpgFile, 3)); }},
        {"Close icon", [&] { Click(Frm->ORVToolBar->IconButton(wpgFile, 5)); }},
        {"Template menu", [&] { Run("File/Template..."); }},
        {"Exit menu", [&] {
             Run("File/Exit");
             QApplication::processEvents();
         }},
        {"Exit icon", [&] {
             Click(Frm->ORVToolBar->IconButton(wpgFile, 1));
             QApplication::processEvents();
         }},
    };
    for (bool named : {false, true}) {
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(c.name) + (named ? ", named page whose folder went away" : ", new page"));
            // No is queued just when there is a question to take it; a spare answer would be taken
            // by a later question or fail TearDown.
            if (!Frm->Saved()) dialogs.AnswerMessage(mrNo);
            Frm->NewClick();
            std::string page;
            if (named) {
                CreateDir(app.file("gone"));
                page = app.file("gone/p.rtf");
                Type("saved part ");
                dialogs.AnswerSave(page);
                ASSERT_TRUE(Frm->ORVSaveFile());
                // The file goes first because a folder must be empty to be removed. The window
                // still holds the name, so its next save goes straight to a path that no longer
                // exists.
                DeleteFile(page);
                RemoveDir(app.file("gone"));
            }
            Type("my own words");
            const std::string before = Text();
            const std::string shownName = Frm->StatusText("stFileName");
            dialogs.Calls.clear();
            // Answers are used in order: Yes to the question, then either OK to the error box, as
            // a named page needs no save dialog, or a cancelled save dialog for the new page.
            dialogs.AnswerMessage(mrYes);
            if (named) dialogs.AnswerMessage(mrOk);   // the error box
            else dialogs.AnswerSave(std::nullopt);
            c.run();
            ASSERT_FALSE(dialogs.Calls.empty());
            EXPECT_EQ(dialogs.Calls.front().Text, SaveQuestionText);
            EXPECT_TRUE(Frm->isVisible());
            // Reading the text again shows that the command neither emptied nor replaced the
            // document, even though the user had agreed to go on.
            EXPECT_EQ(Text(), before);
            EXPECT_FALSE(Frm->Saved());
            EXPECT_EQ(Frm->StatusText("stChanged"), "Modified");
            EXPECT_EQ(Frm->StatusText("stFileName"), shownName);
            EXPECT_EQ(Frm->CurrentFileName(), page);
        }
    }
}

// Save As under another name: the window names the new file, later saves go there without a
// dialog and leave the old file as it was; a file deleted while open is written again.
TEST_F(ModifiedStateTest, SaveAsMovesTheDocumentToItsNewNameAndLaterSavesFollow) {
    CreateDir(app.file("one"));
    CreateDir(app.file("two"));
    const std::string first = app.file("one/a.htm"), second = app.file("two/b.htm");
    Type("first words");
    dialogs.AnswerSave(first);
    ASSERT_TRUE(Frm->ORVSaveFile());
    // Kept to prove later that neither Save As nor the saves after it touch the first file.
    const std::string firstBytes = readFile(first);

    Type(" more");
    dialogs.AnswerSave(second);
    Run("File/Save As...");
    EXPECT_TRUE(Frm->Saved());
    // The status bar shows the path in capitals, while CurrentFileName keeps it as it was given.
    EXPECT_EQ(Frm->StatusText("stFileName"), UpperCase(second));
    EXPECT_EQ(Frm->CurrentFileName(), second);
    EXPECT_EQ(readFile(first), firstBytes);

    Type(" last");
    const std::size_t asked = dialogs.Calls.size();
    Run("File/Save...");
    EXPECT_EQ(dialogs.Calls.size(), asked) << "Save after Save As asked for a name";
    EXPECT_NE(readFile(second).find("last"), std::string::npos);
    EXPECT_EQ(readFile(first), firstBytes);
    EXPECT_TRUE(Frm->Saved());

    // Deleted behind the window's back: typing and Save put it back under its name.
    DeleteFile(second);
    // The caret is still at the end of the text, so the mark joins the last word as "last!".
    // Calling Text() before this would have moved it to the start.
    Type("!");
    Run("File/Save...");
    EXPECT_EQ(dialogs.Calls.size(), asked);
    ASSERT_TRUE(FileExists(second));
    EXPECT_NE(readFile(second).find("last!"), std::string::npos);
    EXPECT_TRUE(Frm->Saved());

    // Reopened: the file as saved, unmodified, and the window names it.
    dialogs.AnswerOpen(std::vector<std::string>{second});
    Run("File/Open...");
    QApplication::processEvents();
    EXPECT_EQ(dialogs.Calls.size(), asked + 1);   // only the open dialog
    EXPECT_TRUE(Frm->Saved());
    EXPECT_EQ(Frm->StatusText("stFileName"), UpperCase(second));
    // The four pieces typed, "first words", " more", " last" and "!", come back joined in order,
    // so nothing was lost over the change of name or the deleted file.
    EXPECT_NE(Text().find("first words more last!"), std::string::npos);
}

}  // namespace
