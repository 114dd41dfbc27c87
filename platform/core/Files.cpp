#include "platform/core/Files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

std::string ExtractFileExt(const std::string& fileName) {
    const std::size_t sep = fileName.find_last_of("/\\");
    const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot < nameStart) return {};
    return fileName.substr(dot);
}

namespace {

// A new empty file beside `target`, created exclusively so that no other file is reused.
std::string createTemporaryBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path t(target);
    const std::filesystem::path dir = t.has_parent_path() ? t.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = "." + t.filename().string() + ".tmp" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++);
        const std::string path = (dir / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            struct stat st {};
            // The replacement keeps the permissions of the file it replaces.
            if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) break;
    }
    throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(errno));
}

}  // namespace

void atomicReplace(const std::string& target, const std::function<bool(TStream&)>& write) {
    std::string real = target;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec) real = resolved.string();
    }
    const std::string temp = createTemporaryBeside(real);
    try {
        bool ok = false;
        {
            TFileStream out(temp, fmOpenReadWrite);
            ok = write(out);
            if (ok) out.Flush();
        }
        if (!ok) {
            ::unlink(temp.c_str());
            return;
        }
        if (::rename(temp.c_str(), real.c_str()) != 0)
            throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(errno));
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}
