/*
 * Keeps one read-only descriptor per object: Open checks it, ReadAt reads it by offset, Duplicate
 * makes a second owner and the destructor closes it.
 */
#include "PlatformOpenFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

std::unique_ptr<PlatformOpenFile> PlatformOpenFile::Open(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    // The checks look at the open descriptor, not the path, so a rename in between cannot swap the
    // file.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size >= INT_MAX) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<PlatformOpenFile>(new PlatformOpenFile(fd, int64_t(st.st_size)));
}

PlatformOpenFile::~PlatformOpenFile() {
    close(iFd);
}

int64_t PlatformOpenFile::ReadAt(void* buf, size_t size, int64_t offset) const {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(iFd, static_cast<char*>(buf) + got, size - got, off_t(offset + int64_t(got)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // End of the file: 10 bytes asked for at offset 95 of 100 end here with 5.
        if (n == 0) break;
        got += size_t(n);
    }
    return int64_t(got);
}

std::unique_ptr<PlatformOpenFile> PlatformOpenFile::Duplicate() const {
    const int fd = fcntl(iFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    return std::unique_ptr<PlatformOpenFile>(new PlatformOpenFile(fd, iSize));
}
