/*
 * Replaces the clock, timers, event-loop hooks, sound player and dialogs with versions that a test
 * drives by hand. Each one installs itself in its constructor and puts back its predecessor in its
 * destructor, so nested ones must go in reverse order of creation. Timer ticks run only inside
 * Advance. Dialog answers are queued beforehand and taken by Next as the dialogs come up, while
 * the requests are kept in Calls for the test to inspect.
 */
#include "platform/testing/FakeServices.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/Files.h"

namespace wptest {

namespace {
// Pads to two digits, so 7 gives "07"; longer numbers are not cut.
std::string two(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}
}  // namespace

// ---------------------------------------------------------------- clock and timers

TManualClock::TManualClock(TDateTime now, std::uint64_t ticks) : FNow(now), FTicks(ticks), FPrevious(SetClock(this)) {}
TManualClock::~TManualClock() { SetClock(FPrevious); }

// The day comes first and the format ignores the system's locale, so tests can compare the text
// exactly.
std::string TManualClock::ShortDate(const TDateTime& t) { return two(t.Day) + "/" + two(t.Month) + "/" + std::to_string(t.Year); }
std::string TManualClock::ShortTime(const TDateTime& t) { return two(t.Hour) + ":" + two(t.Minute); }

TManualTimerService::TManualTimerService() : FPrevious(SetTimerService(this)) {}
TManualTimerService::~TManualTimerService() { SetTimerService(FPrevious); }

int TManualTimerService::StartTimer(std::uint32_t intervalMs, std::function<void()> onTick) {
    // With an interval of 0 the due time would never move on, and Advance would loop on the same
    // timer forever.
    const std::uint32_t interval = intervalMs == 0 ? 1 : intervalMs;
    FTimers[++FLast] = TEntry{interval, FNow + interval, std::move(onTick)};
    return FLast;
}

void TManualTimerService::StopTimer(int id) { FTimers.erase(id); }

// Runs the ticks due within the span in order of time. With timers of 10 and 15 ms started at 0,
// Advance(25) ticks at 10, 15 and 20 and stops at 25, leaving both due at 30.
void TManualTimerService::Advance(std::uint64_t ms, TManualClock* clock) {
    const std::uint64_t end = FNow + ms;
    for (;;) {
        // The earliest due tick (the older timer first on a tie); handlers may start and stop timers.
        auto next = FTimers.end();
        for (auto it = FTimers.begin(); it != FTimers.end(); ++it)
            if (it->second.Due <= end && (next == FTimers.end() || it->second.Due < next->second.Due)) next = it;
        if (next == FTimers.end()) break;
        // The clock moves before the handler runs, so the handler reads the time at which its tick
        // was due.
        if (clock) clock->Advance(next->second.Due - FNow);
        FNow = next->second.Due;
        // The next due time counts from the last one, so ticks do not drift. It is set before the
        // call because the handler may stop this timer and remove the entry.
        next->second.Due += next->second.Interval;
        const std::function<void()> tick = next->second.OnTick;   // the entry may go during the call
        tick();
    }
    // Covers the rest of the span after the last tick, or all of it when nothing was due.
    if (clock) clock->Advance(end - FNow);
    FNow = end;
}

// ---------------------------------------------------------------- event loop, beep, sound

TFakeEventLoop::TFakeEventLoop() {
    // The handlers capture this, so the destructor has to take them off again.
    FPreviousBeep = SetMessageBeepHandler([this](unsigned) { ++Beeps; });
    FPreviousProcess = SetProcessMessagesHandler([this] {
        ++MessagesProcessed;
        if (OnProcessMessages) OnProcessMessages();
    });
    FPreviousKeys = SetKeyStateHandler([this](int vk) { return FDown.count(vk) > 0; });
}

TFakeEventLoop::~TFakeEventLoop() {
    SetMessageBeepHandler(FPreviousBeep);
    SetProcessMessagesHandler(FPreviousProcess);
    SetKeyStateHandler(FPreviousKeys);
}

void TFakeEventLoop::SetKeyDown(int virtualKey, bool down) {
    if (down) FDown.insert(virtualKey);
    else FDown.erase(virtualKey);
}

TRecordingSoundPlayer::TRecordingSoundPlayer() : FPrevious(SetSoundPlayer(this)) {}
TRecordingSoundPlayer::~TRecordingSoundPlayer() { SetSoundPlayer(FPrevious); }

// Plays nothing: the name is recorded, and the result tells whether the file exists.
bool TRecordingSoundPlayer::PlaySoundSync(const std::string& fileName) {
    Played.push_back(fileName);
    return FileExists(fileName);
}

// ---------------------------------------------------------------- dialogs

TScriptedDialogs::TScriptedDialogs() : FPrevious(SetDialogs(this)) {}
TScriptedDialogs::~TScriptedDialogs() { SetDialogs(FPrevious); }

// Answers are taken in the order they were queued, so a test scripts them in the order in which
// the dialogs will appear.
void TScriptedDialogs::AnswerMessage(int modalResult) {
    TAnswer a{dkMessage};
    a.Result = modalResult;
    FAnswers.push_back(a);
}

void TScriptedDialogs::AnswerShowMessage() { FAnswers.push_back(TAnswer{dkShowMessage}); }

// No value scripts a cancelled dialog, while an empty string scripts a confirmed empty input.
void TScriptedDialogs::AnswerInput(std::optional<std::string> value) {
    TAnswer a{dkInput};
    a.Confirmed = value.has_value();
    a.Text = value.value_or("");
    FAnswers.push_back(a);
}

void TScriptedDialogs::AnswerOpen(std::optional<std::vector<std::string>> files, int filterIndex) {
    TAnswer a{dkOpen};
    a.Confirmed = files.has_value();
    if (files) a.Files = *files;
    // For file dialogs Result carries the filter index; zero or less leaves the dialog's own index
    // alone.
    a.Result = filterIndex;
    FAnswers.push_back(a);
}

void TScriptedDialogs::AnswerSave(std::optional<std::string> file, int filterIndex) {
    TAnswer a{dkSave};
    a.Confirmed = file.has_value();
    if (file) a.Files = {*file};
    a.Result = filterIndex;
    FAnswers.push_back(a);
}

void TScriptedDialogs::AnswerColor(std::optional<TColor> color) {
    TAnswer a{dkColor};
    a.Confirmed = color.has_value();
    a.Color = color.value_or(0);
    FAnswers.push_back(a);
}

// The page numbers reach the dialog only when the range is prPageNums, and the copies only when
// above zero.
void TScriptedDialogs::AnswerPrint(std::optional<TPrintRange> range, int fromPage, int toPage, int copies) {
    TAnswer a{dkPrint};
    a.Confirmed = range.has_value();
    a.Range = range.value_or(prAllPages);
    a.From = fromPage;
    a.To = toPage;
    a.Copies = copies;
    FAnswers.push_back(a);
}

void TScriptedDialogs::AnswerPrinterSetup(bool confirmed, int copies) {
    TAnswer a{dkPrinterSetup};
    a.Confirmed = confirmed;
    a.Copies = copies;
    FAnswers.push_back(a);
}

// Takes the next answer and checks that it fits the dialog that came up. ADD_FAILURE marks the
// test as failed but lets it run on, so the callers treat the missing answer as a cancelled
// dialog. An answer of the wrong kind is used up as well.
std::optional<TScriptedDialogs::TAnswer> TScriptedDialogs::Next(TDialogKind kind) {
    if (FAnswers.empty()) {
        ADD_FAILURE() << "a dialog (kind " << kind << ") came without a scripted answer";
        return std::nullopt;
    }
    TAnswer a = FAnswers.front();
    FAnswers.pop_front();
    if (a.Kind != kind) {
        ADD_FAILURE() << "a dialog of kind " << kind << " came where kind " << a.Kind << " was scripted";
        return std::nullopt;
    }
    return a;
}

int TScriptedDialogs::MessageDlg(const std::string& Msg, TMsgDlgType Type, TMsgDlgButtons Buttons) {
    TDialogCall c{dkMessage};
    c.Text = Msg;
    c.Caption = MsgDlgCaption(Type);
    c.Type = Type;
    c.Buttons = Buttons;
    // The call is recorded before the answer is fetched, so it is in Calls even when no answer was
    // scripted.
    Calls.push_back(c);
    const auto a = Next(dkMessage);
    return a ? a->Result : mrCancel;
}

void TScriptedDialogs::ShowMessage(const std::string& Msg) {
    TDialogCall c{dkShowMessage};
    c.Text = Msg;
    Calls.push_back(c);
    // There is no result to return; Next is called to use up the scripted answer and to fail the
    // test when there is none.
    Next(dkShowMessage);
}

bool TScriptedDialogs::InputQuery(const std::string& Caption, const std::string& Prompt, std::string& Value) {
    TDialogCall c{dkInput};
    c.Caption = Caption;
    c.Text = Prompt;
    c.Value = Value;
    Calls.push_back(c);
    const auto a = Next(dkInput);
    // On cancel Value keeps what the caller put in.
    if (!a || !a->Confirmed) return false;
    Value = a->Text;
    return true;
}

// Copies the settings before an answer overwrites them, so Calls shows what the program asked for.
TDialogCall TScriptedDialogs::FileCall(TDialogKind kind, const TOpenDialog& d) {
    TDialogCall c{kind};
    c.Title = d.Title;
    c.Filter = d.Filter;
    c.InitialDir = d.InitialDir;
    c.FileName = d.FileName;
    c.DefaultExt = d.DefaultExt;
    c.FilterIndex = d.FilterIndex;
    c.Options = d.Options;
    return c;
}

bool TScriptedDialogs::ExecuteOpen(TOpenDialog& Dialog) {
    Calls.push_back(FileCall(dkOpen, Dialog));
    const auto a = Next(dkOpen);
    if (!a || !a->Confirmed || a->Files.empty()) return false;
    // The test is marked as failed, yet the files are still delivered and the dialog counts as
    // confirmed.
    if (a->Files.size() > 1 && !(Dialog.Options & ofAllowMultiSelect))
        ADD_FAILURE() << "several files scripted for a dialog that allows one";
    Dialog.Files = a->Files;
    Dialog.FileName = a->Files.front();
    if (a->Result > 0) Dialog.FilterIndex = a->Result;
    return true;
}

bool TScriptedDialogs::ExecuteSave(TSaveDialog& Dialog) {
    Calls.push_back(FileCall(dkSave, Dialog));
    const auto a = Next(dkSave);
    if (!a || !a->Confirmed || a->Files.empty()) return false;
    Dialog.Files = a->Files;
    Dialog.FileName = a->Files.front();
    if (a->Result > 0) Dialog.FilterIndex = a->Result;
    return true;
}

bool TScriptedDialogs::ExecuteColor(TColorDialog& Dialog) {
    Calls.push_back(TDialogCall{dkColor});
    const auto a = Next(dkColor);
    if (!a || !a->Confirmed) return false;
    Dialog.Color = a->Color;
    return true;
}

bool TScriptedDialogs::ExecutePrint(TPrintDialog& Dialog) {
    TDialogCall c{dkPrint};
    c.Options = Dialog.Options;
    c.MinPage = Dialog.MinPage;
    c.MaxPage = Dialog.MaxPage;
    c.Copies = Dialog.Copies;
    Calls.push_back(c);
    const auto a = Next(dkPrint);
    if (!a || !a->Confirmed) return false;
    Dialog.PrintRange = a->Range;
    if (a->Copies > 0) Dialog.Copies = a->Copies;
    // For other ranges the dialog's own page numbers stay as they were.
    if (a->Range == prPageNums) {
        Dialog.FromPage = a->From;
        Dialog.ToPage = a->To;
    }
    return true;
}

bool TScriptedDialogs::ExecutePrinterSetup(TPrinterSetupDialog& Dialog) {
    TDialogCall c{dkPrinterSetup};
    c.Copies = Dialog.Copies;
    Calls.push_back(c);
    const auto a = Next(dkPrinterSetup);
    if (!a || !a->Confirmed) return false;
    if (a->Copies > 0) Dialog.Copies = a->Copies;
    return true;
}

// Returns at once and uses no scripted answer; the test acts on the dialog later through the Press
// methods. Only its address is kept, so the dialog must live until it is closed.
void TScriptedDialogs::ShowFind(TFindDialog& Dialog) {
    Calls.push_back(TDialogCall{dkFind});
    ShownFind = &Dialog;
}

void TScriptedDialogs::ShowReplace(TReplaceDialog& Dialog) {
    Calls.push_back(TDialogCall{dkReplace});
    ShownReplace = &Dialog;
}

// Serves both kinds, since a replace dialog is also a find dialog. Closing one that is not shown
// is recorded but changes nothing else.
void TScriptedDialogs::CloseFind(TFindDialog& Dialog) {
    Calls.push_back(TDialogCall{dkCloseFind});
    if (ShownFind == &Dialog) ShownFind = nullptr;
    if (ShownReplace == &Dialog) ShownReplace = nullptr;
}

void TScriptedDialogs::PressFind(const std::string& text, std::uint32_t options) {
    // With both dialogs shown, the replace dialog gets the press.
    TFindDialog* d = ShownReplace ? ShownReplace : ShownFind;
    if (!d) {
        ADD_FAILURE() << "Find pressed with no find dialog shown";
        return;
    }
    // The fields are filled before the event fires because the handler receives nothing but the
    // dialog. frFindNext is added to the given options, whereas PressReplace passes its options
    // unchanged.
    d->FindText = text;
    d->Options = options | frFindNext;
    if (d->OnFind) d->OnFind(d);
}

void TScriptedDialogs::PressReplace(const std::string& text, const std::string& replacement, std::uint32_t options) {
    if (!ShownReplace) {
        ADD_FAILURE() << "Replace pressed with no replace dialog shown";
        return;
    }
    ShownReplace->FindText = text;
    ShownReplace->ReplaceText = replacement;
    ShownReplace->Options = options;
    if (ShownReplace->OnReplace) ShownReplace->OnReplace(ShownReplace);
}

void TScriptedDialogs::PressClose() {
    TFindDialog* d = ShownReplace ? ShownReplace : ShownFind;
    // Closing with nothing shown is quietly ignored, unlike pressing Find or Replace.
    if (!d) return;
    // Both pointers are cleared before the handler runs, so a dialog that the handler shows stays
    // registered.
    ShownFind = nullptr;
    ShownReplace = nullptr;
    if (d->OnClose) d->OnClose(d);
}

}  // namespace wptest
