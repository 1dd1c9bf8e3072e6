#include <js/Array.h>

#include "ZQXGenScriptHost.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSText.h"
#include "ZQXNesting.h"
#include "ZQXVector.h"
#include "ZQXWMLPaser.h"
#include "ZQXXML.h"

namespace {


bool DefineText(JSContext* cx, JS::HandleObject obj, const ZQXString& name, const ZQXString& text) {
    JS::RootedString s(cx, zqxJSNewString(cx, text));
    ZQXJSChars key(name);
    return s && JS_DefineUCProperty(cx, obj, key.Chars(), key.Len(), s, JSPROP_ENUMERATE);
}

int BuildNode(JSContext* cx, JS::HandleObject obj, ZQXXMLNode* node) {
    bool ok = true;
    if (node->iType == ZQXXML_ELEMENT || node->iType == ZQXXML_PI || node->iType == ZQXXML_COMMENT)
        ok = DefineText(cx, obj, ZQXString(ZQX_T("name")), node->sName);
    else if (node->iType == ZQXXML_TEXT || node->iType == ZQXXML_CDATA)
        ok = DefineText(cx, obj, ZQXString(ZQX_T("text")), node->sName);
    if (ok) {
        if (ZQXHashEnum* e = node->GetAttribEnum()) {
            JS::RootedObject attrs(cx, JS_NewPlainObject(cx));
            ok = attrs && JS_DefineProperty(cx, obj, "attribute", attrs, JSPROP_ENUMERATE);
            for (; ok && e->Key(); e->Next()) {
                ZQXString* value = static_cast<ZQXString*>(e->Object());
                if (value) ok = DefineText(cx, attrs, *static_cast<ZQXString*>(e->Key()), *value);
            }
            e->Close();
        }
    }
    if (ok && node->GetChild()) {
        JS::RootedObject children(cx, JS::NewArrayObject(cx, 0));
        ok = children && JS_DefineProperty(cx, obj, "children", children, JSPROP_ENUMERATE);
        JS::RootedObject item(cx);
        uint32_t index = 0;
        // Script objects of deeper nodes are not built: the XML reader
        // itself takes any depth, this walk recurses.
        ZQXNesting::Level level("children");
        for (ZQXXMLNode* c = node->GetChild(); ok && c && !level.Refused() && ZQXNesting::Take("children");
             c = c->GetNextNode()) {
            item = JS_NewPlainObject(cx);
            ok = item && JS_DefineElement(cx, children, index++, item, JSPROP_ENUMERATE) &&
                 BuildNode(cx, item, c) == 0;
        }
    }
    if (!ok) zqxJSReportPending(cx);
    return ok ? 0 : -1;
}

} // namespace

int ParseXMLNode(JSContext* cx, JS::HandleObject obj, ZQXXMLNode* node) {
    return BuildNode(cx, obj, node);
}

// parseXML(text): the first top-level node of the document in script form,
// or undefined when the text holds none. One read: its nodes, and the
// objects made of them, count against the call's items.
bool zqxJSParseXML(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXNesting::Read read;
    const ZQXString text = zqxJSArgText(cx, args, 0);
    ZQXXMLDocument* doc = ZQXXMLDocument::Create();
    doc->ParsePageText(text, "parseXML");
    ZQXXMLNode* first = doc->GetRootNode()->GetChild();
    if (first) {
        JS::RootedObject obj(cx, JS_NewPlainObject(cx));
        if (obj && ParseXMLNode(cx, obj, first) == 0) args.rval().setObject(*obj);
    }
    doc->Release();
    return true;
}

// parseWML(text, url[, textCss, linkCss, unused, filterThis, filter, onClick]):
// the first card as UI item descriptions, or null.
bool zqxJSParseWML(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    args.rval().setNull();
    if (args.length() < 2) return true;
    const ZQXString wml = zqxJSArgText(cx, args, 0), url = zqxJSArgText(cx, args, 1);
    JS::RootedValueVector options(cx);
    for (unsigned i = 2; i < args.length() && i < 8; ++i)
        if (!options.append(zqxJSArgValue(args, i))) return zqxJSReportPending(cx), true;
    ZQXNesting::Read read; // the items count against the call's items
    ZQXWMLPaser paser(cx, wml, url, options);
    JSObject* result = paser.ParseWML();
    if (result) args.rval().setObject(*result);
    return true;
}
