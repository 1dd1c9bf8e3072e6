/*
 * Decides whether paths lie below a set of folders. AddFolder() stores each folder in its cleaned
 * form, Check() compares by text alone, and CheckResolved() also asks the file system. WriteFile()
 * creates the file under the first stored folder that contains the path. The checks answer 0 for
 * yes and -1 for no.
 */
#include "ZQXFolderGuard.h"

#include <string>

#include "PlatformFS.h"
#include "ZQXLexicalPath.h"
#include "ZQXUtf8Path.h"

namespace {

ZQXString FromUtf8(const std::string& text) {
    ZQXString out;
    out.FromText8(text.data(), static_cast<int>(text.size()));
    return out;
}

} // namespace

ZQXString ZQXFolderGuard::Lexical(const ZQXString& path) {
    const std::string utf8 = ZQXUtf8Path(path);
    if (utf8.empty()) return ZQXString();
    ZQXLexicalPath p(utf8);
    std::string text = (p.absolute ? "/" : "") + p.Join(0);
    if (text.empty()) text = "."; // a relative path that cancels itself out
    return FromUtf8(text);
}

// Compares whole parts, so "/a/bc" is not below "/a/b", and a folder is not below itself. Folder
// "/a/b" with path "/a/b/../b/c" sets rel to "c"; on -1 rel is left untouched.
int ZQXFolderGuard::Below(const ZQXString& folder, const ZQXString& path, ZQXString* rel) {
    const std::string folder8 = ZQXUtf8Path(folder), path8 = ZQXUtf8Path(path);
    if (folder8.empty() || path8.empty()) return -1;
    ZQXLexicalPath base(folder8), target(path8);
    if (base.absolute != target.absolute || target.parts.size() <= base.parts.size()) return -1;
    for (size_t i = 0; i < base.parts.size(); ++i)
        if (base.parts[i] == ".." || target.parts[i] != base.parts[i]) return -1;
    // A folder such as "." has no parts for the loop above to compare, so "../x" is refused here.
    for (size_t i = base.parts.size(); i < target.parts.size(); ++i)
        if (target.parts[i] == "..") return -1;
    if (rel) *rel = FromUtf8(target.Join(base.parts.size()));
    return 0;
}

int ZQXFolderGuard::ResolvedBelow(const ZQXString& folder, const ZQXString& path) {
    const std::string folder8 = ZQXUtf8Path(folder), path8 = ZQXUtf8Path(path);
    if (folder8.empty() || path8.empty()) return -1;
    return PlatformFS::ResolvesBelow(path8, folder8) ? 0 : -1;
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
    // Both tests must hold for the same folder; passing one with each of two folders is not
    // enough.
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
        // The first matching folder decides: a failure from here on does not try the next one.
        if (tree.CreateFile(ZQXUtf8Path(rel)) != 0) return -1;
        if (n > 0 && tree.Write(data, static_cast<size_t>(n)) != 0) return -1;
        return tree.Commit();
    }
    return -1;
}
