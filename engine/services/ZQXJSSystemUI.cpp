/*
 * Gives scripts the interface and resource side of System: snapshots and fades, downloads,
 * mirroring, resource locks, fonts and object copies. Most calls convert their arguments and pass
 * them to the ZQXUIEnv or ZQXResLib of the engine, and do nothing when that is absent. download
 * has the longest path: it reads the addresses and targets from script arrays, confines the
 * targets to writable folders and only then starts a download item. A native function returns
 * false only where the script run has to stop, as when reading a list was cut short or a copy
 * failed.
 */
#include <cstdint>

#include <js/Array.h>
#include <js/Conversions.h>

#include "ZQXArrays.h"
#include "ZQXDebug.h"
#include "ZQXDownloadItem.h"
#include "ZQXEngine.h"
#include "ZQXFolderGuard.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXJSSystem.h"
#include "ZQXJSUIItem.h"
#include "ZQXResLib.h"
#include "ZQXUIEnv.h"
#include "ZQXWritableFolders.h"
#include "ZQXJSEnding.h"

namespace {

ZQXUIEnv* UIEnv(JSContext* cx) {
    ZQXEngine* engine = zqxJSEngine(cx);
    return engine ? engine->GetUIEnv() : nullptr;
}

// The string elements of an array value, in order; other elements and
// other values add nothing. False when the script run was ended meanwhile;
// kept false when the list could not be kept for want of memory.
bool ReadStrings(JSContext* cx, JS::HandleValue v, ZQXStrings& out, bool& kept) {
    // Reset on each call, so a caller that reads two lists must test kept after the first before
    // reading the second.
    kept = true;
    bool isArray = false;
    if (!v.isObject() || !JS::IsArrayObject(cx, v, &isArray) || !isArray) return true;
    JS::RootedObject array(cx, &v.toObject());
    return zqxJSEachElement(cx, array, {"download list"}, [&](uint32_t i, JS::HandleValue item) {
        // Returning true here means "go on": an element that is no string, or an address that is
        // too long, is skipped and the walk continues.
        if (!item.isString() || zqxJSURLTooLong(cx, item, "System.download")) return true;
        if (out.TryAddItem(zqxJSText(cx, item)) >= 0) return true;
        // Clears kept and stops the walk at once, so the caller can tell a list cut short from a
        // complete one.
        return kept = zqxJSListRefused("download list", i);
    });
}

// Download targets ("res://", relative or absolute) must stay in the
// engine's writable folders once mapped to a path; one that does not drops
// every target, so the batch only fills the cache.
void ConfineTargets(ZQXEngine* engine, ZQXStrings& targets) {
    ZQXFolderGuard guard;
    zqxWritableFolders(engine, guard);
    for (int i = 0; i < targets.Num(); ++i) {
        const ZQXString mapped = ZQXDownloadItem::MapTarget(engine, targets[i]);
        // A target that maps to an empty path is treated like one outside the folders.
        if (!mapped.Len() || guard.CheckResolved(mapped) != 0) {
            ZQX_DPF(6, "download: target outside the writable folders refused: %S", targets[i]);
            // One bad target among three removes all three, not just its own entry, so no address
            // can end up paired with another one's target. The message above needs targets[i] and
            // so must come before Free, and the loop must end here because the list is now empty.
            targets.Free();
            return;
        }
    }
}

} // namespace

bool ZQXJSSystem::snapShotItem(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXUIEnv* env = UIEnv(cx);
    // An object that is no item snaps nothing and answers "" (as before).
    if (!env || !zqxJSArgObject(args, 0)) return true;
    // The object test above is about script objects in general; this step looks for the native
    // item behind it.
    auto item = zqxJSNativeArg<ZQXUIItem>(args, 0);
    if (JSString* s = zqxJSNewString(cx, env->SnapShotItem(item))) args.rval().setString(s);
    return true;
}

