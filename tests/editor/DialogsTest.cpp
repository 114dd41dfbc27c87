// The value edit, the paragraph and page dialogs and the table-size dialog: opening values,
// what each button applies, refused entries, the shared unit, the printer's page, the grid,
// the keyboard, and a screenshot of each form.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include "editor/WPPrTab1.h"
#include "editor/WpPagPrp.h"
#include "editor/WpParPrp.h"
#include "engine/WPRtfInp.h"
#include "platform/testing/FakeServices.h"
#include "platform/testing/RecordingDevice.h"
#include "platform/testing/RecordingPrinter.h"
#include "tests/editor/DialogFixture.h"

using namespace dialogtest;

namespace {

// The user picks a unit in a value edit's unit box.
void ChooseUnit(TWPValueEdit& e, TWPEditUnit u) {
    // Looks the unit up by its stored number, not its position, since the list changes with the
    // units on offer. findData gives -1 for a missing unit; the assertion then leaves this helper,
    // but not the test that called it.
    const int i = e.UnitBox()->findData(static_cast<int>(u));
    ASSERT_GE(i, 0);
    e.UnitBox()->setCurrentIndex(i);
}

// The user types into a value edit.
void Type(TWPValueEdit& e, const std::string& text) {
    // Without clearing, the typed characters would be added to the value already shown.
    e.Edit()->clear();
    QTest::keyClicks(e.Edit(), QString::fromStdString(text));
}

// The text as displayed, which can be rounded: 1000 twips read "0.694" in inches while Value()
// still gives 1000.
std::string Shown(const TWPValueEdit& e) { return e.Edit()->text().toStdString(); }

void Screenshot(QWidget& w, const std::string& name) {
    // Creates the folder together with its parents and does nothing when it exists already; saving
    // into a missing folder would fail.
    QDir().mkpath(WP_SCREENSHOT_DIR);
    const QImage shot = w.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(std::string(WP_SCREENSHOT_DIR) + "/" + name)));
}

// Format and Parse are checked apart from each other, because they are not exact inverses: 567
// twips show as "1" cm, although a centimetre is 566.93 twips.
TEST(ValueEditTest, ShowsAndReadsValuesInItsUnits) {
    struct Case {
        std::int32_t Value;
        TWPEditUnit Unit;
        std::string Text;
    };
    const Case cases[] = {
        {1440, euInch, "1"},   {720, euInch, "0.5"}, {1440, euCm, "2.54"}, {567, euCm, "1"},     {240, euPt, "12"},
        {250, euPt, "12.5"},   {1440, euTwips, "1440"}, {360, euMultiple, "1.5"}, {0, euCm, "0"}, {-720, euInch, "-0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TWPValueEdit::Format(c.Value, c.Unit), c.Text);
    }
    struct Typed {
        std::string Text;
        TWPEditUnit Unit;
        // No value means the text was refused, which keeps it apart from a typed 0.
        std::optional<std::int64_t> Twips;
    };
    // A comma works as the decimal sign and blanks around the number are ignored. Trailing
    // letters, an empty text and a number far out of range give no value instead of a partial one.
    const Typed typed[] = {
        {"1", euInch, 1440}, {"2,54", euCm, 1440}, {" 1 ", euCm, 567}, {"0.0125", euInch, 18}, {"0.03125", euInch, 45},
        {"+3", euPt, 60},    {"abc", euCm, std::nullopt}, {"1.5cm", euCm, std::nullopt}, {"", euInch, std::nullopt},
        {"1e300", euInch, std::nullopt},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.Text);
        EXPECT_EQ(TWPValueEdit::Parse(t.Text, t.Unit), t.Twips);
    }
    // 0.0125 in = 18 twips exactly; 0.03125 in = 45 exactly; halves to even:
    EXPECT_EQ(TWPValueEdit::Parse("0.5", euTwips), 0);
    // Rounding halves up would give 1 and 2, cutting off 0 and 1, so it takes both lines to pin
    // the rule down.
    EXPECT_EQ(TWPValueEdit::Parse("1.5", euTwips), 2);
}

