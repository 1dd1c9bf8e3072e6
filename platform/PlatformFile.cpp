#include "PlatformFile.h"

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

void PlatformFile::Switch(LastOp next) {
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
