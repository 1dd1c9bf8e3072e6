#include <filesystem>

#include "ZQXDebug.h"
#include "ZQXGenFileLoader.h"
#include "ZQXLocalFile.h"
#include "ZQXUnpackJobs.h"
#include "ZQXUtf8Path.h"

int ZQXGenFileLoader::Update() {
    // 1. Waiting requests, 8 per frame. A request made from a callback joins
    //    the end of the list and is served in this pass while the budget lasts.
    int budget = kWaitingBudget;
    for (ZQXGenFileStubItem* item = iWaiting.First(); item && budget > 0; item = iWaiting.Next())
        budget -= ServeWaiting(item);
    // 2. This frame's misses go to the hub, alone or in batches.
    FormBatches();
    SendBatches();
    // 3. and 4. Finished downloads and batches give their items back.
    SweepLoading();
    SweepBatches();
    return 0;
}

int ZQXGenFileLoader::ServeWaiting(ZQXGenFileStubItem* item) {
    // Made only for the lines that name the URL: an http request logs none here.
    const auto safeURL = [item] { return ZQXHttpUtils::LogSafeURL(item->sURL); };
    const bool told = item->bFirstOfCall; // a call's later names are counted, not told
    if (item->bCancelled) {
        if (told) ZQX_DPF(1, "File cancel, file: %S", safeURL());
        Recycle(item);
        return 0;
    }
    const uint32_t use = item->iUse;
    const ZQXString& url = item->sURL;
    const char* why = nullptr;
    // The installed game's folders are not mapped for a guest: its
    // "res://", "dod://" and "uwp://" resources are nothing.
    static const char kGuestLocal[] =
        "names nothing for a page from a public address: the installed game's files are not its own";
    const bool bundled = url.StartWith(ZQX_T("res://")) || url.StartWith(ZQX_T("uwp://")) ||
                         (url.StartWith(ZQX_T("dod://")) && sDodPath.Len() == 0);
    if (bundled && Settings().IsGuest()) {
        if (TellsRefusal(item, kGuestLocal))
            ZQX_DPF(1, "Local file refused: %S %s (load)", safeURL(), kGuestLocal);
        Fail(item, kGuestLocal, kLogged);
    } else if (url.StartWith(ZQX_T("file://"))) {
        // A refusal ReadablePath logs counts for the item's call.
        lpServing = item;
        const ZQXString path = ReadablePath(url, "load");
        lpServing = nullptr;
        ServeLocal(item, ZQX_T("file://"), path, "refused (see the line above)");
    } else if (url.StartWith(ZQX_T("res://"))) {
        if (told) ZQX_DPF(1, "Try to open \"res://\" file: %S", safeURL());
        const ZQXString path = MapLocal(url, &why);
        ServeLocal(item, ZQX_T("res://"), path, why);
    } else if (url.StartWith(ZQX_T("dod://"))) {
        if (told) ZQX_DPF(1, "Try to open \"dod://\" file: %S", safeURL());
        if (sDodPath.Len() == 0) {
            const ZQXString path = MapLocal(url, &why);
            ServeLocal(item, ZQX_T("dod://"), path, why);
        } else {
            item->sURL = sDodPath + url.Mid(6, 0x40000000);
            // Desktop files have an application cache of their own.
            bDesktopLookUp = true;
            const int hit = LookUpCache(item);
            bDesktopLookUp = false;
            if (!hit) return ToNetwork(item, use);
        }
    } else if (url.StartWith(ZQX_T("http://"))) {
        if (!LookUpCache(item)) return ToNetwork(item, use);
    } else if (url.StartWith(ZQX_T("uwp://"))) {
        if (!ServeWidget(item)) return 0; // asked again next frame
    } else {
        // Nothing serves it: end it rather than let it hold the budget.
        static const char kUnknown[] =
            "unknown URL scheme (file://, res://, dod://, http:// and uwp:// load)";
        if (TellsRefusal(item, kUnknown)) ZQX_DPF(1, "Unknown scheme, file: %S", safeURL());
        Fail(item, kUnknown, kLogged);
    }
    FinishIfSame(item, use);
    return 1;
}

int ZQXGenFileLoader::ToNetwork(ZQXGenFileStubItem* item, uint32_t use) {
    if (item->iUse == use && item->iWhere == ZQXGenFileStubItem::kWaiting)
        MoveTo(item, ZQXGenFileStubItem::kNetwork);
    return 0;
}

// Reads the whole file into a memory stream; null when it does not open.
// Plain system calls, not a buffered stream: every page, include and local
// file a page names comes through here.
static ZQXMemStream* ReadWhole(const ZQXString& path) {
    if (path.Len() == 0) return nullptr;
    return ZQXStream::ReadAll(path);
}

