/*
 * Confines a guest page to a folder of its own. Enter builds that folder's tree and marks the
 * application context as a guest; Guest then tells callers whether the confinement applies.
 * Resolve turns a name given by the page into a path below the guest's save folder or refuses it,
 * and Shown goes the other way for display.
 */
#include "ZQXGuestPartition.h"

#include "ZQXAppContext.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXFolderGuard.h"
#include "ZQXOSKit.h"

namespace {

const char kOtherScheme[] =
    "names nothing for a page from a public address: only its own folder's files (plain names, file://)";
const char kOutside[] = "leaves the page's own folder";
const char kLinkOut[] = "leads out of the page's own folder through a link";

} // namespace

void ZQXGuestPartition::Enter(ZQXEngine* engine) {
    ZQXAppContext* context = engine ? engine->GetAppContext() : nullptr;
    if (!context) return;
    ZQXFileLoader* loader = engine->GetFileLoader();
    // The site's name as its temp files already carry it: a digest of its
    // jar key, so no host spelling names a folder.
    const ZQXString site = loader ? loader->OwnFilePrefix() : ZQXString();
    const ZQXString documents = ZQXFolderGuard::Lexical(engine->GetSavePath()).GetFilePath();
    ZQXString folder;
    if (site.Len() > 0 && documents.Len() > 0) {
        folder = documents * ZQXString(ZQX_T("guests")) * site;
        ZQXOSKit::MkDir(documents * ZQXString(ZQX_T("guests")));
        ZQXOSKit::MkDir(folder);
        // Parents come before children: "save" has to exist when "save/temp" is made.
        for (const char* kind : {"save", "save/temp", "cache", "fonts"})
            ZQXOSKit::MkDir(folder * ZQXString(kind));
        const ZQXString cache = folder * ZQXString(ZQX_T("cache"));
        for (int i = 0; i < 32; ++i) {
            // Two digits name each cache subfolder, "00" to "31": 17 gives '1' and '7'.
            const char digits[3] = {static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10), 0};
            ZQXOSKit::MkDir(cache * ZQXString(digits));
        }
    }
    // Without a folder the guest still names nothing of the player's.
    context->BecomeGuest(folder);
}

const ZQXAppContext* ZQXGuestPartition::Guest(ZQXEngine* engine) {
    const ZQXAppContext* context = engine ? engine->GetAppContext() : nullptr;
    return context && context->IsGuest() ? context : nullptr;
}

// An empty result means refusal, and only then is the reason written to why, which may be null.
ZQXString ZQXGuestPartition::Resolve(const ZQXAppContext& guest, const ZQXString& name, const char** why) {
    const auto refused = [why](const char* reason) {
        if (why) *why = reason;
        return ZQXString();
    };
    ZQXString rest = name;
    if (rest.StartWith(ZQX_T("file://"))) {
        rest = rest.Mid(7, 0x40000000);
        for (const unsigned short* cut : {ZQX_T("?"), ZQX_T("#")}) {
            const int at = rest.IndexOf(cut, 0);
            if (at >= 0) rest = rest.Left(at);
        }
    } else if (rest.IndexOf(ZQX_T("://")) >= 0) {
        return refused(kOtherScheme);
    }
    const ZQXString save = guest.GuestFolder("save");
    if (save.Len() == 0) return refused(kOutside);
    // "/" is the top of its folder: an absolute name is one of its own.
    int start = 0;
    while (start < rest.Len() && (*rest)[start] == '/')
        ++start;
    rest = rest.Mid(start, 0x40000000);
    const ZQXString top = ZQXFolderGuard::Lexical(save);
    if (rest.Len() == 0) return top;
    ZQXString rel;
    // The first check works on the name's text and yields the relative part. The second looks at
    // where the path really leads, since a link inside the folder can point out of it.
    if (ZQXFolderGuard::Below(top, top * rest, &rel) != 0) return refused(kOutside);
    const ZQXString path = top * rel;
    if (ZQXFolderGuard::ResolvedBelow(top, path) != 0) return refused(kLinkOut);
    return path;
}

ZQXString ZQXGuestPartition::TempFolder(const ZQXAppContext& guest) {
    const ZQXString save = guest.GuestFolder("save");
    return save.Len() > 0 ? save * ZQXString(ZQX_T("temp")) : ZQXString();
}

// Both paths take the same lexical form before they are compared; a path outside the save folder
// gives an empty text.
ZQXString ZQXGuestPartition::Shown(const ZQXAppContext& guest, const ZQXString& path) {
    ZQXString rel;
    if (ZQXFolderGuard::Below(ZQXFolderGuard::Lexical(guest.GuestFolder("save")),
                              ZQXFolderGuard::Lexical(path), &rel) == 0)
        return rel;
    return ZQXString();
}
