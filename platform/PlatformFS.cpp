#include "PlatformFS.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace PlatformFS {
namespace {

// Whether anything, a dangling link included, stands at the path.
bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

bool IsRealDirectory(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when inner is outer or lies inside it, once the links in the existing
// parts of both paths are resolved.
bool IsWithin(const std::string& inner, const std::string& outer) {
    std::error_code ec;
    fs::path in = fs::weakly_canonical(inner, ec);
    if (ec) return true; // cannot tell: the callers then refuse
    fs::path out = fs::weakly_canonical(outer, ec);
    if (ec) return true;
    std::vector<fs::path> inParts, outParts;
    for (const auto& part : in)
        if (!part.empty()) inParts.push_back(part);
    for (const auto& part : out)
        if (!part.empty()) outParts.push_back(part);
    if (outParts.size() > inParts.size()) return false;
    for (size_t k = 0; k < outParts.size(); ++k) {
        if (inParts[k] != outParts[k]) return false;
    }
    return true;
}

} // namespace

int MakeDirs(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return IsDirectory(path) ? 0 : -1;
}

int RemoveAll(const std::string& path) {
    // A file, or nothing: one call, without the path object and the lookups
    // of a tree walk (a failing page clears each file it loaded from every
    // cache sub-folder, where it is mostly absent).
    if (unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return 0;
    std::error_code ec;
    fs::remove_all(path, ec); // removes a link itself, never what it points to
    return ec || Exists(path) ? -1 : 0;
}

int Copy(const std::string& from, const std::string& to) {
    if (!Exists(from) || Exists(to)) return -1;
    if (IsRealDirectory(from) && IsWithin(to, from)) return -1;
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec) return 0;
    RemoveAll(to); // it did not exist before: whatever is there is ours
    return -1;
}

int Move(const std::string& from, const std::string& to) {
    if (!Exists(from)) return -1;
    if (IsRealDirectory(from) && IsWithin(to, from)) return -1;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) { // a file system without no-replace renames
        if (Exists(to)) return -1;
        if (rename(from.c_str(), to.c_str()) == 0) return 0;
        err = errno;
    }
    if (err != EXDEV) return -1;
    if (Copy(from, to) != 0) return -1;
    return RemoveAll(from);
}

int ListNames(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec); // leaves out "." and ".."
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    if (!ec) return 0;
    names.clear();
    return -1;
}

bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(fs::status(path, ec));
}

bool ModifiedMillis(const std::string& path, int64_t& millis) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    millis = int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return true;
}

bool RegularFileBytes(const std::string& path, int64_t& bytes) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    bytes = int64_t(st.st_size);
    return true;
}

} // namespace PlatformFS
