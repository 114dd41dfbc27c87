// The Qt side of the core's services: dialogs, timers, pending events, key state and the
// beep. InstallQtServices runs once after the QApplication exists and before any form is
// created, so no question is ever answered by the core's cancelling default.
#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <string>

#include "platform/core/Dialogs.h"
#include "platform/core/Timer.h"

class TQtDialogs : public TDialogs {
public:
    int MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) override;
    void ShowMessage(const std::string& Msg) override;
    bool InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) override;
    bool ExecuteOpen(TOpenDialog& Dialog) override;
    bool ExecuteSave(TSaveDialog& Dialog) override;
    bool ExecuteColor(TColorDialog& Dialog) override;
    bool ExecutePrint(TPrintDialog& Dialog) override;
    bool ExecutePrinterSetup(TPrinterSetupDialog& Dialog) override;
    void ShowFind(TFindDialog& Dialog) override;
    void ShowReplace(TReplaceDialog& Dialog) override;
    void CloseFind(TFindDialog& Dialog) override;
};

// "Text files|*.txt;*.text|All|*.*" → "Text files (*.txt *.text);;All (*)".
QString QtFileFilter(const std::string& filter);

class TQtTimerService : public TTimerService {
public:
    int StartTimer(std::uint32_t intervalMs, std::function<void()> onTick) override;
    void StopTimer(int id) override;
};

// Installs dialogs, timers, the pending-events handler, the key-state tracker and the beep.
void InstallQtServices();

// The application's default report of an error that reached an event handler: a message
// box with the exception's text. Event, paint and timer entries catch and call this, so no
// exception ever crosses Qt's event dispatch.
void ShowApplicationException(const std::exception& e);
void ShowApplicationException();   // for an unknown exception

// Runs f, reporting any exception through ShowApplicationException.
template <class F>
void GuardedCall(F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        ShowApplicationException(e);
    } catch (...) {
        ShowApplicationException();
    }
}
