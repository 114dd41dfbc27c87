// Sequential text files, line by line. Lines end at CR LF, LF or a lone CR when read (the
// line rule of Strings.h); WriteLn ends a line with CR LF. Bytes are never converted.
// Every failure raises EInOutError.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Streams.h"

class TTextFile {
public:
    TTextFile() = default;
    // Closes without reporting; call Close to learn whether the last bytes were written.
    ~TTextFile();
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;

    // Opens a file for reading.
    void Reset(const std::string& FileName);
    // Reads a stream from its position; the stream stays the caller's.
    void Reset(TStream& Source);
    // Creates the file, or empties an existing one, for writing.
    void Rewrite(const std::string& FileName);
    // Writes into a stream (for example the one atomicReplace hands over); it stays the caller's.
    void Rewrite(TStream& Target);

    // Nothing more to read.
    bool Eof();
    // The next line without its line end; "" at the end.
    std::string ReadLn();
    void Write(std::string_view S);
    void WriteLn(std::string_view S = {});
    // Writes what is buffered and closes; a file that is not open is no error.
    void Close();
    bool IsOpen() const { return FStream != nullptr; }

private:
    void Open(std::unique_ptr<TStream> owned, TStream* stream, bool writing, const std::string& name);
    bool Fill();
    void FlushBuffer();
    void CheckOpen(bool writing) const;

    std::unique_ptr<TStream> FOwned;
    TStream* FStream = nullptr;
    bool FWriting = false;
    std::string FName;
    std::string FBuffer;
    std::size_t FPos = 0;
    bool FAtEnd = false;
};
