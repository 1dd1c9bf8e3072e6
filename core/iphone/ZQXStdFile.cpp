#include <climits>

#include "PlatformFile.h"
#include "ZQXStream.h"
#include "ZQXString.h"
#include "ZQXTextKit.h"

ZQXStdFile::ZQXStdFile(const ZQXString& path, int mode) {
    static const char* const kModes[] = {"rb", "wb", "r+b"};
    if (mode < 0 || mode > 2) return;
    const int len = path.Len();
    // A 0 unit would cut the platform's path short and open another file.
    for (int i = 0; i < len; ++i)
        if ((*path)[i] == 0) return;
    const int n = ZQXTextKit::GetUnicode2UTF8Num(*path, len);
    auto* utf8 = static_cast<char*>(ZQXMem::Alloc(n + 1));
    if (!utf8) return;
    path.ToText8(utf8, 1);
    lpFile = PlatformFile::Open(utf8, kModes[mode]);
    if (!lpFile && mode == 2) lpFile = PlatformFile::Open(utf8, "w+b"); // a missing file is created
    ZQXMem::Free(utf8);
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
