/*
 * Converts engine paths to UTF-8 for the platform's private-file calls and returns their result
 * codes unchanged.
 */
#include "ZQXPrivateFiles.h"

#include <vector>

#include "PlatformPrivateFile.h"
#include "ZQXString.h"
#include "ZQXTextKit.h"

namespace {

std::vector<char> Utf8(const ZQXString& path) {
    // The extra byte leaves room for a terminator.
    std::vector<char> bytes(ZQXTextKit::GetUnicode2UTF8Num(*path, path.Len()) + 1);
    path.ToText8(bytes.data(), 1);
    return bytes;
}

} // namespace

int ZQXPrivateFiles::RestrictFolder(const ZQXString& path) {
    return PlatformPrivateFile::RestrictFolder(Utf8(path).data());
}

int ZQXPrivateFiles::WriteFile(const ZQXString& path, const void* data, int size) {
    // A negative size becomes 0; cast directly, it would turn into a huge size_t.
    return PlatformPrivateFile::WriteFile(Utf8(path).data(), data, size > 0 ? static_cast<size_t>(size) : 0);
}
