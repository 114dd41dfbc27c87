// Real widgets for the standard controls and the form fields: values mirrored both ways,
// the user's typing, clicks and leaving reported back, and a screenshot of the four fields.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include "engine/WPRtfTxt.h"
#include "objects/WPEmForm.h"
#include "platform/qt/QtStdCtrls.h"
#include "platform/qt/QtText.h"

namespace {

// Gives each test a visible host widget and a control window over it. The peer factory is global,
// so it is set before a test and emptied after it, and later tests do not get Qt widgets by
// accident.
class QtControls : public testing::Test {
protected:
    void SetUp() override {
        InstallQtControlPeers();
        Host.resize(400, 300);
        Host.show();
    }
    void TearDown() override { SetControlPeerFactory({}); }
    QWidget Host;
    // Declared after Host because it holds a pointer to it. Members are destroyed in reverse
    // order, so the control window goes first.
    TQtWindowControl Window{&Host};
};

// A text that gives every object the same place in the editor window.
class PlacingText : public TWPRTFText {
public:
    explicit PlacingText(TObject* owner) : TWPRTFText(owner) {}
    bool ObjectScreenRect(TWPObject* obj) override {
        // Copies the current value of Screen into the object, so a test can move the next field by
        // changing Screen before showing it.
        obj->SetScreenRect(Screen.Left, Screen.Top, Screen.Width(), Screen.Height());
        return true;
    }
    void PaintObjectControls(TWPObject*) override {}
    // Left, top, right and bottom, which makes a field 180 wide and 24 high.
    TRect Screen = Rect(10, 10, 190, 34);
};

// Typing as a keyboard with the characters on its keys does, one key per character.
void typeText(QWidget* w, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units. Both go into one key event,
        // since half a pair is not a character, and the index then steps over the second unit.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
        QApplication::sendEvent(w, &press);
        i += n - 1;
    }
}

void leave(QWidget* w) {
    // The event is sent directly, so a widget can be left without ever having had the real focus.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

}  // namespace

TEST_F(QtControls, NoWidgetOutsideAQtWindow) {
    TControl plain;
    TEdit edit;
    edit.SetParent(&plain);
    EXPECT_FALSE(edit.HasPeer());
    // The widget comes and goes with the parent: it is made on entering a Qt window and removed on
    // leaving it. The last check shows that it is removed at once, without waiting for the event
    // loop.
    edit.SetParent(&Window);
    EXPECT_TRUE(edit.HasPeer());
    edit.SetParent(nullptr);
    EXPECT_FALSE(edit.HasPeer());
    EXPECT_TRUE(Host.findChildren<QLineEdit*>().isEmpty());
}

TEST_F(QtControls, EditMirrorsItsTextAndReportsTyping) {
    TEdit edit;
    int changes = 0, exits = 0;
    edit.OnChange = [&](TObject*) { ++changes; };
    edit.OnExit = [&](TObject*) { ++exits; };
    edit.SetText("\xA1-");   // a code-page letter
    edit.SetBounds(5, 6, 120, 22);
    // Text and bounds were set while there was no widget, and the new one must take them over.
    edit.SetParent(&Window);
    auto* line = qobject_cast<QLineEdit*>(QtControlWidget(edit));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), cpToQString("\xA1-"));
    EXPECT_EQ(line->geometry(), QRect(5, 6, 120, 22));
    EXPECT_TRUE(line->isVisible());
    // Counts from here on, so changes made during the setup do not matter. Two keys then give two
    // reports.
    changes = 0;
    QTest::keyClicks(line, "ab");
    EXPECT_EQ(edit.Text(), "\xA1-ab");
    EXPECT_EQ(changes, 2);
    edit.SetText("set");
    EXPECT_EQ(line->text(), "set");
    edit.Hide();
    EXPECT_FALSE(line->isVisible());
    // Leaving is reported even though the control has just been hidden.
    leave(line);
    EXPECT_EQ(exits, 1);
}

TEST_F(QtControls, CheckBoxPutsItsBoxByAlignmentAndReportsClicks) {
    TCheckBox box;
    box.SetCaption("Caption");
    box.SetAlignment(taLeftJustify);
    int clicks = 0, changes = 0;
    box.OnClick = [&](TObject*) { ++clicks; };
    box.OnChange = [&](TObject*) { ++changes; };
    box.SetParent(&Window);
    auto* check = qobject_cast<QCheckBox*>(QtControlWidget(box));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), "Caption");
    // Left-justified means that the caption stands left and the box right, which Qt does by laying
    // the widget out from right to left.
    EXPECT_EQ(check->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(box.BoundsRect().Height(), check->sizeHint().height());
    // At its natural size the widget is filled by box and caption, so a click at its centre hits
    // the control.
    check->resize(check->sizeHint());
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(changes, 1);
    // A value set by the program has to reach the widget too.
    box.SetChecked(false);
    EXPECT_FALSE(check->isChecked());
    box.SetAlignment(taRightJustify);
    EXPECT_EQ(check->layoutDirection(), Qt::LeftToRight);
}

