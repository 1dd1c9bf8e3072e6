#include "PlatformFS.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Writing below a trusted root folder: every step below the root goes through
// a folder descriptor opened with O_NOFOLLOW, so a link planted below the root
// (by an earlier archive or anyone else) is refused rather than followed, and
// nothing can be created outside the root.
namespace PlatformFS {
namespace {

bool SplitRel(const std::string& rel, std::vector<std::string>& parts) {
    parts.clear();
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

int OpenRoot(const std::string& root) {
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && MakeDirs(root) == 0) {
        fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return fd;
}

// Descends from the root through the first count parts, creating missing
// folders; returns the last folder's descriptor or -1.
int Descend(const std::string& root, const std::vector<std::string>& parts, size_t count) {
    int fd = OpenRoot(root);
    for (size_t k = 0; fd >= 0 && k < count; ++k) {
        if (mkdirat(fd, parts[k].c_str(), 0777) != 0 && errno != EEXIST) {
            close(fd);
            return -1;
        }
        int next = openat(fd, parts[k].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        fd = next;
    }
    return fd;
}

std::string TempName() {
    static std::atomic<unsigned> counter{0};
    return ".zqx-part-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

} // namespace

int MakeDirsBelow(const std::string& root, const std::string& rel) {
    std::vector<std::string> parts;
    if (!rel.empty() && !SplitRel(rel, parts)) return -1;
    int fd = Descend(root, parts, parts.size());
    if (fd < 0) return -1;
    close(fd);
    return 0;
}

NewFileBelow::~NewFileBelow() { Discard(); }

int NewFileBelow::Open(const std::string& root, const std::string& rel) {
    Discard();
    std::vector<std::string> parts;
    if (!SplitRel(rel, parts)) return -1;
    dirFd_ = Descend(root, parts, parts.size() - 1);
    if (dirFd_ < 0) return -1;
    name_ = parts.back();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TempName();
        fd_ = openat(dirFd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            tempName_ = temp;
            return 0;
        }
        if (errno != EEXIST) break;
    }
    Discard();
    return -1;
}

int NewFileBelow::Write(const void* data, size_t n) {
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

int NewFileBelow::Commit() {
    if (fd_ < 0) return -1;
    int closed = close(fd_);
    fd_ = -1;
    // renameat replaces a file or a link at the name without following it,
    // and refuses to replace a folder.
    if (closed != 0 || renameat(dirFd_, tempName_.c_str(), dirFd_, name_.c_str()) != 0) {
        Discard();
        return -1;
    }
    tempName_.clear();
    Discard();
    return 0;
}

void NewFileBelow::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (dirFd_ >= 0) {
        if (!tempName_.empty()) unlinkat(dirFd_, tempName_.c_str(), 0);
        close(dirFd_);
    }
    dirFd_ = -1;
    tempName_.clear();
    name_.clear();
}

} // namespace PlatformFS
