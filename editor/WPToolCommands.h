// The editor's side of the toolbar protocol: the command of an icon, the choice in a list
// and the edit icons' state, run against the rich-text component through a small host
// interface (the component implements it; tests give a stand-in over a real edit control).
//
// Every command that changes the text runs inside the edit control's change frame
// (BeforeChange ... Change). An action icon is let up after its command whether or not the
// command ran or raised, so no action icon stays down.
#pragma once

#include <string>

#include "editor/WPSetMode.h"
#include "editor/WPToolCtrl.h"

class TWPToolCommandHost : public TWPSetModeOwner {
public:
    virtual TWPCustomRtfEdit& CommandEdit() = 0;
    virtual TWPCustomToolCtrl* CommandToolBar() = 0;
    virtual TWPSetModeControl& CommandAttrState() = 0;
    // The file, find and print commands of the component.
    virtual void ExecuteOpenDialog() = 0;
    virtual void ExecuteSaveAsDialog() = 0;
    virtual void SaveFile() = 0;
    virtual void Clear() = 0;
    virtual void Print() = 0;
    virtual void ExecutePrinterSetup() = 0;
    virtual void ShowFindDialog() = 0;
    virtual void ShowReplaceDialog() = 0;
    // The component's StartSpellCheck event: False when it is not assigned.
    virtual bool StartSpellCheck() = 0;
    // The table-size dialog below the anchor (Sender when it is a control, else the editor).
    virtual void ExecuteTableSelect(TObject* Sender) = 0;
    // The horizontal ruler is painted again.
    virtual void RepaintRuler() {}
};

// DoToolbarIconSelection and DoToolbarSelection of the component.
void ToolbarIconSelection(TWPToolCommandHost& Host, TObject* Sender, TWpSelNr& Typ, const std::string& str, int group,
                          int num, int index);
void ToolbarSelection(TWPToolCommandHost& Host, TObject* Sender, TWpSelNr& Typ, const std::string& str, int num);
// The toolbar's part of DoEditState: the edit icons enabled and the SelectAll icon.
void ToolbarEditState(TWPToolCommandHost& Host, bool SelectionMarked, bool ClipboardNotEmpty);
// Whether the selection runs from the text's first position to its last (either way round).
bool WholeTextSelected(const TWPRTFTextInput& Text);