TEST_F(QtControls, ComboBoxShowsItsItemsAndTakesTheChosenOrTypedText) {
    TComboBox combo;
    combo.Items().Add("one");
    combo.Items().Add("two");
    combo.SetText("typed");
    combo.SetParent(&Window);
    auto* widget = qobject_cast<QComboBox*>(QtControlWidget(combo));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->isEditable());
    EXPECT_EQ(widget->count(), 2);
    // "typed" is not among the items, so it can be shown only because the box is editable.
    EXPECT_EQ(widget->currentText(), "typed");
    widget->setCurrentIndex(1);   // as the user's choice from the list does
    EXPECT_EQ(combo.Text(), "two");
    combo.Items().Add("three");
    // Adding an item updates the open list but keeps the chosen text, as the next key gives
    // "two!".
    EXPECT_EQ(widget->count(), 3);
    QTest::keyClicks(widget->lineEdit(), "!");
    EXPECT_EQ(combo.Text(), "two!");
}

TEST_F(QtControls, MemoMirrorsItsLines) {
    TMemo memo;
    memo.Lines().SetText("l1\rl2");
    memo.SetParent(&Window);
    auto* edit = qobject_cast<QPlainTextEdit*>(QtControlWidget(memo));
    ASSERT_NE(edit, nullptr);
    // The control parts its lines with \r and the Qt widget with \n, so line ends are converted on
    // the way.
    EXPECT_EQ(edit->toPlainText(), "l1\nl2");
    int changes = 0;
    memo.OnChange = [&](TObject*) { ++changes; };
    edit->setPlainText("a\nb\nc");   // as typing does
    EXPECT_EQ(memo.Lines().Count(), 3);
    EXPECT_EQ(memo.Lines().Strings(2), "c");
    // Replacing the whole text counts as one change, however many lines it brings.
    EXPECT_EQ(changes, 1);
    memo.Lines().Add("d");
    EXPECT_EQ(edit->toPlainText(), "a\nb\nc\nd");
}

TEST_F(QtControls, FormFieldShowsItsWidgetOverTheObjectAndLeavingEndsEditing) {
    PlacingText text(&Window);
    TWPOEdit field;
    field.Text = &text;
    field.SetText("field");
    field.SetColor(clYellow);
    field.ShowControl();
    auto* line = qobject_cast<QLineEdit*>(QtControlWidget(*field.Control()));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->parentWidget(), &Host);
    EXPECT_TRUE(line->isVisible());
    // The rectangle (10, 10, 190, 34) from PlacingText, turned into a position and a size.
    EXPECT_EQ(line->geometry(), QRect(10, 10, 180, 24));
    EXPECT_EQ(line->text(), "field");
    EXPECT_EQ(line->palette().color(QPalette::Base), QColor(255, 255, 0));
    // Set by hand, to stand for a field being edited. Losing the focus must clear it.
    field.Active = true;
    leave(line);
    EXPECT_FALSE(field.Active);
    field.HideControl();
    // Hiding keeps the widget alive, so the pointer may still be used here.
    EXPECT_FALSE(line->isVisible());
}

TEST_F(QtControls, FieldWidgetsGoWithTheirObjects) {
    {
        PlacingText text(&Window);
        // Created without an owner, so it has to be freed explicitly, and its widget must go with
        // it.
        auto* memo = TComponent::Create<TWPOMemo>(nullptr);
        memo->Text = &text;
        memo->ShowControl();
        EXPECT_EQ(Host.findChildren<QPlainTextEdit*>().size(), 1);
        FreeObject(memo);
    }
    EXPECT_TRUE(Host.findChildren<QPlainTextEdit*>().isEmpty());
    // A host widget that goes first leaves the control without a widget, not broken.
    auto* host = new QWidget;
    TQtWindowControl window(host);
    TEdit edit;
    edit.SetParent(&window);
    delete host;
    // Each of these calls would normally reach the widget. With the widget destroyed along with
    // its host, they may change only the control's own state.
    edit.SetText("after");
    edit.SetBounds(0, 0, 10, 10);
    edit.Invalidate();
    EXPECT_EQ(QtControlWidget(edit), nullptr);
}

