/*
 * Gives each shown page a JavaScript global of its own in a SpiderMonkey context shared by the
 * thread's web views. ForPage finds or makes the context, creates the global and evaluates a
 * bootstrap that builds document and location from the parsed page; Run then evaluates scripts in
 * it. Navigation goes the other way: location calls the native Navigate, which hands the URL to
 * the view Run recorded in tRunning. Pages own the context together and the thread keeps only a
 * weak pointer, so the last page to go destroys it.
 */
#include "UIWebScript.h"

#include <js/CompilationAndEvaluation.h>
#include <js/Initialization.h>
#include <jsapi.h>

#include <cstdio>
#include <thread>

#include "UIWebView.h"
#include "ZQXDebug.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSErrorLog.h"
#include "ZQXJSJobQueue.h"
#include "ZQXJSStaticData.h"
#include "ZQXJSWatchdog.h"
#include "ZQXShellText.h"

struct UIWebScript::Context {
    JSContext* cx = nullptr;
    std::unique_ptr<ZQXJSWatchdog> watchdog;
    // The watchdog was made with cx and the job queue and error log are tied to it, so all of them
    // go before JS_DestroyContext. cx is null when JS_NewContext failed.
    ~Context() {
        watchdog.reset();
        if (!cx) return;
        ZQXJSJobQueue::Remove(cx);
        zqxJSEndErrorLog(cx);
        JS_DestroyContext(cx);
    }
};

namespace {

// The main thread's context while a web view lives on it.
thread_local std::weak_ptr<UIWebScript::Context> tContext;
// The page whose script runs now: where its navigations go.
thread_local UIWebView* tRunning = nullptr;

std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string Object(const std::map<std::string, std::string>& m) {
    std::string out = "{";
    for (const auto& kv : m)
        out += (out.size() > 1 ? "," : "") + Quote(kv.first) + ":" + Quote(kv.second);
    return out + "}";
}

bool Navigate(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
    ZQXString href;
    // Outside a Run there is no page to navigate and the call does nothing. ScriptNavigates only
    // queues the load, so the script carries on.
    if (tRunning && args.length() > 0) {
        href = zqxJSArgText(cx, args, 0);
        tRunning->ScriptNavigates(ZQXToUtf8(href));
    }
    args.rval().setUndefined();
    return true;
}

// A function expression; ForPage appends the argument list that calls it. It takes __zqxNavigate
// into a closure and deletes the global name, leaving location as the way to it. The global
// location is an accessor, so plain location = u navigates instead of replacing the object. Ids
// become globals last and only under free names: an id "document" is found by getElementById but
// does not hide the real document.
const char* const kBootstrap = R"JS(
(function (g, url, title, body, elements) {
  var nav = g.__zqxNavigate;
  delete g.__zqxNavigate;
  function Element(id, tag, a) { this.id = id; this.tagName = tag.toUpperCase(); this.value = a.value || ''; this._a = a; }
  Element.prototype.blur = function () { if (g.document.activeElement === this) g.document.activeElement = null; };
  Element.prototype.focus = function () { g.document.activeElement = this; };
  Element.prototype.getAttribute = function (n) { n = String(n).toLowerCase(); return this._a.hasOwnProperty(n) ? this._a[n] : null; };
  Element.prototype.setAttribute = function (n, v) { this._a[String(n).toLowerCase()] = String(v); };
  Element.prototype.removeAttribute = function (n) { delete this._a[String(n).toLowerCase()]; };
  var els = {};
  for (var id in elements) els[id] = new Element(id, elements[id].tag, elements[id].attributes);
  var location = {
    get href() { return url; }, set href(u) { nav(String(u)); },
    assign: function (u) { nav(String(u)); }, replace: function (u) { nav(String(u)); },
    reload: function () { nav(url); }, toString: function () { return url; }
  };
  g.document = { title: title, body: new Element('', 'body', body), activeElement: null, URL: url, location: location,
                 getElementById: function (id) { return els.hasOwnProperty(id) ? els[id] : null; } };
  Object.defineProperty(g, 'location', { get: function () { return location; }, set: function (u) { nav(String(u)); } });
  g.window = g;
  g.self = g;
  for (var name in els) if (/^[A-Za-z_$][\w$]*$/.test(name) && !(name in g)) g[name] = els[name];
})
)JS";

} // namespace

