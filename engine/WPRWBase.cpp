#include "engine/WPRWBase.h"

#include "engine/WPRtfTxt.h"

// ---------------------------------------------------------------- readers

TWPCustomTextReader::TWPCustomTextReader() = default;

TWPCustomTextReader::~TWPCustomTextReader() {
    if (Document && HeaderChain) Document->FreeParagraphChain(HeaderChain);
    if (Document && FooterChain) Document->FreeParagraphChain(FooterChain);
}

std::optional<std::string> TWPCustomTextReader::GetAttribute(std::string_view) { return std::nullopt; }

int TWPCustomTextReader::ReadChar() {
    if (BufIndex >= BufCount) {
        BufIndex = 0;
        BufCount = 0;
        const std::int64_t n = Stream ? (BufStart = Stream->Position(), Stream->Read(InBuffer, InBufferSize)) : 0;
        if (n <= 0) {
            LastReadAtEnd = true;
            return -1;
        }
        BufCount = static_cast<std::int32_t>(n);
    }
    LastReadAtEnd = false;
    return InBuffer[BufIndex++];
}

void TWPCustomTextReader::UnreadChar() {
    // After the end of the input there is no byte to give back.
    if (LastReadAtEnd) return;
    if (BufIndex > 0) --BufIndex;
    else if (Stream && Stream->Position() > 0) Stream->Seek(-1, soCurrent);
}

void TWPCustomTextReader::SyncStream() {
    if (BufCount > 0 && Stream) Stream->SetPosition(BufStart + BufIndex);
    BufCount = 0;
    BufIndex = 0;
    BufStart = 0;
}

void TWPCustomTextReader::StartParagraphFill() {
    CurLine = CurPar ? CurPar->FirstLine : nullptr;
    LineLength = 0;
    ParLength = 0;
}

void TWPCustomTextReader::PackLines() {
    if (!CurPar || !Document) return;
    for (PTLine l = CurPar->FirstLine; l; l = l->Next) {
        int cap = l->Length + 2;
        if (cap & 1) ++cap;
        if (cap != l->Capacity) Document->GrowLine(l, cap);
    }
}

void TWPCustomTextReader::NewParagraph() {
    try {
        PackLines();
        Document->InsertParagraphAfter(CurPar, 60);
        ++ParCounter;
        CurPar->Number = static_cast<std::uint32_t>(ParCounter);
        CurPar->Flags |= parNeedsReformat;
        StartParagraphFill();
    } catch (...) {
        Result = wprParStartFailed;
    }
}

static std::uint8_t hexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

std::uint8_t TWPCustomTextReader::HexToByte(unsigned char high, unsigned char low) {
    return static_cast<std::uint8_t>(hexDigit(high) << 4 | hexDigit(low));
}

std::uint8_t TWPCustomTextReader::HexToByte(std::string_view p) {
    const auto at = [&](std::size_t i) { return i < p.size() ? static_cast<unsigned char>(p[i]) : '0'; };
    return HexToByte(at(0), at(1));
}

// ---------------------------------------------------------------- writers

std::uint8_t TWPCustomTextWriter::WriteBytes(std::string_view s) {
    if (s.empty()) return wprOK;
    if (!Stream) return wprCharFailed;
    const auto n = static_cast<std::int64_t>(s.size());
    return Stream->Write(s.data(), n) == n ? wprOK : wprCharFailed;
}

// ---------------------------------------------------------------- registries

TClassRegistry<TWPCustomTextReader>& TextReaderClasses() {
    static TClassRegistry<TWPCustomTextReader> registry(ckReader);
    return registry;
}

TClassRegistry<TWPCustomTextWriter>& TextWriterClasses() {
    static TClassRegistry<TWPCustomTextWriter> registry(ckWriter);
    return registry;
}

void RegisterTextReaderClass(const std::string& className, TWPTextReaderFactory factory) {
    TextReaderClasses().RegisterClass(className, [f = std::move(factory)](TComponent*) { return f().release(); });
}

void RegisterTextWriterClass(const std::string& className, TWPTextWriterFactory factory) {
    TextWriterClasses().RegisterClass(className, [f = std::move(factory)](TComponent*) { return f().release(); });
}

std::unique_ptr<TWPCustomTextReader> CreateTextReader(std::string_view className) {
    const auto* entry = TextReaderClasses().GetClass(className);
    return entry ? std::unique_ptr<TWPCustomTextReader>(entry->Factory(nullptr)) : nullptr;
}

std::unique_ptr<TWPCustomTextWriter> CreateTextWriter(std::string_view className) {
    const auto* entry = TextWriterClasses().GetClass(className);
    return entry ? std::unique_ptr<TWPCustomTextWriter>(entry->Factory(nullptr)) : nullptr;
}
