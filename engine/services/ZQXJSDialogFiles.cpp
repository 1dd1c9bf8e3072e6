// "takePhoto", "openFile" and "record": dialogs whose outcome is a file,
// handed to a script callback as a file result object.
#include <js/Array.h>

#include "ZQXApp.h"
#include "ZQXAppContext.h"
#include "ZQXDate.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXGuestPartition.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSDialog.h"
#include "ZQXMath.h"
#include "ZQXRecorder.h"
#include "ZQXStream.h"

namespace {

// Scripts can list these properties but not assign to them. JSPROP_PERMANENT is left out, so they
// can still be deleted.
const unsigned kResultAttrs = JSPROP_ENUMERATE | JSPROP_READONLY;

// The size is the position reached after moving to the end of the stream. A file that does not
// open and a negative position both give 0, so a script cannot tell an unreadable file from an
// empty one.
int FileSize(const ZQXString& path) {
    ZQXStream* in = ZQXStream::Create(path, 0);
    if (!in) return 0;
    in->Seek(0, 2);
    const int size = in->Tell();
    in->Close();
    return size > 0 ? size : 0;
}

// The format needs exactly one integer slot: with 1234, "photo%d.jpg" becomes photo1234.jpg. The
// engine is used unchecked, so callers must have tested it first.
ZQXString TempFile(ZQXEngine* engine, const unsigned short* format) {
    ZQXString name;
    name.Format(format, ZQXJSDialog::RandomNumber());
    return engine->TempFile(name);
}

} // namespace

// Nothing is kept here between calls: the seed is the current time cut to its low 32 bits, so a
// time of 4294967301 gives 5.
int ZQXJSDialog::RandomNumber() {
    int seed = static_cast<int>(static_cast<uint32_t>(ZQXDate::NowTime()));
    return ZQXMath::Rand(seed);
}

// Builds the object a file dialog hands to its callback. Null means that a JS call failed on the
// way; the dialogs then report the pending exception and pass null to the callback instead.
JSObject* ZQXJSDialog::FileResult(JSContext* cx, const ZQXString& path, int withName) {
    // The player chose or made this file: the page may read it (a picked
    // file may lie outside the application's folders).
    if (ZQXEngine* engine = zqxJSEngine(cx))
        if (ZQXFileLoader* loader = engine->GetFileLoader()) loader->AllowChosenFile(path);
    ZQXString url;
    url.Format(ZQX_T("file://%s"), *path);
    // A guest names its files from the top of its own folder, never by a
    // path of the machine.
    if (const ZQXAppContext* guest = ZQXGuestPartition::Guest(zqxJSEngine(cx))) {
        // A path with no guest form leaves the url empty, so the machine's path built above does
        // not reach the guest.
        const ZQXString shown = ZQXGuestPartition::Shown(*guest, path);
        url = shown.Len() > 0 ? ZQXString(ZQX_T("file:///")) + shown : ZQXString();
    }
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    // Each step leans on the one before: without an object no string is made, and the single test
    // below catches both failures.
    JS::RootedString value(cx, obj ? zqxJSNewString(cx, url) : nullptr);
    if (!value || !JS_DefineProperty(cx, obj, "value", value, kResultAttrs)) return nullptr;
    if (withName) {
        JS::RootedString name(cx, zqxJSNewString(cx, path.GetFileName()));
        if (!name || !JS_DefineProperty(cx, obj, "filename", name, kResultAttrs)) return nullptr;
    }
    if (!JS_DefineProperty(cx, obj, "filesize", FileSize(path), kResultAttrs)) return nullptr;
    return obj;
}

// The callback sits at argument i and its "this" object at i + 1, with the global object standing
// in when none is given. Without a callback the outcome is dropped silently.
void ZQXJSDialog::CallBack(JSContext* cx, const JS::CallArgs& args, unsigned i, JS::HandleValue arg) {
    JSObject* callback = zqxJSArgFunction(args, i);
    if (!callback) return;
    JSObject* self = zqxJSArgObject(args, i + 1);
    JS::RootedObject thisObj(cx, self ? self : JS::CurrentGlobalOrNull(cx));
    JS::RootedValue fn(cx, JS::ObjectValue(*callback));
    JS::RootedValue ignored(cx);
    zqxJSCall(cx, thisObj, fn, JS::HandleValueArray(arg), &ignored);
}

// The callback is argument 0. It runs before takePhoto returns, and also when no photo was made,
// with null.
bool ZQXJSDialog::takePhoto(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    ZQXApp* app = engine ? engine->GetApp() : nullptr;
    if (!app) return true;
    ZQXString path = TempFile(engine, ZQX_T("photo%d.jpg"));
    JS::RootedValue result(cx, JS::NullValue());
    if (app->TakePhoto(path) > 0) {
        // A failed result is reported before CallBack runs, so the script still gets its answer.
        if (JSObject* obj = FileResult(cx, path, 1))
            result.setObject(*obj);
        else
            zqxJSReportPending(cx);
    }
    CallBack(cx, args, 0, result);
    return true;
}

// Takes title, filter array, callback and "this" object, in that order. Without an app nothing is
// shown and the callback is not run.
bool ZQXJSDialog::openFile(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXApp* app = zqxJSEngine(cx) ? zqxJSEngine(cx)->GetApp() : nullptr;
    if (!app) return true;
    const ZQXString title = zqxJSArgText(cx, args, 0);
    ZQXStrings filters;
    JS::RootedObject array(cx, zqxJSArgArray(cx, args, 1));
    bool kept = true;
    if (array && !zqxJSEachElement(cx, array, {"file filters"}, [&](uint32_t i, JS::HandleValue item) {
            ZQXString text;
            zqxJSVAL2String(cx, item, text);
            if (filters.TryAddItem(text) >= 0) return true;
            // The assignment is also the return value: a refused list clears kept and ends the
            // walk in one step.
            return kept = zqxJSListRefused("file filters", i);
        }))
        return false;
    if (!kept) return true; // no chooser shown
    ZQXString path;
    JS::RootedValue result(cx, JS::NullValue());
    if (app->OpenFile(title, filters, path) > 0) {
        if (JSObject* obj = FileResult(cx, path, 1))
            result.setObject(*obj);
        else
            zqxJSReportPending(cx);
    }
    CallBack(cx, args, 2, result);
    return true;
}

bool ZQXJSDialog::record(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    ZQXApp* app = engine ? engine->GetApp() : nullptr;
    if (!app) return true;
    const ZQXString title = zqxJSArgText(cx, args, 0);
    const int duration = zqxJSArgIntOr(cx, args, 1, 6000);
    ZQXString path = TempFile(engine, ZQX_T("audio%d.amr"));
    // Declared outside the block because the answer is needed after the recorder has gone. The
    // block must close before FileResult runs, or filesize would be measured on a file not yet
    // written.
    int accepted = 0;
    {
        // The recorder writes the file when it goes.
        ZQXRecordToFile recorder(path, engine->GetAudioRecorder());
        recorder.StartRecord();
        // Recording lasts as long as this call: it starts just before and stops once the progress
        // dialog has answered.
        accepted = app->Progress(title, duration);
        recorder.StopRecord();
    }
    JS::RootedValue result(cx, JS::NullValue());
    if (accepted > 0) {
        // A recording passes 0 for withName, so unlike a photo or a picked file its result has no
        // "filename".
        if (JSObject* obj = FileResult(cx, path, 0))
            result.setObject(*obj);
        else
            zqxJSReportPending(cx);
    }
    CallBack(cx, args, 2, result);
    return true;
}
