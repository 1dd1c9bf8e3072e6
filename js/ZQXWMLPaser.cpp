/*
 * Turns a card of a WML page into nested plain JS objects for text, boxes, images and line breaks.
 * The constructor parses the page and splits up its base URL; ParseWML then walks the card.
 * ParseXML2Item picks a builder by tag, and the container builders go through BuildSubItems, which
 * calls ParseXML2Item again for the children. A builder returns null when it has nothing to give,
 * and a link returns an array that is spliced into its parent's list. Styles, link filter and
 * click handler come from the options and reach the builders through fields.
 */
#include "ZQXWMLPaser.h"

#include <js/Array.h>
#include <js/GlobalObject.h>

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXNesting.h"
#include "ZQXTextKit.h"
#include "ZQXXML.h"

namespace {

// Nesting deeper than this is dropped (logged) rather than risking the C
// stack (the XML reader itself takes any depth).
const int kWMLPaserMaxDepth = ZQXNesting::kMostLevels;

// A URL that starts with a scheme followed by "://".
bool IsAbsolute(const ZQXString& url) {
    const unsigned short* p = *url;
    int n = url.Len();
    if (n == 0 || !ZQXTextKit::IsLetter(p[0])) return false;
    int i = 1;
    while (i < n && (ZQXTextKit::IsLetter(p[i]) || ZQXTextKit::IsDigit(p[i]) || p[i] == '+' || p[i] == '-' ||
                     p[i] == '.'))
        ++i;
    // The bound keeps p[i + 2] inside the string: for "http:" n is 5 and i is 4, so the test fails
    // before the slashes are read.
    return i + 2 < n && p[i] == ':' && p[i + 1] == '/' && p[i + 2] == '/';
}

// The type test is needed because a text node keeps its text in sName, so page text reading "card"
// would otherwise pass for the element.
bool IsElement(ZQXXMLNode* node, const unsigned short* name) {
    return node->iType == ZQXXML_ELEMENT && node->sName == name;
}

} // namespace

ZQXWMLPaser::ZQXWMLPaser(JSContext* cx, const ZQXString& wml, ZQXString baseURL,
                         const JS::HandleValueArray& options)
    : lpCX(cx), lpDoc(nullptr), lpRoot(nullptr), lpParentObj(cx), sBaseURL(baseURL),
      jvArg5(cx, JS::NullValue()), jvTextCSS(cx, JS::NullValue()), jvLinkCSS(cx, JS::NullValue()),
      jvLinkFilter(cx, JS::NullValue()), jvOnClick(cx, JS::NullValue()) {
    // Options are positional and the list may be short; a missing one stays null. Index 3 has no
    // slot because it is stored as an object below.
    JS::RootedValue* slots[6] = {&jvTextCSS, &jvLinkCSS, &jvArg5, nullptr, &jvLinkFilter, &jvOnClick};
    for (size_t i = 0; i < options.length() && i < 6; ++i)
        if (slots[i]) slots[i]->set(options[i]);
    if (options.length() > 3 && options[3].isObject())
        lpParentObj = &options[3].toObject();
    else
        lpParentObj = JS::CurrentGlobalOrNull(cx);

    int scheme = sBaseURL.IndexOf(ZQX_T("://"));
    int hostStart = scheme > 0 ? scheme + 3 : 0;
    int hostEnd = sBaseURL.IndexOf(ZQX_T("/"), hostStart);
    if (hostEnd < 0) hostEnd = sBaseURL.Len();
    sHost = sBaseURL.Substring(hostStart, hostEnd);
    sRoot = sBaseURL.Left(hostEnd);

    int slash = sBaseURL.LastIndexOf(ZQX_T("/"));
    if (slash < 7) {
        sBaseURL += ZQX_T("/");
        slash = sBaseURL.Len() - 1;
    }
    sBaseDir = sBaseURL.Left(slash + 1);

    lpDoc = ZQXXMLDocument::Create();
    // The outcome is not checked here: if there is no root node, ParseWML finds lpRoot null and
    // returns null.
    lpDoc->ParsePageText(wml, "parseWML");
    lpRoot = lpDoc->GetRootNode();
}

ZQXWMLPaser::~ZQXWMLPaser() {
    if (lpDoc) lpDoc->Release();
}

