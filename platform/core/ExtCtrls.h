// TImage: the control that holds a picture for an embedded picture object. Nothing here
// draws a window; the object paints the picture itself into the text's canvas.
#pragma once

#include <string>

#include "platform/core/Controls.h"
#include "platform/core/Picture.h"

class TImage : public TControl {
public:
    using TControl::TControl;
    std::string ClassName() const override { return "TImage"; }

    TPicture& Picture() { return FPicture; }
    const TPicture& Picture() const { return FPicture; }

private:
    TPicture FPicture;
};
