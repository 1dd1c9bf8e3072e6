#include "ZQXDebug.h"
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

void ZQXGenFileLoader::SetApplicationURL(const ZQXString& url) {
    const ZQXString scheme = url.Left(8).ToLowerCase();
    iLocalFiles = scheme.StartWith(ZQX_T("http://")) || scheme.StartWith(ZQX_T("https://")) ? 0 : 1;
    iAppGuard.Clear();
    if (url.StartWith(ZQX_T("file://")))
        iAppGuard.AddFolder(ZQXFolderGuard::Lexical(MapLocal(url)).GetFilePath());
    iChosenFiles.Free(); // a new application sees none of the last one's choices
}

void ZQXGenFileLoader::AllowChosenFile(const ZQXString& path) {
    const ZQXString lexical = ZQXFolderGuard::Lexical(path);
    if (lexical.Len() > 0) iChosenFiles.AddItem(lexical);
}

ZQXString ZQXGenFileLoader::ReadablePath(const ZQXString& target, const char* door) {
    const ZQXString safe = ZQXHttpUtils::LogSafeURL(target);
    const bool named = target.StartWith(ZQX_T("file://")) || target.IndexOf(ZQX_T("://")) < 0;
    if (named && !iLocalFiles) {
        ZQX_DPF(1, "Local file refused to a remote application: %S (%s)", safe, door);
        return ZQXString();
    }
    const ZQXString path = named ? ZQXFolderGuard::Lexical(target.StartWith(ZQX_T("file://")) ? MapLocal(target) : target)
                                 : MapLocal(target);
    if (path.Len() == 0) {
        ZQX_DPF(1, "Local file refused: %S names no file of the application's folders (%s)", safe, door);
        return ZQXString();
    }
    for (int i = 0; i < iChosenFiles.Num(); ++i)
        if (iChosenFiles[i] == path) return path;
    if (iReadGuard.CheckResolved(path) == 0 || iAppGuard.CheckResolved(path) == 0) return path;
    ZQX_DPF(1, "Local file refused outside the application's folders: %S (%s)", safe, door);
    return ZQXString();
}