// The edit holds its value in twips apart from the text. Changing the unit in code redraws the
// text silently; a pick in the unit box also calls OnUnitChange.
TEST(ValueEditTest, UnitsChangeTheDisplayOnlyAndUserChoicesAreReported) {
    TWPValueEdit e;
    int changes = 0;
    e.OnUnitChange = [&](TWPValueEdit*) { ++changes; };
    e.SetUnitType(euInch);
    e.SetValue(1000);   // not a whole number of anything shown
    // 1000 / 1440 is 0.6944, shown with three decimals. Reading that text back would give 999, so
    // the value must not be taken from the text on a unit change.
    EXPECT_EQ(Shown(e), "0.694");
    e.SetUnitType(euCm);
    EXPECT_EQ(Shown(e), "1.76");
    e.SetUnitType(euPt);
    EXPECT_EQ(e.Value(), 1000);
    // Three calls of SetUnitType so far and no report: a form can set the units of its own fields
    // without answering itself.
    EXPECT_EQ(changes, 0);
    ChooseUnit(e, euInch);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(e.UnitType(), euInch);
    EXPECT_EQ(e.Value(), 1000);
    // The unit of the moment is offered even when it is not one of the available units.
    e.SetUnitType(euMultiple);
    EXPECT_GE(e.UnitBox()->findData(static_cast<int>(euMultiple)), 0);
    EXPECT_LT(e.UnitBox()->findData(static_cast<int>(euTwips)), 0);

    // Typing: a number is taken in the unit shown; a switch keeps what was typed.
    e.SetUnitType(euCm);
    Type(e, "2.54");
    EXPECT_EQ(e.Value(), 1440);
    ChooseUnit(e, euInch);
    // 2.54 cm were taken as 1440 twips, so the typed text is converted to 1 inch and not merely
    // relabelled.
    EXPECT_EQ(Shown(e), "1");
    EXPECT_EQ(e.Value(), 1440);

    Type(e, "x1");
    // Problem judges the text as it stands and gives the message to show, or no value when the
    // entry is acceptable.
    EXPECT_EQ(e.Problem(), "Please enter a number.");
    Type(e, "-1");
    EXPECT_EQ(e.Problem(), "Negative values are not allowed here.");
    e.AllowNegative = true;
    // The same "-1" becomes acceptable without being typed again, so the sign rule is applied when
    // asked, not while typing.
    EXPECT_EQ(e.Problem(), std::nullopt);
    EXPECT_EQ(e.Value(), -1440);
}

// The form is used without being shown. Tests call FormActivate themselves to load the stub's
// paragraph, and call it again after changing the stub.
class ParagraphDialogTest : public ::testing::Test {
protected:
    DialogEditorStub Stub;
    TWPParagraphProp Form;
    wptest::TScriptedDialogs Messages;
    void SetUp() override {
        // The unit is shared between dialogs and may have been left different by another test.
        DialogSharedUnit() = euInch;
        Form.EditBox = &Stub;
        // The five lengths all differ, so a value loaded into the wrong field cannot pass
        // unnoticed.
        Stub.Par.IndentLeft = 720;
        Stub.Par.IndentRight = 360;
        Stub.Par.IndentFirst = -360;
        Stub.Par.SpaceBefore = 120;
        Stub.Par.SpaceAfter = 240;
        Stub.Par.Align = paralRight;
    }
};

// One stored number and one flag cover three kinds of line spacing, and the form has to split them
// into a kind, a unit and a value without sign.
TEST_F(ParagraphDialogTest, OpensWithTheParagraphsValues) {
    struct Case {
        std::int32_t Spacing;
        std::uint16_t Flags;
        int Type;
        TWPEditUnit Unit;
        std::int32_t Value;
    };
    // A stored 0 opens as one line (240), a negative number as kind 2 with the sign removed, and a
    // positive one as kind 1, unless the flag says it counts lines.
    const Case cases[] = {
        {0, 0, 0, euMultiple, 240},
        {-300, 0, 2, euInch, 300},
        {300, 0, 1, euInch, 300},
        {360, parLineSpacingMultiple, 0, euMultiple, 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Spacing);
        Stub.Par.LineSpacing = c.Spacing;
        Stub.Par.Flags = c.Flags;
        Form.FormActivate();
        EXPECT_EQ(Form.SpacingType->currentIndex(), c.Type);
        EXPECT_EQ(Form.SpacingBetween->UnitType(), c.Unit);
        EXPECT_EQ(Form.SpacingBetween->Value(), c.Value);
    }
    EXPECT_EQ(Form.LeftIndent->Value(), 720);
    EXPECT_EQ(Shown(*Form.LeftIndent), "0.5");
    EXPECT_EQ(Form.RightIndent->Value(), 360);
    EXPECT_EQ(Form.FirstIndent->Value(), -360);
    EXPECT_EQ(Form.SpacingBefore->Value(), 120);
    EXPECT_EQ(Form.SpacingAfter->Value(), 240);
    // A first line may hang to the left of its paragraph, but the paragraph's own indent may not
    // be negative.
    EXPECT_TRUE(Form.FirstIndent->AllowNegative);
    EXPECT_FALSE(Form.LeftIndent->AllowNegative);
    EXPECT_EQ(Form.ALignment->currentText().toStdString(), "Right");
    // 9 is not in the list of alignments. The box then shows no choice, which a later Update
    // treats as "keep".
    Stub.Par.Align = 9;
    Form.FormActivate();
    EXPECT_EQ(Form.ALignment->currentIndex(), -1);
}

