/*
 * Gives scripts a WidgetUtil object that finds, deletes, copies and moves files, makes file
 * objects and reports the position. A name from a script is first made a full path by ScriptPath,
 * then passed through the file loader by ReadablePath, and a change to the disk also needs
 * Writable to agree. An empty path stands for a refusal along that way, so the functions test the
 * length before they act. The script functions return true even when they refuse or fail, so the
 * calling script carries on without an exception.
 */
#include "ZQXWidgetJS.h"

#include <js/Array.h>
#include <js/Date.h>

#include <filesystem>
#include <string>

#include "ZQXAppContext.h"
#include "ZQXAppRights.h"
#include "ZQXCallDoor.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXFolderGuard.h"
#include "ZQXGuestPartition.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSOwned.h"
#include "ZQXJSSystem.h"
#include "ZQXOSKit.h"
#include "ZQXStream.h"
#include "ZQXWritableFolders.h"

// An owning class: collecting the object closes its file.
const JSClass ZQXWidgetJS::kFileClass =
    ZQXJS_OWNING_CLASS("File", (kZQXJSOwnedOps<ZQXWidgetFile, ZQXWidgetJS::kFileClass>));

namespace {

const unsigned kAttrs = ZQXWidgetJS::kAttrs;

// Declared ahead because the tables below take their addresses, while the bodies need the path
// helpers further down.
bool getFile(JSContext* cx, unsigned argc, JS::Value* vp);
bool findFiles(JSContext* cx, unsigned argc, JS::Value* vp);
bool deleteFile(JSContext* cx, unsigned argc, JS::Value* vp);
bool copyFile(JSContext* cx, unsigned argc, JS::Value* vp);
bool moveFile(JSContext* cx, unsigned argc, JS::Value* vp);
bool getPositionInfo(JSContext* cx, unsigned argc, JS::Value* vp);

// WidgetUtil's functions in their order: the file functions, the file
// object's methods (kFileFS), the position.
// The rows that name files run behind the rights table's door.
constexpr char kGetFile[] = "WidgetUtil.getFile", kFindFiles[] = "WidgetUtil.findFiles",
               kDeleteFile[] = "WidgetUtil.deleteFile", kCopyFile[] = "WidgetUtil.copyFile",
               kMoveFile[] = "WidgetUtil.moveFile";
const JSFunctionSpec kFilesFS[] = {ZQXJS_FN_DOOR("getFile", kGetFile, getFile, kAttrs),
                                   ZQXJS_FN_DOOR("findFiles", kFindFiles, findFiles, kAttrs),
                                   ZQXJS_FN_DOOR("deleteFile", kDeleteFile, deleteFile, kAttrs),
                                   ZQXJS_FN_DOOR("copyFile", kCopyFile, copyFile, kAttrs),
                                   ZQXJS_FN_DOOR("moveFile", kMoveFile, moveFile, kAttrs),
                                   JS_FS_END};
const JSFunctionSpec kPositionFS[] = {ZQXJS_FN_ATTRS("getPositionInfo", getPositionInfo, kAttrs), JS_FS_END};

} // namespace

// Answers 0 when path may be changed and -1 when not, reporting a refusal under the name in door.
// The folder list is built afresh from the engine on each call, so a change to it counts at once.
// Without an engine there are no folders to compare with, and the answer is -1.
int ZQXWidgetJS::Writable(JSContext* cx, const ZQXString& path, const char* door) {
    ZQXEngine* engine = zqxJSEngine(cx);
    if (!engine) return -1;
    ZQXFolderGuard guard;
    zqxWritableFolders(engine, guard);
    if (guard.CheckResolved(path) == 0) return 0;
    // The refusal is already settled here; this second test only picks the wording. A path that
    // passes Check but failed CheckResolved looks right as written, so a link must have led it
    // out.
    const char* why = guard.Check(path) == 0 ? "a link in it leads outside the writable folders"
                                             : "outside the writable folders (save, cache, temp; "
                                               "the resource folder is read-only)";
    zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                    ZQXString(door) + ZQXString(" refused: ") + zqxJSShownText(path) + ZQXString(": ") +
                        ZQXString(why));
    return -1;
}

