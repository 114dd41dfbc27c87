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
    std::array<TWPValueEdit*, 6> Edits() const {
        return {FirstIndent, LeftIndent, RightIndent, SpacingBefore, SpacingAfter, SpacingBetween};
    }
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
