/*
 * Gives scripts the page: loading and posting, cookies and session, the parts of its URL, its
 * mode, item creation and scrolling. Cookie natives reach a jar by one of two routes: OwnJar for
 * the page's own, which asks the rights check, and HostDomain for a host the script names. The
 * engine behind both comes from the page's environment. openURL, postURL, getCookie and setCookie
 * enter the table through the door macro, the other methods directly. Setup adds the div's methods
 * before these.
 */
#include <js/Array.h>
#include <js/Conversions.h>

#include "ZQXAppRights.h"
#include "ZQXCallDoor.h"
#include "ZQXCookieLedger.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSConvert.h"
#include "ZQXJSUIDiv.h"
#include "ZQXJSUIItem.h"
#include "ZQXJSUIPage.h"
#include "ZQXScriptPlace.h"
#include "ZQXUIPageUtf8.h"
#include "ZQXLimits.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXUIPage.h"

const JSClass ZQXJSUIPage::kClass = ZQXJS_CLASS("ZQXUIPage");

// Page methods never end the script and never report: a freed page, a
// foreign `this` or wrong arguments make them do nothing.
ZQXJS_TRAITS(ZQXUIPage, ZQXJSDerivedTraits<ZQXUIPage, ZQXUIItem, ZQXJSFreed::kNothing>);

