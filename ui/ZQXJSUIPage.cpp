#include <js/Array.h>
#include <js/Conversions.h>

#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSUIDiv.h"
#include "ZQXJSUIItemNative.h"
#include "ZQXJSUIPage.h"
#include "ZQXUIPageUtf8.h"
#include "ZQXUIPage.h"
#include "ZQXUIValue.h"

const JSClass ZQXJSUIPage::kClass = ZQXJS_CLASS("ZQXUIPage");

// Page methods never end the script and never report: a freed page, a
// foreign `this` or wrong arguments make them do nothing.

namespace {

typedef bool (*PageBody)(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page);

template <PageBody body> bool PageItemBody(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    if (!item->IsPage()) return true;
    return body(cx, args, static_cast<ZQXUIPage*>(item));
}

const ZQXString kSecurity("Security");

bool TextOrNull(JSContext* cx, JS::CallArgs& args, const ZQXString& text, bool nullWhenEmpty = false) {
    if (nullWhenEmpty && !text.Len()) {
        args.rval().setNull();
        return true;
    }
    return zqxSetTextResult(cx, args, text);
}

ZQXEngine* EngineOf(ZQXUIPage* page) {
    return page->lpEnv->GetEngine();
}

// The URL argument resolved as item URLs are.
bool TargetURL(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page, ZQXString& url) {
    if (!args.get(0).isString()) return false;
    url = page->GenPageURL(zqxUIText(cx, args[0]));
    return true;
}

bool OpenURL(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    ZQXString url;
    if (!TargetURL(cx, args, page, url)) return true;
    const bool check = args.length() > 1 ? JS::ToBoolean(args[1]) : true;
    const int version = zqxArgInt(cx, args, 2, 0);
    page->LoadPage(url, check ? 0 : 4, version, nullptr, 0);
    return true;
}

bool PostURL(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    ZQXString url;
    if (!TargetURL(cx, args, page, url)) return true;
    std::string bytes;
    JS::RootedObject arr(cx);
    if (args.get(1).isString()) {
        bytes = zqxPageUtf8(zqxUIText(cx, args[1]));
    } else if (zqxIsArray(cx, args.get(1), &arr)) {
        uint32_t n = 0;
        JS::GetArrayLength(cx, arr, &n);
        JS::RootedValue e(cx);
        for (uint32_t i = 0; i < n; ++i) {
            int b = 0;
            // A non-integer element gives its integer conversion, 0 when it has none.
            if (!JS_GetElement(cx, arr, i, &e) || !zqxUIInt(cx, e, b)) b = 0;
            bytes.push_back(static_cast<char>(b & 0xff));
        }
        zqxJSReportPending(cx);
    }
    page->LoadPage(url, 0, 0, bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

bool IsNumber(JS::HandleValue v) {
    return v.isNumber();
}

ZQXDomain* HostDomain(ZQXUIPage* page, const ZQXString& host) {
    if (host == kSecurity) return nullptr;
    return EngineOf(page)->GetDomain(host);
}

bool CookieResult(JSContext* cx, JS::CallArgs& args, ZQXDomain* domain, const ZQXString& name) {
    ZQXString value;
    if (!domain || domain->GetCookie(name, value) != 0) {
        args.rval().setNull();
        return true;
    }
    return zqxSetTextResult(cx, args, value);
}

bool GetCookie(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    if (args.length() == 1 && args[0].isString())
        return CookieResult(cx, args, page->GetDomain(), zqxUIText(cx, args[0]));
    if (args.length() >= 2 && args[1].isString()) {
        const ZQXString host = zqxUIText(cx, args[0]);
        return CookieResult(cx, args, HostDomain(page, host), zqxUIText(cx, args[1]));
    }
    return true;
}

void PutCookie(JSContext* cx, ZQXUIPage* page, ZQXDomain* domain, const ZQXString& name, const ZQXString& value,
               JS::HandleValue seconds, JS::HandleValue noURI) {
    if (!domain) return;
    const double s = seconds.toNumber();
    const int64_t expiry = s < 1 ? 0 : ZQXDate::NowTime() + static_cast<int64_t>(s) * 1000;
    domain->SetCookie(name, value, ZQXDate(expiry), JS::ToBoolean(noURI) ? 1 : 0);
    EngineOf(page)->SaveDomain(domain);
    (void)cx;
}

bool SetCookie(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    if (args.length() < 3 || !args[0].isString() || !args[1].isString()) return true;
    if (IsNumber(args[2])) {
        PutCookie(cx, page, page->GetDomain(), zqxUIText(cx, args[0]), zqxUIText(cx, args[1]), args[2], args.get(3));
    } else if (args[2].isString() && IsNumber(args.get(3))) {
        PutCookie(cx, page, HostDomain(page, zqxUIText(cx, args[0])), zqxUIText(cx, args[1]),
                  zqxUIText(cx, args[2]), args[3], args.get(4));
    }
    return true;
}

bool GetURL(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    return TextOrNull(cx, args, page->GetURL());
}

bool GetDomainName(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    return TextOrNull(cx, args, page->sHost);
}

bool GetHost(JSContext*, JS::CallArgs& args, ZQXUIPage*) {
    args.rval().setNull();
    return true;
}

bool GetPath(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    return TextOrNull(cx, args, page->sPath);
}

bool GetPathName(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    return TextOrNull(cx, args, page->sPathName);
}

bool GetSearch(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    return TextOrNull(cx, args, page->sSearch);
}

bool GetPageMode(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    static const char* const kWords[] = {"ui", "page", "dialog", "hover"};
    const int mode = page->GetPageMode();
    return zqxSetTextResult(cx, args, ZQXString(kWords[mode >= 1 && mode <= 3 ? mode : 0]));
}

bool SetPageMode(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    const ZQXString word = args.get(0).isString() ? zqxUIText(cx, args[0]) : ZQXString();
    page->SetPageMode(word.StartWith(ZQXString("p"))   ? ZQXUIPage::MODE_PAGE
                      : word.StartWith(ZQXString("d")) ? ZQXUIPage::MODE_DIALOG
                      : word.StartWith(ZQXString("h")) ? ZQXUIPage::MODE_HOVER
                                                       : ZQXUIPage::MODE_UI);
    return true;
}

bool GenURL(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    return zqxSetTextResult(cx, args, page->GenURL(zqxUIText(cx, args.get(0))));
}

// Both completions are on unless an argument turns them off.
bool CompleteURL(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    const int session = args.length() > 1 ? JS::ToBoolean(args[1]) : 1;
    const int cookies = args.length() > 2 ? JS::ToBoolean(args[2]) : 1;
    return zqxSetTextResult(cx, args, page->CompleteURL(zqxUIText(cx, args.get(0)), session, cookies));
}

bool GetCookieURI(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    ZQXDomain* domain = page->GetDomain();
    if (!domain) {
        args.rval().setNull();
        return true;
    }
    const ZQXString sep = args.length() > 0 ? zqxUIText(cx, args[0]) : ZQXString("&");
    return zqxSetTextResult(cx, args, domain->GetCookieURI(sep));
}

bool GetSession(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    ZQXDomain* domain = page->GetDomain();
    if (!domain) {
        args.rval().setNull();
        return true;
    }
    return zqxSetTextResult(cx, args, domain->sSession);
}

bool SetSession(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    if (ZQXDomain* domain = page->GetDomain()) domain->sSession = zqxUIText(cx, args.get(0));
    return true;
}

bool SaveCookie(JSContext*, JS::CallArgs&, ZQXUIPage* page) {
    if (ZQXDomain* domain = page->GetDomain()) EngineOf(page)->SaveDomain(domain);
    return true;
}

bool PageBack(JSContext*, JS::CallArgs& args, ZQXUIPage* page) {
    page->PageBack();
    args.rval().setNull();
    return true;
}

bool CreateItemByType(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    args.rval().setNull();
    if (!args.get(0).isString()) return true;
    ZQXUIItem* item = page->lpEnv->CreateItemByType(zqxUIText(cx, args[0]));
    if (!item) return true;
    // Released at the next update unless attached by then.
    page->lpEnv->AddReleaseItem(item);
    item->Release();
    zqxSetItemResult(args, item);
    return true;
}

bool ScrollToItem(JSContext*, JS::CallArgs& args, ZQXUIPage* page) {
    if (ZQXUIItem* item = ZQXJSUIItem::ItemOf(args.get(0))) page->ScrollToItem(item);
    return true;
}

bool ShowItem(JSContext*, JS::CallArgs& args, ZQXUIPage* page) {
    if (ZQXUIItem* item = ZQXJSUIItem::ItemOf(args.get(0))) page->ShowItem(item);
    return true;
}

bool GetCSSObj(JSContext* cx, JS::CallArgs& args, ZQXUIPage* page) {
    JSObject* style = args.get(0).isString() ? page->GetCSSObject(zqxUIText(cx, args[0])) : nullptr;
    if (style)
        args.rval().setObject(*style);
    else
        args.rval().setNull();
    return true;
}

bool GetFocusedItem(JSContext*, JS::CallArgs& args, ZQXUIPage* page) {
    zqxSetItemResult(args, page->lpEnv->GetFocusItem());
    return true;
}

#define ZQX_PAGE_METHODS(X)                                                                                  \
    X(openURL, OpenURL) X(postURL, PostURL) X(getCookie, GetCookie) X(setCookie, SetCookie)                  \
    X(getURL, GetURL) X(getDomain, GetDomainName) X(getHost, GetHost) X(getPath, GetPath)                    \
    X(getPathName, GetPathName) X(getSearch, GetSearch) X(getPageMode, GetPageMode)                          \
    X(setPageMode, SetPageMode) X(genURL, GenURL) X(completeURL, CompleteURL) X(getCookieURI, GetCookieURI)  \
    X(getSession, GetSession) X(setSession, SetSession) X(saveCookie, SaveCookie) X(pageBack, PageBack)      \
    X(createItemByType, CreateItemByType) X(scrollToItem, ScrollToItem) X(scrollToPos, ScrollToItem)         \
    X(showItem, ShowItem) X(getCSSObj, GetCSSObj) X(getFocusedItem, GetFocusedItem)

#define ZQX_PAGE_NATIVE(name, body) ZQX_ITEM_NATIVE(name##Native, PageItemBody<body>, false)
ZQX_PAGE_METHODS(ZQX_PAGE_NATIVE)
#undef ZQX_PAGE_NATIVE

} // namespace

int ZQXJSUIPage::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIDiv::SetupDynaPSandFS(instance, statics);
    static const JSFunctionSpec kFS[] = {
#define ZQX_PAGE_FS(name, body) JS_FN(#name, name##Native, 0, 0),
        ZQX_PAGE_METHODS(ZQX_PAGE_FS)
#undef ZQX_PAGE_FS
            JS_FS_END,
    };
    return instance.AddFS(kFS);
}

JSObject* ZQXJSUIPage::InitClass(JSContext* cx, JS::HandleObject global) {
    ZQXJSUIItem::RegisterClass(&kClass);
    return zqxJSInitDynaClass<ZQXJSUIPage>(cx, global, kClass);
}

JSObject* ZQXJSUIPage::Create(JSContext* cx, ZQXUIPage* page) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, page);
}
