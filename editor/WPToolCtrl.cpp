#include "editor/WPToolCtrl.h"

TWPCustomToolCtrl::TWPCustomToolCtrl(QWidget* widget, TComponent* AOwner) : TQtWindowControl(widget, AOwner) {}

TWPCustomToolCtrl::~TWPCustomToolCtrl() {
    *FAlive = false;
    Detach();
}

// The free-notification link stays: it is shared with the editor's own link to this control,
// and the notification only compares pointers.
void TWPCustomToolCtrl::Detach() { FEditor = nullptr; }

void TWPCustomToolCtrl::SetUpdateObject(TWPCustomRtfEditClass* editor) {
    if (editor != FEditor) {
        Detach();
        FEditor = editor;
        if (FEditor) FreeNotification(FEditor);
    }
    if (RTFEditChanged) RTFEditChanged(this, editor);
}

void TWPCustomToolCtrl::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent && AComponent == FEditor) {
        // The editor is going: forget it without firing (it is half destroyed).
        FEditor = nullptr;
    }
    TQtWindowControl::Notification(AComponent, Operation);
}

void TWPCustomToolCtrl::IconClicked(bool downAfter, int group, int num, const std::string& str) {
    const std::shared_ptr<bool> alive = FAlive;
    TWpSelNr typ = downAfter ? wpsIconDown : wpsIconUp;
    if (OnIconSelection) OnIconSelection(this, typ, str, group, num, 0);
    if (!*alive || typ == 0 || !FEditor) return;
    FEditor->DoToolbarIconSelection(this, typ, str, group, num, 0);
}

void TWPCustomToolCtrl::ListChosen(TWpSelNr kind, const std::string& str, int num) {
    const std::shared_ptr<bool> alive = FAlive;
    TWpSelNr typ = kind;
    if (OnSelection) OnSelection(this, typ, str, num);
    if (!*alive || typ == 0 || !FEditor) return;
    FEditor->DoToolbarSelection(this, typ, str, num);
}