namespace {

typedef ZQXUIPage Page;

// HostDomain compares against this name and gives no jar for it, so neither cookie method reaches
// that record by naming it as a host.
const ZQXString kSecurity("Security");

ZQXEngine* EngineOf(Page* page) {
    return page->lpEnv->GetEngine();
}

// The URL argument resolved as item URLs are.
bool TargetURL(JSContext* cx, const JS::CallArgs& args, Page* page, ZQXString& url, const char* call) {
    ZQXString given;
    // The length is tested before the text is copied out. On false the callers return without
    // loading anything, and url is not to be used.
    if (zqxJSArgURLTooLong(cx, args, 0, call) || !zqxJSArgStringIf(cx, args, 0, given)) return false;
    url = page->GenPageURL(given);
    return true;
}

ZQXJS_METHOD(Page, openURL) {
    ZQXString url;
    if (!TargetURL(cx, args, self, url, "openURL")) return;
    const bool check = zqxJSArgTruth(args, 1, true);
    const int version = zqxJSArgInt(cx, args, 2);
    // The check is on when the argument is left out; only a false one passes 4 in place of 0.
    // Opening sends no body, hence the null pointer and length 0.
    self->LoadPage(url, check ? 0 : 4, version, nullptr, 0);
}

ZQXJS_METHOD(Page, postURL) {
    ZQXString url;
    if (!TargetURL(cx, args, self, url, "postURL")) return;
    std::string bytes;
    JS::RootedObject arr(cx);
    ZQXString text;
    // The body may be a text or an array of byte values. Any other argument, or none, leaves bytes
    // empty and the post goes out without a body.
    if (zqxJSArgStringIf(cx, args, 1, text)) {
        bytes = zqxPageUtf8(text);
    } else if ((arr = zqxJSArgArray(cx, args, 1))) {
        uint32_t n = 0;
        zqxJSListLength(cx, arr, n);
        // A body of bytes larger than an answer may be is refused whole (a
        // cut one would post other data), before the loop reads a byte.
        const double most = ZQXLimits::Number(EngineOf(self), ZQXLimits::kHttpBodyProperty, ZQXLimits::kHttpBodyMiB) *
                            1024 * 1024;
        // The limit is set in MiB: a setting of 2 allows 2097152 bytes, and an array of exactly
        // that length still passes.
        if (n > most)
            ZQX_DPF(ZQXMemBudget::kLogChannel, "postURL: a body of %u bytes, more than %.0f: not posted%s", n, most,
                    ZQXScriptPlace::Suffix("").c_str());
        if (n > most || !ZQXMemBudget::Admit("postURL", n, 1)) { // the budget logs its own refusal
            zqxJSReportPending(cx);
            return;
        }
        const bool whole = zqxJSEachElement(cx, arr, {"postURL", n}, [&](uint32_t i, JS::HandleValue e) {
            int b = 0;
            // A non-integer element gives its integer conversion, 0 when it has none.
            if (zqxJSToInt32(cx, e, b) != 0) b = 0;
            // Fills the gap left by skipped elements so that later bytes keep their index. If
            // element 1 of three cannot be read, the size is 1 when i is 2; it grows to 2 with a
            // zero, and the next byte lands at index 2.
            bytes.resize(i, 0); // an element that could not be read is 0
            // Only the low eight bits are kept: 256 becomes 0 and -1 becomes 255.
            bytes.push_back(static_cast<char>(b & 0xff));
            return true;
        });
        if (!whole) return; // a body cut short is not the page's: nothing is posted
        // Elements skipped at the very end are not filled in by the loop, so this brings the body
        // to its full n bytes.
        bytes.resize(n, 0);
    }
    // The pointer is into a local string and is valid only until this native returns. An empty
    // body is passed as null with length 0.
    self->LoadPage(url, 0, 0, bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
}

// Another host's jar. Reading makes none: each jar made would be saved as a
// file, one for every host a page asked about. An application from a
// public address reaches its own host's jar only: the rights table's door
// (ZQXCallDoor) stops the call before it names another.
ZQXDomain* HostDomain(Page* page, const ZQXString& host, bool create, const char* call) {
    if (host == kSecurity) return nullptr;
    // The length matters only when a jar may be created, which setCookie alone asks for; a lookup
    // with an overlong name goes on to FindDomain.
    if (create && host.Len() > ZQXCookieLimits::kMaxHostLength) {
        ZQX_DPF(1, "Cookie refused: %s: a host name of %d characters, more than 255%s", call, host.Len(),
                ZQXScriptPlace::Suffix("").c_str());
        return nullptr;
    }
    return create ? EngineOf(page)->GetDomain(host) : EngineOf(page)->FindDomain(host);
}

// The page's own jar, when the application may use it (a page item of a
// public application may have been pointed at another host).
ZQXDomain* OwnJar(Page* page, const char* call) {
    ZQXDomain* domain = page->GetDomain();
    // A page without a jar and a jar the application may not use both give null, so callers need
    // only one test. The call's name goes along to the rights check.
    return domain && ZQXAppRights::MayUseJar(EngineOf(page), domain->sName, call) ? domain : nullptr;
}

void PutCookie(JSContext* cx, const JS::CallArgs& args, ZQXDomain* domain, const ZQXString& name) {
    ZQXString value;
    // GetCookie answers 0 on success. Scripts see null both when there is no jar and when the jar
    // lacks the cookie, and cannot tell the two apart.
    if (!domain || domain->GetCookie(name, value) != 0)
        args.rval().setNull();
    else
        zqxJSPutText(cx, args, value);
}

ZQXJS_METHOD(Page, getCookie) {
    ZQXString name;
    // The number of arguments picks the jar: getCookie("a") reads "a" from the page's own,
    // getCookie("h", "a") reads "a" from the jar of host "h".
    if (args.length() == 1 && zqxJSArgStringIf(cx, args, 0, name))
        PutCookie(cx, args, OwnJar(self, "getCookie"), name);
    else if (args.length() >= 2 && zqxJSArgStringIf(cx, args, 1, name))
        PutCookie(cx, args, HostDomain(self, zqxJSArgText(cx, args, 0), false, "getCookie"), name);
}

void SetCookieOf(Page* page, ZQXDomain* domain, const ZQXString& name, const ZQXString& value,
                 JS::HandleValue seconds, JS::HandleValue noURI) {
    if (!domain) return;
    // toNumber() requires a number, and setCookie checks this for both of its forms before calling
    // here.
    const double s = seconds.toNumber();
    // Anything below one second gives an expiry of 0. Otherwise whole seconds are added as
    // milliseconds: 90 adds 90000, and 1.9 adds 1000 because the cast drops the fraction.
    const int64_t expiry = s < 1 ? 0 : ZQXDate::NowTime() + static_cast<int64_t>(s) * 1000;
    // The jar is saved only when it took the cookie, which SetCookie reports as 0.
    if (domain->SetCookie(name, value, ZQXDate(expiry), JS::ToBoolean(noURI) ? 1 : 0) == 0)
        EngineOf(page)->SaveDomain(domain);
}

// Whether a string argument is longer than any cookie may be: then it is
// refused before its text is copied (a page may give megabytes).
bool TooLong(JS::HandleValue value) {
    return value.isString() && JS_GetStringLength(value.toString()) > ZQXCookieLimits::kMaxCookieBytes;
}

// Takes two forms, told apart by the third argument: (name, value, seconds, noURI) for the page's
// own jar when it is a number, and (host, name, value, seconds, noURI) when it is a text followed
// by a number. Any other mix sets nothing.
ZQXJS_METHOD(Page, setCookie) {
    ZQXString first, second;
    if (args.length() < 3 || !zqxJSArgStringIf(cx, args, 0, first)) return;
    JS::HandleValue third = zqxJSArgValue(args, 2);
    // Argument 1 is the value in the short form and the name in the long one; either way it must
    // not be longer than a whole cookie. This has to stand before the copy of argument 1 further
    // down.
    if (TooLong(zqxJSArgValue(args, 1)) || (third.isString() && TooLong(third))) {
        const bool own = third.isNumber();
        const ZQXString host = own ? self->sHost : first;
        // In the long form the name itself may be the overlong part. It is then given as empty, so
        // that it is not copied after all.
        const ZQXString name = own ? first : TooLong(zqxJSArgValue(args, 1)) ? ZQXString() : zqxJSArgText(cx, args, 1);
        if (ZQXAppRights::MayUseJar(EngineOf(self), host, "setCookie")) ZQXDomain::Refuse(host, name, ZQXDomain::kTooLong);
        return;
    }
    if (!zqxJSArgStringIf(cx, args, 1, second)) return;
    if (third.isNumber()) {
        SetCookieOf(self, OwnJar(self, "setCookie"), first, second, third, zqxJSArgValue(args, 3));
    } else if (third.isString() && zqxJSArgValue(args, 3).isNumber()) {
        SetCookieOf(self, HostDomain(self, first, true, "setCookie"), second, zqxJSArgText(cx, args, 2),
                    zqxJSArgValue(args, 3), zqxJSArgValue(args, 4));
    }
}

ZQXJS_METHOD(Page, getURL) {
    zqxJSPutText(cx, args, self->GetURL());
}

ZQXJS_METHOD(Page, getDomain) {
    zqxJSPutText(cx, args, self->sHost);
}

ZQXJS_METHOD(Page, getHost) {
    // The answer is null for every page; the host is what getDomain returns.
    args.rval().setNull();
}

ZQXJS_METHOD(Page, getPath) {
    zqxJSPutText(cx, args, self->sPath);
}

ZQXJS_METHOD(Page, getPathName) {
    zqxJSPutText(cx, args, self->sPathName);
}

ZQXJS_METHOD(Page, getSearch) {
    zqxJSPutText(cx, args, self->sSearch);
}

ZQXJS_METHOD(Page, getPageMode) {
    static const char* const kWords[] = {"ui", "page", "dialog", "hover"};
    const int mode = self->GetPageMode();
    // Modes 1 to 3 have their own words. Any other number reads as "ui", which also keeps the
    // index inside the array.
    zqxJSPutText(cx, args, ZQXString(kWords[mode >= 1 && mode <= 3 ? mode : 0]));
}

ZQXJS_METHOD(Page, setPageMode) {
    // Only the first letter counts, so "popup" selects the page mode just as "page" does. A
    // missing argument or any other text selects the UI mode.
    const ZQXString word = zqxJSArgStringOr(cx, args, 0, ZQXString());
    self->SetPageMode(word.StartWith(ZQXString("p"))   ? Page::MODE_PAGE
                      : word.StartWith(ZQXString("d")) ? Page::MODE_DIALOG
                      : word.StartWith(ZQXString("h")) ? Page::MODE_HOVER
                                                       : Page::MODE_UI);
}

ZQXJS_METHOD(Page, genURL) {
    zqxJSPutText(cx, args, self->GenURL(zqxJSArgText(cx, args, 0)));
}

// Both completions are on unless an argument turns them off.
ZQXJS_METHOD(Page, completeURL) {
    const int session = zqxJSArgTruth(args, 1, true);
    // OwnJar gives null both for a page without a jar and for a refused one. The page without a
    // jar is therefore tested first and keeps cookies on; only a refusal turns them off.
    const int cookies = zqxJSArgTruth(args, 2, true) && (!self->GetDomain() || OwnJar(self, "completeURL"));
    zqxJSPutText(cx, args, self->CompleteURL(zqxJSArgText(cx, args, 0), session, cookies));
}

ZQXJS_METHOD(Page, getCookieURI) {
    ZQXDomain* domain = OwnJar(self, "getCookieURI");
    if (!domain) {
        args.rval().setNull();
        return;
    }
    // "&" stands in only when the argument is absent; an empty text given by the script is used as
    // the separator.
    const ZQXString sep = args.length() > 0 ? zqxJSArgText(cx, args, 0) : ZQXString("&");
    zqxJSPutText(cx, args, domain->GetCookieURI(sep));
}

ZQXJS_METHOD(Page, getSession) {
    if (ZQXDomain* domain = OwnJar(self, "getSession"))
        zqxJSPutText(cx, args, domain->sSession);
    else
        args.rval().setNull();
}

ZQXJS_METHOD(Page, setSession) {
    if (!zqxJSArgGiven(args, 0)) return;
    // Changes the jar in memory only. Unlike setCookie, nothing is saved here; saveCookie is the
    // call that does it.
    if (ZQXDomain* domain = OwnJar(self, "setSession")) domain->sSession = zqxJSArgText(cx, args, 0);
}

ZQXJS_METHOD(Page, saveCookie) {
    if (ZQXDomain* domain = OwnJar(self, "saveCookie")) EngineOf(self)->SaveDomain(domain);
}

ZQXJS_METHOD(Page, pageBack) {
    self->PageBack();
    args.rval().setNull();
}

ZQXJS_METHOD(Page, createItemByType) {
    // Set first, so that both early returns below answer null.
    args.rval().setNull();
    ZQXString type;
    if (!zqxJSArgStringIf(cx, args, 0, type)) return;
    ZQXUIItem* item = self->lpEnv->CreateItemByType(type);
    if (!item) return;
    // Released at the next update unless attached by then.
    self->lpEnv->AddReleaseItem(item);
    // Gives up the reference held since creation. It has to follow AddReleaseItem, whose list
    // keeps the item alive for PutItem and until the next update.
    item->Release();
    ZQXJSUIItem::PutItem(args, item);
}

ZQXJS_METHOD(Page, scrollToItem) {
    if (auto item = zqxJSNativeArg<ZQXUIItem>(args, 0)) self->ScrollToItem(item);
}

ZQXJS_METHOD(Page, showItem) {
    if (auto item = zqxJSNativeArg<ZQXUIItem>(args, 0)) self->ShowItem(item);
}

ZQXJS_METHOD(Page, getCSSObj) {
    ZQXString name;
    // A missing name and an unknown style both end in null.
    JSObject* style = zqxJSArgStringIf(cx, args, 0, name) ? self->GetCSSObject(name) : nullptr;
    if (style)
        args.rval().setObject(*style);
    else
        args.rval().setNull();
}

ZQXJS_METHOD(Page, getFocusedItem) {
    ZQXJSUIItem::PutItem(args, self->lpEnv->GetFocusItem());
}

// Full names for the methods that go through the door. A new method that lets a script name
// another host or URL needs a name here and a door entry below.
constexpr char kOpenURL[] = "ZQXUIPage.openURL";
constexpr char kPostURL[] = "ZQXUIPage.postURL";
constexpr char kGetCookie[] = "ZQXUIPage.getCookie";
constexpr char kSetCookie[] = "ZQXUIPage.setCookie";

// "scrollToPos" is a second name for the scrollToItem native, so it takes an item as well.
const JSFunctionSpec kPageFS[] = {
    ZQXJS_FN_DOOR("openURL", kOpenURL, openURL, 0),
    ZQXJS_FN_DOOR("postURL", kPostURL, postURL, 0),
    ZQXJS_FN_DOOR("getCookie", kGetCookie, getCookie, 0),
    ZQXJS_FN_DOOR("setCookie", kSetCookie, setCookie, 0),
    ZQXJS_FN("getURL", getURL),
    ZQXJS_FN("getDomain", getDomain),
    ZQXJS_FN("getHost", getHost),
    ZQXJS_FN("getPath", getPath),
    ZQXJS_FN("getPathName", getPathName),
    ZQXJS_FN("getSearch", getSearch),
    ZQXJS_FN("getPageMode", getPageMode),
    ZQXJS_FN("setPageMode", setPageMode),
    ZQXJS_FN("genURL", genURL),
    ZQXJS_FN("completeURL", completeURL),
    ZQXJS_FN("getCookieURI", getCookieURI),
    ZQXJS_FN("getSession", getSession),
    ZQXJS_FN("setSession", setSession),
    ZQXJS_FN("saveCookie", saveCookie),
    ZQXJS_FN("pageBack", pageBack),
    ZQXJS_FN("createItemByType", createItemByType),
    ZQXJS_FN("scrollToItem", scrollToItem),
    ZQXJS_FN("scrollToPos", scrollToItem),
    ZQXJS_FN("showItem", showItem),
    ZQXJS_FN("getCSSObj", getCSSObj),
    ZQXJS_FN("getFocusedItem", getFocusedItem),
    JS_FS_END,
};

} // namespace

int ZQXJSUIPage::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIDiv::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kPageFS);
}

// Registration lets a page object be passed wherever ItemOf looks for a UI item.
ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXJSUIPage, kClass, ZQXJSUIItem::RegisterClass(&kClass))

JSObject* ZQXJSUIPage::Create(JSContext* cx, ZQXUIPage* page) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, page);
}

ZQXJS_BOUND_CLASS_OF(ZQXJSUIPage, ZQXUIPage, ZQXJSUIPage::kClass);
