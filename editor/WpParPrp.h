// The paragraph dialog: indents, spacing and alignment of the paragraphs at the cursor or in
// the selection. "Update" applies at once; "OK" applies and closes; "Cancel" closes.
#pragma once

#include <QComboBox>
#include <array>
#include <QPushButton>

#include "editor/WPDialogLink.h"
#include "platform/core/Classes.h"

class TWPCustomRtfEdit;

class TWPParagraphProp : public TWPDialogForm {
public:
    explicit TWPParagraphProp(QWidget* parent = nullptr);

    QComboBox* ALignment;
    TWPValueEdit *LeftIndent, *RightIndent, *FirstIndent;
    TWPValueEdit *SpacingBefore, *SpacingAfter, *SpacingBetween;
    QComboBox* SpacingType;
    QPushButton *ButUpdate, *ButOK, *ButCancel;

    TWPDialogEditor* EditBox = nullptr;

    void FormActivate();
    void SpacingBetweenUnitChange(TWPValueEdit* Sender);
    void SpacingTypeClick();
    // False when an entry was refused (nothing applied).
    bool ButUpdateClick();
    void ButOKClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // What the form showed when it became active, and whether the user chose in a list since:
    // only what the user changed is applied, so the paragraphs of a selection keep their
    // own values elsewhere, and OK on an untouched form changes nothing.
    std::array<std::int32_t, 6> FShown{};   // the values of Edits()
    int FShownAlign = -1, FShownSpacingType = -1;
    bool FAlignChosen = false, FSpacingChosen = false;

    std::array<TWPValueEdit*, 6> Edits() const {
        return {FirstIndent, LeftIndent, RightIndent, SpacingBefore, SpacingAfter, SpacingBetween};
    }
    // Typed in, or given another value, since the form became active.
    bool Changed(const TWPValueEdit* e) const;
};

class TWPParagraphPropDlg : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TWPParagraphPropDlg"; }
    TWPCustomRtfEdit* EditBox = nullptr;
    // Reached in place of EditBox when set: another host of the commands.
    TWPDialogEditor* Target = nullptr;
    // Nothing without an edit control.
    void Execute();
    TWPParagraphProp* Form() const { return FForm; }

private:
    TWPParagraphProp* FForm = nullptr;
};
