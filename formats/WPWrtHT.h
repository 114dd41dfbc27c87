// The HTML writer: a document as a page of tags, escaped text and the objects' own HTML.
//
// The page publisher post-processes the output line by line, so its line structure is
// fixed: "<html>" alone on the first line, then the title line (when there is a title) and
// the base-font line; every block's opening markup begins a line and every closing text
// ends one with CR LF; a table starts with an empty line; "</html>" stands alone on the
// last line, without a line end. Text never holds a bare "<" or ">", and the page is plain
// ASCII: code-page characters go out as numeric references to their Unicode code points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Wpwrite2.h"

class TWPHTMLWriter : public TWPTextWriter {
public:
    TWPHTMLWriter();
    std::string ClassName() const override { return "TWPHTMLWriter"; }

    void Reset() override;
    std::uint8_t WriteHeader(TStream* stream) override;
    std::uint8_t WriteFooter(TStream* stream) override;
    std::uint8_t WriteCharAttr() override;
    std::uint8_t WriteChars(std::int32_t count) override;
    std::uint8_t WriteSoftBreak() override;
    std::uint8_t WriteParEnd() override;
    std::uint8_t WriteParStart() override;
    std::uint8_t WriteObject(std::int32_t objectNumber) override;
    std::uint8_t WriteFootnote(std::int32_t number) override;

    // Prefix handed to every object's WriteHTML. The publisher needs bare file names in the
    // image tags, so this program leaves it empty.
    std::string ImagePath;

private:
    // Kinds of block entries.
    static constexpr std::uint8_t bkListItem = 1;
    static constexpr std::uint8_t bkList = 2;
    static constexpr std::uint8_t bkBlock = 4;

    struct TBlock {
        std::uint8_t Kind = bkBlock;
        std::uint16_t ParFlags = 0;    // flags of the paragraph that opened it
        bool Heading = false;
        std::string Close;
        std::string Open;              // a list's opening tag
    };

    void PushBlock(std::uint8_t kind, std::string close, bool heading = false);
    // Appends the top entry's closing text to out and drops it; false on an empty stack.
    bool PopBlock(std::string& out);
    void PushCloseTag(std::string close) { FCloseTags.push_back(std::move(close)); }
    // Writes every pending closing text of the character tags, innermost first.
    std::uint8_t WriteCloseTags();
    // Output goes back to the real stream when the link text was being captured, then the
    // pending hyperlink is written.
    std::uint8_t CompleteLink();
    std::uint8_t WriteAnchor();
    std::uint8_t Put(std::string_view s);

    std::int32_t FBaseFont = 0;
    std::vector<TBlock> FBlocks;               // back = top
    std::vector<std::string> FCloseTags;       // back = top
    std::int32_t FListDepth = 0;
    std::uint8_t FLinkState = 0;               // 0 none, 1 capturing its text, 2 its target
    std::string FLinkTarget;
    std::string FPendingBookmark;
    bool FBookmarkPending = false;
    std::int32_t FLastBookmark = -1;
    TMemoryStream FLinkText;                   // the HTML of the captured link text
    TStream* FSavedStream = nullptr;           // the real output while FLinkText captures
    bool FRule = false;                        // the current paragraph is a horizontal rule
    bool FParPushed = false;                   // the current paragraph's start pushed its block
};

// HTML text for one byte of model text: entities for "<", ">" and "&", printable ASCII as
// it is, a blank for the tab, nothing for bytes 0 to 3, a numeric reference for every other byte
// (code-page characters by their Unicode code point, undefined bytes by their value).
void WPHTMLAppendChar(std::string& out, unsigned char c);
// A value for a quoted attribute: as text, with the double quote as "&quot;" and every
// control byte as a numeric reference, so that no value can end its quotes or its tag.
std::string WPHTMLAttrValue(std::string_view s);

void RegisterWPWrtHT();
