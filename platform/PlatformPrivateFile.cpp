#include "PlatformPrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Restricts the object behind fd when it has the expected kind.
int RestrictOpened(int fd, mode_t kind, mode_t mode) {
    if (fd < 0) return -1;
    struct stat st;
    int rc = (fstat(fd, &st) == 0 && (st.st_mode & S_IFMT) == kind && fchmod(fd, mode) == 0) ? 0 : -1;
    close(fd);
    return rc;
}

} // namespace

int PlatformPrivateFile::RestrictFolder(const char* path) {
    return RestrictOpened(open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), S_IFDIR, 0700);
}

int PlatformPrivateFile::PrepareFile(const char* path) {
    // O_NONBLOCK keeps a FIFO planted at the path from blocking the open.
    return RestrictOpened(open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600), S_IFREG,
                          0600);
}

int PlatformPrivateFile::WriteFile(const char* path, const void* data, size_t size) {
    // O_NONBLOCK keeps a FIFO planted at the path from blocking the open;
    // O_TRUNC leaves a FIFO or device as it is, and those are refused below
    // before anything is written.
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    struct stat st;
    int rc = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? 0 : -1;
    if (rc == 0 && (st.st_mode & 07777) != 0600 && fchmod(fd, 0600) != 0) rc = -1;
    const char* bytes = static_cast<const char*>(data);
    for (size_t done = 0; rc == 0 && done < size;) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) rc = -1;
        else done += static_cast<size_t>(n);
    }
    close(fd);
    return rc;
}
