/*
 * Drives the dialogs, timers, key states and find windows through the platform's own calls, while
 * acting as the user on the real Qt widgets behind them. A modal call does not return until it is
 * answered, so the answer is queued on a zero-delay timer beforehand and runs inside the dialog's
 * own event loop. The find and replace windows are not modal: they are looked up by object name
 * among the top-level widgets and operated directly. Tests that need the Qt services install them
 * first, while the last one uses scripted dialogs instead. Several tests follow text between
 * Unicode in the widgets and code-page bytes in the program.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/core/Beep.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Timer.h"
#include "platform/qt/QtServices.h"
#include "platform/qt/QtText.h"
#include "platform/testing/FakeServices.h"

namespace {

// Presses `button` of the next message box that opens, and records what it showed.
struct BoxAnswer {
    // Overwritten by each answered box, so read them before the next one is opened.
    QString title, text;
    void press(QMessageBox::StandardButton button) {
        // Queue this before calling MessageDlg, which blocks. The callback holds a pointer to this
        // object, so the object must live until the box has been answered.
        QTimer::singleShot(0, [this, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            title = box->windowTitle();
            text = box->text();
            // The click ends the box, so its title and text are copied first.
            box->button(button)->click();
        });
    }
};

// The replace window on screen, or null.
QWidget* shownReplaceWindow() {
    // Only a visible window counts. One that is closed but not yet destroyed gives null, which
    // lets the tests use this to check closing as well.
    QWidget* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "ReplaceDialog" && top->isVisible()) found = top;
    return found;
}

}  // namespace

TEST(QtServices, FileFiltersInQtsForm) {
    // Labels and patterns alternate between the bars. Semicolons become spaces, *.* becomes a
    // plain *, and the pairs are joined by two semicolons.
    EXPECT_EQ(QtFileFilter("Text files|*.txt;*.text|All|*.*"), "Text files (*.txt *.text);;All (*)");
    // A label that already has brackets still gets the pattern added after it. The blank after the
    // semicolon is not doubled, and the case of the pattern is kept.
    EXPECT_EQ(QtFileFilter("Pictures (*.gif)|*.GIF; *.JPG"), "Pictures (*.gif) (*.GIF *.JPG)");
    EXPECT_EQ(QtFileFilter(""), "");
}

TEST(QtServices, MessageDialogsAnswerTheButtonPressed) {
    InstallQtServices();
    BoxAnswer a;
    a.press(QMessageBox::No);
    EXPECT_EQ(MessageDlg("Do you want to save?", mtConfirmation, mbYes | mbNo | mbCancel), mrNo);
    EXPECT_EQ(a.title, "Confirm");
    EXPECT_EQ(a.text, "Do you want to save?");
    // The same recorder serves again, as the first box is already answered.
    a.press(QMessageBox::Ok);
    EXPECT_EQ(MessageDlg("\xA1\xA2", mtWarning, mbOK), mrOk);   // code-page text shown as Thai
    EXPECT_EQ(a.text, QString::fromUtf8("\xE0\xB8\x81\xE0\xB8\x82"));
    EXPECT_EQ(a.title, "Warning");
}

TEST(QtServices, AYesNoQuestionIsAnsweredOnlyByItsButtons) {
    InstallQtServices();
    struct Case {
        TMsgDlgButtons Buttons;
        bool EscAnswers;
        int Answer;   // what Esc answers, or the button pressed after it
    };
    // With only Yes and No there is no neutral answer, so Esc must leave the box open. With Cancel
    // present Esc means Cancel, and a lone OK is answered by Esc as OK.
    const Case cases[] = {
        {mbYes | mbNo, false, mrYes},
        {mbYes | mbNo | mbCancel, true, mrCancel},
        {mbOK, true, mrOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Buttons);
        bool stillShown = false;
        // Runs while MessageDlg is still waiting below, so the box exists throughout, even after
        // Esc has answered it.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Escape);
            box->close();   // the window's close button
            // Lets a pending close take effect before the visibility is read.
            QApplication::processEvents();
            stillShown = box->isVisible();
            // A box that withstood both attempts has to be answered here, or MessageDlg would
            // never return.
            if (stillShown) box->button(QMessageBox::Yes)->click();
        });
        EXPECT_EQ(MessageDlg("Do you want to save?", mtConfirmation, c.Buttons), c.Answer);
        EXPECT_EQ(stillShown, !c.EscAnswers);
    }
}

TEST(QtServices, TimersTickOnTheEventLoopUntilDisabled) {
    InstallQtServices();
    TTimer timer;
    int ticks = 0;
    timer.SetInterval(5);
    timer.OnTimer = [&](TObject*) {
        // The timer is switched off from inside its own handler, on the third tick.
        if (++ticks == 3) timer.SetEnabled(false);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000));
    // At a 5 ms interval this leaves room for about six more ticks, so a timer that was still
    // running would push the count past 3.
    QTest::qWait(30);
    EXPECT_EQ(ticks, 3);
}

TEST(QtServices, EscapeAndShiftAreTrackedFromKeyEvents) {
    InstallQtServices();
    QWidget w;
    w.show();
    EXPECT_FALSE(IsKeyDown(VK_ESCAPE));
    QTest::keyPress(&w, Qt::Key_Escape);
    EXPECT_TRUE(IsKeyDown(VK_ESCAPE));
    // A held key is reported in the sign bit, so the value reads as negative.
    EXPECT_LT(GetAsyncKeyState(VK_ESCAPE), 0);
    QTest::keyRelease(&w, Qt::Key_Escape);
    EXPECT_FALSE(IsKeyDown(VK_ESCAPE));
    QTest::keyPress(&w, Qt::Key_Shift);
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    QTest::keyRelease(&w, Qt::Key_Shift);
    EXPECT_FALSE(IsKeyDown(VK_SHIFT));
}

TEST(QtServices, TheFindWindowReportsTheUsersChoiceAndItsClosing) {
    InstallQtServices();
    TReplaceDialog d;
    d.FindText = "old";
    int finds = 0, replaces = 0, closes = 0;
    d.OnFind = [&](TObject*) { ++finds; };
    d.OnReplace = [&](TObject*) { ++replaces; };
    d.OnClose = [&](TObject*) { ++closes; };
    // Returns with the window still open. What the user does later arrives through the handlers
    // and the fields of d.
    Dialogs().ShowReplace(d);
    QWidget* found = shownReplaceWindow();
    ASSERT_NE(found, nullptr);
    auto* what = found->findChild<QLineEdit*>("FindText");
    auto* with = found->findChild<QLineEdit*>("ReplaceText");
    ASSERT_TRUE(what && with);
    EXPECT_EQ(what->text(), "old");
    what->setText("cat");
    with->setText("dog");
    // The click brings the edited fields back into d and sets the option for the button, so a
    // handler can work from d alone.
    found->findChild<QPushButton*>("ReplaceAll")->click();
    EXPECT_EQ(replaces, 1);
    EXPECT_EQ(d.FindText, "cat");
    EXPECT_EQ(d.ReplaceText, "dog");
    EXPECT_TRUE(d.Options & frReplaceAll);
    found->findChild<QPushButton*>("FindNext")->click();
    EXPECT_EQ(finds, 1);
    EXPECT_TRUE(d.Options & frFindNext);
    // Closing by the user is reported once. The count stays at 1 below, when the program closes
    // the window itself.
    found->close();
    EXPECT_EQ(closes, 1);

    // Closed by the program: no OnClose.
    Dialogs().ShowReplace(d);
    Dialogs().CloseFind(d);
    EXPECT_EQ(closes, 1);
}

TEST(QtServices, EscClosesTheFindWindowLikeItsCancelButton) {
    InstallQtServices();
    TReplaceDialog d;
    int closes = 0;
    d.OnClose = [&](TObject*) { ++closes; };
    for (const bool byEsc : {true, false}) {
        SCOPED_TRACE(byEsc ? "Esc" : "Cancel");
        // The count starts afresh, so each way of closing has to report exactly once.
        closes = 0;
        Dialogs().ShowReplace(d);
        QWidget* shown = shownReplaceWindow();
        ASSERT_NE(shown, nullptr);
        auto* what = shown->findChild<QLineEdit*>("FindText");
        // Esc is sent to the entry field, where the user's cursor would be, and must still reach
        // the window from there.
        what->setFocus();
        if (byEsc) {
            QTest::keyClick(what, Qt::Key_Escape);
        } else {
            for (auto* b : shown->findChildren<QPushButton*>())
                if (b->text() == "Cancel") b->click();
        }
        QApplication::processEvents();
        EXPECT_EQ(shownReplaceWindow(), nullptr);
        EXPECT_EQ(closes, 1);
        // Asked for again, the window is on screen again.
        Dialogs().ShowReplace(d);
        EXPECT_NE(shownReplaceWindow(), nullptr);
        // Takes the reopened window away, so the next round starts with none on screen.
        Dialogs().CloseFind(d);
        QApplication::processEvents();
    }
}

TEST(QtServices, TabWalksTheFindWindowsInTheOrderTheyAreShown) {
    InstallQtServices();
    struct Case {
        bool Replace;
        std::vector<QString> Want;   // texts of the controls, the entries by object name
    };
    // "Down" is missing from the first list because the two direction buttons share one stop. The
    // replace window has no direction buttons in its list.
    const Case cases[] = {
        {false, {"FindText", "Whole word only", "Match case", "Up", "Find Next", "Cancel"}},
        {true, {"FindText", "ReplaceText", "Whole word only", "Match case", "Find Next", "Replace", "Replace All", "Cancel"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Replace ? "replace" : "find");
        TReplaceDialog d;
        d.Options = 0;   // the direction pair is one stop, reached at its first button
        c.Replace ? Dialogs().ShowReplace(d) : Dialogs().ShowFind(d);
        QWidget* win = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == (c.Replace ? "ReplaceDialog" : "FindDialog") && top->isVisible()) win = top;
        ASSERT_NE(win, nullptr);
        // Focus can be followed only once the window is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(win));
        QWidget* first = win->findChild<QLineEdit*>("FindText");
        first->setFocus();
        std::vector<QString> seen;
        // One Tab is sent for each expected stop, 6 for find and 8 for replace, so the last one
        // should lead back to the first field.
        for (std::size_t i = 0; i < c.Want.size(); ++i) {
            QWidget* w = QApplication::focusWidget();
            ASSERT_NE(w, nullptr);
            auto* b = qobject_cast<QAbstractButton*>(w);
            // Buttons are known by their caption and entry fields by their object name.
            seen.push_back(b ? b->text() : w->objectName());
            QTest::keyClick(w, Qt::Key_Tab);
        }
        EXPECT_EQ(seen, c.Want);
        EXPECT_EQ(QApplication::focusWidget(), first);   // round again
        Dialogs().CloseFind(d);
        QApplication::processEvents();
    }
}

TEST(QtServices, TheFindWindowTakesOnlyCharactersTheTextCanHold) {
    // What is searched and written must be what the user sees in the fields: a character
    // the code page lacks is refused as in the text itself, never dropped behind the user's
    // back (a search for "Zo\u00eb" would find "Zoo", and replace it).
    InstallQtServices();
    TReplaceDialog d;
    // The handler does nothing, as the test reads the result from d after the click.
    d.OnReplace = [](TObject*) {};
    Dialogs().ShowReplace(d);
    QWidget* found = shownReplaceWindow();
    ASSERT_NE(found, nullptr);
    auto* what = found->findChild<QLineEdit*>("FindText");
    auto* with = found->findChild<QLineEdit*>("ReplaceText");
    ASSERT_TRUE(what && with);
    struct Case {
        QString typed, shown;
    };
    // Only the missing character is refused and the rest stays in order: "café au lait" becomes
    // "caf au lait", and text with no character the code page holds leaves the field empty.
    const Case cases[] = {
        {QString::fromUtf8("Zo\u00eb"), "Zo"},
        {QString::fromUtf8("caf\u00e9 au lait"), "caf au lait"},
        {QString::fromUtf8("\u65e5\u672c"), ""},
        {QString::fromUtf8("\u0e44\u0e17\u0e22 ok"), QString::fromUtf8("\u0e44\u0e17\u0e22 ok")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        for (QLineEdit* e : {what, with}) {
            e->clear();
            for (const QChar ch : c.typed) {   // typed one key at a time
                // The key code is unknown and only the text counts, so characters found on no
                // particular keyboard can be typed too.
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(e, &press);
            }
            EXPECT_EQ(e->text(), c.shown);
            e->clear();
            // The whole string arrives at once here, and must be filtered character by character
            // like typing, not refused as a whole.
            e->insert(c.typed);   // a paste
            EXPECT_EQ(e->text(), c.shown);
        }
        found->findChild<QPushButton*>("ReplaceAll")->click();
        // Converting the stored bytes back must give exactly what the field shows, which proves
        // that nothing was lost on the way into d.
        EXPECT_EQ(cpToQString(d.FindText), what->text());
        EXPECT_EQ(cpToQString(d.ReplaceText), with->text());
    }
    found->close();
}

TEST(QtServices, TheInputQueryTakesOnlyCharactersTheAnswerCanHold) {
    InstallQtServices();
    QString shown;
    // Queued first, because InputQuery blocks until the Return key sent at the end of this
    // callback.
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        ASSERT_NE(dlg, nullptr);
        auto* line = dlg->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->clear();
        for (const QChar ch : QString::fromUtf8("Caf\u00e9 \u0e44\u0e17\u0e22\u65e5 \u20ac")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(line, &press);
        }
        // Read before Return is sent, while the dialog is still open.
        shown = line->text();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(line, &enter);
    });
    std::string value = "old";
    ASSERT_TRUE(InputQuery("New Category", "Type Category name", value));
    // Eleven characters are typed and two refused, the accented letter and the Chinese one, which
    // leaves nine bytes. The euro sign is the single byte \x80.
    EXPECT_EQ(value, "Caf \xE4\xB7\xC2 \x80");
    EXPECT_EQ(shown, cpToQString(value));
}

TEST(QtServices, AnExceptionInAHandlerIsReportedAndGoesNoFurther) {
    wptest::TScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    // The call must return normally: an exception that escaped it would fail the test here. The
    // message reaches the user as one error box.
    GuardedCall([] { throw Exception("Disk full"); });
    ASSERT_EQ(dialogs.Calls.size(), 1u);
    EXPECT_EQ(dialogs.Calls[0].Text, "Disk full");
    EXPECT_EQ(dialogs.Calls[0].Type, mtError);
}
