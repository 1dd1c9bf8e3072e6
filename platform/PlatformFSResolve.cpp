#include "PlatformFS.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace PlatformFS {

namespace {

// The parts of an absolute path, without the root.
std::vector<fs::path> Parts(const fs::path& p) {
    std::vector<fs::path> parts;
    for (const auto& part : p)
        if (!part.empty() && part != "/") parts.push_back(part);
    return parts;
}

} // namespace

bool ResolveWhole(const std::string& path, std::string& resolved) {
    resolved.clear();
    if (path.empty()) return false;
    std::error_code ec;
    // Every link standing in the existing parts is followed, the last
    // part's included; what does not exist yet is kept as written. A
    // relative path is taken from the working folder, as the system opens it.
    const fs::path whole = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
    if (ec) return false;
    // A link left in the result could not be followed (dangling, or a loop):
    // what it names may appear anywhere later, so it resolves to nothing.
    fs::path at("/");
    for (const fs::path& part : Parts(whole)) {
        at /= part;
        const fs::file_status st = fs::symlink_status(at, ec);
        if (st.type() == fs::file_type::not_found) break; // nothing can stand below a missing part
        if (ec || fs::is_symlink(st)) return false;
    }
    resolved = whole.string();
    return true;
}

bool ResolvesBelow(const std::string& path, const std::string& folder) {
    std::string in, out;
    if (!ResolveWhole(path, in) || !ResolveWhole(folder, out)) return false;
    const std::vector<fs::path> a = Parts(fs::path(in)), b = Parts(fs::path(out));
    if (a.size() <= b.size()) return false;
    for (size_t k = 0; k < b.size(); ++k)
        if (a[k] != b[k]) return false;
    return true;
}

} // namespace PlatformFS
