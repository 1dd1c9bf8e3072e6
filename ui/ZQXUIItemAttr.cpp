#include <js/Array.h>
#include <js/Conversions.h>

#include <vector>

#include "ZQXCSSChain.h"
#include "ZQXDebug.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXNesting.h"
#include "ZQXUIItem.h"
#include "ZQXUIItemBuild.h"
#include "ZQXUIKeys.h"
#include "ZQXUIPage.h"
#include "ZQXUIValue.h"

int ZQXUIItem::ApplyFrom(JS::HandleObject obj) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !obj) return 0;
    ZQXRef<ZQXUIItem> hold = zqxProtect(this); // attribute effects may run script
    ZQXNesting::Read read;
    ZQXUIKeys local(cx);
    if (ZQXUIKeys* keys = KeysOf(cx, obj, local)) ApplyKeys(*keys);
    return 0;
}

int ZQXUIItem::ApplyFrom(JS::HandleObject obj, ZQXUIKeys& keys) {
    ZQXUIKeys* outer = lpReadKeys;
    lpReadKeys = &keys;
    ApplyFrom(obj);
    lpReadKeys = outer;
    return 0;
}

int ZQXUIItem::ApplyWithItems(JS::HandleObject obj) {
    JSContext* cx = lpEnv->GetJSCX();
    if (!cx || !obj) return 0;
    ZQXRef<ZQXUIItem> hold = zqxProtect(this); // attribute effects and items may run script
    ZQXNesting::Read read;
    JS::RootedObject list(cx);
    {
        ZQXUIKeys local(cx);
        ZQXUIKeys* keys = KeysOf(cx, obj, local);
        if (!keys) return 0;
        ApplyOwn(*keys);
        if (!ItemsOf(cx, *keys, &list)) list = nullptr;
    }
    ZQXUIItemBuild(cx, this, list, 0).Run(nullptr);
    ItemsBuilt(obj);
    return 0;
}

ZQXUIItem* ZQXUIItem::AppendBuilt(JSContext* cx, const ZQXString& type, bool pageKind, bool& more) {
    if (zqxJSReadStopped(cx) || !ZQXNesting::Take("items")) {
        more = false;
        return nullptr;
    }
    ZQXUIItem* item = pageKind ? lpEnv->CreatePageItem(type) : lpEnv->CreateItemByType(type);
    if (!item) return nullptr;
    if (AppendChild(item) != 0) { // too deep: neither it nor its items are built
        item->Release();
        return nullptr;
    }
    return item;
}

ZQXUIKeys* ZQXUIItem::KeysOf(JSContext* cx, JS::HandleObject obj, ZQXUIKeys& local) {
    if (ZQXUIKeys* given = lpReadKeys) {
        lpReadKeys = nullptr; // for this description only, not one an attribute applies
        return given;
    }
    JS::RootedObject styled(cx, ApplyCSS(cx, obj));
    return local.Read(styled) ? &local : nullptr;
}

void ZQXUIItem::ApplyKeys(ZQXUIKeys& keys) {
    ZQXRef<ZQXUIItem> hold = zqxProtect(this); // attribute effects may run script
    keys.Apply(GetAttrApplyPass(),
               [this](const ZQXString& key, JS::HandleValue v, int pass) { return ApplyAttr(key, v, pass) != 0; });
    // Keys no attribute took are copied onto the item's script object.
    JSContext* cx = lpEnv->GetJSCX();
    JS::RootedObject self(cx, cx ? GetJSObject(1) : nullptr);
    if (self) keys.CopyUntaken(self);
}

namespace {

// A page's items also take styles by name from the page. A name already
// applied in this chain is skipped and chains stop at a fixed depth, so a
// style that names itself (directly or round a cycle) cannot recurse for ever.
class PageStyles : public ZQXCSSChain {
public:
    explicit PageStyles(ZQXUIPage* page) : ZQXCSSChain(ZQXGenUIEnv::kMaxStyleDepth), lpPage(page) {}

protected:
    bool TakesNames() const override { return true; }
    JSObject* Named(JSContext* cx, JS::HandleValue value) override {
        const ZQXString name = zqxUIText(cx, value);
        for (int i = 0; i < iApplied.Num(); ++i)
            if (iApplied[i] == name) {
                ZQX_DPF(5, "Style %s names itself through its chain: not applied again", name);
                return nullptr;
            }
        iApplied.AddItem(name);
        return lpPage ? lpPage->GetCSSObject(name) : nullptr;
    }
    void TooDeep(JSContext*) override {
        ZQX_DPF(5, "Style chain deeper than %d: the rest is not applied", ZQXGenUIEnv::kMaxStyleDepth);
    }

private:
    ZQXUIPage* lpPage;
    ZQXStrings iApplied;
};

} // namespace

JSObject* ZQXUIItem::ApplyCSS(JSContext* cx, JS::HandleObject obj) {
    bool extensible = true;
    if (!JS_IsExtensible(cx, obj, &extensible)) {
        zqxJSReportPending(cx);
        return obj;
    }
    JS::RootedObject styled(cx, obj);
    // Its keys are read through the new object as a property read finds
    // them; the description itself stays as the page froze it.
    if (!extensible) styled = JS_NewObjectWithGivenProto(cx, nullptr, obj);
    if (!styled) {
        zqxJSReportPending(cx);
        return obj;
    }
    PageStyles styles(GetPage());
    styles.Apply(cx, styled);
    return styled;
}
