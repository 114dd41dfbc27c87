/*
 * Cuts and joins paths as byte strings and works on files through POSIX calls. Replacing and
 * copying take the same route: createTemporaryBeside makes a new file in the destination's
 * directory, a TFileStream fills it, and a rename gives it the final name, so that name never
 * shows a half-written file. FindFiles passes directory entries to MatchesFilter, which splits the
 * filter and hands single masks to MatchesMask. The bool functions for single files report failure
 * as false, while atomicReplace and ProgramDirectory raise.
 */
#include "platform/core/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Strings.h"

std::string ExtractFileExt(const std::string& fileName) {
    const std::size_t sep = fileName.find_last_of("/\\");
    const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    const std::size_t dot = fileName.rfind('.');
    // A dot before nameStart belongs to a directory. In "a.dir/page" the dot is at 1 and the name
    // starts at 6, so the result is empty. A leading dot counts: ".profile" is returned whole.
    if (dot == std::string::npos || dot < nameStart) return {};
    return fileName.substr(dot);
}

namespace {

// A new empty file beside `target`, created exclusively so that no other file is reused.
std::string createTemporaryBeside(const std::string& target) {
    // The process id keeps names of different processes apart; this counter does so for calls and
    // threads within one process.
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path t(target);
    // A bare name has no parent path, so "." stands in. The temporary file must be in the target's
    // directory because rename cannot move a file across file systems.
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
        // Only a taken name is worth another try with the next number; other errors would come
        // back each time. errno still describes the failed open for the message below.
        if (errno != EEXIST) break;
    }
    throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(errno));
}

}  // namespace

