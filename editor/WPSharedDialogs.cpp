/*
 * Makes the find and replace dialogs on request and keeps them until the program ends; the
 * accessor answers null until both exist.
 */
#include "editor/WPSharedDialogs.h"

#include <memory>

namespace {

struct TOwnedDialogs {
    TComponentPtr<TFindDialog> Find;
    TComponentPtr<TReplaceDialog> Replace;
    TWPSharedDialogs Shared;
};

std::unique_ptr<TOwnedDialogs>& Owned() {
    static std::unique_ptr<TOwnedDialogs> dialogs;
    return dialogs;
}

}  // namespace

TWPSharedDialogs* WPSharedDialogs() { return Owned() ? &Owned()->Shared : nullptr; }

void WPCreateSharedDialogs() {
    if (Owned()) return;
    auto d = std::make_unique<TOwnedDialogs>();
    d->Find.reset(TComponent::Create<TFindDialog>(nullptr));
    d->Replace.reset(TComponent::Create<TReplaceDialog>(nullptr));
    d->Shared.Find = d->Find.get();
    d->Shared.Replace = d->Replace.get();
    // Stored last, so a failure while a dialog is made leaves nothing shared and a later call
    // starts afresh.
    Owned() = std::move(d);
}
