#include "ZQXUtf8Path.h"

#include "PlatformFS.h"
#include "ZQXTextKit.h"

std::string ZQXUtf8Path(const ZQXString& path) {
    const unsigned short* units = *path;
    const int len = path.Len();
    // Every unit is at least one byte: a longer text is refused before any
    // of it is converted (a page's megabyte "path" costs nothing).
    if (len > PlatformFS::kLongestPath) return std::string();
    for (int i = 0; i < len; ++i) {
        if (units[i] == 0) return std::string();
    }
    int n = ZQXTextKit::GetUnicode2UTF8Num(units, len);
    if (n > PlatformFS::kLongestPath) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    ZQXTextKit::Unicode2UTF8(units, len, out.data(), n);
    return out;
}
