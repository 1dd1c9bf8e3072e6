/*
 * Turns an archive name into a path relative to the target folder in two stages: a check of the
 * raw name, then a part-by-part comparison of the joined path with the folder.
 */
#include "ZQXZipEntryPath.h"


#include "ZQXLexicalPath.h"
#include "ZQXUtf8Path.h"

namespace {

bool NameIsSafe(const ZQXString& name) {
    const unsigned short* u = *name;
    int n = name.Len();
    if (n > 0 && u[0] == '/') return false;
    if (n > 1 && u[1] == ':') return false;
    int segmentStart = 0;
    // Runs one step past the end so that the last segment is tested too: in "a/.." the check falls
    // at i = 4 with segmentStart = 2.
    for (int i = 0; i <= n; ++i) {
        if (i < n && (u[i] == '\\' || u[i] == '@')) return false;
        if (i == n || u[i] == '/') {
            if (i - segmentStart == 2 && u[segmentStart] == '.' && u[segmentStart + 1] == '.') {
                return false;
            }
            segmentStart = i + 1;
        }
    }
    return true;
}

} // namespace

int ZQXZipEntryPath(const ZQXString& folder, const ZQXString& name, std::string& rel) {
    rel.clear();
    if (!NameIsSafe(name)) return -1;

    ZQXLexicalPath base(ZQXUtf8Path(folder));
    ZQXLexicalPath joined(ZQXUtf8Path(folder * name));
    if (joined.absolute != base.absolute || joined.parts.size() < base.parts.size()) return -1;
    for (size_t i = 0; i < base.parts.size(); ++i) {
        if (joined.parts[i] != base.parts[i]) return -1;
    }
    // Only parts after the folder's own count here.
    for (size_t i = base.parts.size(); i < joined.parts.size(); ++i)
        if (joined.parts[i] == "..") return -1;
    rel = joined.Join(base.parts.size());
    return 0;
}