// Resolves url in place: an absolute one is left alone, one with a leading slash is put after
// sRoot, and the rest are joined to the page's directory.
void ZQXWMLPaser::GetFullURL(ZQXString& url) {
    if (IsAbsolute(url)) return;
    if (url.StartWith(ZQXString(ZQX_T("/")))) {
        // Rooted at the page's host, with the page's scheme.
        url = sRoot + url;
        return;
    }
    // sBaseDir ends in a slash. Without it, each climb can cut at the last slash left, and the
    // final join puts one back.
    ZQXString base = sBaseDir.Left(sBaseDir.Len() - 1);
    int p = url.IndexOf(ZQX_T("./"));
    while (p >= 0) {
        if (p == 0 || *url(p - 1) != '.') url = url.Left(p) + url.Mid(p + 2, 0x40000000);
        p = url.IndexOf(ZQX_T("./"), p + 2);
    }
    while (url.StartWith(ZQXString(ZQX_T("../")))) {
        url = url.Mid(3, 0x40000000);
        // Climbing stops at the host: extra "../" are dropped.
        if (base.Len() > sRoot.Len()) {
            int cut = base.LastIndexOf(ZQX_T("/"));
            if (cut >= sRoot.Len()) base = base.Left(cut);
        }
    }
    url = base + ZQX_T("/") + url;
}

// With JSPROP_ENUMERATE alone the property stays writable and configurable, which lets
// GetXML_A_Item define css again on a finished text item.
bool ZQXWMLPaser::Define(JS::HandleObject obj, const char* name, JS::HandleValue v) {
    if (JS_DefineProperty(lpCX, obj, name, v, JSPROP_ENUMERATE)) return true;
    zqxJSReportPending(lpCX);
    return false;
}

bool ZQXWMLPaser::DefineText(JS::HandleObject obj, const char* name, const ZQXString& text) {
    JSString* s = zqxJSNewString(lpCX, text);
    if (!s) return false;
    // Roots the new string before Define allocates, since a garbage collection there could free or
    // move an unrooted one.
    JS::RootedValue v(lpCX, JS::StringValue(s));
    return Define(obj, name, v);
}

bool ZQXWMLPaser::DefineInt(JS::HandleObject obj, const char* name, int n) {
    JS::RootedValue v(lpCX, JS::Int32Value(n));
    return Define(obj, name, v);
}

// The card goes through the same builder as a p element, so the result is a div, or null if the
// card is absent or yields no items.
JSObject* ZQXWMLPaser::ParseWML() {
    ZQXXMLNode* wml = lpRoot ? lpRoot->FindNode(ZQXString(ZQX_T("wml"))) : nullptr;
    ZQXXMLNode* card = wml ? wml->FindNode(ZQXString(ZQX_T("card"))) : nullptr;
    if (!card || !IsElement(wml, ZQX_T("wml")) || !IsElement(card, ZQX_T("card"))) return nullptr;
    return GetXML_P_Item(card, 0);
}

// The order of tests matters. Other node types leave before Take is called, and text returns
// before the depth test, so text directly inside an element at the depth limit is kept. An element
// with an unlisted tag gives null, which drops its whole subtree, text included.
JSObject* ZQXWMLPaser::ParseXML2Item(ZQXXMLNode* node, int depth) {
    if (node->iType != ZQXXML_TEXT && node->iType != ZQXXML_ELEMENT) return nullptr;
    if (!ZQXNesting::Take("parseWML")) return nullptr;
    if (node->iType == ZQXXML_TEXT) return TextItem(node);
    if (node->iType != ZQXXML_ELEMENT) return nullptr;
    if (depth > kWMLPaserMaxDepth) {
        ZQXNesting::LogTooDeep("items");
        return nullptr;
    }
    if (node->sName == ZQX_T("a")) return GetXML_A_Item(node, depth);
    if (node->sName == ZQX_T("p")) return GetXML_P_Item(node, depth);
    if (node->sName == ZQX_T("img")) return GetXML_IMG_Item(node);
    if (node->sName == ZQX_T("br")) return GetXML_BR_Item(node);
    return nullptr;
}

// Appends the children's items to list in page order. Arrays, which come from links, are
// flattened, so list holds single items and never an array from a link.
void ZQXWMLPaser::BuildSubItems(ZQXXMLNode* node, Items& list, int depth) {
    JS::RootedObject item(lpCX);
    for (ZQXXMLNode* child = node->GetChild(); child && !zqxJSReadStopped(lpCX); child = child->GetNextNode()) {
        item = ParseXML2Item(child, depth + 1);
        if (!item) continue;
        bool isArray = false;
        if (!JS::IsArrayObject(lpCX, item, &isArray)) zqxJSReportPending(lpCX);
        if (!isArray) {
            // If the list cannot grow, building ends early and the caller works with the items
            // gathered so far.
            if (!list.append(item)) return;
            continue;
        }
        bool appended = true;
        zqxJSEachElement(lpCX, item, {"WML items"}, [&](uint32_t, JS::HandleValue element) {
            appended = !element.isObject() || list.append(&element.toObject());
            return appended;
        });
        if (!appended) return;
    }
}