TEST_F(QtControls, ScreenshotOfTheFourFields) {
    // Filling the host with a known white lets the pixel checks below tell it from the fields.
    Host.setAutoFillBackground(true);
    QPalette pal = Host.palette();
    pal.setColor(QPalette::Window, Qt::white);
    Host.setPalette(pal);
    PlacingText text(&Window);
    TWPOEdit edit;
    edit.Text = &text;
    edit.SetText("Single line");
    TWPOCheckBox box(&Window);
    box.Text = &text;
    box.SetText("Check me");
    box.SetChecked(true);
    TWPOComboBox combo(&Window);
    combo.Text = &text;
    combo.Items().SetText("Red\rGreen");
    combo.SetText("Green");
    TWPOMemo memo;
    memo.Text = &text;
    memo.SetColor(clYellow);
    memo.Lines().SetText("First line\rSecond line");
    const TRect places[] = {Rect(10, 10, 190, 34), Rect(10, 50, 190, 74), Rect(10, 90, 190, 116), Rect(10, 130, 190, 210)};
    TWPOFormField* fields[] = {&edit, &box, &combo, &memo};
    for (int i = 0; i < 4; ++i) {
        // The place has to be set before ShowControl, which asks the text for the object's
        // rectangle.
        text.Screen = places[i];
        fields[i]->ShowControl();
    }
    QApplication::processEvents();
    // Grabs the host together with its child widgets, after pending events have been handled.
    const QImage shot = Host.grab().toImage();
    QDir().mkpath(WP_SCREENSHOT_DIR);
    ASSERT_TRUE(shot.save(WP_SCREENSHOT_DIR "/form-fields.png"));
    // The memo's yellow ground, the host's white beside the fields.
    EXPECT_EQ(shot.pixelColor(100, 200).rgb() & 0xFFFFFF, 0xFFFF00u);
    // All four fields end at x = 190, so x = 300 is bare host.
    EXPECT_EQ(shot.pixelColor(300, 150).rgb() & 0xFFFFFF, 0xFFFFFFu);
    // The check box is checked and its box lies right of its caption.
    auto* check = qobject_cast<QCheckBox*>(QtControlWidget(*box.Control()));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(check->layoutDirection(), Qt::RightToLeft);
}

// What a field shows is what it holds: a character the code page lacks ("é", a Cyrillic
// letter, an emoji) is refused where it is typed, as the text refuses it, while the euro
// sign and Thai go in. Shown "café" over a stored "caf" would be saved as "caf".
TEST_F(QtControls, FieldsRefuseCharactersTheCodePageLacks) {
    // Ten characters, of which three are refused: the accented letter, the Cyrillic one and the
    // emoji. The other seven give the seven bytes of kept.
    const QString typed = QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC\xE0\xB8\x81\xD0\x96\xF0\x9F\x98\x80!");
    const std::string kept = "caf \x80\xA1!";
    TEdit edit;
    edit.SetParent(&Window);
    auto* line = qobject_cast<QLineEdit*>(QtControlWidget(edit));
    ASSERT_NE(line, nullptr);
    typeText(line, typed);
    EXPECT_EQ(edit.Text(), kept);
    // Both sides are compared, because a field that showed more than it stored would mislead the
    // user.
    EXPECT_EQ(line->text(), cpToQString(edit.Text()));

    TComboBox combo;
    combo.SetParent(&Window);
    auto* box = qobject_cast<QComboBox*>(QtControlWidget(combo));
    ASSERT_NE(box, nullptr);
    // Keys go to the line edit inside the combo box, which is where typing arrives.
    typeText(box->lineEdit(), typed);
    EXPECT_EQ(combo.Text(), kept);
    EXPECT_EQ(box->currentText(), cpToQString(combo.Text()));

    TMemo memo;
    memo.SetParent(&Window);
    auto* plain = qobject_cast<QPlainTextEdit*>(QtControlWidget(memo));
    ASSERT_NE(plain, nullptr);
    typeText(plain, typed);
    ASSERT_EQ(memo.Lines().Count(), 1);
    EXPECT_EQ(memo.Lines().Strings(0), kept);
    EXPECT_EQ(plain->toPlainText(), cpToQString(kept));
    // The line break must survive the filter while the letter beside it is dropped, so "Zoël"
    // becomes a second line "Zol".
    plain->insertPlainText(QString::fromUtf8("\nZo\xC3\xABl"));   // as a paste does
    ASSERT_EQ(memo.Lines().Count(), 2);
    EXPECT_EQ(memo.Lines().Strings(1), "Zol");
    EXPECT_EQ(plain->toPlainText(), cpToQString(kept + "\nZol"));
}
