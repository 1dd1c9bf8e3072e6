/*
 * Turns a page's loaded text into a running page: the scripts before the body, the body's object
 * expression, then the scripts after it. ParseZML runs the first and evaluates the body, either at
 * once or through a helper thread; BodyEvaluated applies styles and keys and begins building the
 * items; RunPostScripts ends the load. Page script may start another load while it runs, so
 * iLoadSerial is compared afterwards and the older load gives up. The globals __Page and
 * __pagecode hold the page and its body meanwhile.
 */
#include <jsapi.h>
#include <js/Array.h>
#include <js/GCAPI.h>
#include <js/PropertyAndElement.h>

#include <iterator>
#include <memory>
#include <string>

#include "ZQXDebug.h"
#include "ZQXJSCatchableRead.h"
#include "ZQXJSConvert.h"
#include "ZQXJSDescriptionKeys.h"
#include "ZQXGenUIEnv.h"
#include "ZQXRef.h"
#include "ZQXUIItemBuild.h"
#include "ZQXUIPageUtf8.h"
#include "ZQXUIPage.h"
#include "ZQXUIPageSourceMap.h"
#include "ZQXJSErrorLog.h"
#include "ZQXJSOffThreadScript.h"
#include "ZQXNesting.h"
#include "ZQXUIKeys.h"

namespace {

bool IsFunction(JS::HandleValue v) {
    return v.isObject() && JS::IsCallable(&v.toObject());
}

} // namespace

// With 0, or when there is no script object, v keeps its initial undefined, so __Page stays
// defined as a property but holds nothing.
void ZQXUIPage::SetPageGlobal(int set) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return;
    JS::RootedObject global(cx, lpEnv->GetJSGlobalObj());
    JS::RootedValue v(cx);
    JSObject* self = set ? GetJSObject(1) : nullptr;
    if (self) v.setObject(*self);
    if (!JS_SetProperty(cx, global, "__Page", v)) zqxJSReportPending(cx);
}

// Script globals keep what they refer to alive, so both are emptied to let the collector free the
// page object and the body description.
void ZQXUIPage::ClearPageCode() {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return;
    SetPageGlobal(0);
    JS::RootedObject global(cx, lpEnv->GetJSGlobalObj());
    JS::RootedValue v(cx);
    if (!JS_SetProperty(cx, global, "__pagecode", v)) zqxJSReportPending(cx);
}

// Returns 0 on success and -1 without a script context. The line is the number given to the first
// line of the text.
int ZQXUIPage::RunScript(const ZQXString& text, const ZQXString& name, int line) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return -1;
    JS::RootedObject global(cx, lpEnv->GetJSGlobalObj());
    JS::RootedValue rval(cx);
    return zqxJSEvaluate(cx, global, text, zqxPageUtf8(name).c_str(), line, &rval);
}

// Has to run before the block does, under the same name, so that an error in the block can be
// traced to its file.
void ZQXUIPage::NoteOrigins(const ZQXString& text, int from, int to, const ZQXString& name) {
    JSContext* cx = lpEnv->GetJSCX();
    ZQXJSErrorLog* log = ZQXJSErrorLog::Of(cx);
    if (!log) return;
    const std::string block = zqxPageUtf8(name);
    log->SetOrigins(block.c_str(), iSourceMap.Origins(text, from, to, block));
}

// Takes the whole page text with a range, because line numbers and source pieces count from the
// start of the page.
int ZQXUIPage::RunBlock(const ZQXString& text, int from, int to, const ZQXString& name) {
    NoteOrigins(text, from, to, name);
    return RunScript(text.Substring(from, to), name, ZQXUIPageSourceMap::LineAt(text, from));
}

// Evaluates code with __Page set for its duration. A failure, null or undefined gives an empty
// string.
ZQXString ZQXUIPage::GetPageCodeString(const ZQXString& code, const char* name) {
    ZQXString out;
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return out;
    SetPageGlobal(1);
    JS::RootedObject global(cx, lpEnv->GetJSGlobalObj());
    JS::RootedValue v(cx);
    if (zqxJSEvaluate(cx, global, code, name, 0, &v) == 0 && !v.isNullOrUndefined()) zqxJSVAL2String(cx, v, out);
    SetPageGlobal(0);
    return out;
}

