#include <climits>

#include "PlatformFile.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXUtf8Path.h"

ZQXStdFile::ZQXStdFile(const ZQXString& path, int mode) {
    static const char* const kModes[] = {"rb", "wb", "r+b"};
    if (mode < 0 || mode > 2) return;
    // Empty for a path holding a 0 unit (cut there it would open another
    // file) or longer than any the system opens.
    const std::string utf8 = ZQXUtf8Path(path);
    if (utf8.empty()) return;
    lpFile = PlatformFile::Open(utf8.c_str(), kModes[mode]);
    if (!lpFile && mode == 2) lpFile = PlatformFile::Open(utf8.c_str(), "w+b"); // a missing file is created
}

ZQXStdFile::~ZQXStdFile() = default;

int ZQXStdFile::Close() {
    int result = lpFile ? lpFile->Close() : 0;
    delete this;
    return result;
}

int ZQXStdFile::Flush() {
    return lpFile ? lpFile->Flush() : -1;
}

int ZQXStdFile::Write(const void* buf, int size, int count) {
    return lpFile ? lpFile->Write(buf, size, count) : 0;
}

int ZQXStdFile::Read(void* buf, int size, int count) {
    return lpFile ? lpFile->Read(buf, size, count) : 0;
}

int ZQXStdFile::Seek(int offset, int whence) {
    return lpFile ? lpFile->Seek(offset, whence) : -1;
}

int ZQXStdFile::Tell() {
    if (!lpFile) return -1;
    long pos = lpFile->Tell();
    return (pos < 0 || pos > INT_MAX) ? -1 : static_cast<int>(pos);
}