std::shared_ptr<UIWebScript> UIWebScript::ForPage(UIWebView* view, const UIWebPage& page, const std::string& url) {
    std::shared_ptr<Context> context = tContext.lock();
    if (!context) {
        if (zqxJSProcessInit() != 0) return nullptr;
        context = std::make_shared<Context>();
        context->cx = JS_NewContext(8 * 1024 * 1024);
        if (!context->cx) return nullptr;
        JS_SetNativeStackQuota(context->cx, 256 * 1024);
        if (!JS::InitSelfHostedCode(context->cx)) return nullptr;
        zqxJSInstallWarningReporter(context->cx);
        ZQXJSJobQueue::Install(context->cx);
        ZQXJSWatchdog::Limits limits;
        limits.timeSeconds = 5.0; // a page never holds the main thread for long
        context->watchdog.reset(new ZQXJSWatchdog(context->cx, limits));
        // Stored only once the context is complete, so after a failure above the next page starts
        // afresh.
        tContext = context;
    }
    JSContext* cx = context->cx;
    std::shared_ptr<UIWebScript> script(new UIWebScript());
    script->lpContext = context;
    script->lpView = view;
    JS::RealmOptions options;
    JS::RootedObject global(cx, JS_NewGlobalObject(cx, &zqxJSGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
    if (!global) return nullptr;
    // The local root ends with this call; the persistent one keeps the global from the garbage
    // collector while this object lives.
    script->lpGlobal.reset(new JS::PersistentRooted<JSObject*>(cx, global));
    {
        JSAutoRealm realm(cx, global);
        // Attribute flags of 0 leave the function deletable, which the bootstrap relies on.
        if (!JS::InitRealmStandardClasses(cx) || !JS_DefineFunction(cx, global, "__zqxNavigate", Navigate, 1, 0)) {
            zqxJSReportPending(cx);
            return nullptr;
        }
    }
    std::string elements = "{";
    for (const auto& e : page.elements)
        elements += (elements.size() > 1 ? "," : "") + Quote(e.first) + ":{\"tag\":" + Quote(e.second.tag) +
                    ",\"attributes\":" + Object(e.second.attributes) + "}";
    elements += "}";
    const std::string boot = std::string(kBootstrap) + "(this, " + Quote(url) + ", " + Quote(page.title) + ", " +
                             Object(page.bodyAttributes) + ", " + elements + ");";
    return script->Run(boot, "page", nullptr) ? script : nullptr;
}

UIWebScript::~UIWebScript() {
    // The persistent root has to be gone before its context is destroyed, and lpContext may be the
    // last reference to that.
    lpGlobal.reset();
}

bool UIWebScript::Run(const std::string& text, const std::string& file, std::string* result) {
    JSContext* cx = lpContext->cx;
    JS::RootedObject global(cx, lpGlobal->get());
    JSAutoRealm realm(cx, global);
    JS::RootedValue rval(cx);
    // Saved and put back rather than cleared, so a Run inside another returns navigation to the
    // outer page.
    UIWebView* before = tRunning;
    tRunning = lpView;
    bool ok = false;
    ZQXString s;
    {
        // The result's text may run the page's script (a toString) and queue
        // its reactions: inside one watched run, as this view's, so they are
        // timed and never run later as another view's.
        ZQXJSRun run(cx);
        ok = zqxJSEvaluate(cx, global, ZQXFromUtf8(text), file.c_str(), 1, &rval) == 0;
        if (result && ok && !rval.isUndefined() && !rval.isNull()) zqxJSVAL2String(cx, rval, s);
    }
    tRunning = before;
    // Written on failure too, when s is still empty, so no old value stays with the caller;
    // undefined and null also give "".
    if (result) *result = ZQXToUtf8(s);
    return ok;
}
