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
#include "platform/qt/QtServices.h"

namespace {

constexpr std::int32_t SingleSpacing = 240;

TWPValueEdit* NewEdit(QWidget* parent) {
    auto* e = new TWPValueEdit(parent);
    e->SetAvailableUnits(UnitBit(euInch) | UnitBit(euCm) | UnitBit(euPt));
    e->SetUnitType(euCm);
    e->AllowNegative = false;
    e->SetValue(0);
    return e;
}

}  // namespace

TWPParagraphProp::TWPParagraphProp(QWidget* parent) : TWPDialogForm(parent) {
    setWindowTitle("Paragraph Format");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(375, 224);
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);

    ALignment = new QComboBox(this);
    ALignment->addItems({"Left", "Center", "Right", "Justified"});
    LeftIndent = NewEdit(this);
    RightIndent = NewEdit(this);
    FirstIndent = NewEdit(this);
    SpacingBefore = NewEdit(this);
    SpacingAfter = NewEdit(this);
    SpacingType = new QComboBox(this);
    SpacingType->addItems({"multiple", "at least", "exactly"});
    SpacingBetween = NewEdit(this);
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
    ig->addWidget(new QLabel("Left:", indents), 0, 0);
    ig->addWidget(LeftIndent, 0, 1);
    ig->addWidget(new QLabel("First Line:", indents), 0, 2);
    ig->addWidget(FirstIndent, 0, 3);
    ig->addWidget(new QLabel("Right:", indents), 1, 0);
    ig->addWidget(RightIndent, 1, 1);
    top->addWidget(indents);

    auto* spacing = new QGroupBox("Spacing", this);
    auto* sg = new QGridLayout(spacing);
    sg->addWidget(new QLabel("Before:", spacing), 0, 0);
    sg->addWidget(SpacingBefore, 0, 1);
    sg->addWidget(new QLabel("Linespacing:", spacing), 0, 2);
    sg->addWidget(SpacingType, 0, 3);
    sg->addWidget(new QLabel("After:", spacing), 1, 0);
    sg->addWidget(SpacingAfter, 1, 1);
    sg->addWidget(new QLabel("Value:", spacing), 1, 2);
    sg->addWidget(SpacingBetween, 1, 3);
    top->addWidget(spacing);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButUpdate);
    buttons->addWidget(ButOK);
    buttons->addWidget(ButCancel);
    top->addLayout(buttons);

    // Tab order: top to bottom, left column before right.
    QWidget* order[] = {ALignment,  LeftIndent->Edit(), LeftIndent->UnitBox(), RightIndent->Edit(), RightIndent->UnitBox(),
                        FirstIndent->Edit(), FirstIndent->UnitBox(), SpacingBefore->Edit(), SpacingBefore->UnitBox(),
                        SpacingAfter->Edit(), SpacingAfter->UnitBox(), SpacingType, SpacingBetween->Edit(),
                        SpacingBetween->UnitBox(), ButUpdate, ButOK, ButCancel};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    for (TWPValueEdit* e : Edits()) e->OnUnitChange = [this](TWPValueEdit* s) { SpacingBetweenUnitChange(s); };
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
    FirstIndent->AllowNegative = true;
    for (TWPValueEdit* e : Edits()) e->SetUnitType(DialogSharedUnit());
    if (!EditBox) return;
    const TParagraph& p = EditBox->CursorParagraph();
    FirstIndent->SetValue(p.IndentFirst);
    LeftIndent->SetValue(p.IndentLeft);
    RightIndent->SetValue(p.IndentRight);
    SpacingBefore->SetValue(p.SpaceBefore);
    SpacingAfter->SetValue(p.SpaceAfter);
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
}

void TWPParagraphProp::SpacingBetweenUnitChange(TWPValueEdit* Sender) {
    if (!Sender || Sender->UnitType() == euMultiple) return;
    DialogSharedUnit() = Sender->UnitType();
    for (TWPValueEdit* e : Edits()) e->SetUnitType(DialogSharedUnit());
}

void TWPParagraphProp::SpacingTypeClick() {
    if (SpacingType->currentIndex() == 0)
        SpacingBetween->SetUnitType(euMultiple);
    else
        SpacingBetween->SetUnitType(SpacingBefore->UnitType());
}

bool TWPParagraphProp::ButUpdateClick() {
    if (!EditBox) return false;
    if (!CheckEdits({LeftIndent, RightIndent, FirstIndent, SpacingBefore, SpacingAfter, SpacingBetween})) return false;
    EditBox->SetParIndents(FirstIndent->Value(), LeftIndent->Value(), RightIndent->Value());
    // No item chosen keeps the paragraphs' alignment.
    if (ALignment->currentIndex() >= 0) EditBox->SetParAlignment(ALignment->currentIndex());
    const std::int32_t before = SpacingBefore->Value(), after = SpacingAfter->Value();
    const std::int32_t between = SpacingBetween->Value();
    switch (SpacingType->currentIndex()) {
        case 0: EditBox->SetSpacing(before, after, between, true); break;
        case 1: EditBox->SetSpacing(before, after, between, false); break;
        case 2: EditBox->SetSpacing(before, after, -between, false); break;
        default: break;
    }
    return true;
}

void TWPParagraphProp::ButOKClick() {
    if (ButUpdateClick()) SetModalResult(1);
}

void TWPParagraphPropDlg::Execute() {
    std::unique_ptr<TWPRtfEditTools> own;
    TWPDialogEditor* target = Target;
    if (!target && EditBox) target = (own = std::make_unique<TWPRtfEditTools>(*EditBox)).get();
    if (!target) return;
    std::unique_ptr<TWPParagraphProp> form = std::make_unique<TWPParagraphProp>();
    form->EditBox = target;
    FForm = form.get();
    struct TReset {
        TWPParagraphProp*& f;
        ~TReset() { f = nullptr; }
    } reset{FForm};
    RunForm(*form);
}
