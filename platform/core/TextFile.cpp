/*
 * Reads and writes text through a stream that is either an owned file or borrowed from the caller.
 * One buffer serves both directions: when reading it holds a block consumed from FPos, when
 * writing it holds output not yet sent. Reset or Rewrite must come first, and Close sends the last
 * buffered bytes.
 */
#include "platform/core/TextFile.h"

namespace {
constexpr std::size_t BufferSize = 8192;
}

// A destructor must not throw, so failures end here; a caller that needs to know whether the last
// bytes were written calls Close itself.
TTextFile::~TTextFile() {
    try {
        Close();
    } catch (const Exception&) {
    }
}

void TTextFile::Open(std::unique_ptr<TStream> owned, TStream* stream, bool writing, const std::string& name) {
    Close();
    FOwned = std::move(owned);
    FStream = stream;
    FWriting = writing;
    FName = name;
    FBuffer.clear();
    FPos = 0;
    FAtEnd = false;
}

void TTextFile::Reset(const std::string& FileName) {
    std::unique_ptr<TStream> f;
    try {
        f = std::make_unique<TFileStream>(FileName, fmOpenRead);
    } catch (const EStreamError& e) {
        throw EInOutError(e.Message());
    }
    // Taken before the move, which leaves f empty.
    TStream* s = f.get();
    Open(std::move(f), s, false, FileName);
}

void TTextFile::Reset(TStream& Source) { Open(nullptr, &Source, false, "stream"); }

void TTextFile::Rewrite(const std::string& FileName) {
    std::unique_ptr<TStream> f;
    try {
        f = std::make_unique<TFileStream>(FileName, fmCreate);
    } catch (const EStreamError& e) {
        throw EInOutError(e.Message());
    }
    TStream* s = f.get();
    Open(std::move(f), s, true, FileName);
}

void TTextFile::Rewrite(TStream& Target) { Open(nullptr, &Target, true, "stream"); }

void TTextFile::CheckOpen(bool writing) const {
    if (!FStream) throw EInOutError("File not open");
    if (writing != FWriting) throw EInOutError(writing ? "File not open for output" : "File not open for input");
}

// Makes FBuffer[FPos] readable, loading a new block once the old one is used up. A read of 0 or
// less sets FAtEnd, and no further read is tried until the next Open.
bool TTextFile::Fill() {
    if (FPos < FBuffer.size()) return true;
    if (FAtEnd) return false;
    FBuffer.resize(BufferSize);
    const std::int64_t n = FStream->Read(FBuffer.data(), static_cast<std::int64_t>(BufferSize));
    FBuffer.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    FPos = 0;
    if (n <= 0) FAtEnd = true;
    return n > 0;
}

bool TTextFile::Eof() {
    CheckOpen(false);
    return !Fill();
}

std::string TTextFile::ReadLn() {
    CheckOpen(false);
    std::string line;
    while (Fill()) {
        const char c = FBuffer[FPos++];
        if (c == '\n') return line;
        if (c == '\r') {
            // Fill may load the next block here, so a CR LF pair split between two blocks still
            // counts as one line end.
            if (Fill() && FBuffer[FPos] == '\n') ++FPos;
            return line;
        }
        line.push_back(c);
    }
    return line;
}

void TTextFile::FlushBuffer() {
    if (FBuffer.empty()) return;
    const std::int64_t n = FStream->Write(FBuffer.data(), static_cast<std::int64_t>(FBuffer.size()));
    const bool complete = n == static_cast<std::int64_t>(FBuffer.size());
    // Cleared after a short write too, so that Close does not send the same bytes again.
    FBuffer.clear();
    if (!complete) throw EInOutError("Cannot write \"" + FName + "\"");
}

void TTextFile::Write(std::string_view S) {
    CheckOpen(true);
    FBuffer.append(S);
    if (FBuffer.size() >= BufferSize) FlushBuffer();
}

void TTextFile::WriteLn(std::string_view S) {
    Write(S);
    Write("\r\n");
}

void TTextFile::Close() {
    if (!FStream) return;
    // The destructor also runs when flushing throws, so the object ends up closed either way. A
    // borrowed stream is only forgotten, not destroyed.
    struct TRelease {
        TTextFile& F;
        ~TRelease() {
            F.FOwned.reset();
            F.FStream = nullptr;
            F.FBuffer.clear();
        }
    } release{*this};
    if (FWriting) {
        FlushBuffer();
        if (auto* f = dynamic_cast<TFileStream*>(FOwned.get())) {
            try {
                f->Flush();
            } catch (const EStreamError& e) {
                throw EInOutError(e.Message());
            }
        }
    }
}
