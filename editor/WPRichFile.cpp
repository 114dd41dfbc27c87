// The rich-text component's file, find, replace and print commands: the file name it
// remembers, the engine's result byte, the shared find and replace dialogs and the print
// dialogs. Every prompt goes through the dialogs service.
#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <optional>

#include "editor/WPRich.h"
#include "editor/WPSharedDialogs.h"
#include "engine/WPFinder.h"
#include "engine/WPMessages.h"
#include "engine/WPPrint.h"
#include "platform/core/Dialogs.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Files.h"
#include "platform/core/Guard.h"
#include "platform/core/SysUtils.h"
#include "platform/qt/QtServices.h"

namespace {

constexpr int msgFileFilter = 56001;
constexpr int msgTextNotFound = 56029;

}  // namespace

// ---------------------------------------------------------------- the dialogs' finder

// A hit found while ReplaceAll runs is replaced unless it holds protected text; the count
// tells which it was once the walk asks for the next hit or ends.
void TWPDialogFinder::TakePending() {
    if (FPendingValid && ReplaceCount > FPendingCount) {
        LastValid = true;
        LastPos = FPendingPos;
        LastLen = FReplacementLen;
    }
    FPendingValid = false;
}

void TWPDialogFinder::FindForward(const std::string& text) {
    if (Replacing) TakePending();
    TWPTextFinder::FindForward(text);
    if (Replacing && Found) {
        FPendingValid = true;
        FPendingPos = FoundPosition();
        FPendingCount = ReplaceCount;
    }
}

void TWPDialogFinder::ReplaceAll(const std::string& search, const std::string& replacement) {
    LastValid = false;
    FPendingValid = false;
    FReplacementLen = static_cast<int>(replacement.size());
    TWPTextFinder::ReplaceAll(search, replacement);
    TakePending();
}

// ---------------------------------------------------------------- whole files

void TWPCustomRichText::SaveSelectionToStream(TStream& Stream) {
    if (RtfText()->HasSelection()) RtfText()->SaveSelectionToStream(Stream);
}

void TWPCustomRichText::SaveToFile(const std::string& FileName) {
    RtfText()->SaveToFile(FileName);
    if (GetIOResult() == wpioOK) FCurrentFileName = FileName;
}

void TWPCustomRichText::LoadFromFile(const std::string& FileName) {
    TWPRTFTextInput* t = RtfText();
    // While a long operation (a replace-all) runs, the text cannot be cleared: the file would
    // be read into it at the cursor and the mixture named after the file.
    if (t->Busy) {
        SetIOResult(wpioRefused);
        return;
    }
    auto after = [&] {
        t->UpdateInsertPointAttr();
        t->ShowCursor();
    };
    try {
        TFlagGuard loading(FLoadingText);
        t->LoadFromFile(FileName);
    } catch (...) {
        // The engine has set the failure; the text may hold what was read before the error.
        after();
        Change();
        throw;
    }
    if (GetIOResult() == wpioOK) FCurrentFileName = FileName;
    after();
    Change();
}

void TWPCustomRichText::Clear() {
    SetCPAbsolute(0);
    ResetText();
    FCurrentFileName.clear();
    // A new text has no objects whose handles a first click could take.
    ChangeAllowed = false;
    FLastHit.Valid = false;
    FAttrState.ForgetParagraph();
    ShowCursor();
    // The attribute state shows the new text's attributes.
    if (RtfText()->OnCharAttrChanged) {
        FAttrState.UpdateCharacter(this);
        FAttrState.UpdateParagraph(this);
    }
    Change();
}

