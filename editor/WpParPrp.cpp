/*
 * Shows the format of the paragraph at the cursor and writes back only what the user touched.
 * FormActivate fills the fields and then records what they show; ButUpdateClick compares against
 * that record and passes WPKeepValue for each untouched length. The line spacing is one signed
 * number plus a flag in the paragraph, but a list and a value field in the form, so both methods
 * must agree on how the two map. ButOKClick is the same update followed by closing.
 */
#include "editor/WpParPrp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "editor/WPEditorTools.h"
#include "engine/WPDefs.h"
#include "engine/WPRtfInp.h"
#include "platform/qt/QtServices.h"

namespace {

// RTF counts multiple line spacing in 240ths of a line, so 240 is single and 360 one and a half.
constexpr std::int32_t SingleSpacing = 240;

}  // namespace

TWPParagraphProp::TWPParagraphProp(QWidget* parent) : TWPDialogForm(parent) {
    SetUpForm("Paragraph Format", 375, 224);

    ALignment = new QComboBox(this);
    // The item index is used as the alignment value itself, both when the form is filled and when
    // it is applied, so the order of the items must not change.
    ALignment->addItems({"Left", "Center", "Right", "Justified"});
    LeftIndent = NewUnitEdit(euCm);
    RightIndent = NewUnitEdit(euCm);
    FirstIndent = NewUnitEdit(euCm);
    SpacingBefore = NewUnitEdit(euCm);
    SpacingAfter = NewUnitEdit(euCm);
    SpacingType = new QComboBox(this);
    // The index is the kind of spacing: FormActivate selects it, SpacingTypeClick tests it for 0
    // and ButUpdateClick switches on it. A new order here has to be followed in all three.
    SpacingType->addItems({"multiple", "at least", "exactly"});
    SpacingBetween = NewUnitEdit(euCm);
    ButUpdate = new QPushButton("Update", this);
    ButOK = new QPushButton("OK", this);
    ButCancel = new QPushButton("Cancel", this);
    ButOK->setDefault(true);

    auto* top = new QVBoxLayout(this);
    auto* alignRow = new QHBoxLayout;
    auto* alignLabel = new QLabel("Alignment:", this);
    alignLabel->setBuddy(ALignment);
    alignRow->addWidget(alignLabel);
    alignRow->addWidget(ALignment);
    alignRow->addStretch(1);
    top->addLayout(alignRow);

    auto* indents = new QGroupBox("Indentation", this);
    auto* ig = new QGridLayout(indents);
    AddFieldRow(*ig, indents, 0, {{"Left:", LeftIndent}, {"First Line:", FirstIndent}});
    AddFieldRow(*ig, indents, 1, {{"Right:", RightIndent}});
    top->addWidget(indents);

    auto* spacing = new QGroupBox("Spacing", this);
    auto* sg = new QGridLayout(spacing);
    AddFieldRow(*sg, spacing, 0, {{"Before:", SpacingBefore}, {"Linespacing:", SpacingType}});
    AddFieldRow(*sg, spacing, 1, {{"After:", SpacingAfter}, {"Value:", SpacingBetween}});
    top->addWidget(spacing);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButUpdate);
    buttons->addWidget(ButOK);
    buttons->addWidget(ButCancel);
    top->addLayout(buttons);

    // Tab order: top to bottom, left column before right.
    ChainTabs({ALignment, LeftIndent, RightIndent, FirstIndent, SpacingBefore, SpacingAfter, SpacingType, SpacingBetween,
               ButUpdate, ButOK, ButCancel});

    for (TWPValueEdit* e : Edits()) e->OnUnitChange = [this](TWPValueEdit* s) { SpacingBetweenUnitChange(s); };
    // The activated signal comes only from the user, not from setCurrentIndex, so filling the form
    // leaves the flag alone. It also comes when the current item is picked again, which lets the
    // user force the shown alignment onto a whole selection.
    connect(ALignment, &QComboBox::activated, this, [this](int) { FAlignChosen = true; });
    connect(SpacingType, &QComboBox::activated, this, [this](int) { GuardedCall([&] { SpacingTypeClick(); }); });
    connect(ButUpdate, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButUpdateClick(); }); });
    connect(ButOK, &QPushButton::clicked, this, [this] { GuardedCall([&] { ButOKClick(); }); });
    connect(ButCancel, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

void TWPParagraphProp::showEvent(QShowEvent* e) {
    TWPDialogForm::showEvent(e);
    GuardedCall([&] { FormActivate(); });
}

void TWPParagraphProp::FormActivate() {
    // A hanging indent has a first line that starts left of the others, so this field must take
    // values below zero.
    FirstIndent->AllowNegative = true;
    ShowSharedUnit(Edits());
    if (!EditBox) return;
    const TParagraph& p = EditBox->CursorParagraph();
    FirstIndent->SetValue(p.IndentFirst);
    LeftIndent->SetValue(p.IndentLeft);
    RightIndent->SetValue(p.IndentRight);
    SpacingBefore->SetValue(p.SpaceBefore);
    SpacingAfter->SetValue(p.SpaceAfter);
    // The flag is tested first, then the sign: a negative number means "exactly", a positive one
    // "at least", and 0 is shown as single spacing. So -300 without the flag appears as "exactly"
    // with 300 in the value field.
    const std::int32_t s = p.LineSpacing;
    if (p.Flags & parLineSpacingMultiple) {
        SpacingType->setCurrentIndex(0);
        SpacingBetween->SetUnitType(euMultiple);
        SpacingBetween->SetValue(s);
    } else if (s < 0) {
        SpacingBetween->SetValue(-s);
        SpacingType->setCurrentIndex(2);
    } else if (s == 0) {
        SpacingType->setCurrentIndex(0);
        SpacingBetween->SetUnitType(euMultiple);
        SpacingBetween->SetValue(SingleSpacing);
    } else {
        SpacingBetween->SetUnitType(SpacingBefore->UnitType());
        SpacingBetween->SetValue(s);
        SpacingType->setCurrentIndex(1);
    }
    // An alignment outside the list shows no item.
    ALignment->setCurrentIndex(p.Align <= paralBlock ? p.Align : -1);
    // Read back from the fields after all of them are set, not taken from the paragraph, so the
    // later comparison is with what the form really held. The slots follow the order of Edits(),
    // which Changed relies on.
    for (std::size_t i = 0; i < FShown.size(); ++i) FShown[i] = Edits()[i]->Value();
    FShownAlign = ALignment->currentIndex();
    FShownSpacingType = SpacingType->currentIndex();
    FAlignChosen = FSpacingChosen = false;
}

// A field that was typed in counts as changed even if its number is the same as before; the
// comparison also catches a value set by other means. A field that is not in Edits() counts as
// changed.
bool TWPParagraphProp::Changed(const TWPValueEdit* e) const {
    const auto edits = Edits();
    for (std::size_t i = 0; i < edits.size(); ++i)
        if (edits[i] == e) return e->Edited() || e->Value() != FShown[i];
    return true;
}

void TWPParagraphProp::SpacingBetweenUnitChange(TWPValueEdit* Sender) {
    // A multiple is no length: the other rows keep theirs.
    if (!Sender || Sender->UnitType() == euMultiple) return;
    ShareUnit(*Sender, Edits());
}

// Picking the kind already shown still sets the flag, so the line spacing is then applied. The two
// length kinds borrow the unit of the "Before" field.
void TWPParagraphProp::SpacingTypeClick() {
    FSpacingChosen = true;
    if (SpacingType->currentIndex() == 0)
        SpacingBetween->SetUnitType(euMultiple);
    else
        SpacingBetween->SetUnitType(SpacingBefore->UnitType());
}

// Works in three stages: check every entry, decide which groups changed, then apply them. All
// refusals come before the first command, so a bad entry cannot leave the text half changed. True
// also means that there was nothing to do.
bool TWPParagraphProp::ButUpdateClick() {
    if (!EditBox) return false;
    if (!CheckEdits({LeftIndent, RightIndent, FirstIndent, SpacingBefore, SpacingAfter, SpacingBetween})) return false;
    // The paragraph keeps lengths below this limit only; a larger one would be dropped unseen.
    for (TWPValueEdit* e : Edits())
        if (e->Value() >= WPIgnoredLength || e->Value() <= -WPIgnoredLength) return Refuse(e, "The number is too large.");
    // A field the user left alone is passed as "keep": each paragraph keeps its own value.
    const auto given = [this](const TWPValueEdit* e) { return Changed(e) ? e->Value() : WPKeepValue; };
    const std::int32_t first = given(FirstIndent), left = given(LeftIndent), right = given(RightIndent);
    // One changed indent is enough for the call; the other two travel along as WPKeepValue.
    const bool indents = first != WPKeepValue || left != WPKeepValue || right != WPKeepValue;
    // No item chosen keeps the paragraphs' alignment.
    const int align = ALignment->currentIndex();
    // With index -1 the paragraph had an alignment the list cannot show, and it is left alone
    // until the user picks an item.
    const bool aligns = align >= 0 && (FAlignChosen || align != FShownAlign);
    const int kind = SpacingType->currentIndex();
    // Kind and number are applied together, since the same number means something else under
    // another kind.
    const bool lines = FSpacingChosen || kind != FShownSpacingType || Changed(SpacingBetween);
    const std::int32_t before = given(SpacingBefore), after = given(SpacingAfter);
    const std::int32_t between = lines ? SpacingBetween->Value() : WPKeepValue;
    const bool spacing = kind >= 0 && kind <= 2 && (lines || before != WPKeepValue || after != WPKeepValue);
    if (!indents && !aligns && !spacing) return true;
    // Created only once something is known to change, and it lives until the method returns, so up
    // to three commands fall within it.
    const TWPDialogUndoStep oneStep(*EditBox);
    if (indents) EditBox->SetParIndents(first, left, right);
    if (aligns) EditBox->SetParAlignment(align);
    if (spacing) {
        switch (kind) {
            case 0: EditBox->SetSpacing(before, after, between, true); break;
            case 1: EditBox->SetSpacing(before, after, between, false); break;
            // "Exactly" is stored as a negative number, so 300 goes out as -300, the reverse of
            // what FormActivate does. WPKeepValue must pass unnegated, or it would no longer be
            // the keep marker.
            default: EditBox->SetSpacing(before, after, lines ? -between : WPKeepValue, false); break;
        }
    }
    return true;
}

void TWPParagraphProp::ButOKClick() {
    // A refusal, or a missing editor, gives false and the form stays open.
    if (ButUpdateClick()) SetModalResult(1);
}

void TWPParagraphPropDlg::Execute() { RunPropertyForm(Target, EditBox, FForm); }
