// Byte streams with counted transfers. Read and Write answer how many bytes moved, so
// that a short write is visible; ReadBuffer and WriteBuffer raise on a short transfer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/SysUtils.h"

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
    virtual ~TStream() = default;

    virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
    virtual void SetSize(std::int64_t newSize);

    std::int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(std::int64_t p) { Seek(p, soBeginning); }
    std::int64_t Size();

    void ReadBuffer(void* buffer, std::int64_t count);          // EReadError when short
    void WriteBuffer(const void* buffer, std::int64_t count);   // EWriteError when short
    // Copies count bytes from source's position; count 0 copies all of source from 0.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);

    // Conveniences for byte-oriented readers and writers.
    void WriteString(std::string_view s) { WriteBuffer(s.data(), static_cast<std::int64_t>(s.size())); }
    bool ReadByte(std::uint8_t& b) { return Read(&b, 1) == 1; }
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string_view bytes) : FData(bytes.begin(), bytes.end()) {}

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;

    void Clear();
    std::uint8_t* Memory() { return FData.data(); }
    const std::uint8_t* Memory() const { return FData.data(); }
    const std::vector<std::uint8_t>& Bytes() const { return FData; }
    std::string AsString() const { return std::string(FData.begin(), FData.end()); }

    void LoadFromStream(TStream& source);
    void SaveToStream(TStream& dest) const;
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;

private:
    std::vector<std::uint8_t> FData;
    std::int64_t FPos = 0;
};

enum TFileMode { fmOpenRead = 0, fmOpenReadWrite = 2, fmCreate = 0xFFFF };

// A write past the user's file-size limit (ulimit -f) fails like one onto a full disk
// instead of ending the program with SIGXFSZ. Opening a file for writing sees to it; the
// program's start and the printer call it as well. A handler someone installed is kept.
void FailWritesPastTheFileSizeLimit();

// A file over POSIX descriptors: fmOpenRead, fmOpenReadWrite, or fmCreate (truncates).
class TFileStream : public TStream {
public:
    TFileStream(const std::string& path, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::int64_t Read(void* buffer, std::int64_t count) override;
    std::int64_t Write(const void* buffer, std::int64_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    void SetSize(std::int64_t newSize) override;
    // Pushes written bytes to the disk; raises EWriteError on failure.
    void Flush();
    const std::string& FileName() const { return FName; }

private:
    int FHandle = -1;
    std::string FName;
};

// A stream over memory that accepts at most Limit bytes in all; further writes come short.
// Tests use it to show that writers report a short write.
class TLimitedStream : public TMemoryStream {
public:
    explicit TLimitedStream(std::int64_t limit) : FLimit(limit) {}
    std::int64_t Write(const void* buffer, std::int64_t count) override;

private:
    std::int64_t FLimit;
};
