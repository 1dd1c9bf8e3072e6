#include "ZQXZipEntryPath.h"

#include <vector>

#include "ZQXUtf8Path.h"

namespace {

bool NameIsSafe(const ZQXString& name) {
    const unsigned short* u = *name;
    int n = name.Len();
    if (n > 0 && u[0] == '/') return false;
    if (n > 1 && u[1] == ':') return false;
    int segmentStart = 0;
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

// The lexical form of a path: its parts without empty and "." ones, ".."
// taking the part before it away.
struct Lexical {
    bool absolute = false;
    std::vector<std::string> parts;

    explicit Lexical(const std::string& path) : absolute(!path.empty() && path[0] == '/') {
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            std::string part = path.substr(start, end - start);
            if (part == "..") {
                if (!parts.empty() && parts.back() != "..") {
                    parts.pop_back();
                } else if (!absolute) {
                    parts.push_back(part);
                }
            } else if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = end + 1;
        }
    }
};

} // namespace

int ZQXZipEntryPath(const ZQXString& folder, const ZQXString& name, std::string& rel) {
    rel.clear();
    if (!NameIsSafe(name)) return -1;

    Lexical base(ZQXUtf8Path(folder));
    Lexical joined(ZQXUtf8Path(folder * name));
    if (joined.absolute != base.absolute || joined.parts.size() < base.parts.size()) return -1;
    for (size_t i = 0; i < base.parts.size(); ++i) {
        if (joined.parts[i] != base.parts[i]) return -1;
    }
    for (size_t i = base.parts.size(); i < joined.parts.size(); ++i) {
        if (joined.parts[i] == "..") return -1;
        if (!rel.empty()) rel += '/';
        rel += joined.parts[i];
    }
    return 0;
}