int ZQXUIPage::HasScript(const char* name) {
    JSContext* cx = lpEnv->GetJSCX();
    JSObject* raw = GetJSObject(0);
    if (!cx || !raw) return 0;
    JS::RootedObject obj(cx, raw);
    JS::RootedValue fn(cx);
    // Reading the property can run a getter that throws; that is reported and counts as having no
    // such function.
    if (!JS_GetProperty(cx, obj, name, &fn)) {
        zqxJSReportPending(cx);
        return 0;
    }
    return IsFunction(fn) ? 1 : 0;
}

void ZQXUIPage::CallFileDownload(const ZQXString& url, bool loaded) {
    JSContext* cx = lpEnv->GetJSCX();
    // Tested first so that the arguments are not built for a page without the handler.
    if (!cx || !HasScript("onFileDownload")) return;
    JS::RootedValueArray<2> argv(cx);
    JSString* s = JS_NewUCStringCopyN(cx, reinterpret_cast<const char16_t*>(*url), url.Len());
    if (s) argv[0].setString(s);
    argv[1].setBoolean(loaded);
    CallScript("onFileDownload", argv);
}

int ZQXUIPage::ParseZML() {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx) return -1;
    // The serial and the text are copied because a script below may begin another load, which
    // would change the members while the positions found here still refer to this text.
    const int serial = iLoadSerial;
    const ZQXString text = sPageText;
    const int body = text.IndexOf(ZQX_T("<body"));
    const int first = text.IndexOf(ZQX_T("<script>"));
    JS_MaybeGC(cx);
    SetPageGlobal(1);
    // Text with neither tag is run whole as plain script, and the load is then complete without a
    // body.
    if (body < 0 && first < 0) {
        RunScript(text, sURL, 1);
        if (serial != iLoadSerial) return 0;
        ClearPageCode();
        iLoaded = 1;
        iLoadState = LOAD_DONE;
        lpEnv->PageLoaded(this);
        return 0;
    }
    // Pre-scripts: blocks before the body (the first may open the text).
    for (int from = 0;;) {
        const int s = text.IndexOf(ZQX_T("<script>"), from);
        // Without a body every block is run here; otherwise the loop stops at the body and
        // RunPostScripts takes the blocks after it.
        if (s < 0 || (body >= 0 && s >= body)) break;
        const int e = text.IndexOf(ZQX_T("</script>"), s);
        if (e < 0) {
            Fail("Error when parse pre-scripts!");
            return -1;
        }
        RunBlock(text, s + 8, e, ZQXString("Pre of ") + sURL);
        if (serial != iLoadSerial) return 0; // the script loaded another page
        from = s + 8;
    }
    if (body < 0) {
        ClearPageCode();
        iLoaded = 1;
        iLoadState = LOAD_DONE;
        lpEnv->PageLoaded(this);
        return 0;
    }
    const int end = text.IndexOf(ZQX_T("</body>"), body);
    if (end < 0) {
        Fail("Error when parse body-scripts!");
        return -1;
    }
    // Kept in a member because the scripts after the body may run in a later frame, once its items
    // are built.
    iBodyEnd = end;
    const ZQXString bodyName = ZQXString("Body of ") + sURL;
    const std::string file = zqxPageUtf8(bodyName);
    NoteOrigins(text, body + 6, end, bodyName);
    // The prefix adds no line: the body's first line keeps its number.
    const int line = ZQXUIPageSourceMap::LineAt(text, body + 6);
    // A var statement gives a script no result, so the last line names the variable again to hand
    // back the object.
    static const char16_t kPrefix[] = u"var __pagecode=";
    static const char16_t kSuffix[] = u";\n__pagecode;";
    // An empty body leaves zero units and the code "var __pagecode=;", which does not compile, so
    // the load ends in BodyEvaluated's failure.
    const int from = body + 6, units = end > from ? end - from : 0;
    // A long body is compiled on the script library's helper threads and
    // run the first frame after (StepLoad); a short one here.
    if (units >= ZQXJSOffThreadScript::kShortestUnits) {
        auto code = std::make_shared<std::u16string>();
        code->reserve(std::size(kPrefix) + units + std::size(kSuffix));
        code->append(kPrefix)
            .append(reinterpret_cast<const char16_t*>(*text) + from, size_t(units))
            .append(kSuffix);
        // Pointer and length are read before the call, since arguments may be evaluated in any
        // order and std::move can empty the shared pointer first. The characters themselves stay
        // in place when ownership moves.
        const char16_t* start = code->data();
        const size_t n = code->size();
        lpBodyScript = ZQXJSOffThreadScript::Start(cx, false, start, n, std::move(code), file.c_str(), line);
        // If no helper task could be started, the body is compiled below like a short one.
        if (lpBodyScript) {
            iLoadState = LOAD_BODY;
            lpEnv->AddLoadingPage(this);
            return 0;
        }
    }
    ZQXString code(ZQX_T("var __pagecode="));
    if (units > 0) code += text.Substring(from, end);
    code += ZQX_T(";\n__pagecode;");
    JS::RootedObject global(cx, lpEnv->GetJSGlobalObj());
    JS::RootedValue page(cx);
    const bool ok = zqxJSEvaluate(cx, global, code, file.c_str(), line, &page) == 0;
    return BodyEvaluated(serial, ok, page);
}