bool ZQXJSSystem::fadeImage(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXUIEnv* env = UIEnv(cx);
    if (!env || args.length() < 1) return true;
    env->FadeImage(zqxJSArgText(cx, args, 0), zqxJSArgUint(cx, args, 1), zqxJSArgUint(cx, args, 2));
    return true;
}

// Arguments are the address array, callback, "this" object and an optional target array. The
// answer is the download's script object, or null when none was started.
bool ZQXJSSystem::download(JSContext* cx, unsigned argc, JS::Value* vp) {
    return zqxJSCallWith(cx, argc, vp, [](JSContext* cx, const JS::CallArgs& args) {
        args.rval().setNull();
        ZQXEngine* engine = zqxJSEngine(cx);
        // Null, not undefined, whatever stops it: the answer scripts test for.
        if (!zqxJSNativeOf<ZQXSystem>(args.thisv()) || !engine || args.length() < 1) return true;
        if (ZQXJSEnding::Refused("System.download")) return true;
        ZQXStrings urls, targets;
        bool kept = true;
        // False is passed on because the script run has ended, whereas a list that could not be
        // kept just leaves the null answer in place.
        if (!ReadStrings(cx, zqxJSArgValue(args, 0), urls, kept)) return false;
        if (!kept || urls.Num() == 0) return true;
        // A missing callback becomes null rather than undefined. Callback and "this" object are
        // rooted because reading the targets below can allocate and so start a garbage collection.
        JS::RootedValue callback(cx, args.length() >= 2 ? zqxJSArgValue(args, 1).get() : JS::NullValue());
        JS::RootedObject thisObj(cx, zqxJSArgObject(args, 2));
        if (args.length() >= 4 && !ReadStrings(cx, zqxJSArgValue(args, 3), targets, kept)) return false;
        if (!kept) return true;
        // Must run before NewDownload, which receives the targets as they are left here. An empty
        // list is fine and means no files beyond the cache.
        ConfineTargets(engine, targets);
        ZQXUIEnv* env = engine->GetUIEnv();
        ZQXDownloadSystem* downloads = env ? env->GetDownloadSystem() : nullptr;
        if (!downloads) return true;
        ZQXDownloadItem* item =
            downloads->NewDownload(urls, targets, static_cast<long>(callback.get().asRawBits()), thisObj);
        // Without an item, or without a script object for it, the null set at the start remains.
        if (JSObject* obj = item ? item->GetJSObject() : nullptr) args.rval().setObject(*obj);
        return true;
    });
}

bool ZQXJSSystem::getMirror(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXUIEnv* env = UIEnv(cx);
    // Answers 0 when there is no UI environment, so scripts get a number in either case.
    args.rval().setInt32(env ? env->GetMirror() : 0);
    return true;
}

bool ZQXJSSystem::setMirror(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXUIEnv* env = UIEnv(cx);
    if (env && args.length() >= 1) env->SetMirror(zqxJSArgIntOr(cx, args, 0, 0));
    return true;
}

bool ZQXJSSystem::cleanRes(JSContext*, unsigned argc, JS::Value* vp) {
    zqxJSArgs(argc, vp);
    return true;
}

bool ZQXJSSystem::lockRes(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    ZQXResLib* res = engine ? engine->GetResLib() : nullptr;
    if (!res || args.length() < 1 || zqxJSArgURLTooLong(cx, args, 0, "System.lockRes")) return true;
    int abc[3] = {0, 0, 0};
    for (unsigned i = 1; i < 4; ++i)
        abc[i - 1] = zqxJSArgScriptInt(cx, args, i, 0);
    ZQXResStub* stub = res->LoadRes(zqxJSArgText(cx, args, 0), nullptr, static_cast<unsigned long>(abc[0]),
                                    static_cast<unsigned long>(abc[1]), abc[2], 0);
    // Only a resource that could be loaded is locked.
    if (stub) res->LockRes(stub);
    return true;
}

