/*
 * Routes the Execute calls of the dialog components and InputBox to one replaceable service, with
 * a built-in one that declines until another is installed. Components pass themselves by
 * reference, so the service can read their settings and write the choice back. The installed
 * service is borrowed: SetDialogs never deletes it, and its owner must keep it alive until it is
 * replaced.
 */
#include "platform/core/Dialogs.h"

std::string MsgDlgCaption(TMsgDlgType Type) {
    switch (Type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    case mtCustom: break;
    }
    return "";
}

namespace {

class TCancellingDialogs : public TDialogs {
public:
    int MessageDlg(const std::string&, TMsgDlgType, TMsgDlgButtons Buttons) override {
        // The order decides: Yes, No and Cancel together (0xB) give mrCancel, Yes and No (0x3)
        // give mrNo. Yes alone gives mrCancel, although that button was not offered.
        if (Buttons & mbCancel) return mrCancel;
        if (Buttons & mbNo) return mrNo;
        return (Buttons & mbOK) ? mrOk : mrCancel;
    }
    void ShowMessage(const std::string&) override {}
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    bool ExecuteOpen(TOpenDialog&) override { return false; }
    bool ExecuteSave(TSaveDialog&) override { return false; }
    bool ExecuteColor(TColorDialog&) override { return false; }
    bool ExecutePrint(TPrintDialog&) override { return false; }
    bool ExecutePrinterSetup(TPrinterSetupDialog&) override { return false; }
    void ShowFind(TFindDialog&) override {}
    void ShowReplace(TReplaceDialog&) override {}
    void CloseFind(TFindDialog&) override {}
};

TDialogs* installed = nullptr;

}  // namespace

TDialogs& Dialogs() {
    static TCancellingDialogs cancelling;
    return installed ? *installed : cancelling;
}

TDialogs* SetDialogs(TDialogs* d) {
    TDialogs* old = installed;
    installed = d;
    return old;
}

std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default) {
    // The service edits a copy, so Default is still intact to be returned on Cancel.
    std::string value = Default;
    return Dialogs().InputQuery(Caption, Prompt, value) ? value : Default;
}

bool TOpenDialog::Execute() { return Dialogs().ExecuteOpen(*this); }
bool TSaveDialog::Execute() { return Dialogs().ExecuteSave(*this); }
bool TColorDialog::Execute() { return Dialogs().ExecuteColor(*this); }
bool TPrintDialog::Execute() { return Dialogs().ExecutePrint(*this); }
bool TPrinterSetupDialog::Execute() { return Dialogs().ExecutePrinterSetup(*this); }

bool TFindDialog::Execute() {
    Dialogs().ShowFind(*this);
    // True means only that the request was passed on; what the user does arrives later through the
    // events.
    return true;
}

void TFindDialog::CloseDialog() { Dialogs().CloseFind(*this); }

bool TReplaceDialog::Execute() {
    Dialogs().ShowReplace(*this);
    return true;
}