void ZQXGenFileLoader::ServeLocal(ZQXGenFileStubItem* item, const unsigned short* scheme, const ZQXString& path,
                                  const char* refusal) {
    const ZQXString safeURL = ZQXHttpUtils::LogSafeURL(item->sURL);
    const bool typed = ZQXString(scheme) != ZQX_T("file://");
    if (typed) item->sType = path.GetFileExt().ToLowerCase();
    if (!item->lpListener) {
        if (typed && item->bFirstOfCall) ZQX_DPF(1, "Listener is NULL \"%s\" file: %S", scheme, safeURL);
        return;
    }
    if (path.Len() == 0) {
        // "file://" refusals are logged by ReadablePath with their reason.
        if (typed && TellsRefusal(item, refusal))
            ZQX_DPF(1, "Local file refused: %S %s (load)", safeURL, refusal);
        return Fail(item, refusal, kLogged);
    }
    // Opened here, where its rights were checked, and read by its listener
    // as it needs: a picture or a model is read on its worker.
    ZQXLocalFile* bytes = ZQXLocalFile::Open(path);
    if (!bytes) {
        static const char kUnreadable[] = "no such file, or it cannot be read";
        if (TellsRefusal(item, kUnreadable))
            ZQX_DPF(1, "Can't open \"%s\" file: %S (no such file, or it cannot be read)", scheme, safeURL);
        return Fail(item, kUnreadable, kLogged);
    }
    if (!typed && item->bFirstOfCall) ZQX_DPF(1, "Local file opened: \"file://\" file: %S", safeURL);
    Deliver(item, bytes);
    bytes->Close();
}

int ZQXGenFileLoader::ServeWidget(ZQXGenFileStubItem* item) {
    const char* why = nullptr;
    const ZQXString path = MapLocal(item->sURL, &why);
    ZQXMemStream* bytes = ReadWhole(path);
    const ZQXString rest = item->sURL.Mid(6, 0x40000000);
    const int slash = rest.IndexOf(ZQX_T("/"), 0);
    if (!bytes && path.Len() > 0) {
        const ZQXString name = slash > 0 ? rest.Left(slash) : ZQXString();
        if (!IsWidgetName(name)) {
            why = "names no widget: uwp://<widget>/<file>, the widget's name without \"..\", \"\\\", \":\" or \"@\"";
        } else if (!HasPackage(name)) {
            // Nothing to unpack: no folder is made for it either.
            why = "no such file in the widget, and no package to unpack it from";
        } else {
            if (!Unpacked(name)) return 0;
            // Whatever the unpacking reported: the file itself is the test.
            bytes = ReadWhole(path);
            why = "no such file in the widget, or its package is missing or was not unpacked";
        }
    }
    if (!item->lpListener) {
        if (bytes) bytes->Close();
        return 1;
    }
    if (!bytes) {
        Fail(item, why ? why : "no such widget file");
        return 1;
    }
    Deliver(item, bytes);
    bytes->Close();
    return 1;
}

int ZQXGenFileLoader::HasPackage(const ZQXString& name) const {
    const ZQXString package = sWidgetPath * name + ZQX_T(".uwp");
    if (ZQXFolderGuard::ResolvedBelow(sWidgetPath, package) != 0) return 0;
    // Looked at, not opened: opening a pipe would wait for a writer.
    std::error_code ec;
    return std::filesystem::is_regular_file(ZQXUtf8Path(package), ec) ? 1 : 0;
}

int ZQXGenFileLoader::Unpacked(const ZQXString& name) {
    const ZQXString folder = sWidgetPath * name;
    return ZQXUnpackJobs::Shared().Unpacked(folder + ZQX_T(".uwp"), folder);
}

int ZQXGenFileLoader::IsWidgetName(const ZQXString& name) {
    // The name picks a folder and an archive beside the widget folder's
    // others, never a path of its own.
    static const unsigned short* const kRefused[] = {ZQX_T(".."), ZQX_T("\\"), ZQX_T(":"), ZQX_T("@"),
                                                     nullptr};
    if (name.Len() == 0 || name == ZQX_T(".")) return 0;
    for (const unsigned short* const* r = kRefused; *r; ++r)
        if (name.IndexOf(*r, 0) >= 0) return 0;
    return 1;
}

void ZQXGenFileLoader::SendAlone(ZQXGenFileStubItem* item) {
    MoveTo(item, ZQXGenFileStubItem::kLoading);
    ZQXHttpHubStub* stub =
        lpHttpHub ? lpHttpHub->Request(item->sURL, item, item->iHubNumber, 0, 1, 0) : nullptr;
    if (stub) {
        item->HoldHttpStub(stub);
        return;
    }
    // No hub, or the hub refused it (its line said why): it fails like a
    // transfer would.
    if (!lpHttpHub) ZQX_DPF(4, "No HTTP hub for: %S", ZQXHttpUtils::LogSafeURL(item->sURL));
    item->OnHttpError(nullptr);
}

void ZQXGenFileLoader::SweepLoading() {
    int examined = 0;
    for (ZQXGenFileStubItem* item = iLoading.First(); item && examined < kLoadingSweep;
         item = iLoading.Next(), ++examined) {
        if (item->bDone || item->bCancelled) Recycle(item);
    }
}
