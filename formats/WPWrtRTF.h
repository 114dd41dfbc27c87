// The RTF writer: a document, or a selected range of it, in the engine's own RTF dialect.
// It serves .RTF/.DOC files, the clipboard's "Rich Text Format" and the "Data" property of
// the edit control's form definition, and the RTF reader reads all of it back.
//
// Output is plain bytes: every byte outside 32..126 goes out as a control word or "\'xx"
// (CR LF only between paragraphs and at the end, TAB only where the dialect puts it), "{",
// "}" and "\" in any text are escaped, and every group this writer opens is closed again.
// Embedded objects travel as their object stream in hexadecimal inside the private
// destination "{\*\razevaz", and, by each object's WriteRTFMode, through its own RTF.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/Wpwrite2.h"

class TWPRTFTextIo;

class TWPRTFWriter : public TWPTextWriter {
public:
    TWPRTFWriter();
    std::string ClassName() const override { return "TWPRTFWriter"; }

    void Reset() override;
    std::uint8_t WriteHeader(TStream* stream) override;
    std::uint8_t WriteText(TStream* stream) override;
    std::uint8_t WriteFooter(TStream* stream) override;
    std::uint8_t WriteCharAttr() override;
    std::uint8_t WriteChars(std::int32_t count) override;
    std::uint8_t WriteSoftBreak() override;
    std::uint8_t WriteParEnd() override;
    std::uint8_t WriteParStart() override;
    std::uint8_t WriteObject(std::int32_t objectNumber) override;
    std::uint8_t WriteFootnote(std::int32_t number) override;

    // Group kinds on the group stack.
    static constexpr std::uint8_t gkDocument = 0;
    static constexpr std::uint8_t gkTabs = 1;
    static constexpr std::uint8_t gkTable = 2;
    static constexpr std::uint8_t gkBorder = 3;

private:
    struct TGroup {
        std::uint8_t Kind = gkDocument;
        TParagraph Par{};              // properties in effect for the group; links unused
        bool ForShading = false;       // a tab group opened because its paragraph is shaded
    };
    // What the remembered row knows of one cell.
    struct TCellDescr {
        std::uint8_t BorderSides = 0;
        std::uint8_t BorderStyle = 0;
        std::uint8_t BorderWidth = 0;
        std::uint8_t CellBorderColors = 0;
        std::uint8_t BorderColor = 0;
        std::uint8_t BorderSpacing = 0;
        std::uint8_t CellWidth = 0;
        std::int32_t SpaceBefore = 0;
        std::int32_t LineSpacing = 0;
        std::uint8_t ShadingColors = 0;
        std::uint8_t Shading = 0;
    };
    static constexpr int MaxCells = 50;

    void ResetWalkState();
    // Pushes an entry copying the one below (zeroed on an empty stack); false without memory.
    bool PushGroup(std::uint8_t kind);
    bool TopIsTable() const;
    // Closes entries down to and including the nearest one of that kind; with none, every
    // entry but the bottom one when allButBottom is set, else nothing.
    void CloseDownTo(std::uint8_t kind, bool allButBottom, std::string& out);
    void CloseAllGroups(std::string& out);
    // Ends what a run or paragraph left open that must not outlive it: RTF code, an open
    // merge field; with atGroupEnd also a held bookmark and the shading group.
    void ClosePending(std::string& out, bool atGroupEnd);
    // Objects and footnotes are RTF of this writer's own, never part of verbatim code.
    std::uint8_t LeaveRTFCode();
    bool RowDiffers(PTParagraph par) const;
    void PutRowDefinition(PTParagraph par, std::string& out);
    void PutTabs(TTabSet tabs, std::string& out) const;
    void PutBorderWords(PTParagraph par, std::string& out) const;
    // Writes one chain (header or footer) inside its own destination group.
    std::uint8_t WriteSideChain(PTParagraph chain, std::string_view open);
    std::uint8_t WriteObjectStream(TWPObject* obj, const TTextObj& rec);

    std::vector<TGroup> FGroups;                // back = top
    std::int32_t FTextWidth = 0;
    std::array<TCellDescr, MaxCells + 1> FCells{};   // 1..50
    std::int32_t FCellCount = 0;
    bool FInRTFCode = false;
    bool FFieldOpen = false;
    bool FInsertPointPending = false;
    bool FLastRunHidden = false;
    std::uint8_t FShadingOpen = 0;
    bool FNumberingWritten = false;
    bool FBookmarkHeld = false;
    std::uint16_t FBookmarkTag = 0;
    std::string FBookmarkName;
    bool FInSideChain = false;                  // header or footer: no positioned objects
    std::int32_t FParIndex = -1;                // chain index of CurPar in the body walk
    std::string FBuf;                           // reused output buffers
    std::string FCharBuf;
};

// Appends c as RTF text: "{", "}" and "\" escaped, TAB as "\tab ", LF as "\line " (dropped
// with hard line breaks), codes 0 to 3 dropped, printable ASCII as it is and every other
// byte as "\'xx".
void WPRTFAppendChar(std::string& out, unsigned char c, bool hardLineBreaks = false);
// A whole text in that form; for titles, names, field instructions and footnote texts.
std::string WPRTFText(std::string_view s);

// The selection of a text as RTF, without header or footer groups; in the clipboard form
// ("Rich Text Format") four zero bytes follow it. Answers the writer's result, 6 without a
// selection (nothing is written), 5 when the zero bytes were not all written.
std::uint8_t WPWriteRTFSelection(TWPRTFTextIo& text, TStream& out, bool clipboardForm);

void RegisterWPWrtRTF();