namespace {

// The bytes of the file or tree at path, or -1 when it holds a link (which
// could lead anywhere), is not there, or passes max bytes.
int64_t CopyableBytes(const ZQXString& path, int64_t max) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Room for three bytes per character, the most a 16-bit unit needs in UTF-8, and one more: a
    // path of 10 characters gets 31 bytes, then shrinks to the length ToText8 returns.
    std::string utf8(static_cast<size_t>(path.Len()) * 3 + 1, '\0');
    utf8.resize(static_cast<size_t>(path.ToText8(&utf8[0], 0)));
    const fs::path top(utf8);
    // symlink_status looks at the link itself. Plain status would follow it and describe its
    // target, and the link test below could not succeed.
    const fs::file_status st = fs::symlink_status(top, ec);
    if (ec || fs::is_symlink(st) || !fs::exists(st)) return -1;
    if (!fs::is_directory(st)) {
        const auto n = fs::file_size(top, ec);
        // A file of exactly max bytes still passes; one byte more gives -1.
        return ec || static_cast<int64_t>(n) > max ? -1 : static_cast<int64_t>(n);
    }
    int64_t total = 0;
    // An error on opening or stepping through the folder sets ec, which ends the loop and turns
    // the result into -1 at the return.
    for (fs::recursive_directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status s = it->symlink_status(ec);
        if (ec || fs::is_symlink(s)) return -1;
        if (fs::is_regular_file(s)) total += static_cast<int64_t>(it->file_size(ec));
        // Tested after each entry, so a huge tree is not walked to its end: with max 100, files of
        // 60 and 50 bytes stop the walk at 110.
        if (total > max) return -1;
    }
    return ec ? -1 : total;
}

} // namespace

// Puts a plain relative name under the engine's save folder. An empty path, one that starts with a
// slash and one with a scheme come back unchanged: "notes.txt" moves into the save folder,
// "/a/notes.txt" does not. It checks no rights, so callers follow it with ReadablePath or
// Writable.
ZQXString ZQXWidgetJS::ScriptPath(JSContext* cx, const ZQXString& path) {
    if (path.Len() == 0 || path.StartWith(ZQX_T("/")) || path.IndexOf(ZQX_T("://")) >= 0) return path;
    ZQXEngine* engine = zqxJSEngine(cx);
    // A guest's plain names are resolved in its partition, by the loader.
    if (ZQXGuestPartition::Guest(engine)) return path;
    return engine ? engine->GetSavePath() * path : path;
}

// The path to write to in a copy or move. ScriptPath leaves a guest's name unresolved, so that
// name must go through the loader to become a real path; others need only ScriptPath. The result
// may still lie anywhere, and the callers ask Writable about it.
ZQXString ZQXWidgetJS::TargetPath(JSContext* cx, const ZQXString& path, const char* door) {
    if (ZQXGuestPartition::Guest(zqxJSEngine(cx))) return ReadablePath(cx, path, door);
    return ScriptPath(cx, path);
}

// URLs of the local schemes map as the file loader maps them; a plain path
// (what findFiles hands out) is used as it is. Either way the loader's one
// check decides.
ZQXString ZQXWidgetJS::ReadablePath(JSContext* cx, const ZQXString& path, const char* door) {
    ZQXEngine* engine = zqxJSEngine(cx);
    ZQXFileLoader* loader = engine ? engine->GetFileLoader() : nullptr;
    // Without an engine or loader the path is empty, which callers take as refused.
    return loader ? loader->ReadablePath(path, door) : ZQXString();
}

namespace {

// On false the exception is still pending, and the caller has to report it.
bool DefineNumber(JSContext* cx, JS::HandleObject obj, const char* name, double value) {
    JS::RootedValue v(cx, JS::NumberValue(value));
    return JS_DefineProperty(cx, obj, name, v, kAttrs);
}

} // namespace

// Puts all three tables on one WidgetUtil object. The file methods are there too, though they work
// only with a file object as this. Null means a step failed and its exception was reported;
// InitClass turns that into -1.
JSObject* ZQXWidgetJS::InitFileClass(JSContext* cx, JS::HandleObject global) {
    JS::RootedObject util(cx, JS_DefineObject(cx, global, "WidgetUtil", nullptr, kAttrs));
    if (!util || !JS_DefineFunctions(cx, util, kFilesFS) || !JS_DefineFunctions(cx, util, kFileFS) ||
        !JS_DefineFunctions(cx, util, kPositionFS))
        return zqxJSReportPending(cx), nullptr;
    return util;
}

int ZQXWidgetJS::InitClass(JSContext* cx, JS::HandleObject global) {
    return InitFileClass(cx, global) ? 0 : -1;
}

