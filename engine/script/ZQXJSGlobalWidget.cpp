#include <js/Array.h>

#include <string>

#include "ZQXEngine.h"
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

// The description straight from the package file, while the package
// unpacks on a thread of its own. 0 parsed, 1 too large, -1 none.
int ParsePackedDescription(ZQXXMLDocument* doc, const ZQXString& package, const ZQXString& base) {
    std::string text;
    const int read = ZQXZip::ReadFile(package, "config.xml", kDescriptionBytes, text);
    if (read == -2) {
        zqxJSLogLine(ZQXString("Widget description above 1 MiB not read: ") + base);
        return 1;
    }
    if (read != 0) return -1;
    ZQXString unicode;
    unicode.FromText8(text.data(), static_cast<int>(text.size()));
    return doc->ParseFmText(unicode);
}

// The "config" object of one package. When its unpacked "config.xml" is
// missing or unreadable, the package is unpacked again, off the engine
// thread, and the description is read from the package file meanwhile: the
// answer is the same as after unpacking, without waiting for it. Null when
// there is none.
JSObject* PackageConfig(JSContext* cx, const ZQXString& folder, const ZQXString& entry,
                        const ZQXString& base) {
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    int parsed = ParseDescription(doc, folder * base * ZQX_T("config.xml"), base);
    if (parsed < 0) {
        ZQXUnpackJobs::Shared().Start(folder * entry, folder * base);
        parsed = ParsePackedDescription(doc, folder * entry, base);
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
    ZQXString name;
    zqxJSVAL2String(cx, args[0], name);
    if (!zqxIsPlainPackageName(name)) {
        zqxJSReportError(cx, ZQXString("removeWidget refused the package name: ") + name);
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
