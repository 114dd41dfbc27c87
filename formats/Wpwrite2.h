// The plain-text writer, and the walk over paragraphs, lines and attribute runs that the
// RTF and HTML writers build on: each event of the walk is one virtual hook.
#pragma once

#include <cstdint>

#include "engine/WPRWBase.h"

class TWPTextWriter : public TWPCustomTextWriter {
public:
    std::string ClassName() const override { return "TWPTextWriter"; }

    void PutInteger(std::string& out, std::uint32_t value) override;
    void PutHexByte(std::string& out, std::uint8_t value) override;
    std::uint8_t WriteHexData(const void* data, std::int64_t count) override;
    void Reset() override;
    std::uint8_t WriteHeader(TStream* stream) override;
    std::uint8_t WriteText(TStream* stream) override;
    std::uint8_t WriteFooter(TStream* stream) override;

    // Hooks of the walk; each answers a result byte, and the first non-zero one stops it.
    virtual std::uint8_t WriteCharAttr();
    virtual std::uint8_t WriteChars(std::int32_t count);
    virtual std::uint8_t WriteLinePart(std::int32_t from, std::int32_t to);
    virtual std::uint8_t WriteSoftBreak();
    virtual std::uint8_t WriteParEnd();
    virtual std::uint8_t WriteParStart();
    virtual std::uint8_t WriteObject(std::int32_t objectNumber);
    virtual std::uint8_t WriteParObjects(std::int32_t paragraphNumber);
    virtual std::uint8_t WriteFootnote(std::int32_t number);
};

void RegisterWpwrite2();
