#include "ZQXFolderGuard.h"

#include <string>
#include <vector>

#include "PlatformFS.h"
#include "ZQXUtf8Path.h"

namespace {

struct Parts {
    bool absolute = false;
    std::vector<std::string> list;
    bool usable = true;

    explicit Parts(const std::string& path) {
        if (path.empty()) {
            usable = false;
            return;
        }
        absolute = path[0] == '/';
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            std::string part = path.substr(start, end - start);
            if (part == "..") {
                if (!list.empty() && list.back() != "..")
                    list.pop_back();
                else if (!absolute)
                    list.push_back(part); // a relative path keeps climbing
            } else if (!part.empty() && part != ".") {
                list.push_back(part);
            }
            start = end + 1;
        }
    }

    std::string Join(size_t from) const {
        std::string out;
        for (size_t i = from; i < list.size(); ++i) {
            if (!out.empty()) out += '/';
            out += list[i];
        }
        return out;
    }
};

ZQXString FromUtf8(const std::string& text) {
    ZQXString out;
    out.FromText8(text.data(), static_cast<int>(text.size()));
    return out;
}

} // namespace

ZQXString ZQXFolderGuard::Lexical(const ZQXString& path) {
    Parts p(ZQXUtf8Path(path));
    if (!p.usable) return ZQXString();
    std::string text = (p.absolute ? "/" : "") + p.Join(0);
    if (text.empty()) text = "."; // a relative path that cancels itself out
    return FromUtf8(text);
}

int ZQXFolderGuard::Below(const ZQXString& folder, const ZQXString& path, ZQXString* rel) {
    Parts base(ZQXUtf8Path(folder));
    Parts target(ZQXUtf8Path(path));
    if (!base.usable || !target.usable) return -1;
    if (base.absolute != target.absolute || target.list.size() <= base.list.size()) return -1;
    for (size_t i = 0; i < base.list.size(); ++i)
        if (base.list[i] == ".." || target.list[i] != base.list[i]) return -1;
    for (size_t i = base.list.size(); i < target.list.size(); ++i)
        if (target.list[i] == "..") return -1;
    if (rel) *rel = FromUtf8(target.Join(base.list.size()));
    return 0;
}

void ZQXFolderGuard::AddFolder(const ZQXString& folder) {
    ZQXString clean = Lexical(folder);
    if (clean.Len() > 0) iFolders.AddItem(clean);
}

int ZQXFolderGuard::Check(const ZQXString& path) const {
    for (int i = 0; i < iFolders.Num(); ++i)
        if (Below(iFolders[i], path) == 0) return 0;
    return -1;
}

int ZQXFolderGuard::CheckResolved(const ZQXString& path) const {
    if (Check(path) != 0) return -1;
    std::string lexical = ZQXUtf8Path(Lexical(path));
    for (int i = 0; i < iFolders.Num(); ++i)
        if (Below(iFolders[i], path) == 0 && PlatformFS::ResolvesBelow(lexical, ZQXUtf8Path(iFolders[i])))
            return 0;
    return -1;
}

int ZQXFolderGuard::WriteFile(const ZQXString& path, const void* data, int n) const {
    if (n < 0 || path.IndexOf(ZQX_T("@")) >= 0) return -1;
    for (int i = 0; i < iFolders.Num(); ++i) {
        ZQXString rel;
        if (Below(iFolders[i], path, &rel) != 0) continue;
        // The tree makes the missing folders on the way to the file.
        PlatformFS::TreeBelow tree(ZQXUtf8Path(iFolders[i]));
        if (tree.CreateFile(ZQXUtf8Path(rel)) != 0) return -1;
        if (n > 0 && tree.Write(data, static_cast<size_t>(n)) != 0) return -1;
        return tree.Commit();
    }
    return -1;
}
