// The one find dialog and the one replace dialog that every rich-text editor of the program
// shares. They are modeless: the editor that showed them last, or refreshed last, gets
// their events. Beside each dialog stands the editor its handlers are bound to, since the
// handlers themselves (std::function) cannot be compared: an editor that goes clears only
// the handlers bound to it.
#pragma once

#include "platform/core/Dialogs.h"

struct TWPSharedDialogs {
    TFindDialog* Find = nullptr;
    TReplaceDialog* Replace = nullptr;
    // The editor each dialog's handlers call; null when unbound.
    const void* FindBoundTo = nullptr;
    const void* ReplaceBoundTo = nullptr;
};

// Created once by WPInitEditor(); null before.
TWPSharedDialogs* WPSharedDialogs();
// Creates the two dialogs the first time; later calls do nothing.
void WPCreateSharedDialogs();
