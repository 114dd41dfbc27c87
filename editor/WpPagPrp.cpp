/*
 * Edits six lengths held in twips: the page's width and height and its four margins. Showing the
 * form runs FormActivate, which fills the fields from the document header; the flip and printer
 * handlers then overwrite fields only. Button2Click checks the entries, compares them with the
 * header and calls SetPageLayout just when something differs. EditBox has to be set before the
 * form is shown, or the fields are not filled from a document and OK has nothing to apply to.
 */
#include "editor/WpPagPrp.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>

#include "editor/WPEditorTools.h"
#include "engine/WPDefs.h"
#include "platform/core/Printer.h"
#include "platform/qt/QtServices.h"

namespace {

// n / d rounded to the nearest integer, halves to even, exactly (d > 0).
std::int64_t DivRoundEven(std::int64_t n, std::int64_t d) {
    // Division truncates toward zero, so a negative remainder is lifted by d and q lowered by one
    // to reach the floor. For -7 / 2, q = -3 and r = -1 become -4 and 1; twice then equals d, and
    // as -4 is even it stays.
    std::int64_t q = n / d, r = n % d;
    if (r < 0) {
        r += d;
        --q;
    }
    const std::int64_t twice = 2 * r;
    if (twice > d || (twice == d && (q & 1))) ++q;
    return q;
}

// An inch has 1440 twips, so 5100 dots at 600 dpi give 12240. The product is formed in 64 bits and
// only the rounded result is narrowed.
std::int32_t Twips(std::int64_t dots, std::int64_t dpi) { return saturate<std::int32_t>(DivRoundEven(dots * 1440, dpi)); }

}  // namespace

TWPPageProp::TWPPageProp(QWidget* parent) : TWPDialogForm(parent) {
    SetUpForm("Page Layout", 320, 188);

    for (TWPValueEdit** e : {&PW, &PH, &MT, &MB, &ML, &MR}) {
        *e = NewUnitEdit(euTwips);
        (*e)->OnUnitChange = [this](TWPValueEdit* s) { MLUnitChange(s); };
    }
    Button2 = new QPushButton("OK", this);
    Button3 = new QPushButton("Cancel", this);
    Button1 = new QPushButton("Printer Settings", this);
    Button4 = new QPushButton("Flip", this);
    Button2->setDefault(true);

    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Papersize:", this), 0, 0, 1, 4);
    AddFieldRow(*grid, this, 1, {{"Width", PW}, {"Height", PH}});
    grid->addWidget(new QLabel("Margins", this), 2, 0, 1, 4);
    AddFieldRow(*grid, this, 3, {{"Top", MT}, {"Bottom", MB}});
    AddFieldRow(*grid, this, 4, {{"Left", ML}, {"Right", MR}});
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button4);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    top->addLayout(buttons);

    ChainTabs({PW, PH, MT, MB, ML, MR, Button1, Button4, Button2, Button3});

    // The returned bool is dropped: a refused entry leaves the form open because the modal result
    // is set only at the end of a successful run.
    connect(Button2, &QPushButton::clicked, this, [this] { GuardedCall([&] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { SetModalResult(2); });
    connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([&] { GetPageSetting(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { GuardedCall([&] { Button4Click(); }); });
}

void TWPPageProp::showEvent(QShowEvent* e) {
    TWPDialogForm::showEvent(e);
    GuardedCall([&] { FormActivate(); });
}

void TWPPageProp::FormActivate() {
    ShowSharedUnit(Edits());
    if (!EditBox) return;
    const TTextHeader& h = EditBox->DialogHeader();
    PW->SetValue(h.PageWidth());
    PH->SetValue(h.PageHeight());
    MT->SetValue(h.TopMargin());
    MB->SetValue(h.BottomMargin());
    ML->SetValue(h.LeftMargin());
    MR->SetValue(h.RightMargin());
}

void TWPPageProp::MLUnitChange(TWPValueEdit* Sender) {
    if (Sender) ShareUnit(*Sender, Edits());
}

void TWPPageProp::Button4Click() {
    // Both values are read before either is written, or the second field would get its own number
    // back. The margins are not turned with the page.
    const std::int32_t w = PW->Value(), h = PH->Value();
    PW->SetValue(h);
    PH->SetValue(w);
}

bool TWPPageProp::Button2Click() {
    if (!CheckEdits({PW, PH, MT, MB, ML, MR})) return false;
    const std::int64_t pw = PW->Value(), ph = PH->Value();
    if (pw < 1) return Refuse(PW, "The page needs a width.");
    if (ph < 1) return Refuse(PH, "The page needs a height.");
    // One operand is widened so that two large margins cannot overflow 32 bits. Equality is
    // refused too: 6120 + 6120 on a width of 12240 would leave no room for text.
    if (ML->Value() + static_cast<std::int64_t>(MR->Value()) >= pw)
        return Refuse(ML, "The left and right margins are wider than the page.");
    if (MT->Value() + static_cast<std::int64_t>(MB->Value()) >= ph)
        return Refuse(MT, "The top and bottom margins are taller than the page.");
    if (EditBox) {
        // The page as it stands is no change of the document.
        const TTextHeader& h = EditBox->DialogHeader();
        const bool same = ML->Value() == h.LeftMargin() && MR->Value() == h.RightMargin() && MT->Value() == h.TopMargin() &&
                          MB->Value() == h.BottomMargin() && PW->Value() == h.PageWidth() && PH->Value() == h.PageHeight();
        if (!same) EditBox->SetPageLayout(ML->Value(), MR->Value(), MT->Value(), MB->Value(), PW->Value(), PH->Value());
    }
    SetModalResult(1);
    return true;
}

void TWPPageProp::GetPageSetting() {
    TPrinter& p = Printer();
    // Without a printer (or one without a resolution) its numbers are no printer's.
    if (!p.Available()) {
        Refuse(Button1, "There is no printer available");
        return;
    }
    // All of these are device dots. The strips the printer cannot reach become the margins, and
    // each axis is converted with its own resolution, since the two may differ.
    const std::int64_t ox = p.GetDeviceCaps(PHYSICALOFFSETX), oy = p.GetDeviceCaps(PHYSICALOFFSETY);
    const std::int64_t dx = p.GetDeviceCaps(LOGPIXELSX), dy = p.GetDeviceCaps(LOGPIXELSY);
    const std::int64_t pw = p.GetDeviceCaps(PHYSICALWIDTH), ph = p.GetDeviceCaps(PHYSICALHEIGHT);
    const std::int64_t hr = p.GetDeviceCaps(HORZRES), vr = p.GetDeviceCaps(VERTRES);
    PW->SetValue(Twips(pw, dx));
    PH->SetValue(Twips(ph, dy));
    MT->SetValue(Twips(oy, dy));
    MB->SetValue(Twips(ph - oy - vr, dy));
    ML->SetValue(Twips(ox, dx));
    // What remains of the paper after the left strip and the printable width: 5100 - 150 - 4800 =
    // 150 dots, or 360 twips at 600 dpi.
    MR->SetValue(Twips(pw - ox - hr, dx));
}

void TWPPagePropDlg::Execute() { RunPropertyForm(Target, EditBox, FForm); }
