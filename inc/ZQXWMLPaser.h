#pragma once
#include <jsapi.h>
#include <js/GCVector.h>

#include "ZQXString.h"

class ZQXXMLDocument;
class ZQXXMLNode;

// Turns the first card of a WML page into plain script objects describing UI
// items, for the script function "parseWML". Made on the stack for one call:
// construct, ParseWML once, destroy. Every object it builds stays rooted
// until the result is returned (the link filter may run script, and with it
// the collector).
class ZQXWMLPaser {
public:
    // options: up to six values in script order: text css, link css, an
    // unused value, the filter's this object, the link filter, the onClick
    // value. Missing ones count as null. The context must be in a realm.
    ZQXWMLPaser(JSContext* cx, const ZQXString& wml, ZQXString baseURL,
                const JS::HandleValueArray& options);
    ~ZQXWMLPaser();
    ZQXWMLPaser(const ZQXWMLPaser&) = delete;
    ZQXWMLPaser& operator=(const ZQXWMLPaser&) = delete;

    // The card as a "div" item, or null (no "wml", no "card", nothing
    // convertible).
    JSObject* ParseWML();
    // Makes url absolute against the page's URL, in place.
    void GetFullURL(ZQXString& url);

    const ZQXString& BaseURL() const { return sBaseURL; }
    const ZQXString& Host() const { return sHost; }
    const ZQXString& BaseDir() const { return sBaseDir; }

private:
    JSContext* lpCX;
    ZQXXMLDocument* lpDoc;
    ZQXXMLNode* lpRoot;
    JS::RootedObject lpParentObj;
    ZQXString sBaseURL;
    ZQXString sHost;
    ZQXString sBaseDir;
    ZQXString sRoot;   // scheme and host: relative links never climb above it
    JS::RootedValue jvArg5, jvTextCSS, jvLinkCSS, jvLinkFilter, jvOnClick;

    typedef JS::RootedVector<JSObject*> Items;
    JSObject* ParseXML2Item(ZQXXMLNode* node, int depth);
    void BuildSubItems(ZQXXMLNode* node, Items& list, int depth);
    JSObject* GetXML_P_Item(ZQXXMLNode* node, int depth);
    JSObject* GetXML_A_Item(ZQXXMLNode* node, int depth);
    JSObject* GetXML_IMG_Item(ZQXXMLNode* node);
    JSObject* GetXML_BR_Item(ZQXXMLNode* node);
    JSObject* TextItem(ZQXXMLNode* node);
    bool Define(JS::HandleObject obj, const char* name, JS::HandleValue v);
    bool DefineText(JS::HandleObject obj, const char* name, const ZQXString& text);
    bool DefineInt(JS::HandleObject obj, const char* name, int n);
};
