/*
 * Helpers that give tests a controlled surrounding: a runtime directory, scratch files, command
 * output, RTF picture text, and temporary limits on file size and user rights. The classes undo
 * their change in the destructor, so a test holds one for just as long as the condition should
 * last.
 */
#include "platform/testing/TestSupport.h"

#include <cstdint>
#include <vector>

#include "platform/core/Bitmap.h"
#include "platform/core/BitmapFile.h"
#include "platform/core/Streams.h"

#include <cstdio>
#include <sys/resource.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace wptest {

void prepareEnvironment() {
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        std::string dir = (std::filesystem::temp_directory_path() / ("wp-runtime-" + std::to_string(getuid()))).string();
        std::filesystem::create_directories(dir);
        // The XDG rules want this directory open to its owner alone, and replace also corrects one
        // left by an earlier run.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
}

TempDir::TempDir() {
    // mkdtemp overwrites the X's in place, so the string must be writable and holds the real path
    // afterwards.
    std::string tmpl = (std::filesystem::temp_directory_path() / "wptest-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    FPath = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(FPath, ec);
}

std::string TempDir::file(const std::string& name) const { return FPath + "/" + name; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << bytes;
}

std::optional<std::string> commandOutput(const std::string& cmd) {
    FILE* f = popen((cmd + " 2>/dev/null").c_str(), "r");
    if (!f) return std::nullopt;
    std::string out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) out.append(buf, n);
    // A non-zero exit discards whatever was read, so an empty string means success without output.
    if (pclose(f) != 0) return std::nullopt;
    return out;
}

std::string hexOf(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (const char c : bytes) {
        // Without the cast, bytes from 80 up could be negative and index before the table.
        const auto v = static_cast<unsigned char>(c);
        hex += digits[v >> 4];
        hex += digits[v & 15];
    }
    return hex;
}

std::string rtfPictureGroup(TBitmap& b) {
    // This converts the caller's bitmap itself, to match the 24 bits per pixel written in the
    // group.
    b.SetPixelBits(24);
    const std::vector<std::uint8_t> file = writeBitmapFile(b);
    // The group holds the file without its 14-byte header.
    const std::string dib(file.begin() + 14, file.end());
    return "{\\pict\\dibitmap0\\wbmbitspixel24\\wbmplanes1\\picw" + std::to_string(b.Width()) + "\\pich" +
           std::to_string(b.Height()) + "\\picwgoal1440\\pichgoal720\n" + hexOf(dib) + "}";
}

TFileSizeLimit::TFileSizeLimit(std::uint64_t bytes) {
    FailWritesPastTheFileSizeLimit();
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    FOldSoft = limit.rlim_cur;
    // Only the soft limit moves; the hard one stays, so the destructor can raise it again without
    // root. The limit covers the whole process.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(FOldSoft);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TAsOrdinaryUser::TAsOrdinaryUser() {
    // The saved user stays root, so that the destructor can switch back.
    if (::geteuid() == 0) FSwitched = ::setresuid(65534, 65534, 0) == 0;
}

TAsOrdinaryUser::~TAsOrdinaryUser() {
    // Allowed because root is still the saved user.
    if (FSwitched) (void)::setresuid(0, 0, 0);
}

void handToOrdinaryUser(const std::string& path) {
    // Works only while still root, so call it before making a TAsOrdinaryUser. The group id of -1
    // leaves the group unchanged.
    if (::geteuid() == 0) (void)::chown(path.c_str(), 65534, static_cast<gid_t>(-1));
}

}  // namespace wptest
