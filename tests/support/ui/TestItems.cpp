/*
 * Lets tests see in what order and where an item or page was painted, and gives the page style and
 * URL lookups that the test controls. Paint lines go to a log the test supplies.
 */
#include "UITestKit.h"
#include "ZQXTextKit.h"

std::vector<std::string>* TestItem::log = nullptr;
int TestItem::alive = 0;

int TestItem::Paint(ZQXCanvas*, ZQXPoint& origin) {
    if (log) log->push_back(name + " " + std::to_string(origin.x) + "," + std::to_string(origin.y));
    return 0;
}

void TestPage::Free() {
    css.Reset();
    ZQXUIPage::Free();
}

int TestPage::Paint(ZQXCanvas* canvas, ZQXPoint& origin) {
    if (log) log->push_back(name + " " + std::to_string(origin.x) + "," + std::to_string(origin.y));
    return ZQXUIPage::Paint(canvas, origin);
}

JSObject* TestPage::GetCSSObject(const ZQXString& name) {
    JSContext* cx = lpEnv->GetJSCX();
    JS::RootedObject sheet(cx, css.Get());
    if (cx && sheet) {
        JS::RootedValue v(cx);
        const std::string key = Utf8(name);
        if (JS_GetProperty(cx, sheet, key.c_str(), &v) && v.isObject()) return &v.toObject();
        zqxJSReportPending(cx);
    }
    // Reached when the page's own sheet is missing, lacks the name or holds something other than
    // an object under it: the page around this one is asked, and null ends the search.
    ZQXUIPage* outer = lpFather ? lpFather->GetPage() : nullptr;
    return outer ? outer->GetCSSObject(name) : nullptr;
}

ZQXString TestPage::GenURL(const ZQXString& url) {
    return ZQXTextKit::ContactURLPath(base, url);
}
