// The edit control as the rulers and the paragraph, page and table-size dialogs see it: the
// change frame around the engine's paragraph, page and table commands, and the refresh that
// puts the cursor paragraph's indents, tabs and cell on a ruler.
#pragma once

#include <memory>
#include <optional>

#include "editor/WPDialogLink.h"
#include "editor/WPRulerType.h"
#include "platform/core/Guard.h"

class TWPCustomRtfEdit;
class TWPRuler;
class TWPVertRuler;

class TWPRtfEditTools : public TWPRulerEditor, public TWPDialogEditor {
public:
    explicit TWPRtfEditTools(TWPCustomRtfEdit& edit) : FEdit(edit) {}
    TWPCustomRtfEdit& Edit() const { return FEdit; }

    // ---- ruler
    TWPRTFTextInput* RulerEngine() override;
    TTextHeader* RulerHeader() override;
    bool BeforeChange() override;
    void Change() override;
    void SetTabsFromRuler(TWPBasicRulerType* Ruler, bool Remove, TTabSet Tabs) override;
    void RulerSetIndents(bool OnlyVisible, std::int32_t First, std::int32_t Left, std::int32_t Right) override;
    void RulerApplyToTableCells(bool NoReformat, std::int32_t Left, std::int32_t Right) override;
    void RulerRepaintText() override;

    // ---- dialogs
    TTextHeader& DialogHeader() override;
    const TParagraph& CursorParagraph() override;
    bool CursorLineHasText() override;
    void SetParIndents(std::int32_t First, std::int32_t Left, std::int32_t Right) override;
    void SetParAlignment(int Align) override;
    void SetSpacing(std::int32_t Before, std::int32_t After, std::int32_t Between, bool Multiple) override;
    void SetPageLayout(std::int32_t Left, std::int32_t Right, std::int32_t Top, std::int32_t Bottom,
                       std::int32_t PageWidth, std::int32_t PageHeight) override;
    void InputText(std::string_view Text) override;
    void InsertTable(TTableSize Size, bool Border) override;
    bool CursorInTableCell() override;
    void BeginUndoStep() override;
    void EndUndoStep() override;

private:
    TWPCustomRtfEdit& FEdit;
    // Held from BeginUndoStep to EndUndoStep: the commands open no groups of their own.
    std::optional<TFlagGuard> FOneStep;
};

// Puts the text column, the cursor's cell, the scale, the scroll offset, the paragraph's
// indents and its tab stops on the ruler, as the editor does after every cursor move or edit.
void RefreshRulerFromEditor(TWPRuler& Ruler, TWPCustomRtfEdit& Edit);
void RefreshRulerFromEditor(TWPVertRuler& Ruler, TWPCustomRtfEdit& Edit);

// Runs a property form modally on target, or, without one, on tools made for the edit
// control for the form's lifetime; nothing without either. current names the form while it
// runs.
template <class Form>
void RunPropertyForm(TWPDialogEditor* target, TWPCustomRtfEdit* edit, Form*& current) {
    std::unique_ptr<TWPRtfEditTools> own;
    if (!target && edit) target = (own = std::make_unique<TWPRtfEditTools>(*edit)).get();
    if (!target) return;
    auto form = std::make_unique<Form>();
    form->EditBox = target;
    current = form.get();
    struct TReset {
        Form*& f;
        ~TReset() { f = nullptr; }
    } reset{current};
    RunForm(*form);
}
