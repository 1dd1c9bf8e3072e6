/*
 * Reads and writes files in two ways: through a C stream wrapped in an object, and through
 * ReadAll, which loads a regular file in one call without a stream. On a stream, Read and Write
 * first pass through Switch, which compares the wanted direction with iLast. An object made by
 * Open lives until Close, which deletes it, so the pointer must not be used after that.
 */
#include "PlatformFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace {
FILE* F(void* f) {
    return static_cast<FILE*>(f);
}
} // namespace

PlatformFile* PlatformFile::Open(const char* path, const char* mode) {
    FILE* f = std::fopen(path, mode);
    return f ? new PlatformFile(f) : nullptr;
}

long PlatformFile::ReadAll(const char* path, void* (*room)(void* ctx, long size), void* ctx) {
    // O_NONBLOCK: a FIFO at the path must not hold the caller until a writer
    // comes; it is refused below like every other non-regular file.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st;
    long got = -1;
    char* block = nullptr;
    // room is asked only once the type and size checks have passed.
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < INT_MAX)
        block = static_cast<char*>(room(ctx, static_cast<long>(st.st_size)));
    if (block) {
        const long size = static_cast<long>(st.st_size);
        got = 0;
        // One read may bring less than asked. With size 10 and reads of 6 and then 0 bytes, the
        // result is 6; bytes appended after fstat are not read.
        while (got < size) {
            const ssize_t n = read(fd, block + got, static_cast<size_t>(size - got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) got = -1;
            if (n <= 0) break;
            got += n;
        }
    }
    close(fd);
    return got;
}

void PlatformFile::Switch(LastOp next) {
    // Seeking by 0 from the current position satisfies the C library without moving in the file.
    if (iLast != LastOp::None && iLast != next) std::fseek(F(iFile), 0, SEEK_CUR);
    iLast = next;
}

int PlatformFile::Read(void* buf, int size, int count) {
    if (size <= 0 || count <= 0) return 0;
    Switch(LastOp::Read);
    return static_cast<int>(std::fread(buf, static_cast<size_t>(size), static_cast<size_t>(count), F(iFile)));
}

int PlatformFile::Write(const void* buf, int size, int count) {
    if (size <= 0 || count <= 0) return 0;
    Switch(LastOp::Write);
    return static_cast<int>(
        std::fwrite(buf, static_cast<size_t>(size), static_cast<size_t>(count), F(iFile)));
}

int PlatformFile::Seek(long offset, int whence) {
    int w = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    // The seek below already separates reading from writing, so the next operation needs no extra
    // one.
    iLast = LastOp::None;
    return std::fseek(F(iFile), offset, w) == 0 ? 0 : -1;
}

long PlatformFile::Tell() {
    return std::ftell(F(iFile));
}

int PlatformFile::Flush() {
    return std::fflush(F(iFile)) == 0 ? 0 : -1;
}

int PlatformFile::Close() {
    int r = std::fclose(F(iFile)) == 0 ? 0 : -1;
    delete this;
    return r;
}
