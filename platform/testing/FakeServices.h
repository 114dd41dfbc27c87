// Fakes of the core's services for tests. Each installs itself when made and puts back what
// it replaced when it goes, so a test sets up only what it uses.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Beep.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Sound.h"
#include "platform/core/Timer.h"

namespace wptest {

// A clock that moves only when told; short formats "dd/mm/yyyy" and "hh:nn".
class TManualClock : public TClock {
public:
    explicit TManualClock(TDateTime now = {2024, 1, 15, 10, 30, 0, 0}, std::uint64_t ticks = 1000);
    ~TManualClock() override;
    TDateTime Now() override { return FNow; }
    std::uint64_t TickCount() override { return FTicks; }
    std::string ShortDate(const TDateTime& t) override;
    std::string ShortTime(const TDateTime& t) override;
    void SetNow(const TDateTime& now) { FNow = now; }
    void Advance(std::uint64_t ms) { FTicks += ms; }

private:
    TDateTime FNow;
    std::uint64_t FTicks;
    TClock* FPrevious;
};

// Timers fire as a manual time goes by: Advance(ms) fires every due tick in time order.
class TManualTimerService : public TTimerService {
public:
    TManualTimerService();
    ~TManualTimerService() override;
    int StartTimer(std::uint32_t intervalMs, std::function<void()> onTick) override;
    void StopTimer(int id) override;
    // Also moves clock, when one is given, along with each tick.
    void Advance(std::uint64_t ms, TManualClock* clock = nullptr);
    int Running() const { return static_cast<int>(FTimers.size()); }

private:
    struct TEntry {
        std::uint32_t Interval;
        std::uint64_t Due;
        std::function<void()> OnTick;
    };
    std::map<int, TEntry> FTimers;
    std::uint64_t FNow = 0;
    int FLast = 0;
    TTimerService* FPrevious;
};

// Counts beeps, pending-event runs, and answers key states as set.
class TFakeEventLoop {
public:
    TFakeEventLoop();
    ~TFakeEventLoop();
    TFakeEventLoop(const TFakeEventLoop&) = delete;
    TFakeEventLoop& operator=(const TFakeEventLoop&) = delete;
    void SetKeyDown(int virtualKey, bool down);
    int Beeps = 0;
    int MessagesProcessed = 0;
    // Runs at every ProcessMessages, e.g. to press a key part-way through an operation.
    std::function<void()> OnProcessMessages;

private:
    std::set<int> FDown;
    TMessageBeepHandler FPreviousBeep;
    TProcessMessagesHandler FPreviousProcess;
    TKeyStateHandler FPreviousKeys;
};

// Records the files it is asked to play; answers true for files that exist.
class TRecordingSoundPlayer : public TSoundPlayer {
public:
    TRecordingSoundPlayer();
    ~TRecordingSoundPlayer() override;
    bool PlaySoundSync(const std::string& fileName) override;
    std::vector<std::string> Played;

private:
    TSoundPlayer* FPrevious;
};

enum TDialogKind {
    dkMessage, dkShowMessage, dkInput, dkOpen, dkSave, dkColor, dkPrint, dkPrinterSetup,
    dkFind, dkReplace, dkCloseFind,
};

// What a dialog was shown with.
struct TDialogCall {
    explicit TDialogCall(TDialogKind kind) : Kind(kind) {}
    TDialogKind Kind;
    std::string Text;          // message, or input prompt
    std::string Caption;       // input caption, or the message dialog's caption
    std::string Value;         // input default
    TMsgDlgType Type = mtCustom;
    TMsgDlgButtons Buttons = 0;
    std::string Title, Filter, InitialDir, FileName, DefaultExt;
    int FilterIndex = 0;
    std::uint32_t Options = 0;
    int MinPage = 0, MaxPage = 0;
    int Copies = 0;            // the copies a print or printer set-up dialog showed
};

// Scripted answers, used in the order given. A dialog whose kind does not match the next
// answer, or that comes when none is left, fails the test and is cancelled.
class TScriptedDialogs : public TDialogs {
public:
    TScriptedDialogs();
    ~TScriptedDialogs() override;

    void AnswerMessage(int modalResult);
    void AnswerShowMessage();   // a plain box is acknowledged with OK
    void AnswerInput(std::optional<std::string> value);   // nullopt: Cancel
    // Files chosen (nullopt: Cancel) and the filter index the user left (0: as it was).
    void AnswerOpen(std::optional<std::vector<std::string>> files, int filterIndex = 0);
    void AnswerSave(std::optional<std::string> file, int filterIndex = 0);
    void AnswerColor(std::optional<TColor> color);
    // Range and pages chosen (nullopt: Cancel).
    // copies 0: the copies as the dialog showed them.
    void AnswerPrint(std::optional<TPrintRange> range, int fromPage = 0, int toPage = 0, int copies = 0);
    void AnswerPrinterSetup(bool confirmed, int copies = 0);

    std::vector<TDialogCall> Calls;
    bool AllAnswered() const { return FAnswers.empty(); }

    // The modeless dialogs shown last (nullptr when closed or never shown).
    TFindDialog* ShownFind = nullptr;
    TReplaceDialog* ShownReplace = nullptr;
    // The user's actions on them.
    void PressFind(const std::string& text, std::uint32_t options);
    void PressReplace(const std::string& text, const std::string& replacement, std::uint32_t options);
    void PressClose();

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

private:
    struct TAnswer {
        explicit TAnswer(TDialogKind kind) : Kind(kind) {}
        TDialogKind Kind;
        bool Confirmed = false;
        int Result = 0;
        std::string Text;
        std::vector<std::string> Files;
        TColor Color = 0;
        TPrintRange Range = prAllPages;
        int From = 0, To = 0;
        int Copies = 0;
    };
    std::optional<TAnswer> Next(TDialogKind kind);
    static TDialogCall FileCall(TDialogKind kind, const TOpenDialog& d);
    std::deque<TAnswer> FAnswers;
    TDialogs* FPrevious;
};

}  // namespace wptest