bool ZQXJSSystem::unlockRes(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    ZQXResLib* res = engine ? engine->GetResLib() : nullptr;
    if (!res || args.length() < 1) return true;
    // Looks the resource up with FindRes instead of LoadRes, so unlocking something that is not
    // there does not load it first.
    if (ZQXResStub* stub = res->FindRes(zqxJSArgText(cx, args, 0))) res->UnlockRes(stub);
    return true;
}

// Arguments are slot, file, first, face, style and size. All are read before LoadCutomFont is
// called, so a bad one leaves the slot's font as it was.
bool ZQXJSSystem::loadFont(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXUIEnv* env = UIEnv(cx);
    int slot = 0, first = 0, size = 0;
    ZQXString file, face, style, word;
    if (!env || !zqxJSArgScriptIntIf(cx, args, 0, slot) || !zqxJSArgStringIf(cx, args, 1, file) ||
        !zqxJSArgScriptIntIf(cx, args, 2, first) || !zqxJSArgStringIf(cx, args, 3, face) ||
        !zqxJSArgStringIf(cx, args, 4, style))
        return true;
    // The size is a pixel count or a word ("tiny", "small", "large"): a word
    // is read as one, never first refused as a number.
    if (!zqxJSArgStringIf(cx, args, 5, word)) {
        if (!zqxJSArgScriptIntIf(cx, args, 5, size)) return true;
    } else {
        word = word.ToLowerCase();
        // Only the first letter of the size word counts: "tiny" gives 10 and "large" 20. "small"
        // gives 14 on a screen wider than 240 and 12 otherwise, so a width of exactly 240 gets 12.
        // An empty or unknown word gives 16.
        const unsigned short c = word.Len() > 0 ? *word(0) : 0;
        size = c == 't' ? 10 : c == 's' ? (env->GetScreenWidth() > 240 ? 14 : 12) : c == 'l' ? 20 : 16;
    }
    face = face.ToLowerCase();
    const unsigned short f = face.Len() > 0 ? *face(0) : 0;
    // The face too goes by its first letter, lower-cased above: m gives 2, p gives 4, and anything
    // else, an empty text included, gives 1.
    const unsigned long faceCode = f == 'm' ? 2 : f == 'p' ? 4 : 1;
    style = style.ToLowerCase();
    unsigned long styleBits = 0;
    // The letters are looked for anywhere in the text and their bits add up: "b" gives 1, "bi"
    // gives 3 and "biu" gives 7.
    if (style.IndexOf(ZQX_T("b")) >= 0) styleBits |= 1;
    if (style.IndexOf(ZQX_T("i")) >= 0) styleBits |= 2;
    if (style.IndexOf(ZQX_T("u")) >= 0) styleBits |= 4;
    env->LoadCutomFont(slot, file, first, faceCode, styleBits, size);
    return true;
}

bool ZQXJSSystem::getFontName(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXUIEnv* env = UIEnv(cx);
    int slot = 0;
    // Slots 0 to 4 are valid. Others are turned away before GetCutomFont is asked, and no name is
    // returned.
    if (!env || !zqxJSArgScriptIntIf(cx, args, 0, slot) || slot < 0 || slot > 4) return true;
    if (ZQXString* name = env->GetCutomFont(slot))
        if (JSString* s = zqxJSNewString(cx, *name)) args.rval().setString(s);
    return true;
}

bool ZQXJSSystem::cloneObject(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (args.length() < 1) return true;
    JS::RootedObject src(cx, zqxJSArgObject(args, 0));
    // A value that is no object needs no copy and is returned as it is, so cloning 5 gives 5.
    if (!src) {
        args.rval().set(zqxJSArgValue(args, 0));
        return true;
    }
    JS::RootedObject clone(cx);
    if (!zqxDeepCloneJSObj(cx, src, &clone)) return false; // too deep (thrown), or stopped by the time limit
    if (clone) args.rval().setObject(*clone);
    return true;
}