void atomicReplace(const std::string& target, const std::function<bool(TStream&)>& write) {
    std::string real = target;
    std::error_code ec;
    // Renaming onto a symbolic link would replace the link itself, so the path behind it is used
    // from here on. If it cannot be resolved, the given name is kept.
    if (std::filesystem::is_symlink(target, ec)) {
        const auto resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec) real = resolved.string();
    }
    // Renaming over a file bypasses its permissions; a file the user may not write to must
    // stay as it is, as it would with a plain truncating open.
    if (::access(real.c_str(), F_OK) == 0 && ::access(real.c_str(), W_OK) != 0)
        throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(errno));
    const std::string temp = createTemporaryBeside(real);
    try {
        bool ok = false;
        {
            // The inner block ends the stream's life before the rename. Flush also runs inside the
            // try, so an exception from it reaches the cleanup and the target stays untouched.
            TFileStream out(temp, fmOpenReadWrite);
            ok = write(out);
            if (ok) out.Flush();
        }
        if (!ok) {
            ::unlink(temp.c_str());
            // A false answer raises nothing here; the caller knows of it only through its own
            // callback.
            return;
        }
        if (::rename(temp.c_str(), real.c_str()) != 0)
            throw EFCreateError("Cannot create file \"" + target + "\". " + std::strerror(errno));
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

// ---------------------------------------------------------------- names

namespace {
bool isSeparator(char c) { return c == '/' || c == '\\'; }
}  // namespace

std::string ExtractFileName(const std::string& path) { return bareFileName(path); }

// The result followed by ExtractFileName of the same path gives the path again, byte for byte.
std::string ExtractFilePath(const std::string& path) {
    const std::size_t sep = path.find_last_of("/\\");
    return sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
}

std::string IncludeTrailingPathDelimiter(const std::string& dir) {
    if (dir.empty() || isSeparator(dir.back())) return dir;
    return dir + "/";
}

std::string joinPath(std::string_view dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    // A separator dir already ends with is kept (one of them), else "/" is added.
    const char sep = isSeparator(dir.back()) ? dir.back() : '/';
    // Runs of separators are trimmed on both sides before one is put back: "docs//" and "/a.txt"
    // give "docs/a.txt". For dir "/" the trimmed part is empty and the separator alone restores
    // the root, giving "/a.txt".
    std::size_t end = dir.size();
    while (end > 0 && isSeparator(dir[end - 1])) --end;
    std::size_t start = 0;
    while (start < name.size() && isSeparator(name[start])) ++start;
    std::string out(dir.substr(0, end));
    out += sep;
    out.append(name.substr(start));
    return out;
}

std::string bareFileName(std::string_view name) {
    const std::size_t sep = name.find_last_of("/\\");
    return std::string(sep == std::string_view::npos ? name : name.substr(sep + 1));
}

bool isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char ch : name) {
        // Where char is signed, bytes above 127 would be negative and fail the test for control
        // characters. The cast lets UTF-8 names through.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

std::string ProgramDirectory() {
    std::error_code ec;
    // Linux keeps this link to the running executable, so the result depends neither on the
    // current directory nor on how the program was started.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw EInOutError("Cannot find the program file: " + ec.message());
    return IncludeTrailingPathDelimiter(exe.parent_path().string());
}

// ---------------------------------------------------------------- files

bool FileExists(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as absent. Anything but a
    // directory counts as a file, devices and pipes included.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }
bool RemoveDir(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

bool DeleteFile(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so a link to a directory, or to nothing, can be deleted
    // without touching what it names.
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

bool CopyFile(const std::string& src, const std::string& dst, bool failIfExists) {
    struct stat st {};
    if (::stat(src.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // Only ENOENT counts as a free name. If access fails for another reason, such as an unreadable
    // directory, the copy is refused.
    if (failIfExists && (::access(dst.c_str(), F_OK) == 0 || errno != ENOENT)) return false;
    // Declared outside the try so the handler can remove the file; empty means none was made.
    std::string temp;
    try {
        temp = createTemporaryBeside(dst);
        {
            TFileStream in(src, fmOpenRead);
            TFileStream out(temp, fmOpenReadWrite);
            out.CopyFrom(in, 0);
            out.Flush();
        }
        ::chmod(temp.c_str(), st.st_mode & 07777);
        // Without overwriting, the name is taken only if it is still free at this moment.
        if (failIfExists) {
            if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) != 0) {
                // EINVAL and ENOSYS mean that the file system or kernel lacks the no-replace flag.
                // A hard link then does the same job, since link also fails on an existing name,
                // and the temporary name is dropped afterwards. The exception texts go no further
                // than the handler below.
                if (errno != EINVAL && errno != ENOSYS) throw EFCreateError("exists");
                if (::link(temp.c_str(), dst.c_str()) != 0) throw EFCreateError("exists");
                ::unlink(temp.c_str());
            }
        } else if (::rename(temp.c_str(), dst.c_str()) != 0) {
            throw EFCreateError("rename");
        }
        return true;
    } catch (const Exception&) {
        if (!temp.empty()) ::unlink(temp.c_str());
        return false;
    }
}

// ---------------------------------------------------------------- masks

bool MatchesMask(std::string_view name, std::string_view mask) {
    // Taken literally, this mask would need a dot and miss names such as "README".
    if (mask == "*.*") return true;
    // Iterative glob with one backtrack point, so no input makes it slow.
    std::size_t n = 0, m = 0, starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            // The star first stands for nothing. A later star replaces the earlier backtrack
            // point, because the text before it is already matched.
            starAt = m++;
            resumeAt = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || UpCaseByte(static_cast<unsigned char>(mask[m])) == UpCaseByte(static_cast<unsigned char>(name[n])))) {
            ++m;
            ++n;
        } else if (starAt != std::string_view::npos) {
            // On a mismatch the last star takes one more byte and the rest of the mask is tried
            // again. With "*.gz" and "a.tar.gz", the first dot matches but "g" fails on "t"; the
            // star grows until the second dot fits.
            m = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

bool MatchesFilter(std::string_view name, std::string_view filter) {
    std::size_t start = 0;
    // The pass at the end of the filter sets start past its size, which ends the loop. Empty masks
    // are skipped, so "" or ";;" matches nothing.
    while (start <= filter.size()) {
        std::size_t end = filter.find(';', start);
        if (end == std::string_view::npos) end = filter.size();
        std::string_view mask = filter.substr(start, end - start);
        while (!mask.empty() && mask.front() == ' ') mask.remove_prefix(1);
        while (!mask.empty() && mask.back() == ' ') mask.remove_suffix(1);
        if (!mask.empty() && MatchesMask(name, mask)) return true;
        start = end + 1;
    }
    return false;
}

std::vector<std::string> FindFiles(const std::string& dir, std::string_view filter) {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Links to regular files are listed too, since this test follows them. An entry whose type
        // cannot be read is left out.
        if (!it->is_regular_file(typeError)) continue;
        const std::string name = it->path().filename().string();
        if (MatchesFilter(name, filter)) names.push_back(name);
    }
    // Directory iteration has no defined order, so the names are sorted to give callers a
    // repeatable list.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareStringsOrder(a, b) < 0; });
    return names;
}