// Makes the script object for a file without touching the disk: the file need not exist, and no
// stream is open until openFile. Null is returned after the error has been reported.
JSObject* ZQXWidgetJS::NewFile(JSContext* cx, const ZQXString& name, const ZQXString& path) {
    JS::RootedObject file(cx, JS_NewObject(cx, &kFileClass));
    if (!file) return zqxJSReportPending(cx), nullptr;
    // From here the script object owns the native part, so the early returns below leak nothing.
    zqxJSOwn(file, std::make_unique<ZQXWidgetFile>());
    JS::RootedString n(cx, zqxJSNewString(cx, name));
    // Tried only when the first string was made, so testing p alone covers both.
    JS::RootedString p(cx, n ? zqxJSNewString(cx, path) : nullptr);
    if (!p || !JS_DefineProperty(cx, file, "fileName", n, kAttrs) ||
        !JS_DefineProperty(cx, file, "filePath", p, kAttrs))
        return zqxJSReportPending(cx), nullptr;
    // The file's own methods (WidgetUtil's, called with the file as this),
    // not enumerated: the object still lists as its name and path.
    for (const JSFunctionSpec* f = kFileFS; f->name.string(); ++f)
        if (!JS_DefineFunction(cx, file, f->name.string(), f->call.op, f->nargs, JSPROP_READONLY | JSPROP_PERMANENT))
            return zqxJSReportPending(cx), nullptr;
    return file;
}

namespace {

// The path is stored as the script wrote it, unresolved and unchecked. openFile and findFiles
// resolve it when they use it, so holding a file object grants no access.
bool getFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXString path;
    if (!zqxJSArgStringIf(cx, args, 0, path)) return true;
    if (JSObject* file = ZQXWidgetJS::NewFile(cx, path.GetFileName(), path)) args.rval().setObject(*file);
    return true;
}

// Lists the files that match the filePath of its first argument and hands them to the onFilesFound
// function of this, before it returns. Without such a function no search is made. A refused
// pattern or one without matches still calls back, with an empty list.
bool findFiles(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!args.thisv().isObject()) return true;
    JS::RootedObject util(cx, &args.thisv().toObject());
    JS::RootedValue callback(cx);
    if (!JS_GetProperty(cx, util, "onFilesFound", &callback)) return zqxJSReportPending(cx), true;
    if (!callback.isObject() || !JS::IsCallable(&callback.toObject())) return true;
    JS::RootedObject file(cx, zqxJSArgObject(args, 0));
    if (!file) return true;
    JS::RootedValue filePath(cx);
    if (!JS_GetProperty(cx, file, "filePath", &filePath)) return zqxJSReportPending(cx), true;
    const ZQXString pattern = ZQXWidgetJS::ReadablePath(
        cx, ZQXWidgetJS::ScriptPath(cx, zqxJSText(cx, filePath)), "WidgetUtil.findFiles");
    // Both bounds count from 0 and are inclusive; left out, they take in everything.
    const int first = zqxJSArgScriptInt(cx, args, 1, 0), last = zqxJSArgScriptInt(cx, args, 2, 2147483647);

    JS::RootedObject found(cx, JS::NewArrayObject(cx, 0));
    if (!found) return zqxJSReportPending(cx), true;
    const ZQXString folder = pattern.GetFilePath();
    // A guest sees its files as named in its own folder, no path of the machine.
    const ZQXAppContext* guest = ZQXGuestPartition::Guest(zqxJSEngine(cx));
    uint32_t count = 0;
    if (ZQXFindFile* find = pattern.Len() ? ZQXOSKit::FindFirst(pattern, 0) : nullptr) {
        int number = 0;
        do {
            ZQXString name = find->Name();
            // In a do-while loop continue goes on to FindNext, so the dot entries are passed over
            // without using up a number.
            if (name == ZQX_T(".") || name == ZQX_T("..")) continue;
            if (number >= first) {
                const ZQXString path =
                    guest ? ZQXGuestPartition::Shown(*guest, folder * name) : folder * name;
                JS::RootedObject entry(cx, ZQXWidgetJS::NewFile(cx, name, path));
                // A failure ends the search but not the function: the entries gathered so far
                // still reach the callback.
                if (!entry || !JS_DefineElement(cx, found, count++, entry, JSPROP_ENUMERATE)) {
                    zqxJSReportPending(cx);
                    break;
                }
            }
            // With first 2 and last 4, entries 0 and 1 are only counted, 2, 3 and 4 are listed,
            // and the loop stops without fetching a sixth.
            if (number++ >= last) break;
        } while (find->FindNext() == 0);
        // Each break above lands here as well, so the search is closed on every way out of the
        // loop.
        find->Close();
    }
    JS::RootedValue list(cx, JS::ObjectValue(*found));
    JS::RootedValue ignored(cx);
    zqxJSCall(cx, util, callback, JS::HandleValueArray(list), &ignored);
    return true;
}