int ZQXUIPage::BodyEvaluated(int serial, bool ok, JS::HandleValue page) {
    // Tested before the result, so a failed body of an abandoned load is not reported against the
    // page that replaced it.
    if (serial != iLoadSerial) return 0;
    if (!ok || !page.isObject()) {
        Fail("Error when execute body-scripts!");
        return -1;
    }
    JSContext* cx = lpEnv->GetJSCX();
    ZQXRef<ZQXUIPage> hold = zqxProtect(this); // the page's script may drop the page
    JS::RootedObject pageObj(cx, &page.toObject());
    JS::RootedValue body(cx);
    {
        // What the body's items cannot take is placed in the body's text.
        ZQXJSBuildScope building(cx, zqxPageUtf8(ZQXString("Body of ") + sURL).c_str());
        Reset();
        // Styles go in before the keys, so that GetCSSObject already finds this page's entries
        // while the body is being set up.
        ApplyStyles(pageObj);
        if (!JS_GetProperty(cx, pageObj, "body", &body)) zqxJSReportPending(cx);
        if (body.isObject()) {
            JS::RootedObject bodyObj(cx, &body.toObject());
            // The tree may already be locked by a caller; in that case the lock is left for the
            // caller to release.
            const int wasLocked = lpEnv->LockUITree();
            ZQXNesting::Read read;
            ZQXUIKeys local(cx);
            if (ZQXUIKeys* keys = KeysOf(cx, bodyObj, local)) {
                ApplyKeys(*keys);
                JS::RootedValue items(cx, keys->Get("items"));
                bool isArray = false;
                if (items.isObject()) {
                    JS::RootedObject arr(cx, &items.toObject());
                    if (!JS::IsArrayObject(cx, arr, &isArray)) zqxJSReportPending(cx);
                    // A build is set up for a true array alone; it is carried on by BuildBody.
                    if (isArray) lpBodyBuild = std::make_shared<ZQXUIItemBuild>(cx, this, arr, 0);
                }
            }
            iItemsTaken = ZQXNesting::Taken();
            if (!wasLocked) lpEnv->UnlockUITree();
            // The object is needed after this call returns, when the stack roots above are gone,
            // so it gets a persistent root.
            lpBody = std::make_unique<JS::PersistentRootedObject>(cx, bodyObj);
        }
    }
    // Getters in the description may have begun another load, whose state must not be overwritten.
    if (serial != iLoadSerial) return 0;
    if (!lpBody) {
        RunPostScripts(serial);
        return 0;
    }
    iLoadState = LOAD_BODY;
    return BuildBody();
}

