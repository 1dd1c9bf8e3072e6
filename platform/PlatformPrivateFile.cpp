#include "PlatformPrivateFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
