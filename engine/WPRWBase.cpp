#include "engine/WPRWBase.h"

#include "engine/WPRtfTxt.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------- readers

TWPCustomTextReader::TWPCustomTextReader() = default;

TWPCustomTextReader::~TWPCustomTextReader() {
    if (Document && HeaderChain) Document->FreeParagraphChain(HeaderChain);
    if (Document && FooterChain) Document->FreeParagraphChain(FooterChain);
}

std::optional<std::string> TWPCustomTextReader::GetAttribute(std::string_view) { return std::nullopt; }

int TWPCustomTextReader::ReadChar() {
    if (BufIndex >= BufCount) {
        // Reading on from a buffer the reader used up, the stream stands right after it:
        // asking the stream would cost a file stream a system call per buffer.
        if (BufCount > 0) BufStart += BufCount;
        else if (Stream) BufStart = Stream->Position();
        BufIndex = 0;
        BufCount = 0;
        const std::int64_t n = Stream ? Stream->Read(InBuffer, InBufferSize) : 0;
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
    UnstageLine();
    CurLine = CurPar ? CurPar->FirstLine : nullptr;
    LineLength = 0;
    ParLength = 0;
}

void TWPCustomTextReader::PackLines() {
    UnstageLine();
    if (!CurPar || !Document) return;
    for (PTLine l = CurPar->FirstLine; l; l = l->Next) {
        int cap = l->Length + 2;
        if (cap & 1) ++cap;
        if (cap != l->Capacity) Document->GrowLine(l, cap);
    }
}

bool TWPCustomTextReader::ProgressWanted() const {
    return Document && !Document->ProgressOff && Document->OnSetGaugeValue;
}

void TWPCustomTextReader::StageLine() {
    UnstageLine();
    PTLine l = CurLine;
    const int cap = std::max<int>(l->Capacity, 256);   // room for the split limit below
    if (!FStageText || FStageCapacity < cap) {
        FStageText.reset();
        FStageAttrs.reset();
        FStageText = NewLineTextForOverwrite(cap);
        FStageCapacity = cap;
    }
    if (l->Attrs && !FStageAttrs) FStageAttrs = NewLineAttrs(FStageCapacity);
    const int keep = l->Text ? std::min<int>(l->Length + 1, l->Capacity) : 0;
    if (keep > 0) std::memcpy(FStageText.get(), l->Text.get(), static_cast<std::size_t>(keep));
    else FStageText[0] = 0;
    FStagedFrom = l->Length;
    FStageEnd = TAttr{};
    if (l->Attrs) {
        std::copy_n(l->Attrs.get(), keep, FStageAttrs.get());
        if (keep > 0) FStageEnd = l->Attrs[keep - 1];
    }
    // A paragraph's first line is made for 60 characters, later ones for 200; a line this
    // reader already gave its exact size (it went on with another chain meanwhile) gets
    // that room back instead of a split at its end.
    const int made = CurPar && CurPar->FirstLine == l ? 64 : 204;
    FStageLimit = std::max<int>(l->Capacity, made) - 3;
    // The line's own buffers are freed here; the next line of the same size reuses them.
    l->Text = std::move(FStageText);
    if (l->Attrs) l->Attrs = std::move(FStageAttrs);
    l->Capacity = static_cast<std::uint16_t>(FStageCapacity);
    FStaged = l;
    FStagedText = l->Text.get();
}

void TWPCustomTextReader::UnstageLine() {
    PTLine l = FStaged;
    if (!l) return;
    if (l->Text.get() != FStagedText || l->Capacity != FStageCapacity) {
        // The line no longer holds the buffers (it was given others): nothing to take back.
        FStaged = nullptr;
        FStagedText = nullptr;
        return;
    }
    const int n = l->Length;
    int cap = n + 2;   // the size PackLines gives
    if (cap & 1) ++cap;
    auto text = NewLineTextForOverwrite(cap);
    std::memcpy(text.get(), l->Text.get(), static_cast<std::size_t>(n));
    std::memset(text.get() + n, 0, static_cast<std::size_t>(cap - n));
    TLineAttrs attrs;
    if (l->Attrs) {
        // Every entry written once: the characters' copied, the rest TAttr{} but the line
        // end of a line that took no characters, which keeps its attribute.
        attrs = NewLineAttrsForOverwrite(cap);
        std::memcpy(attrs.get(), l->Attrs.get(), sizeof(TAttr) * static_cast<std::size_t>(n));
        std::fill(attrs.get() + n, attrs.get() + cap, TAttr{});
        if (n == FStagedFrom) attrs[n] = FStageEnd;
    }
    FStageText = std::move(l->Text);
    l->Text = std::move(text);
    if (attrs) {
        FStageAttrs = std::move(l->Attrs);
        l->Attrs = std::move(attrs);
    }
    l->Capacity = static_cast<std::uint16_t>(cap);
    FStaged = nullptr;
    FStagedText = nullptr;
}

void TWPCustomTextReader::NextStagedLine() {
    UnstageLine();
    PTLine next = CurLine;
    Document->NewLine(next, StagedCapacity);   // filled in the staging buffers
    CurLine = next;
    CurPar->Flags |= parNeedsReformat;
    LineLength = 0;
    StageLine();
}

void TWPCustomTextReader::AppendStagedRun(const unsigned char* s, int n) {
    if (!CurLine || n <= 0) return;
    if (!LineStaged()) StageLine();
    while (n > 0) {
        if (LineLength >= FStageLimit) NextStagedLine();
        const int k = std::min(n, FStageLimit - LineLength);
        std::memcpy(CurLine->Text.get() + LineLength, s, static_cast<std::size_t>(k));
        if (CurLine->Attrs) std::fill_n(CurLine->Attrs.get() + LineLength, k, CurrentAttr);
        LineLength += k;
        ParLength += k;
        s += k;
        n -= k;
        CurLine->Text[LineLength] = 0;
        CurLine->Length = static_cast<std::uint16_t>(LineLength);
    }
}

void TWPCustomTextReader::NewParagraph(int capacity) {
    try {
        PackLines();
        Document->InsertParagraphAfter(CurPar, capacity);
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

// ---------------------------------------------------------------- write buffering

TWPWriteBuffer::TWPWriteBuffer(TStream& target)
    : FTarget(target), FData(std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(Capacity))) {}

TWPWriteBuffer::~TWPWriteBuffer() {
    try {
        Flush();
    } catch (...) {
        // A destructor must not raise; the saver that cares has flushed already.
    }
}

bool TWPWriteBuffer::Flush() {
    if (FFailed) return false;
    if (FCount == 0) return true;
    const std::int64_t n = FCount;
    FCount = 0;
    if (FTarget.Write(FData.get(), n) != n) FFailed = true;
    return !FFailed;
}

std::int64_t TWPWriteBuffer::Write(const void* buffer, std::int64_t count) {
    if (FFailed) return 0;
    if (count <= 0) return 0;
    if (count <= Capacity - FCount) {
        std::memcpy(FData.get() + FCount, buffer, static_cast<std::size_t>(count));
        FCount += count;
        return count;
    }
    if (!Flush()) return 0;
    if (count >= Capacity) {
        // A block this large goes out as it is, without a copy.
        const std::int64_t n = FTarget.Write(buffer, count);
        if (n != count) FFailed = true;
        return n;
    }
    std::memcpy(FData.get(), buffer, static_cast<std::size_t>(count));
    FCount = count;
    return count;
}

std::int64_t TWPWriteBuffer::Read(void* buffer, std::int64_t count) {
    if (!Flush()) return 0;
    return FTarget.Read(buffer, count);
}

std::int64_t TWPWriteBuffer::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Asking for the position is common and needs no hand-over: the held bytes follow it.
    if (offset == 0 && origin == soCurrent) return FTarget.Seek(0, soCurrent) + FCount;
    Flush();
    return FTarget.Seek(offset, origin);
}

void TWPWriteBuffer::SetSize(std::int64_t newSize) {
    Flush();
    FTarget.SetSize(newSize);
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
