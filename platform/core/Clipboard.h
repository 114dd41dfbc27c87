// The clipboard: the text travels as RTF and as code-page plain text, pictures as bitmaps
// (or metafiles). Code asks Clipboard(); the program installs the Qt clipboard, tests an
// in-memory one. Without an installed service the clipboard is empty and keeps nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

class TBitmap;
class TGraphic;

// What one copy puts on the clipboard; absent formats are not offered. Byte strings are
// what the program's writers produce, trailing zero bytes included (the service hands
// other programs the data without them).
struct TClipboardContent {
    std::optional<std::string> Rtf;    // "Rich Text Format"
    std::optional<std::string> Text;   // plain text in the program's code page
    std::shared_ptr<const TGraphic> Picture;
};

class TClipboard {
public:
    virtual ~TClipboard() = default;
    // Empties the clipboard and offers the formats content holds.
    virtual void SetContent(const TClipboardContent& content) = 0;
    // RTF bytes, when RTF is offered (also under the other programs' RTF names).
    virtual std::optional<std::string> GetRtf() = 0;
    // Plain text in the code page; characters the code page lacks are dropped, and text of
    // which nothing is left counts as none.
    virtual std::optional<std::string> GetText() = 0;
    virtual bool HasPicture() = 0;
    // The picture as a bitmap or metafile; nullptr when none or when it cannot be had
    // (a picture too large for a bitmap is refused, never half taken).
    virtual std::unique_ptr<TGraphic> GetPicture() = 0;
    // Whether text or RTF is there: a cached answer, cheap enough for every selection change.
    virtual bool HasTextOrRtf() = 0;
};

// The installed clipboard, or an empty one that keeps nothing.
TClipboard& Clipboard();
// Installs c (nullptr: the empty clipboard again) and answers the one it replaces.
TClipboard* SetClipboard(TClipboard* c);
