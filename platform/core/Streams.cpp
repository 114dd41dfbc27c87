/*
 * Moves bytes between memory, files and other streams. TStream builds Size, the all-or-nothing
 * ReadBuffer and WriteBuffer, and CopyFrom on the virtual Read, Write and Seek, which the memory
 * and file streams supply. Read and Write may answer fewer bytes than asked; the Buffer calls turn
 * that into an exception. Loading and saving a memory stream by path goes through a temporary
 * TFileStream, which closes the file when it leaves scope.
 */
#include "platform/core/Streams.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The default for streams of fixed size; those that can be resized override it.
void TStream::SetSize(std::int64_t) { throw EStreamError("Stream size cannot be changed"); }

// Measures by seeking to the end and back, so the position is unchanged afterwards but the stream
// must be seekable.
std::int64_t TStream::Size() {
    const std::int64_t pos = Seek(0, soCurrent);
    const std::int64_t end = Seek(0, soEnd);
    Seek(pos, soBeginning);
    return end;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
    if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

// A count of 0 means the whole source from its start; any other count copies from its current
// position. For 150000 bytes the rounds are 65536, 65536 and 18928. A source that ends early
// raises, and what was already written stays in this stream.
std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::int64_t done = 0;
    char buf[65536];
    while (done < count) {
        const std::int64_t n = std::min<std::int64_t>(count - done, sizeof buf);
        source.ReadBuffer(buf, n);
        WriteBuffer(buf, n);
        done += n;
    }
    return done;
}

// ---------------------------------------------------------------- memory

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
    // The position may lie past the end after a Seek; that reads as end of data.
    if (count <= 0 || FPos >= static_cast<std::int64_t>(FData.size())) return 0;
    const std::int64_t n = std::min<std::int64_t>(count, static_cast<std::int64_t>(FData.size()) - FPos);
    std::memcpy(buffer, FData.data() + FPos, static_cast<std::size_t>(n));
    FPos += n;
    return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
    if (count <= 0) return 0;
    const std::int64_t end = FPos + count;
    // Grows only when the write passes the end. With 4 bytes held and the position at 10, writing
    // 2 makes the size 12.
    if (end > static_cast<std::int64_t>(FData.size())) FData.resize(static_cast<std::size_t>(end));
    std::memcpy(FData.data() + FPos, buffer, static_cast<std::size_t>(count));
    FPos = end;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == soCurrent) base = FPos;
    else if (origin == soEnd) base = static_cast<std::int64_t>(FData.size());
    // Clamped at 0 but not at the end, so a later Write can extend the stream from there.
    FPos = std::max<std::int64_t>(0, base + offset);
    return FPos;
}

void TMemoryStream::SetSize(std::int64_t newSize) {
    FData.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, newSize)));
    // Shrinking pulls the position back to the new end.
    if (FPos > static_cast<std::int64_t>(FData.size())) FPos = static_cast<std::int64_t>(FData.size());
}

void TMemoryStream::Clear() {
    FData.clear();
    FPos = 0;
}

// Replaces the contents with the whole source, wherever the source stood, and rewinds this stream
// for reading.
void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    const std::int64_t n = source.Size();
    FData.resize(static_cast<std::size_t>(n));
    if (n > 0) source.ReadBuffer(FData.data(), n);
    FPos = 0;
}

// Writes everything regardless of this stream's position, starting at the current position of
// dest.
void TMemoryStream::SaveToStream(TStream& dest) const {
    if (!FData.empty()) dest.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& path) {
    TFileStream f(path, fmOpenRead);
    LoadFromStream(f);
}

void TMemoryStream::SaveToFile(const std::string& path) const {
    TFileStream f(path, fmCreate);
    SaveToStream(f);
}

// Clips instead of raising: appending 10 bytes to 95 under a limit of 100 stores 5 and answers 5,
// which WriteBuffer reports as EWriteError.
std::int64_t TLimitedStream::Write(const void* buffer, std::int64_t count) {
    const std::int64_t room = std::max<std::int64_t>(0, FLimit - Size());
    return TMemoryStream::Write(buffer, std::min(count, room));
}

// ---------------------------------------------------------------- files

void FailWritesPastTheFileSizeLimit() {
    struct sigaction current {};
    if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
    // By default SIGXFSZ ends the process; once ignored, the write fails with an error that can be
    // reported. A handler installed by the program is kept, and SA_SIGINFO is tested first because
    // sa_handler is not the valid member when it is set.
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) ::signal(SIGXFSZ, SIG_IGN);
}

TFileStream::TFileStream(const std::string& path, TFileMode mode) : FName(path) {
    if (mode != fmOpenRead) FailWritesPastTheFileSizeLimit();
    if (mode == fmCreate) {
        FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (FHandle < 0) throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    } else {
        // Without waiting: a named pipe would block the open until some writer came along.
        const int flags = (mode == fmOpenReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
        // Without O_CREAT, so the file must already exist in both modes.
        FHandle = ::open(path.c_str(), flags);
        if (FHandle < 0) throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
        // A directory opens fine for reading but has no sensible size; refuse anything that
        // is not a plain file so a size read from it is never used to allocate.
        struct stat st {};
        if (::fstat(FHandle, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(FHandle);
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // here.
            FHandle = -1;
            throw EFOpenError("Cannot open file \"" + path + "\". Not a file");
        }
        ::fcntl(FHandle, F_SETFL, ::fcntl(FHandle, F_GETFL) & ~O_NONBLOCK);
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

// Repeats until count bytes are in, because one read may deliver less; a short answer therefore
// means the end of the file.
std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    auto* p = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(FHandle, p + done, static_cast<std::size_t>(count - done));
        // Interrupted by a signal before anything was transferred: just try again.
        if (n < 0 && errno == EINTR) continue;
        // A failing device is not the end of the file: a short count would let a reader
        // take a cut document for a whole one.
        if (n < 0) throw EReadError("Cannot read file \"" + FName + "\". " + std::strerror(errno));
        if (n == 0) break;
        done += n;
    }
    return done;
}

// Unlike Read it does not throw on an error but answers how much was written; callers that need
// everything use WriteBuffer.
std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
    std::int64_t done = 0;
    auto* p = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(FHandle, p + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(FHandle, static_cast<off_t>(offset), whence);
    // A failed seek answers -1 and leaves the position where it was.
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

void TFileStream::SetSize(std::int64_t newSize) {
    // ftruncate does not move the file position, so after shrinking it may lie past the end.
    if (::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0) throw EStreamError("Cannot set the size of \"" + FName + "\"");
}

void TFileStream::Flush() {
    // Waits until the system has passed the data to the device, so write errors that show up late
    // are raised here.
    if (::fsync(FHandle) != 0) throw EWriteError("Cannot write \"" + FName + "\"");
}
