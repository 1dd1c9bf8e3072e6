#include "PlatformFS.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace PlatformFS {

bool ResolvesBelow(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty() || path[0] != '/' || folder[0] != '/') return false;
    fs::path p(path);
    std::error_code ec;
    fs::path parent = fs::weakly_canonical(p.parent_path(), ec);
    if (ec) return false;
    fs::path base = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) return false;
    fs::path name = p.filename();
    if (name.empty() || name == "." || name == "..") return false;
    std::vector<fs::path> in, out;
    for (const auto& part : parent / name)
        if (!part.empty() && part != "/") in.push_back(part);
    for (const auto& part : base)
        if (!part.empty() && part != "/") out.push_back(part);
    if (in.size() <= out.size()) return false;
    for (size_t k = 0; k < out.size(); ++k)
        if (in[k] != out[k]) return false;
    return true;
}

} // namespace PlatformFS
