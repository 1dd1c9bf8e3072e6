#include <js/Array.h>

#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXGenScriptHost.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXOSKit.h"
#include "ZQXStream.h"
#include "ZQXUnpackJobs.h"
#include "ZQXXML.h"
#include "ZQXZip.h"

namespace {

const unsigned kAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

// A package's description is a few lines; a larger one is not read, so the
// list never parses megabytes on the engine thread.
constexpr int kDescriptionBytes = 1 << 20;

// Parses the unpacked description at path: 0 parsed, 1 too large (logged),
// -1 when it is missing or cannot be read.
int ParseDescription(ZQXXMLDocument* doc, const ZQXString& path, const ZQXString& base) {
    ZQXStream* file = ZQXStream::Create(path, 0);
    if (!file) return -1;
    const int size = file->Seek(0, 2) == 0 ? file->Tell() : -1;
    file->Close();
    if (size < 0) return -1;
    if (size > kDescriptionBytes) {
        zqxJSLogLine(ZQXString("Widget description above 1 MiB not read: ") + base);
        return 1;
    }
    return doc->ParseFmTextFile(path);
}

// A package is unpacked on the engine thread while the script waits for the
// list, so only one that unpacks quickly is taken: its directory must
// declare few entries, few bytes, and no more than kMaxRatio times its
// packed size once it is past kRatioFloor bytes (a small file may pack
// well). Anything else is refused before a byte is written.
constexpr uint32_t kMaxEntries = 1024;
constexpr uint64_t kMaxUnpackedBytes = uint64_t(32) << 20;
constexpr uint64_t kMaxRatio = 100;
constexpr uint64_t kRatioFloor = uint64_t(1) << 20;

// Why the package at path may not be unpacked now, or null when it may.
const char* RefusalOf(const ZQXString& path) {
    ZQXZip::Contents c;
    if (ZQXZip::Survey(path, c) != 0) return "not a readable archive";
    if (c.entries > kMaxEntries) return "more than 1024 entries";
    if (c.unpackedBytes > kMaxUnpackedBytes) return "unpacks to more than 32 MiB";
    if (c.unpackedBytes > kRatioFloor && c.unpackedBytes > c.packedBytes * kMaxRatio)
        return "unpacks to more than 100 times its size";
    return nullptr;
}

// Unpacks the package into its folder now, unless it is refused (logged).
// An unpacking of the same folder under way elsewhere stops first, so the
// two never write one folder at once.
void UnpackNow(const ZQXString& package, const ZQXString& folder, const ZQXString& base) {
    if (const char* refusal = RefusalOf(package)) {
        zqxJSLogLine(ZQXString("Widget package not unpacked: ") + base + ZQXString(" (") + ZQXString(refusal) +
                     ZQXString(")"));
        return;
    }
    ZQXUnpackJobs::Shared().Stop(folder);
    ZQXOSKit::MkDir(folder);
    ZQXZip::UnzipFileToFolder(package, folder);
}

// The "config" object of one package. When its unpacked "config.xml" is
// missing or unreadable, the package is unpacked again first, so a script
// that lists the packages finds a new package's files at once. Null when
// there is none.
JSObject* PackageConfig(JSContext* cx, const ZQXString& folder, const ZQXString& entry,
                        const ZQXString& base) {
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    const ZQXString description = folder * base * ZQX_T("config.xml");
    int parsed = ParseDescription(doc, description, base);
    if (parsed < 0) {
        UnpackNow(folder * entry, folder * base, base);
        parsed = ParseDescription(doc, description, base);
    }
    JSObject* result = nullptr;
    ZQXXMLNode* first = parsed == 0 ? doc->GetRootNode()->GetChild() : nullptr;
    if (first) {
        JS::RootedObject obj(cx, JS_NewPlainObject(cx));
        if (obj && ParseXMLNode(cx, obj, first) == 0) result = obj;
    }
    doc->Release();
    return result;
}

} // namespace

int zqxIsPlainPackageName(const ZQXString& name) {
    const unsigned short* p = *name;
    int n = name.Len();
    if (n == 0 || name == ZQX_T(".") || name == ZQX_T("..")) return 0;
    for (int i = 0; i < n; ++i)
        if (p[i] == '/' || p[i] == '\\' || p[i] == '@' || p[i] == ':' || p[i] < 0x20 || p[i] == 0x7F)
            return 0;
    return 1;
}

// getWidgetList(): [{name, config}, ...] for the ".uwp" packages of the
// widget folder, in listing order.
bool zqxJSGetWidgetList(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSThisEngine(cx, args);
    JS::RootedObject list(cx, JS::NewArrayObject(cx, 0));
    if (!list) return zqxJSReportPending(cx), true;
    args.rval().setObject(*list);
    if (!engine) return true;
    const ZQXString& folder = engine->GetWidgetPath();
    ZQXFindFile* find = ZQXOSKit::FindFirst(folder * ZQX_T("*.uwp"), 2);
    uint32_t index = 0;
    JS::RootedObject item(cx), config(cx);
    JS::RootedString name(cx);
    for (int more = find ? 1 : 0; more; more = find->FindNext() == 0) {
        ZQXString entry = find->Name();
        if (entry == ZQX_T(".") || entry == ZQX_T("..")) continue;
        ZQXString base = entry.GetFileNameNoExt();
        item = JS_NewPlainObject(cx);
        name = item ? zqxJSNewString(cx, base) : nullptr;
        if (!name || !JS_DefineElement(cx, list, index++, item, kAttrs) ||
            !JS_DefineProperty(cx, item, "name", name, kAttrs)) {
            zqxJSReportPending(cx);
            break;
        }
        config = PackageConfig(cx, folder, entry, base);
        if (config && !JS_DefineProperty(cx, item, "config", config, kAttrs)) zqxJSReportPending(cx);
    }
    if (find) find->Close();
    return true;
}

// removeWidget(name): deletes the package file and its unpacked folder.
// Only a plain package name is taken: anything that could name a path
// outside the widget folder (or the folder itself) does nothing.
bool zqxJSRemoveWidget(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSThisEngine(cx, args);
    if (!engine || args.length() < 1) return true;
    const ZQXString name = zqxJSArgText(cx, args, 0);
    if (!zqxIsPlainPackageName(name)) {
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString("removeWidget refused the package name: ") + zqxJSShownText(name));
        return true;
    }
    // Installed widgets are the player's: a page from the web does not take them away.
    if (ZQXFileLoader* loader = engine->GetFileLoader(); loader && loader->IsRemoteApplication()) {
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString("removeWidget refused: ") + zqxJSShownText(name) +
                            ZQXString(": a remote application removes no installed widget"));
        return true;
    }
    const ZQXString& folder = engine->GetWidgetPath();
    // An unpacking still writing the package's folder stops first, so the
    // folder does not come back after it is removed.
    ZQXUnpackJobs::Shared().Stop(folder * name);
    ZQXOSKit::DeleteFile(folder * (name + ZQX_T(".uwp")));
    ZQXOSKit::RmDir(folder * name);
    return true;
}