// Update is the way back from fields to commands. The loop fills in everything; the partial cases
// check that what was not touched is held back.
TEST_F(ParagraphDialogTest, UpdateAppliesIndentsAlignmentAndSpacing) {
    DialogSharedUnit() = euTwips;
    struct Case {
        int Type;
        std::string Between;
        std::string Spacing;
    };
    // The kind decides how the number is passed: 300 becomes -300 for kind 2 and stays 300 for
    // kind 1, while 1.5 lines become 360 with "multiple".
    const Case cases[] = {
        {2, "300", "Spacing(120,240,-300,plain)"},
        {1, "300", "Spacing(120,240,300,plain)"},
        {0, "1.5", "Spacing(120,240,360,multiple)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Type);
        Form.FormActivate();
        // -360, 720 and 360 are what the paragraph already has. Typing them still counts as a
        // choice, so they are expected in the log instead of -1000.
        Type(*Form.FirstIndent, "-360");
        Type(*Form.LeftIndent, "720");
        Type(*Form.RightIndent, "360");
        Type(*Form.SpacingBefore, "120");
        Type(*Form.SpacingAfter, "240");
        Form.ALignment->setCurrentIndex(paralCenter);
        Form.SpacingType->setCurrentIndex(c.Type);
        Form.SpacingTypeClick();
        // Lines are counted in euMultiple, the other two kinds are lengths. The unit has to be
        // right before the number is typed, as the text is read in the unit shown.
        Form.SpacingBetween->SetUnitType(c.Type == 0 ? euMultiple : euTwips);
        Type(*Form.SpacingBetween, c.Between);
        Stub.Log.clear();
        EXPECT_TRUE(Form.ButUpdateClick());
        // The commands are compared in order: indents, alignment, spacing.
        const std::vector<std::string> want = {"Indents(-360,720,360)", "Align(1)", c.Spacing};
        EXPECT_EQ(Stub.Log, want);
    }
    // What the user left alone is passed as "keep" (-1000), and a form left alone applies nothing.
    struct Partial {
        const char* Name;
        std::function<void()> Fill;
        std::vector<std::string> Want;
    };
    const Partial partial[] = {
        {"nothing", [] {}, {}},
        {"left indent", [&] { Type(*Form.LeftIndent, "100"); }, {"Indents(-1000,100,-1000)"}},
        {"alignment", [&] { Form.ALignment->setCurrentIndex(paralBlock); }, {"Align(3)"}},
        {"space after", [&] { Type(*Form.SpacingAfter, "30"); }, {"Spacing(-1000,30,-1000,multiple)"}},
        {"spacing kind",
         [&] {
             // The kind alone is changed. The 240 shown for single spacing is passed on as -240,
             // since the kind sits in the sign and cannot be sent without a number; before and
             // after stay at -1000.
             Form.SpacingType->setCurrentIndex(2);
             Form.SpacingTypeClick();
         },
         {"Spacing(-1000,-1000,-240,plain)"}},
    };
    // The loop above has raised the counter, and the check below asks whether this Update opened a
    // step.
    Stub.UndoSteps = 0;
    for (const Partial& c : partial) {
        SCOPED_TRACE(c.Name);
        Form.FormActivate();
        c.Fill();
        Stub.Log.clear();
        EXPECT_TRUE(Form.ButUpdateClick());
        EXPECT_EQ(Stub.Log, c.Want);
        // An undo step may be opened just when there is something to apply.
        EXPECT_EQ(Stub.UndoSteps > 0, !c.Want.empty());
        Stub.UndoSteps = 0;
    }
    // No alignment chosen keeps the paragraphs' own.
    Stub.Par.Align = 9;
    Form.FormActivate();
    Type(*Form.LeftIndent, "720");
    Type(*Form.SpacingBefore, "120");
    Stub.Log.clear();
    Form.ButUpdateClick();
    EXPECT_EQ(Stub.Log, (std::vector<std::string>{"Indents(-1000,720,-1000)", "Spacing(120,-1000,-1000,multiple)"}));
    // No spacing kind chosen leaves the spacing.
    Form.SpacingType->setCurrentIndex(-1);
    // The form is not activated again, so both typed values are still pending: the indent is sent
    // once more, while the 120 before the paragraph is dropped along with the missing kind.
    Stub.Log.clear();
    Form.ButUpdateClick();
    EXPECT_EQ(Stub.Log, std::vector<std::string>{"Indents(-1000,720,-1000)"});
}

// One bad field must hold back the whole form. OK checks before it sends anything, so the log
// stays empty and the form stays open.
TEST_F(ParagraphDialogTest, RefusedEntriesApplyNothing) {
    struct Case {
        // Points to a member that is itself a pointer, so Form.*c.Field gives the edit's address
        // and needs another * to reach the edit.
        TWPValueEdit* TWPParagraphProp::*Field;
        std::string Text;
        std::string Message;
    };
    // In inches, 46 is 66240 twips, and -45.14 is about -65002, so the limit counts in both
    // directions. The spacing is in lines here: 300 * 240 = 72000.
    const Case cases[] = {
        {&TWPParagraphProp::LeftIndent, "abc", "Please enter a number."},
        {&TWPParagraphProp::RightIndent, "-1", "Negative values are not allowed here."},
        {&TWPParagraphProp::SpacingBefore, "1..2", "Please enter a number."},
        {&TWPParagraphProp::SpacingBetween, "-2", "Negative values are not allowed here."},
        // Lengths the paragraph cannot keep (65000 twips and more) are refused, not dropped.
        {&TWPParagraphProp::LeftIndent, "46", "The number is too large."},
        {&TWPParagraphProp::FirstIndent, "-45.14", "The number is too large."},
        {&TWPParagraphProp::SpacingBetween, "300", "The number is too large."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        Form.FormActivate();
        Type(*(Form.*c.Field), c.Text);
        // The answer must be waiting before OK is pressed, because the message comes up inside
        // that call.
        Messages.AnswerMessage(mrOk);
        Stub.Log.clear();
        Form.ButOKClick();
        EXPECT_TRUE(Stub.Log.empty());
        // 0 means that no result was set, so the user can correct the entry.
        EXPECT_EQ(Form.ModalResult(), 0);
        // back() on an empty list would be undefined, so a missing message ends the test here.
        ASSERT_FALSE(Messages.Calls.empty());
        EXPECT_EQ(Messages.Calls.back().Text, c.Message);
    }
    EXPECT_TRUE(Messages.AllAnswered());
    // A hanging first line is allowed.
    Form.FormActivate();
    Type(*Form.FirstIndent, "-0.25");
    Stub.Log.clear();
    Form.ButOKClick();
    // -0.25 inch is -360 twips; the two indents that were not typed go out as -1000.
    EXPECT_EQ(Stub.Log.at(0), "Indents(-360,-1000,-1000)");
    EXPECT_EQ(Form.ModalResult(), 1);
}

// A unit picked in one field goes through the shared unit to all the others, while the values in
// twips stay as they are.
TEST_F(ParagraphDialogTest, OneUnitForEveryField) {
    Form.FormActivate();
    ChooseUnit(*Form.LeftIndent, euCm);
    EXPECT_EQ(DialogSharedUnit(), euCm);
    for (TWPValueEdit* e : {Form.FirstIndent, Form.LeftIndent, Form.RightIndent, Form.SpacingBefore, Form.SpacingAfter,
                            Form.SpacingBetween})
        EXPECT_EQ(e->UnitType(), euCm);
    EXPECT_EQ(Form.LeftIndent->Value(), 720);
    EXPECT_EQ(Shown(*Form.LeftIndent), "1.27");
    // The spacing's own "lines" leave the shared unit alone.
    Form.SpacingType->setCurrentIndex(0);
    // Kind 0 counts in lines, so this click takes the field out of the shared unit again.
    Form.SpacingTypeClick();
    EXPECT_EQ(Form.SpacingBetween->UnitType(), euMultiple);
    // Calls the handler as if the field had reported its unit. euMultiple must not become the
    // shared unit, since indents cannot be measured in lines.
    Form.SpacingBetweenUnitChange(Form.SpacingBetween);
    EXPECT_EQ(DialogSharedUnit(), euCm);
    EXPECT_EQ(Form.LeftIndent->UnitType(), euCm);

    // The page dialog opened next shows centimetres as well.
    TWPPageProp page;
    page.EditBox = &Stub;
    // The page form takes the shared unit when it is activated: 12240 twips are 21.59 cm.
    page.FormActivate();
    EXPECT_EQ(page.PW->UnitType(), euCm);
    EXPECT_EQ(Shown(*page.PW), "21.59");
}

// Update sends its commands at once, so a later Esc closes the form but takes nothing back. Each
// Execute uses up one of the expected forms.
TEST_F(ParagraphDialogTest, ExecuteShowsTheFormAndCancelKeepsWhatUpdateApplied) {
    TWPParagraphPropDlg dlg;
    {
        // With nothing expected, any form would fail the test. The inner scope puts the old runner
        // back before the next one is installed.
        ScriptedForms forms;
        dlg.Execute();   // no edit control: no form
    }
    dlg.Target = &Stub;
    ScriptedForms forms;
    forms.Expect("Paragraph Format", [&](QDialog& f) {
        auto& form = static_cast<TWPParagraphProp&>(f);
        EXPECT_EQ(form.LeftIndent->Value(), 720);   // read when shown
        Type(*form.LeftIndent, "1");
        form.ButUpdate->click();
        QTest::keyClick(&form, Qt::Key_Escape);
        return form.ModalResult();
    });
    forms.Expect("Paragraph Format", [&](QDialog& f) {
        auto& form = static_cast<TWPParagraphProp&>(f);
        form.ButOK->click();
        EXPECT_EQ(form.ModalResult(), 1);
        return form.ModalResult();
    });
    dlg.Execute();
    // The 1 inch sent by Update is the sole entry: neither Esc nor the untouched OK added another.
    EXPECT_EQ(Stub.Log, std::vector<std::string>{"Indents(-1000,1440,-1000)"});
    // OK on a form left alone applies nothing.
    dlg.Execute();
    EXPECT_EQ(Stub.Log.size(), 1u);
    // The form exists just during Execute, so a test can reach it only from inside its action.
    EXPECT_EQ(dlg.Form(), nullptr);
}

// The stub's header is the same for each test, so the form is already activated here, with twips
// as the unit.
class PageDialogTest : public ::testing::Test {
protected:
    DialogEditorStub Stub;
    TWPPageProp Form;
    wptest::TScriptedDialogs Messages;
    void SetUp() override {
        DialogSharedUnit() = euTwips;
        Form.EditBox = &Stub;
        Form.FormActivate();
    }
};

// Opening values, the swap of width and height, and the single command sent by OK.
TEST_F(PageDialogTest, OpensWithTheHeaderAndAppliesOnlyOnOK) {
    EXPECT_EQ(Form.PW->Value(), 12240);
    EXPECT_EQ(Form.PH->Value(), 15840);
    EXPECT_EQ(Form.MT->Value(), 1440);
    EXPECT_EQ(Form.MB->Value(), 1440);
    EXPECT_EQ(Form.ML->Value(), 1800);
    EXPECT_EQ(Form.MR->Value(), 1800);
    Form.Button4Click();
    // Button4 swaps the two numbers in the fields and sends nothing; the header follows with OK.
    EXPECT_EQ(Form.PW->Value(), 15840);
    EXPECT_EQ(Form.PH->Value(), 12240);
    EXPECT_TRUE(Stub.Log.empty());
    Type(*Form.ML, "1000");
    Type(*Form.MB, "700");
    EXPECT_TRUE(Form.Button2Click());
    // The order is left, right, top, bottom, width, height. All six go out together, including the
    // margins that were not typed.
    EXPECT_EQ(Stub.Log, std::vector<std::string>{"Page(1000,1800,1440,700,15840,12240)"});
    EXPECT_EQ(Form.ModalResult(), 1);
}

TEST_F(PageDialogTest, RefusesImpossiblePages) {
    struct Case {
        TWPValueEdit* TWPPageProp::*Field;
        std::string Text;
        std::string Message;
    };
    // Margins that add up to exactly the page are refused as well, as no room for text is left:
    // 10440 + 1800 = 12240 and 14400 + 1440 = 15840.
    const Case cases[] = {
        {&TWPPageProp::PW, "wide", "Please enter a number."},
        {&TWPPageProp::PH, "-15840", "Negative values are not allowed here."},
        {&TWPPageProp::PW, "0", "The page needs a width."},
        {&TWPPageProp::ML, "10440", "The left and right margins are wider than the page."},
        {&TWPPageProp::MB, "14400", "The top and bottom margins are taller than the page."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Loads the header's values again, so the bad entry of one case does not spill into the
        // next.
        Form.FormActivate();
        Type(*(Form.*c.Field), c.Text);
        Messages.AnswerMessage(mrOk);
        EXPECT_FALSE(Form.Button2Click());
        EXPECT_EQ(Messages.Calls.back().Text, c.Message);
    }
    EXPECT_TRUE(Stub.Log.empty());
    EXPECT_EQ(Form.ModalResult(), 0);
    // Just inside the page is fine.
    Form.FormActivate();
    Type(*Form.ML, "10439");
    // A margin of 0 is accepted, unlike a page width of 0.
    Type(*Form.MR, "0");
    EXPECT_TRUE(Form.Button2Click());
}

// The printer reports its sheet in device pixels. The fields need twips, and the margins become
// the strips it cannot print on.
TEST_F(PageDialogTest, PrinterSettingsTakeThePrintersSheet) {
    struct Case {
        // In order: resolution, sheet size, offset of the printable area and its size, then the
        // six values expected in twips.
        std::int32_t DpiX, DpiY, PhysW, PhysH, OffX, OffY, HorzRes, VertRes;
        std::int32_t PW, PH, MT, MB, ML, MR;
    };
    // In the first case the width is 5100 * 1440 / 600 = 12240. The bottom margin is what is left
    // under the printable area: 3300 - 30 - 3180 = 90 pixels, or 432 twips. The different
    // resolutions across and down catch a mix-up of the two.
    const Case cases[] = {
        {600, 300, 5100, 3300, 150, 30, 4800, 3180, 12240, 15840, 144, 432, 360, 360},
        {2880, 300, 24480, 3300, 5, 30, 24470, 3180, 12240, 15840, 144, 432, 2, 2},   // 2.5 and 2.5 to even
        {2880, 300, 24480, 3300, 3, 30, 24474, 3180, 12240, 15840, 144, 432, 2, 2},   // 1.5 to even
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.OffX);
        auto printer = std::make_unique<TRecordingPrinter>();
        printer->SetPage(c.DpiX, c.DpiY, c.PhysW, c.PhysH, c.OffX, c.OffY, c.HorzRes, c.VertRes);
        auto previous = SetPrinter(std::move(printer));
        Form.GetPageSetting();
        // The previous printer goes back right after the call, so later tests do not see the
        // recording one.
        SetPrinter(std::move(previous));
        EXPECT_EQ(Form.PW->Value(), c.PW);
        EXPECT_EQ(Form.PH->Value(), c.PH);
        EXPECT_EQ(Form.MT->Value(), c.MT);
        EXPECT_EQ(Form.MB->Value(), c.MB);
        EXPECT_EQ(Form.ML->Value(), c.ML);
        EXPECT_EQ(Form.MR->Value(), c.MR);
    }
    EXPECT_TRUE(Stub.Log.empty());

    // No printer, or one without a resolution: the error, and the fields as they were.
    Form.FormActivate();
    for (const bool installed : {false, true}) {
        auto printer = std::make_unique<TRecordingPrinter>();
        printer->DeviceIsAvailable = installed;
        // The horizontal resolution is 0, which would be a division by zero. It has to be treated
        // like a missing printer.
        if (installed) printer->SetPage(0, 300, 5100, 3300, 150, 30, 4800, 3180);
        auto previous = SetPrinter(std::move(printer));
        Messages.AnswerMessage(mrOk);
        Form.GetPageSetting();
        SetPrinter(std::move(previous));
        EXPECT_EQ(Messages.Calls.back().Text, "There is no printer available");
        EXPECT_EQ(Form.PW->Value(), 12240);
        // The left margin is the telling field: the last printer sheet had set it to 2, and
        // activating the form brought back 1800.
        EXPECT_EQ(Form.ML->Value(), 1800);
    }
}

// The swap gives Cancel something to throw away.
TEST_F(PageDialogTest, ExecuteCancelChangesNothing) {
    TWPPagePropDlg dlg;
    dlg.Target = &Stub;
    ScriptedForms forms;
    forms.Expect("Page Layout", [&](QDialog& f) {
        auto& form = static_cast<TWPPageProp&>(f);
        form.Button4->click();
        form.Button3->click();
        return form.ModalResult();
    });
    dlg.Execute();
    EXPECT_TRUE(Stub.Log.empty());
}

class TableDialogTest : public ::testing::Test {
protected:
    // Declared before the form, so it is destroyed after the form that points to it. A fixed
    // letter width makes the cell size 10 pixels on every machine.
    TRecordingDevice Dev;   // "A" is 10 pixels wide
    TWPTableSelect Form;
    void SetUp() override { Form.MeasuringDevice = &Dev; }
};

// Follows one drag from press to release. The pointer position is turned into columns and rows,
// and OK is switched to match.
TEST_F(TableDialogTest, PressesChooseTheSize) {
    EXPECT_EQ(Form.CellSize(), 10);
    EXPECT_EQ(Form.rows, 0);
    EXPECT_FALSE(Form.OKButton->isEnabled());
    // 15 pixels are rounded to 2 columns and 4 pixels to 0 rows. The missing row does not keep OK
    // off.
    Form.PaintBox1MouseDown(15, 4);
    EXPECT_EQ(Form.cols, 2);
    EXPECT_EQ(Form.rows, 0);
    EXPECT_TRUE(Form.tracking);
    EXPECT_TRUE(Form.OKButton->isEnabled());
    // Painted as one row.
    TRecordingDevice paint;
    {
        TCanvas c(paint);
        Form.FormPaint(c);
    }
    const auto fills = paint.CallsOf(TDrawKind::FillRect);
    ASSERT_EQ(fills.size(), 2u);
    // The second fill is the chosen area: 2 columns are 20 pixels, and the one row painted for 0
    // is 10 pixels high.
    EXPECT_EQ(fills[1].Rect, (TRect{0, 0, 20, 10}));
    EXPECT_EQ(fills[1].Color, clHighlight);
    // Painting also stores the row it drew, so rows goes from 0 to 1 here.
    EXPECT_EQ(Form.rows, 1);
    // Grid lines every cell across the box.
    int vertical = 0;
    for (const TDrawCall& l : paint.CallsOf(TDrawKind::Polyline)) {
        EXPECT_EQ(l.State.Pen.Color, clBtnShadow);
        vertical += l.Points[0].X == l.Points[1].X;
    }
    // Counts the multiples of 10 that fall on the box's pixel columns, 0 left out: a box 101
    // pixels wide would have 10 lines.
    EXPECT_EQ(vertical, (Form.PaintBox1->width() - 1) / 10);

    Form.PaintBox1MouseMove(4, 40);   // one column: OK goes off again
    EXPECT_EQ(Form.cols, 0);
    EXPECT_EQ(Form.rows, 4);
    EXPECT_FALSE(Form.OKButton->isEnabled());
    Form.PaintBox1MouseUp();
    EXPECT_FALSE(Form.tracking);
    Form.PaintBox1MouseMove(55, 55);   // not tracking: nothing
    EXPECT_EQ(Form.rows, 4);
    Form.PaintBox1DblClick();
    // A double click closes the form as well, but with no columns chosen it counts as Cancel.
    EXPECT_EQ(Form.ModalResult(), 2);
}

TEST_F(TableDialogTest, TheFormGrowsAndColumnsStopAt255) {
    const int w = Form.width(), h = Form.height();
    Form.PaintBox1MouseDown(Form.PaintBox1->width() + 2, 5);
    // The pointer is 2 pixels outside the box, and the form grows by those 2 and one more cell of
    // 10, so there is room to drag on.
    EXPECT_EQ(Form.width(), w + 12);
    EXPECT_EQ(Form.height(), h);
    Form.PaintBox1MouseMove(50, Form.PaintBox1->height() + 2);
    EXPECT_EQ(Form.height(), h + 12);
    const int grown = Form.width();
    Form.PaintBox1MouseMove(100000, -300);   // the pointer is held outside the grid
    // The columns stop at the limit however far the pointer goes, while the rows may go below
    // zero; whoever inserts the table has to turn that into one row.
    EXPECT_EQ(Form.cols, TWPTableSelect::MaxCols);
    EXPECT_LT(Form.rows, 0);
    EXPECT_GE(Form.width(), grown);
    Form.PaintBox1DblClick();
    // Enough columns are chosen, so this double click counts as OK although the row number is
    // negative.
    EXPECT_EQ(Form.ModalResult(), 1);
}

// A text takes tables of at most WPMaxTableCells cells and refuses larger ones, after the
// dialog has typed its paragraph break: the grid stops at the most rows the columns allow.
TEST_F(TableDialogTest, TheGridNeverChoosesMoreCellsThanATableCanHold) {
    struct Case {
        int Cols, Rows, ChosenRows;
    };
    // The division drops the remainder, so the last row that would not fit completely is left out.
    // 255 * 200 = 51000 cells fit and pass unchanged.
    const Case cases[] = {
        {255, 300, WPMaxTableCells / 255},
        {255, 200, 200},
        {10, 7000, WPMaxTableCells / 10},
        {2, 40000, WPMaxTableCells / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cols);
        Form.PaintBox1MouseDown(c.Cols * 10, c.Rows * 10);
        EXPECT_EQ(Form.cols, c.Cols);
        EXPECT_EQ(Form.rows, c.ChosenRows);
        // Multiplied in 64 bits, so the check itself cannot overflow.
        EXPECT_LE(static_cast<std::int64_t>(Form.cols) * Form.rows, WPMaxTableCells);
        Form.PaintBox1MouseUp();
    }
}

// From the grid to the editor: where the cursor stands decides on the break, the drag gives the
// size and the check box the borders.
TEST(TableSelectTest, ExecuteInsertsTheChosenTable) {
    DialogEditorStub stub;
    QWidget anchor;
    anchor.resize(40, 20);
    ExecuteTableSelect(nullptr, &anchor, static_cast<TWPDialogEditor*>(nullptr));   // no editor: no form
    struct Case {
        bool LineHasText, Borders;
        int X, Y;
        std::vector<std::string> Log;
    };
    const Case cases[] = {
        // In cells: the press at (X, Y) cells from the grid's corner.
        {true, true, 4, 3, {"Input(CR)", "Table(rows 3,cols 4,borders)"}},
        {false, false, 2, 0, {"Table(rows 1,cols 2,none)"}},   // no row yet: one row
        {false, true, 3, -3, {"Table(rows 1,cols 3,borders)"}},   // the held pointer above the grid
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        stub.Log.clear();
        stub.LineHasText = c.LineHasText;
        // Created anew in each round, so a form that did not come up is reported under its own
        // case.
        ScriptedForms forms;
        forms.Expect("New table", [&](QDialog& f) {
            auto& form = static_cast<TWPTableSelect&>(f);
            const int cell = form.CellSize();
            form.ShowBord->setChecked(c.Borders);
            form.PaintBox1MouseDown(c.X * cell, c.Y * cell);
            form.PaintBox1MouseUp();
            form.OKButton->click();
            return form.ModalResult();
        });
        ExecuteTableSelect(nullptr, &anchor, &stub);
        EXPECT_EQ(stub.Log, c.Log);
    }
    // Cancelled: nothing.
    stub.Log.clear();
    ScriptedForms forms;
    forms.Expect("New table", [&](QDialog& f) {
        auto& form = static_cast<TWPTableSelect&>(f);
        // A size is chosen before cancelling, so an empty log shows that Cancel was respected and
        // not that there was nothing to insert.
        form.PaintBox1MouseDown(60, 60);
        form.SpeedButton2->click();
        return form.ModalResult();
    });
    ExecuteTableSelect(nullptr, &anchor, &stub);
    EXPECT_TRUE(stub.Log.empty());
}

// Checks that the fields can be reached, not their order. Both forms go through the same steps by
// way of their common base class.
TEST(DialogKeyboardTest, TabReachesEveryFieldEnterIsOKEscIsCancel) {
    DialogEditorStub stub;
    DialogSharedUnit() = euInch;
    TWPParagraphProp par;
    par.EditBox = &stub;
    TWPPageProp page;
    page.EditBox = &stub;
    struct Form {
        TWPDialogForm* Dialog;
        std::vector<QWidget*> Fields;
    };
    const Form forms[] = {
        {&par,
         {par.ALignment, par.LeftIndent->Edit(), par.LeftIndent->UnitBox(), par.RightIndent->Edit(), par.FirstIndent->Edit(),
          par.SpacingBefore->Edit(), par.SpacingAfter->Edit(), par.SpacingType, par.SpacingBetween->Edit(), par.ButUpdate,
          par.ButOK, par.ButCancel}},
        {&page,
         {page.PW->Edit(), page.PH->Edit(), page.MT->Edit(), page.MB->Edit(), page.ML->Edit(), page.MR->Edit(),
          page.Button1, page.Button4, page.Button2, page.Button3}},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.Dialog->windowTitle().toStdString());
        f.Dialog->show();
        f.Dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Dialog));
        f.Fields.front()->setFocus();
        std::vector<QWidget*> seen;
        // 40 steps are more than either form has stops, so the focus goes all the way round at
        // least once.
        for (int i = 0; i < 40; ++i) {
            seen.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (QWidget* w : f.Fields) EXPECT_NE(std::find(seen.begin(), seen.end(), w), seen.end()) << w->metaObject()->className();
        // Enter in a number field is OK; Esc is Cancel.
        f.Fields[1]->setFocus();
        // Typing makes the value the user's own, so that OK has something to apply.
        QTest::keyClicks(f.Fields[1], "1");
        QTest::keyClick(f.Fields[1], Qt::Key_Return);
        EXPECT_EQ(f.Dialog->ModalResult(), 1);
        EXPECT_FALSE(f.Dialog->isVisible());
        // The same form is opened a second time; Esc must replace the 1 left over from the first.
        f.Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Dialog));
        QTest::keyClick(f.Dialog, Qt::Key_Escape);
        EXPECT_EQ(f.Dialog->ModalResult(), 2);
    }
    EXPECT_FALSE(stub.Log.empty());
}

