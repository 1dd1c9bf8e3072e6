#include "ZQXGenFileLoader.h"

namespace {

ZQXString CutAt(ZQXString path, const unsigned short* const* delimiters) {
    for (; *delimiters; ++delimiters) {
        int at = path.IndexOf(*delimiters, 0);
        if (at >= 0) path = path.Left(at);
    }
    return path;
}

const unsigned short* const kQuerySemiAnchor[] = {ZQX_T("?"), ZQX_T(";"), ZQX_T("#"), nullptr};
const unsigned short* const kQueryAnchor[] = {ZQX_T("?"), ZQX_T("#"), nullptr};

// folder joined with rest and cut; empty when the result leaves the folder
// (a leading "/" or "../" in the URL would otherwise reach any file).
ZQXString Confined(const ZQXString& folder, const ZQXString& rest, const unsigned short* const* delimiters) {
    ZQXString path = CutAt(folder * rest, delimiters);
    ZQXString rel;
    if (ZQXFolderGuard::Below(folder, path, &rel) != 0) return ZQXString();
    return ZQXFolderGuard::Lexical(folder) * rel;
}

} // namespace

ZQXString ZQXGenFileLoader::GetAbsolutePath(const ZQXString& url) {
    if (url.StartWith(ZQX_T("dod://")) && sDodPath.Len() > 0) return sDodPath + url.Mid(6, 0x40000000);
    return MapLocal(url);
}

ZQXString ZQXGenFileLoader::MapLocal(const ZQXString& url) const {
    // Opening a named local file is what "file://" is for: no folder to keep to.
    if (url.StartWith(ZQX_T("file://"))) return CutAt(url.Mid(7, 0x40000000), kQuerySemiAnchor);
    const ZQXString rest = url.Mid(6, 0x40000000);
    if (url.StartWith(ZQX_T("res://"))) return Confined(sResPath, rest, kQuerySemiAnchor);
    if (url.StartWith(ZQX_T("dod://")) && sDodPath.Len() == 0)
        return Confined(sResPath, rest, kQuerySemiAnchor);
    // A widget file name may hold ";".
    if (url.StartWith(ZQX_T("uwp://"))) return Confined(sWidgetPath, rest, kQueryAnchor);
    return ZQXString();
}

ZQXString ZQXGenFileLoader::MapSavePath(const ZQXString& savePath) const {
    if (!savePath.StartWith(ZQX_T("res://"))) return savePath;
    return CutAt(sResPath * savePath.Mid(6, 0x40000000), kQuerySemiAnchor);
}
