// The system clipboard through QClipboard and QMimeData. RTF goes out under "text/rtf" and
// "Rich Text Format" and is taken from either of them or from "application/rtf"; plain text
// is "text/plain", converted between the code page and Unicode at this boundary; a bitmap
// goes as an image. Whether text or RTF is there is cached and refreshed when the
// clipboard changes, so asking costs no round trip to the window system.
#pragma once

#include <QMetaObject>
#include <memory>

#include "platform/core/Clipboard.h"

class TQtClipboard : public TClipboard {
public:
    TQtClipboard();
    ~TQtClipboard() override;
    void SetContent(const TClipboardContent& content) override;
    std::optional<std::string> GetRtf() override;
    std::optional<std::string> GetText() override;
    bool HasPicture() override;
    std::unique_ptr<TGraphic> GetPicture() override;
    bool HasTextOrRtf() override { return FHasTextOrRtf; }

private:
    void Refresh();
    bool FHasTextOrRtf = false;
    QMetaObject::Connection FChanged;
};

// Makes the Qt clipboard the program's clipboard (once; needs the QGuiApplication).
void InstallQtClipboard();