// The pictures are for people to look at. The checks beside them make sure that the forms were
// filled before the picture was taken.
TEST(DialogScreenshotTest, EachFormAsShown) {
    DialogEditorStub stub;
    stub.Par.IndentLeft = 720;
    stub.Par.LineSpacing = -300;
    DialogSharedUnit() = euCm;
    TWPParagraphProp par;
    par.EditBox = &stub;
    // FormActivate is not called here: showing the form is enough to load the stub's paragraph.
    par.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&par));
    EXPECT_EQ(Shown(*par.LeftIndent), "1.27");
    EXPECT_GE(par.width(), 375);
    Screenshot(par, "paragraph-dialog.png");

    TWPPageProp page;
    page.EditBox = &stub;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(Shown(*page.PH), "27.94");
    Screenshot(page, "page-dialog.png");

    TWPTableSelect table;
    // A choice of 3 by 2 is made first, so that the picture has a marked area.
    table.PaintBox1MouseDown(3 * table.CellSize(), 2 * table.CellSize());
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
    const QImage shot = table.grab().toImage();
    Screenshot(table, "table-size-dialog.png");
    // Two pixels into the first cell, clear of the grid lines. mapTo is needed because the picture
    // is in the form's coordinates, not the box's.
    const QPoint grid = table.PaintBox1->mapTo(&table, QPoint(2, 2));
    // These are system colour numbers and have to be turned into real colours before they can be
    // compared with a pixel.
    const TColor hl = ColorToRGB(clHighlight), win = ColorToRGB(clWindow);
    EXPECT_EQ(shot.pixel(grid), qRgb(GetRValue(hl), GetGValue(hl), GetBValue(hl)));
    // Two pixels past the lower right corner of the 3 by 2 area, where the background must show:
    // the marking may not run one cell too far.
    const QPoint outside = table.PaintBox1->mapTo(&table, QPoint(table.CellSize() * 3 + 2, table.CellSize() * 2 + 2));
    EXPECT_EQ(shot.pixel(outside), qRgb(GetRValue(win), GetGValue(win), GetBValue(win)));
}

}  // namespace
