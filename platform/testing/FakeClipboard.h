// An in-memory clipboard for tests: installs itself when made and puts back what it
// replaced when it goes. It keeps the bytes exactly as they were given.
#pragma once

#include <memory>

#include "platform/core/Clipboard.h"
#include "platform/core/Graphic.h"

namespace wptest {

class TFakeClipboard : public TClipboard {
public:
    TFakeClipboard();
    ~TFakeClipboard() override;
    TFakeClipboard(const TFakeClipboard&) = delete;
    TFakeClipboard& operator=(const TFakeClipboard&) = delete;

    void SetContent(const TClipboardContent& content) override;
    std::optional<std::string> GetRtf() override { return Content.Rtf; }
    std::optional<std::string> GetText() override { return Content.Text; }
    bool HasPicture() override { return Content.Picture != nullptr; }
    std::unique_ptr<TGraphic> GetPicture() override;
    bool HasTextOrRtf() override { return Content.Rtf.has_value() || Content.Text.has_value(); }

    TClipboardContent Content;
    int SetCount = 0;   // SetContent calls
    int PictureReads = 0;

private:
    TClipboard* FPrevious;
};

}  // namespace wptest
