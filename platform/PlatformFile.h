#pragma once

// A buffered file of the C library, by UTF-8 path. Switching between reading
// and writing on one file is handled here (the C library needs a seek in
// between), so callers may mix them freely.
class PlatformFile {
public:
    // Null when the file does not open. mode is an fopen mode ("rb", "r+b" ...).
    static PlatformFile* Open(const char* path, const char* mode);
    // Reads the whole regular file at path with plain system calls (open,
    // fstat, read, close), without a stream buffer: room(ctx, size) gives a
    // block for its size bytes, null to give up. Returns the bytes read (fewer
    // when the file shrank meanwhile), or -1 when the path is no regular file
    // that opens, it holds INT_MAX bytes or more, room gave nothing or a read
    // failed.
    static long ReadAll(const char* path, void* (*room)(void* ctx, long size), void* ctx);

    // Element reads and writes; return the whole elements moved.
    int Read(void* buf, int size, int count);
    int Write(const void* buf, int size, int count);
    int Seek(long offset, int whence); // 0 start, 1 current, 2 end; 0 or -1
    long Tell();                       // -1 on failure
    int Flush();                       // 0 or -1
    // Closes and deletes this object; 0, or -1 when the final flush failed.
    int Close();

private:
    enum class LastOp { None, Read, Write };
    explicit PlatformFile(void* file) : iFile(file) {}
    ~PlatformFile() = default;
    void Switch(LastOp next);

    void* iFile;
    LastOp iLast = LastOp::None;
};
