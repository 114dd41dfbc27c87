// The plain-text reader, and the buffered input, character appending and paragraph
// creation that the RTF and HTML readers build on.
#pragma once

#include <array>
#include <cstdint>

#include "engine/WPRWBase.h"

class TWPTextReader : public TWPCustomTextReader {
public:
    TWPTextReader();
    std::string ClassName() const override { return "TWPTextReader"; }

    void ParseEscapeChar(int c) override;
    // CR starts a paragraph; so does an LF that does not follow a CR, since text files
    // here end their lines with a lone LF. CR LF stays one break.
    bool ParseChar(int c) override;
    void PrintChar(int c) override;
    void SetStream(TStream* stream) override;
    int ReadText(TStream* stream, PTParagraph& firstParagraph) override;

    std::array<std::int32_t, 15> ColorMap{};   // filled by the RTF and HTML readers

protected:
    // Makes a new chain of one paragraph with the template's properties.
    void StartNewChain();
    bool FAfterCR = false;
};

void RegisterWpread2();
