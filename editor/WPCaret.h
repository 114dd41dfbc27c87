// The edit control's caret: it remembers position and size, and creates, shows, moves and
// destroys the process's one caret (platform/qt QtCaret) only when the control may have
// one; in rm1440 it converts layout units to screen pixels. The control drives it from its
// focus events and from three engine callbacks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Classes.h"

class TWPCustomRtfEdit;
class TWPRTFTextInput;

class TCaret : public TObject {
public:
    explicit TCaret(TWPCustomRtfEdit* owner) : FOwner(owner) {}
    ~TCaret() override;
    std::string ClassName() const override { return "TCaret"; }

    // Screen pixels, client coordinates of the owner.
    std::int32_t X = 0, Y = 0;
    std::int32_t Width = 3, Height = 16;
    TWPRTFTextInput* Engine = nullptr;

    bool Shown() const { return FShown; }
    bool Created() const { return FCreated; }
    bool Active() const { return FActive; }
    bool Disabled() const { return FDisabled; }

    void SetActive(bool on);
    void SetDisabled(bool on);
    void SetBounds(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width);
    void SetWidth(std::int32_t width);
    void UpdatePosition();
    void SetVisible(bool show);
    void CreateSystemCaret();
    // Parks the caret left of the window: x = -10, or in rm1440 the caret's own width and
    // ten pixels more, so that a wide caret never shows at the left edge.
    void Park(std::int32_t height, std::int32_t width);

private:
    bool InTwips() const;
    void Place(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width);
    TWPCustomRtfEdit* FOwner;
    bool FShown = false, FCreated = false, FActive = false, FDisabled = false;
    bool FWindowTaken = false;   // the owner's window was taken when the caret was activated
};
