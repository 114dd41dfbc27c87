/*
 * Hands out the one clipboard in use through a file-wide pointer, falling back to an empty one, so
 * callers get a reference and need no null check.
 */
#include "platform/core/Clipboard.h"

#include "platform/core/Graphic.h"

namespace {

class TEmptyClipboard : public TClipboard {
public:
    void SetContent(const TClipboardContent&) override {}
    std::optional<std::string> GetRtf() override { return std::nullopt; }
    std::optional<std::string> GetText() override { return std::nullopt; }
    bool HasPicture() override { return false; }
    std::unique_ptr<TGraphic> GetPicture() override { return nullptr; }
    bool HasTextOrRtf() override { return false; }
};

TClipboard* installed = nullptr;

}  // namespace

TClipboard& Clipboard() {
    static TEmptyClipboard empty;
    return installed ? *installed : empty;
}

TClipboard* SetClipboard(TClipboard* c) {
    TClipboard* old = installed;
    // Only the pointer is kept and nothing is deleted, so c must stay alive until it is replaced.
    installed = c;
    return old;
}