void TWPCustomRichText::ExecuteOpenDialog() {
    // A refused open says so, also when nothing is asked.
    if (GetReadOnly() || FOpenGuard) {
        SetIOResult(wpioRefused);
        return;
    }
    SetIOResult(wpioRefused);
    if (!BeforeChange()) return;
    SetWorkOnText(0);
    TWPRTFTextInput* t = RtfText();
    // What step 6 restores on every way out, also when something raises.
    struct TAfterOpen {
        TWPCustomRichText& e;
        TWPRTFTextInput& t;
        bool wasEnabled;
        ~TAfterOpen() {
            t.PaintSuppressed = false;
            e.FOpenGuard = false;
            e.setEnabled(wasEnabled);
            try {
                t.CalcLayout(0);
                t.Repaint();
                t.ShowCursor();
            } catch (...) {
                // A destructor lets nothing out; the next paint shows the text.
            }
        }
    };
    TComponentPtr<TOpenDialog> dialog(TComponent::Create<TOpenDialog>(this));
    t->PaintSuppressed = true;
    const bool wasEnabled = isEnabled();
    FOpenGuard = true;
    TAfterOpen restore{*this, *t, wasEnabled};
    dialog->InitialDir = InitialDir;
    dialog->Filter = WPLoadStr(msgFileFilter);
    if (!dialog->Execute()) {
        SetIOResult(wpioCancelled);
        return;
    }
    const std::string name = dialog->FileName;
    try {
        // Queued paint and timer events run now, not in the middle of the load; input waits.
        ProcessMessages();
        Clear();
        t->KeepCursorAfterLoad = true;
        LoadFromFile(name);
        t->KeepCursorAfterLoad = false;
        SetCPAbsolute(0);
        // Only a text read whole takes the file's name: a later save must never write an
        // unreadable file over with what little was read of it.
        if (GetIOResult() == wpioOK) {
            ChangeAllowed = false;
            FCurrentFileName = name;
        } else {
            SetIOResult(wpioFailed);
        }
    } catch (const std::exception& e) {
        t->KeepCursorAfterLoad = false;
        SetIOResult(wpioFailed);
        ShowApplicationException(e);
    }
}

void TWPCustomRichText::ExecuteSaveAsDialog(std::string& FileName) {
    FileName.clear();
    SetWorkOnText(0);
    try {
        TComponentPtr<TSaveDialog> dialog(TComponent::Create<TSaveDialog>(this));
        dialog->Filter = WPLoadStr(msgFileFilter);
        dialog->FilterIndex = 1;
        dialog->InitialDir = InitialDir;
        SetIOResult(wpioOK);
        if (dialog->Execute()) {
            std::string name = dialog->FileName;
            if (ExtractFileExt(name).empty()) {
                const int index = dialog->FilterIndex;
                name += index == 2 ? ".HTM" : index == 3 ? ".TXT" : ".RTF";
            }
            SaveToFile(name);
            if (GetIOResult() == wpioOK) FileName = name;
        } else {
            SetIOResult(wpioCancelled);
        }
    } catch (const std::exception& e) {
        // The old file is whole (the writer wrote beside it); the user hears why.
        SetIOResult(wpioFailed);
        ShowApplicationException(e);
    }
    if (GetIOResult() == wpioOK) ChangeAllowed = false;
}

void TWPCustomRichText::ExecuteSaveAsDialog() {
    std::string name;
    ExecuteSaveAsDialog(name);
}

void TWPCustomRichText::SaveFile() {
    SetWorkOnText(0);
    if (!FCurrentFileName.empty()) {
        // A writer's exception goes on to the caller's event boundary.
        SaveToFile(FCurrentFileName);
        if (GetIOResult() == wpioOK) ChangeAllowed = false;
        return;
    }
    std::string name;
    ExecuteSaveAsDialog(name);
    FCurrentFileName = name;
}

// ---------------------------------------------------------------- find and replace

void TWPCustomRichText::ShowFindDialog() {
    TWPSharedDialogs* d = WPSharedDialogs();
    if (!d || !d->Find) return;
    if (d->Replace) d->Replace->CloseDialog();
    BindSharedDialogs(true, false);
    d->Find->Options = frDown;
    d->Find->Execute();
}

void TWPCustomRichText::ShowReplaceDialog() {
    TWPSharedDialogs* d = WPSharedDialogs();
    if (!d || !d->Replace) return;
    if (d->Find) d->Find->CloseDialog();
    BindSharedDialogs(false, true);
    d->Replace->Options = 0;
    d->Replace->Execute();
}

void TWPCustomRichText::SetupFinder(const TFindDialog& d, bool withCase) {
    TWPRTFTextInput* t = RtfText();
    TWPTextFinder& f = *FRichFinder;
    f.Document = t;
    f.Header = &t->Header;
    f.FirstPar = t->FirstPar;
    f.Wildcard = '*';
    f.WholeWord = (d.Options & frWholeWord) != 0;
    f.AttrOptions = 0;
    if (withCase) f.CaseSensitive = (d.Options & frMatchCase) ? 1 : 0;
    f.MoveTo(GetCPAbsolute());
}

