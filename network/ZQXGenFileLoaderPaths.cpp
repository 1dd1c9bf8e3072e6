#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXGuestPartition.h"
#include "ZQXHttpHub.h"
#include "ZQXPageReach.h"
#include "ZQXScriptPlace.h"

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

const char kNoFile[] = "names no file of the application's folders";
const char kLinkOut[] = "leads out of its folder through a link";

ZQXString Refused(const char** why, const char* reason) {
    if (why) *why = reason;
    return ZQXString();
}

// folder joined with rest and cut; empty when the result leaves the folder:
// by its text (a leading "/" or "../" would otherwise reach any file), or
// through a link standing anywhere in it, the last part included.
ZQXString Confined(const ZQXString& folder, const ZQXString& rest, const unsigned short* const* delimiters,
                   const char** why) {
    ZQXString path = CutAt(folder * rest, delimiters);
    ZQXString rel;
    if (ZQXFolderGuard::Below(folder, path, &rel) != 0) return Refused(why, kNoFile);
    path = ZQXFolderGuard::Lexical(folder) * rel;
    if (ZQXFolderGuard::ResolvedBelow(folder, path) != 0) return Refused(why, kLinkOut);
    return path;
}

int IsWebURL(const ZQXString& url) {
    const ZQXString scheme = url.Left(8).ToLowerCase();
    return scheme.StartWith(ZQX_T("http://")) || scheme.StartWith(ZQX_T("https://")) ? 1 : 0;
}

} // namespace

ZQXString ZQXGenFileLoader::GetAbsolutePath(const ZQXString& url) {
    if (url.StartWith(ZQX_T("dod://")) && sDodPath.Len() > 0) return sDodPath + url.Mid(6, 0x40000000);
    return MapLocal(url);
}

ZQXString ZQXGenFileLoader::MapLocal(const ZQXString& url, const char** why) const {
    // Opening a named local file is what "file://" is for: no folder to keep to.
    if (url.StartWith(ZQX_T("file://"))) return CutAt(url.Mid(7, 0x40000000), kQuerySemiAnchor);
    const ZQXString rest = url.Mid(6, 0x40000000);
    if (url.StartWith(ZQX_T("res://"))) return Confined(sResPath, rest, kQuerySemiAnchor, why);
    if (url.StartWith(ZQX_T("dod://")) && sDodPath.Len() == 0)
        return Confined(sResPath, rest, kQuerySemiAnchor, why);
    // A widget file name may hold ";".
    if (url.StartWith(ZQX_T("uwp://"))) return Confined(sWidgetPath, rest, kQueryAnchor, why);
    return Refused(why, kNoFile);
}

ZQXString ZQXGenFileLoader::MapSavePath(const ZQXString& savePath) const {
    if (!savePath.StartWith(ZQX_T("res://"))) return savePath;
    return CutAt(sResPath * savePath.Mid(6, 0x40000000), kQuerySemiAnchor);
}

int ZQXGenFileLoader::IsInstalledPage(const ZQXString& url) const {
    const bool bundle = url.StartWith(ZQX_T("res://")) || (url.StartWith(ZQX_T("dod://")) && sDodPath.Len() == 0);
    if (!bundle) return 0;
    // Resolved both: a link in the bundle may not lead into the widget folder
    // (or anywhere else) and pass for an installed page.
    const ZQXString path = MapLocal(url);
    return path.Len() > 0 && ZQXFolderGuard::ResolvedBelow(sWidgetPath, path) != 0 ? 1 : 0;
}

const char* ZQXGenFileLoader::PageRefusal(const ZQXString& url) const {
    if (iLocalFiles || !url.StartWith(ZQX_T("file://"))) return nullptr;
    return "an application that came over the web opens no local file (file://) as a page";
}

bool ZQXGenFileLoader::WidensRights(const ZQXString& url) const {
    return !iLocalFiles && !IsWebURL(url) && IsInstalledPage(url);
}

void ZQXGenFileLoader::SetApplicationURL(const ZQXString& url) {
    // Rights follow who asked: an application that came over the web hands
    // local rights on only to a page of the installed bundle, never to one
    // it could have written, downloaded or chosen.
    const int web = IsWebURL(url);
    const int asker = iLocalFiles;
    iLocalFiles = !web && (asker || IsInstalledPage(url)) ? 1 : 0;
    if (!web && !iLocalFiles)
        ZQX_DPF(1, "Application %S keeps remote rights: a remote application opened it and it is no page of the "
                   "installed bundle (outside the widget folder)",
                ZQXHttpUtils::LogSafeURL(url));
    iAppGuard.Clear();
    if (iLocalFiles && url.StartWith(ZQX_T("file://")))
        iAppGuard.AddFolder(ZQXFolderGuard::Lexical(MapLocal(url)).GetFilePath());
    iChosenFiles.Free(); // a new application sees none of the last one's choices
}

void ZQXGenFileLoader::AllowChosenFile(const ZQXString& path) {
    const ZQXString lexical = ZQXFolderGuard::Lexical(path);
    if (lexical.Len() > 0) iChosenFiles.AddItem(lexical);
}

ZQXString ZQXGenFileLoader::ReadablePath(const ZQXString& target, const char* door) {
    const ZQXString safe = ZQXHttpUtils::LogSafeURL(target);
    // A guest's names resolve in its own partition, never elsewhere: the
    // bundle's and the player's folders are not mapped for it.
    if (const ZQXAppContext& guest = Settings(); guest.IsGuest()) {
        const char* why = nullptr;
        const ZQXString path = ZQXGuestPartition::Resolve(guest, target, &why);
        if (path.Len() == 0 && TellsServedRefusal(why)) {
            ZQXPageTicket ticket;
            if (lpHttpHub) lpHttpHub->IssuePageTicket(ticket);
            ZQX_DPF(1, "%s refused: %S from page %s%s: %s", door, safe.Left(256), ticket.Page().c_str(),
                    ZQXScriptPlace::Suffix("").c_str(), why);
        }
        return path;
    }
    const bool named = target.StartWith(ZQX_T("file://")) || target.IndexOf(ZQX_T("://")) < 0;
    if (named && !iLocalFiles) {
        if (TellsServedRefusal("remote"))
            ZQX_DPF(1, "Local file refused to a remote application: %S (%s)", safe, door);
        return ZQXString();
    }
    const char* why = kNoFile;
    const ZQXString path = named ? ZQXFolderGuard::Lexical(target.StartWith(ZQX_T("file://")) ? MapLocal(target) : target)
                                 : MapLocal(target, &why);
    if (path.Len() == 0) {
        if (TellsServedRefusal(why)) ZQX_DPF(1, "Local file refused: %S %s (%s)", safe, why, door);
        return ZQXString();
    }
    for (int i = 0; i < iChosenFiles.Num(); ++i)
        if (iChosenFiles[i] == path) return path;
    if (iReadGuard.CheckResolved(path) == 0 || iAppGuard.CheckResolved(path) == 0) return path;
    const bool link = iReadGuard.Check(path) == 0 || iAppGuard.Check(path) == 0;
    if (!TellsServedRefusal(link ? "link" : "outside")) return ZQXString();
    if (link)
        ZQX_DPF(1, "Local file refused: %S leads outside the application's folders through a link (%s)", safe, door);
    else
        ZQX_DPF(1, "Local file refused outside the application's folders: %S (%s)", safe, door);
    return ZQXString();
}
