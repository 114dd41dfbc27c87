// Every prompt to the user goes through one seam, the dialogs service: the Qt layer shows
// real dialogs, tests install scripted answers, so no test waits on a modal window.
//
// The dialog components (TOpenDialog, TPrintDialog, ...) hold what the caller sets before
// Execute and what the user chose after it; Execute hands them to the service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Classes.h"
#include "platform/core/Types.h"

// ---------------------------------------------------------------- messages

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

using TMsgDlgButtons = std::uint32_t;
constexpr TMsgDlgButtons mbYes = 0x1;
constexpr TMsgDlgButtons mbNo = 0x2;
constexpr TMsgDlgButtons mbOK = 0x4;
constexpr TMsgDlgButtons mbCancel = 0x8;

// Modal results.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// The caption of a message dialog of this type ("Warning", "Error", "Information",
// "Confirm"; "" for mtCustom, which shows the application's title).
std::string MsgDlgCaption(TMsgDlgType Type);

// ---------------------------------------------------------------- dialog components

constexpr std::uint32_t ofAllowMultiSelect = 0x1;

class TOpenDialog : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TOpenDialog"; }
    virtual bool Execute();   // true when confirmed

    std::string Title;
    std::string Filter;        // "description|patterns|description|patterns..."
    int FilterIndex = 1;       // 1-based; the user's choice is read back
    std::string InitialDir;
    std::string FileName;      // the first chosen file
    std::vector<std::string> Files;   // every chosen file (one without ofAllowMultiSelect)
    std::string DefaultExt;    // without its dot; added to a typed name without extension
    std::uint32_t Options = 0;
};

// Never asks before overwriting: the callers ask themselves.
class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;
    std::string ClassName() const override { return "TSaveDialog"; }
    bool Execute() override;
};

class TColorDialog : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TColorDialog"; }
    bool Execute();
    TColor Color = clBlack;
};

enum TPrintRange { prAllPages, prSelection, prPageNums };
constexpr std::uint32_t poPageNums = 0x1;   // the page range can be chosen
constexpr std::uint32_t poSelection = 0x2;  // the selection can be chosen

class TPrintDialog : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TPrintDialog"; }
    bool Execute();
    std::uint32_t Options = 0;
    TPrintRange PrintRange = prAllPages;
    int MinPage = 0;
    int MaxPage = 0;
    int FromPage = 0;
    int ToPage = 0;
    int Copies = 1;
};

class TPrinterSetupDialog : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TPrinterSetupDialog"; }
    bool Execute();
    // The copies shown, and as the user left them.
    int Copies = 1;
};

// Find and replace options.
constexpr std::uint32_t frDown = 0x1;
constexpr std::uint32_t frFindNext = 0x2;
constexpr std::uint32_t frMatchCase = 0x4;
constexpr std::uint32_t frWholeWord = 0x8;
constexpr std::uint32_t frReplace = 0x10;
constexpr std::uint32_t frReplaceAll = 0x20;

// Modeless: Execute shows the dialog and returns at once; the user's actions arrive as
// OnFind (and OnReplace) with FindText and Options set, OnClose when it is closed. The
// handlers may be rebound to another editor at any time.
class TFindDialog : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TFindDialog"; }
    virtual bool Execute();
    void CloseDialog();
    std::string FindText;
    std::uint32_t Options = frDown;
    TNotifyEvent OnFind;
    TNotifyEvent OnClose;
};

class TReplaceDialog : public TFindDialog {
public:
    using TFindDialog::TFindDialog;
    std::string ClassName() const override { return "TReplaceDialog"; }
    bool Execute() override;
    std::string ReplaceText;
    TNotifyEvent OnReplace;
};

// ---------------------------------------------------------------- the service

class TDialogs {
public:
    virtual ~TDialogs() = default;
    // Answers the modal result of the button pressed.
    virtual int MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) = 0;
    // A plain box with the text and OK.
    virtual void ShowMessage(const std::string& Msg) = 0;
    // One line of input: true with the entered Value on OK, false (Value unchanged) on Cancel.
    virtual bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) = 0;
    // The file, colour and print dialogs: true when confirmed, with the choice in the dialog.
    virtual bool ExecuteOpen(TOpenDialog& Dialog) = 0;
    virtual bool ExecuteSave(TSaveDialog& Dialog) = 0;
    virtual bool ExecuteColor(TColorDialog& Dialog) = 0;
    virtual bool ExecutePrint(TPrintDialog& Dialog) = 0;
    virtual bool ExecutePrinterSetup(TPrinterSetupDialog& Dialog) = 0;
    // Modeless find and replace.
    virtual void ShowFind(TFindDialog& Dialog) = 0;
    virtual void ShowReplace(TReplaceDialog& Dialog) = 0;
    virtual void CloseFind(TFindDialog& Dialog) = 0;
};

// Until a service is installed every dialog is cancelled: a message dialog answers Cancel,
// No or OK (the first of these it offers), nothing is chosen and nothing is shown.
TDialogs& Dialogs();
// Installs d (nullptr: the cancelling service again) and answers the one it replaces.
TDialogs* SetDialogs(TDialogs* d);

inline int MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    return Dialogs().MessageDlg(Msg, Type, Buttons);
}
inline void ShowMessage(const std::string& Msg) { Dialogs().ShowMessage(Msg); }
inline bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
    return Dialogs().InputQuery(Caption, Prompt, Value);
}
// The entered text on OK, Default on Cancel: a caller that must tell Cancel apart uses
// InputQuery.
std::string InputBox(const std::string& Caption, const std::string& Prompt, const std::string& Default);
