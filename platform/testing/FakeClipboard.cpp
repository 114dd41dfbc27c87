/*
 * Stores whatever content it is given, counts writes and picture reads, and hands out pictures as
 * clones that the caller owns.
 */
#include "platform/testing/FakeClipboard.h"

namespace wptest {

TFakeClipboard::TFakeClipboard() : FPrevious(SetClipboard(this)) {}
TFakeClipboard::~TFakeClipboard() { SetClipboard(FPrevious); }

void TFakeClipboard::SetContent(const TClipboardContent& content) {
    ++SetCount;
    Content = content;
}

std::unique_ptr<TGraphic> TFakeClipboard::GetPicture() {
    ++PictureReads;
    return Content.Picture ? Content.Picture->Clone() : nullptr;
}

}  // namespace wptest
