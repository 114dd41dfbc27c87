// Helpers shared by all tests: environment set-up and temporary directories.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class TBitmap;

namespace wptest {

// Gives the process a private XDG_RUNTIME_DIR when none is set.
void prepareEnvironment();

// A fresh directory under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return FPath; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string FPath;
};

// While it lives, files of this process cannot grow past `bytes` (the user's file-size
// limit, as ulimit -f sets it): writes beyond fail as on a full disk. The program's own
// handling of the limit's signal is in place first, as at its start.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(std::uint64_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    std::uint64_t FOldSoft = 0;
};

// While it lives, the process acts as an ordinary user (nobody) when the tests run as root,
// so that permissions hold as they do for the program's users; otherwise it does nothing.
// Files the code under test opens must be reachable by that user.
class TAsOrdinaryUser {
public:
    TAsOrdinaryUser();
    ~TAsOrdinaryUser();
    TAsOrdinaryUser(const TAsOrdinaryUser&) = delete;
    TAsOrdinaryUser& operator=(const TAsOrdinaryUser&) = delete;

private:
    bool FSwitched = false;
};
// Makes path that user's (when the tests run as root), so that its permission bits are the
// ones that count for it.
void handToOrdinaryUser(const std::string& path);

// Whole-file helpers for fixtures.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// What a shell command writes to standard output (its errors dropped), or nullopt when it
// cannot start or exits with a failure.
std::optional<std::string> commandOutput(const std::string& cmd);

// The bytes as lower-case hex digits, two a byte, as RTF writes picture data.
std::string hexOf(std::string_view bytes);

// An RTF picture group holding `b` as a 24-bit device-independent bitmap (b is switched to
// 24 bits first), shown an inch wide and half an inch high.
std::string rtfPictureGroup(TBitmap& b);

}  // namespace wptest