void TWPCustomRichText::NoteHit(int pos, int len, const std::string& text) {
    FLastHit.Valid = true;
    FLastHit.Pos = pos;
    FLastHit.Len = len;
    FLastHit.Text = text;
    FLastHit.Changes = FChangeCount;
    FLastHit.Chain = RtfText()->ChainVersion();
}

void TWPCustomRichText::SelectHit(int pos, int len, bool down) {
    TWPRTFTextInput* t = RtfText();
    t->SetSelection(pos, len);
    SetCPAbsolute(down ? pos + len : pos);
    // Placing the cursor may have dropped the selection's far end: the hit stays selected.
    int s = 0, l = 0;
    if (!t->GetSelStartLength(s, l) || s != pos || l != len) t->SetSelection(pos, len);
    t->Repaint();
}

bool TWPCustomRichText::SelectionIsLastHit(const TFindDialog& d) {
    if (!FLastHit.Valid || FLastHit.Text != d.FindText || FLastHit.Changes != FChangeCount ||
        FLastHit.Chain != RtfText()->ChainVersion())
        return false;
    int s = 0, l = 0;
    if (!RtfText()->GetSelStartLength(s, l) || s != FLastHit.Pos || l != FLastHit.Len) return false;
    // The finder is seated again from the chain, never from a remembered paragraph, and the
    // characters there must still be a hit.
    TWPTextFinder& f = *FRichFinder;
    f.MoveTo(s);
    f.FindForward(d.FindText);
    return f.Found && f.FoundPosition() == s && f.FoundLength() == l;
}

void TWPCustomRichText::FindDialogFind(TObject* Sender) {
    auto* d = dynamic_cast<TFindDialog*>(Sender);
    // A replace-all lets the event loop run to see Esc: a press that comes then waits for it
    // like typed input, as seating the finder again would send the replacements back over
    // what they wrote.
    if (!d || !FRichFinder || RtfText()->Busy) return;
    GuardedCall([&] {
        // The replace dialog has no direction: its requests search down.
        const bool down = dynamic_cast<TReplaceDialog*>(d) != nullptr || (d->Options & frDown) != 0;
        SetupFinder(*d, true);
        TWPTextFinder& f = *FRichFinder;
        const bool found = down ? f.Next(d->FindText) : f.Prior(d->FindText);
        if (!found) {
            FLastHit.Valid = false;
            ShowMessage(WPLoadStr(msgTextNotFound));
            return;
        }
        const int pos = f.FoundPosition(), len = f.FoundLength();
        SelectHit(pos, len, down);
        NoteHit(pos, len, d->FindText);
    });
}

void TWPCustomRichText::ReplaceDialogReplace(TObject* Sender) {
    auto* d = dynamic_cast<TReplaceDialog*>(Sender);
    if (!d || !FRichFinder || RtfText()->Busy) return;   // as in FindDialogFind
    GuardedCall([&] {
        // Replacements are changes like any other: a read-only text takes none, and the
        // application hears of them (its modified mark comes from OnChange).
        if (!BeforeChange()) return;
        TWPRTFTextInput* t = RtfText();
        TWPDialogFinder& f = *FRichFinder;
        const bool down = true;
        SetupFinder(*d, true);
        // Only the hit the user sees selected is replaced; after any edit since the find the
        // next hit is selected instead and nothing changes.
        const bool current = SelectionIsLastHit(*d);
        const bool all = (d->Options & frReplace) == 0;
        bool changed = false;
        // Replace all takes the current hit and the rest as one undo step: the group opened
        // here stays open until every replacement is recorded.
        if (all) t->NewUndoGroup();
        std::optional<TFlagGuard> oneStep;
        if (all) oneStep.emplace(t->UndoGroupHeld);
        if (current && f.ReplaceFound(d->ReplaceText)) changed = true;
        if (!all) {
            if (!current) {
                f.MoveTo(GetCPAbsolute());
                if (f.Next(d->FindText)) {
                    SelectHit(f.FoundPosition(), f.FoundLength(), down);
                    NoteHit(f.FoundPosition(), f.FoundLength(), d->FindText);
                } else {
                    FLastHit.Valid = false;
                    ShowMessage(WPLoadStr(msgTextNotFound));
                }
                return;
            }
            const int pos = f.FoundPosition(), len = f.FoundLength();
            ReformatAll();
            FLastHit.Valid = false;
            if (changed) {
                SelectHit(pos, len, down);
                Change();
            }
            return;
        }
        // Replace all: from just past the hit replaced above, or from the cursor.
        int lastPos = 0, lastLen = 0;
        if (changed) {
            lastPos = f.FoundPosition();
            lastLen = f.FoundLength();
            SetCPAbsolute(lastPos + lastLen);
        }
        SetupFinder(*d, true);
        {
            TFlagGuard busy(t->Busy);
            f.ReplaceAll(d->FindText, d->ReplaceText);
        }
        oneStep.reset();
        t->NewUndoGroup();
        if (f.ReplaceCount > 0 && f.LastValid) {
            changed = true;
            lastPos = f.LastPos;
            lastLen = f.LastLen;
        }
        FLastHit.Valid = false;
        if (!changed) {
            ShowMessage(WPLoadStr(msgTextNotFound));
            return;
        }
        ReformatAll();
        t->SetSelectionMark(nullptr, nullptr, 0, 0);
        SetCPAbsolute(down ? lastPos + lastLen : lastPos);
        Change();
    });
}