bool deleteFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (args.length() < 1) return true;
    // A page that may not reach a file (one served over the web) may not
    // delete it either; what it names is the file it reaches.
    const ZQXString path = ZQXWidgetJS::ReadablePath(
        cx, ZQXWidgetJS::ScriptPath(cx, zqxJSArgText(cx, args, 0)), "WidgetUtil.deleteFile");
    // The length test comes first, so a path the loader refused is not checked and reported a
    // second time.
    if (path.Len() > 0 && ZQXWidgetJS::Writable(cx, path, "WidgetUtil.deleteFile") == 0)
        ZQXOSKit::DeleteFile(path);
    return true;
}

bool copyFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (args.length() < 2) return true;
    // The source is confined like the target: a page must not copy files of
    // the machine into folders it can read and send.
    const ZQXString from = ZQXWidgetJS::ReadablePath(
        cx, ZQXWidgetJS::ScriptPath(cx, zqxJSArgText(cx, args, 0)), "WidgetUtil.copyFile");
    const ZQXString to = ZQXWidgetJS::TargetPath(cx, zqxJSArgText(cx, args, 1), "WidgetUtil.copyFile");
    // The tests run from left to right and stop at the first failure, so a refused source hides a
    // refused target and only one line is reported.
    if (from.Len() == 0 || to.Len() == 0 || ZQXWidgetJS::Writable(cx, from, "WidgetUtil.copyFile") != 0 ||
        ZQXWidgetJS::Writable(cx, to, "WidgetUtil.copyFile") != 0)
        return true;
    // Measured before anything is written, since the quota test below needs the full size in
    // advance.
    const int64_t bytes = CopyableBytes(from, ZQXWidgetJS::kMaxCopyBytes);
    // A source that is not there ends here too.
    if (bytes < 0) {
        ZQX_DPF(6, "WidgetUtil: %S holds a link or more than %d bytes: not copied", from,
                static_cast<int>(ZQXWidgetJS::kMaxCopyBytes));
        return true;
    }
    if (!ZQXAppRights::MayFill(zqxJSEngine(cx), bytes, "WidgetUtil.copyFile")) return true;
    ZQXOSKit::CopyFile(from, to, 1);
    return true;
}

// A move takes the source away from its folder, so the source needs write access just as the
// target does.
bool moveFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (args.length() < 2) return true;
    const ZQXString from = ZQXWidgetJS::ReadablePath(
        cx, ZQXWidgetJS::ScriptPath(cx, zqxJSArgText(cx, args, 0)), "WidgetUtil.moveFile");
    const ZQXString to = ZQXWidgetJS::TargetPath(cx, zqxJSArgText(cx, args, 1), "WidgetUtil.moveFile");
    if (from.Len() > 0 && to.Len() > 0 && ZQXWidgetJS::Writable(cx, from, "WidgetUtil.moveFile") == 0 &&
        ZQXWidgetJS::Writable(cx, to, "WidgetUtil.moveFile") == 0)
        ZQXOSKit::MoveFile(from, to);
    return true;
}

// Without an engine the object is still returned, holding the values a fresh info starts with.
bool getPositionInfo(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXPostionInfo info;
    if (ZQXEngine* engine = zqxJSEngine(cx)) engine->GetPositionInfo(info);
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    // The Date is built from iTime as milliseconds since 1970; TimeClip turns a value beyond the
    // range of a Date into an invalid date.
    JS::RootedObject date(cx, JS::NewDateObject(cx, JS::TimeClip(static_cast<double>(info.iTime))));
    if (!obj || !date || !DefineNumber(cx, obj, "accuracy", info.fAccuracy) ||
        !DefineNumber(cx, obj, "altitude", info.dAltitude) || !DefineNumber(cx, obj, "latitude", info.dLatitude) ||
        !DefineNumber(cx, obj, "longitude", info.dLongitude) ||
        !JS_DefineProperty(cx, obj, "timeStamp", date, kAttrs))
        return zqxJSReportPending(cx), true;
    // Set only once all the properties are in place, so a script does not see a half-filled
    // position.
    args.rval().setObject(*obj);
    return true;
}

} // namespace
