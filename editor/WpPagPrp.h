// The page layout dialog: page size and margins, taken from the header, from the current
// printer ("Printer Settings") or flipped; nothing reaches the document before "OK".
#pragma once

#include <QPushButton>
#include <array>

#include "editor/WPDialogLink.h"
#include "platform/core/Classes.h"

class TWPCustomRtfEdit;

class TWPPageProp : public TWPDialogForm {
public:
    explicit TWPPageProp(QWidget* parent = nullptr);

    TWPValueEdit *PW, *PH, *MT, *MB, *ML, *MR;
    QPushButton *Button2, *Button3, *Button1, *Button4;   // OK, Cancel, Printer Settings, Flip

    TWPDialogEditor* EditBox = nullptr;

    void FormActivate();
    void MLUnitChange(TWPValueEdit* Sender);
    void Button4Click();
    // False when an entry was refused (nothing applied, the form stays).
    bool Button2Click();
    void GetPageSetting();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::array<TWPValueEdit*, 6> Edits() const { return {PW, PH, MT, MB, ML, MR}; }
};

class TWPPagePropDlg : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TWPPagePropDlg"; }
    TWPCustomRtfEdit* EditBox = nullptr;
    // Reached in place of EditBox when set: another host of the commands.
    TWPDialogEditor* Target = nullptr;
    // Nothing without an edit control.
    void Execute();
    TWPPageProp* Form() const { return FForm; }

private:
    TWPPageProp* FForm = nullptr;
};