void TWPCustomRichText::PerformLButtonUp(TObject*) {
    GuardedCall([&] {
        // A release without coordinates ends whatever mouse tracking is pending.
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(this, &up);
    });
}

// ---------------------------------------------------------------- printing

void TWPCustomRichText::PrintPages(std::int32_t From, std::int32_t To) {
    // The body's pages with their header and footer, also from the header or footer being
    // edited (whose chain alone would print otherwise).
    SetWorkOnText(0);
    TWPRTFTextInput* t = RtfText();
    t->EnsureLayout();
    TWPPrinterEngine& p = PrintParameter();
    p.Text = t;
    p.Editor = this;
    p.OwnerName = Name();
    p.PrintPages(From, To);
}

void TWPCustomRichText::Print() { PrintPages(1, 16777215); }

void TWPCustomRichText::ExecutePrintDialog() {
    // The dialog offers the body's pages.
    SetWorkOnText(0);
    TWPRTFTextInput* t = RtfText();
    const int pages = std::max(1, t->PageCount());
    TComponentPtr<TPrintDialog> dialog(TComponent::Create<TPrintDialog>(this));
    dialog->Options = poPageNums | poSelection;
    dialog->PrintRange = prAllPages;
    dialog->MinPage = 1;
    dialog->MaxPage = pages;
    dialog->FromPage = 1;
    dialog->ToPage = pages;
    TWPPrinterEngine& p = PrintParameter();
    dialog->Copies = std::max(1, p.NumberOfCopies);
    if (!dialog->Execute()) return;
    // The copies the user asked for are the job's (and stay for the next print).
    p.NumberOfCopies = std::max(1, dialog->Copies);
    p.PageRange = wprAllPages;
    // The job lays the text out for the paper, which can take more pages than the screen's
    // count: all pages and a typed range end where the printed text ends.
    constexpr std::int32_t kToTheEnd = 16777215;
    switch (dialog->PrintRange) {
        case prAllPages: PrintPages(1, kToTheEnd); break;
        case prPageNums: PrintPages(dialog->FromPage, dialog->ToPage); break;
        case prSelection: {
            // Cancel prints nothing: the box's default is no answer.
            std::string list = "1-" + IntToStr(pages);
            if (!InputQuery("Printing", "Select Print-Range", list)) return;
            p.PageRange = wprPageList;
            p.PageList = list;
            PrintPages(1, kToTheEnd);
            break;
        }
    }
}

void TWPCustomRichText::ExecutePrinterSetup() {
    TComponentPtr<TPrinterSetupDialog> dialog(TComponent::Create<TPrinterSetupDialog>(this));
    TWPPrinterEngine& p = PrintParameter();
    dialog->Copies = std::max(1, p.NumberOfCopies);
    // The copies chosen here are the next print's.
    if (dialog->Execute()) p.NumberOfCopies = std::max(1, dialog->Copies);
}
