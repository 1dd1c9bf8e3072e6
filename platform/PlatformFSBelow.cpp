/*
 * Creates folders and files below one root by walking relative paths part by part, each part
 * opened relative to its parent's descriptor. MakeDirs and CreateFile both go through OpenDir,
 * which keeps the folder reached last in dirFd_ and dirRel_, so consecutive files in one folder
 * skip the walk. A file is written by CreateFile, then Write as often as needed, then Commit,
 * which renames the temporary file to its final name. Discard has to run before dirFd_ moves to
 * another folder, because the temporary name is looked up relative to that descriptor.
 */
#include "PlatformFS.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Every step below the root goes through a folder descriptor opened with
// O_NOFOLLOW, so a link planted below the root (by an earlier archive or by
// anyone else) is refused rather than followed.
namespace PlatformFS {
namespace {

// Running while start <= size makes a trailing slash visible: "a/" gives "a", then an empty part
// at start 2, and is refused. A leading or doubled slash fails the same way, which also keeps
// absolute paths out.
bool SplitRel(const std::string& rel, std::vector<std::string>& parts) {
    parts.clear();
    if (rel.empty()) return true;
    size_t start = 0;
    while (start <= rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        std::string part = rel.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        parts.push_back(part);
        start = end + 1;
    }
    return true;
}

// Opens (creating when missing) one folder below the folder fd.
int OpenChild(int fd, const std::string& name) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int child = openat(fd, name.c_str(), flags);
    if (child < 0 && errno == ENOENT) {
        // Another process may create the folder between the two calls, so EEXIST is accepted and
        // the second open decides whether a real folder stands there.
        if (mkdirat(fd, name.c_str(), 0777) != 0 && errno != EEXIST) return -1;
        child = openat(fd, name.c_str(), flags);
    }
    return child;
}

std::string TempName() {
    static const std::string prefix = ".zqx-part-" + std::to_string(getpid()) + "-";
    static std::atomic<unsigned> counter{0}; // O_EXCL settles clashes with other processes
    return prefix + std::to_string(counter++);
}

} // namespace

TreeBelow::TreeBelow(const std::string& root) : root_(root) {}

TreeBelow::~TreeBelow() {
    Discard();
    if (dirFd_ >= 0) close(dirFd_);
    if (rootFd_ >= 0) close(rootFd_);
}

int TreeBelow::OpenDir(const std::string& rel) {
    if (dirFd_ >= 0 && dirRel_ == rel) return dirFd_;
    std::vector<std::string> parts;
    if (!SplitRel(rel, parts)) return -1;
    if (rootFd_ < 0) {
        rootFd_ = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (rootFd_ < 0 && errno == ENOENT && PlatformFS::MakeDirs(root_) == 0) {
            rootFd_ = open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (rootFd_ < 0) return -1;
    }
    int fd = rootFd_;
    for (const std::string& part : parts) {
        int child = OpenChild(fd, part);
        if (fd != rootFd_) close(fd);
        if (child < 0) return -1;
        fd = child;
    }
    if (dirFd_ >= 0) close(dirFd_);
    // The root is duplicated so that dirFd_ can be closed on its own while rootFd_ stays open for
    // later walks.
    dirFd_ = fd == rootFd_ ? dup(rootFd_) : fd;
    dirRel_ = rel;
    return dirFd_;
}

int TreeBelow::MakeDirs(const std::string& rel) {
    Discard();
    return OpenDir(rel) >= 0 ? 0 : -1;
}

int TreeBelow::CreateFile(const std::string& rel) {
    Discard();
    std::vector<std::string> parts;
    if (!SplitRel(rel, parts) || parts.empty()) return -1;
    size_t slash = rel.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : rel.substr(0, slash);
    if (OpenDir(folder) < 0) return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TempName();
        fd_ = openat(dirFd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            name_ = parts.back();
            tempName_ = temp;
            return 0;
        }
        if (errno != EEXIST) break;
    }
    return -1;
}

int TreeBelow::Write(const void* data, size_t n) {
    if (fd_ < 0) return -1;
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t done = write(fd_, p, n);
        if (done < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        p += done;
        n -= static_cast<size_t>(done);
    }
    return 0;
}

int TreeBelow::Commit() {
    if (fd_ < 0) return -1;
    int closed = close(fd_);
    // Cleared at once, so that Discard below does not close the same number twice.
    fd_ = -1;
    // renameat replaces a file or a link at the name without following it,
    // and refuses to replace a folder.
    if (closed != 0 || renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0) {
        Discard();
        return -1;
    }
    // With the name cleared, a later Discard has nothing to unlink.
    tempName_.clear();
    return 0;
}

void TreeBelow::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!tempName_.empty()) unlinkat(dirFd_, tempName_.c_str(), 0);
    tempName_.clear();
}

} // namespace PlatformFS