void ZQXUIPage::RunPostScripts(int serial) {
    for (int from = iBodyEnd;;) {
        const int s = sPageText.IndexOf(ZQX_T("<script>"), from);
        if (s < 0) break;
        // Set again for each block, since GetPageCodeString clears it whenever it runs.
        SetPageGlobal(1);
        const int e = sPageText.IndexOf(ZQX_T("</script>"), s);
        if (e < 0) {
            Fail("Error when parse post-scripts!");
            return;
        }
        // The text of this load stays as it is until another load begins.
        RunBlock(sPageText, s + 8, e, ZQXString("Post of ") + sURL);
        if (serial != iLoadSerial) return;
        from = s + 8;
    }
    // __pagecode is cleared last, so it is still there while PageLoaded runs.
    iLoadState = LOAD_DONE;
    lpEnv->PageLoaded(this);
    ClearPageCode();
}

void ZQXUIPage::ApplyStyles(JS::HandleObject page) {
    JSContext* cx = lpEnv->GetJSCX();
    JS::RootedValue head(cx), css(cx);
    if (!JS_GetProperty(cx, page, "head", &head)) zqxJSReportPending(cx);
    if (head.isObject()) {
        JS::RootedObject headObj(cx, &head.toObject());
        if (!JS_GetProperty(cx, headObj, "css", &css)) zqxJSReportPending(cx);
    }
    JSObject* selfRaw = GetJSObject(1);
    if (!css.isObject() || !selfRaw) return;
    JS::RootedObject self(cx, selfRaw);
    JS::RootedObject sheet(cx, &css.toObject());
    JS::RootedValue old(cx);
    if (!JS_GetProperty(cx, self, "__CSS", &old)) zqxJSReportPending(cx);
    // The first sheet is stored itself, not copied, so later pages write their entries into that
    // same object. An entry of the same name replaces the earlier one.
    if (!old.isObject()) {
        if (!JS_SetProperty(cx, self, "__CSS", css)) zqxJSReportPending(cx);
        return;
    }
    // A later page extends the style sheet, entry by entry.
    JS::RootedObject target(cx, &old.toObject());
    // Entries are read as a description's keys are (own or inherited,
    // enumerable or not).
    JS::RootedIdVector ids(cx);
    if (!zqxJSDescriptionKeys(cx, sheet, &ids)) zqxJSReadFailed(cx);
    JS::RootedValue v(cx);
    // An entry that cannot be read or written is reported and the rest are still copied.
    for (size_t i = 0; i < ids.length(); ++i)
        if (!JS_GetPropertyById(cx, sheet, ids[i], &v) || !JS_SetPropertyById(cx, target, ids[i], v))
            zqxJSReportPending(cx);
}

// Looks in this page first and then outward through the enclosing pages, so the innermost entry
// wins; null means none has it. The returned pointer is not rooted, so the caller must root it
// before doing anything that can start a collection.
JSObject* ZQXUIPage::GetCSSObject(const ZQXString& name) {
    JSContext* cx = lpEnv->GetJSCX();
    JSObject* selfRaw = GetJSObject(0);
    if (cx && selfRaw) {
        JS::RootedObject self(cx, selfRaw);
        JS::RootedValue sheet(cx), entry(cx);
        if (JS_GetProperty(cx, self, "__CSS", &sheet) && sheet.isObject()) {
            JS::RootedObject sheetObj(cx, &sheet.toObject());
            if (JS_GetUCProperty(cx, sheetObj, reinterpret_cast<const char16_t*>(*name), name.Len(), &entry) &&
                entry.isObject())
                return &entry.toObject();
        }
        zqxJSReportPending(cx);
    }
    ZQXUIPage* outer = lpFather ? lpFather->GetPage() : nullptr;
    return outer ? outer->GetCSSObject(name) : nullptr;
}
