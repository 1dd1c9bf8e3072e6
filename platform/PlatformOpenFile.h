#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

// A regular file opened for reading, read by offset (no shared position),
// so that the thread that checked and opened it can hand a duplicate to a
// worker that reads it: the worker reads the very file that was checked,
// whatever the path names meanwhile.
class PlatformOpenFile {
public:
    // Null when path names no regular file that opens for reading (a FIFO
    // does not hold the caller: it is refused), or it holds INT_MAX bytes
    // or more.
    static std::unique_ptr<PlatformOpenFile> Open(const char* path);
    ~PlatformOpenFile();
    PlatformOpenFile(const PlatformOpenFile&) = delete;
    PlatformOpenFile& operator=(const PlatformOpenFile&) = delete;

    // The size when opened.
    int64_t Size() const { return iSize; }
    // Up to size bytes from offset into buf; the bytes read (fewer at the
    // end of the file), -1 when a read failed.
    int64_t ReadAt(void* buf, size_t size, int64_t offset) const;
    // The same open file for another thread; null when it cannot be had.
    std::unique_ptr<PlatformOpenFile> Duplicate() const;

private:
    PlatformOpenFile(int fd, int64_t size) : iFd(fd), iSize(size) {}
    int iFd;
    int64_t iSize;
};