JSObject* ZQXWMLPaser::TextItem(ZQXXMLNode* node) {
    JS::RootedObject item(lpCX, JS_NewPlainObject(lpCX));
    if (!item || !DefineText(item, "type", ZQXString(ZQX_T("text"))) || !Define(item, "css", jvTextCSS) ||
        !DefineInt(item, "line_end", 2) || !DefineText(item, "text", node->sName))
        return nullptr;
    return item;
}

JSObject* ZQXWMLPaser::GetXML_P_Item(ZQXXMLNode* node, int depth) {
    Items items(lpCX);
    BuildSubItems(node, items, depth);
    // An element without usable children produces no div at all.
    if (items.empty()) return nullptr;
    JS::RootedObject item(lpCX, JS_NewPlainObject(lpCX));
    JS::RootedObject array(lpCX, JS::NewArrayObject(lpCX, 0));
    if (!item || !array || !DefineText(item, "type", ZQXString(ZQX_T("div"))) ||
        !DefineInt(item, "line_end", 2) || !DefineText(item, "maxw", ZQXString(ZQX_T("100%"))) ||
        !DefineText(item, "w", ZQXString(ZQX_T("100%"))))
        return nullptr;
    for (size_t i = 0; i < items.length(); ++i)
        if (!JS_SetElement(lpCX, array, static_cast<uint32_t>(i), items[i])) zqxJSReportPending(lpCX);
    JS::RootedValue av(lpCX, JS::ObjectValue(*array));
    return Define(item, "items", av) ? item.get() : nullptr;
}

// Returns an array of the link's child items instead of a wrapping object. With an href, each item
// carries the address and click handler itself.
JSObject* ZQXWMLPaser::GetXML_A_Item(ZQXXMLNode* node, int depth) {
    ZQXString href;
    bool hasHref = node->GetAttrib(ZQXString(ZQX_T("href")), href) == 0;
    JS::RootedValue hrefValue(lpCX);
    if (hasHref) {
        GetFullURL(href);
        JSString* s = zqxJSNewString(lpCX, href);
        if (!s) return nullptr;
        hrefValue.setString(s);
        // The filter sees the resolved URL and runs before the children are built, so a rejected
        // link loses its text too. Without a callable filter, links are kept.
        if (jvLinkFilter.isObject() && JS::IsCallable(&jvLinkFilter.toObject())) {
            JS::RootedValue keep(lpCX);
            // Only a true result keeps the link; a throwing filter drops it.
            if (zqxJSCall(lpCX, lpParentObj, jvLinkFilter, JS::HandleValueArray(hrefValue), &keep) != 0 ||
                !keep.isTrue())
                return nullptr;
        }
    }
    Items items(lpCX);
    BuildSubItems(node, items, depth);
    if (items.empty()) return nullptr;
    JS::RootedObject array(lpCX, JS::NewArrayObject(lpCX, 0));
    if (!array) return zqxJSReportPending(lpCX), nullptr;
    JS::RootedObject item(lpCX);
    JS::RootedValue type(lpCX);
    for (size_t i = 0; i < items.length(); ++i) {
        item = items[i];
        ZQXString typeText;
        if (!JS_GetProperty(lpCX, item, "type", &type)) zqxJSReportPending(lpCX);
        zqxJSVAL2String(lpCX, type, typeText);
        // Only direct text items take the link style; text within a nested p keeps its own css, as
        // it sits in that div's items.
        if (typeText == ZQX_T("text")) Define(item, "css", jvLinkCSS);
        if (hasHref) {
            // In nested links the outer one runs last, so its address replaces the inner one.
            Define(item, "hrefURL", hrefValue);
            Define(item, "onClick", jvOnClick);
            DefineInt(item, "select", 1);
        }
        if (!JS_SetElement(lpCX, array, static_cast<uint32_t>(i), item)) zqxJSReportPending(lpCX);
    }
    return array;
}

JSObject* ZQXWMLPaser::GetXML_IMG_Item(ZQXXMLNode* node) {
    JS::RootedObject item(lpCX, JS_NewPlainObject(lpCX));
    if (!item || !DefineText(item, "type", ZQXString(ZQX_T("div"))) || !DefineInt(item, "line_end", 2) ||
        !DefineInt(item, "autow", 1))
        return nullptr;
    ZQXString src;
    // GetAttrib returns 0 when the attribute is found. Without src the div is still returned, just
    // with no image property.
    if (node->GetAttrib(ZQXString(ZQX_T("src")), src) == 0) {
        GetFullURL(src);
        if (!DefineText(item, "image", src)) return nullptr;
    }
    return item;
}

JSObject* ZQXWMLPaser::GetXML_BR_Item(ZQXXMLNode*) {
    JS::RootedObject item(lpCX, JS_NewPlainObject(lpCX));
    if (!item || !DefineText(item, "type", ZQXString(ZQX_T("div"))) || !DefineInt(item, "line_end", 1))
        return nullptr;
    return item;
}
