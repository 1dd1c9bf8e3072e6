#include <js/Array.h>
#include <js/Object.h>

#include <vector>

#include "ZQXAppRights.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXPhoneExtras.h"
#include "ZQXPhoneNatives.h"

namespace {

// Never registered on the global object: scripts only receive these.
const JSClass kPaymentClass = ZQXJS_CLASS("Payment");
ZQXJS_BOUND_SINGLETON(Payment, kPaymentClass);

const unsigned kPaymentAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

} // namespace

// A payment's native is the store's token for its transaction.
ZQXJS_TRAITS(const PlatformStoreTransaction,
             ZQXJSSlotTraits<const PlatformStoreTransaction, kPaymentClass,
                             ZQXJS_NO_HOLD(const PlatformStoreTransaction, "the store's token, kept until finished")>);

namespace {

ZQXString FullIdentifier(ZQXPhoneExtras* extras, const ZQXString& product) {
    return extras->lpEngine->BundleIdentifier() + ZQX_T(".") + product;
}

bool DefineText(JSContext* cx, JS::HandleObject obj, const char* name, const unsigned short* units, int n) {
    JS::RootedString s(cx, zqxJSNewString(cx, units, n));
    return s && JS_DefineProperty(cx, obj, name, s, kPaymentAttrs);
}

} // namespace

JSObject* zqxJSNewPayment(JSContext* cx, const PurchaseTransaction& result, const ZQXString& userData) {
    JS::RootedObject obj(cx, JS_NewObject(cx, &kPaymentClass));
    if (!obj) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    // The receipt's bytes become one character each, so binary receipts
    // come through unchanged.
    const int n = result.iReceipt.iBufSize;
    std::vector<unsigned short> receipt(result.iReceipt.lpBuf, result.iReceipt.lpBuf + n);
    if (!JS_DefineProperty(cx, obj, "status", result.iStatus, kPaymentAttrs) ||
        !DefineText(cx, obj, "indentifier", *result.sProductID, result.sProductID.Len()) ||
        !JS_DefineProperty(cx, obj, "count", result.iCount, kPaymentAttrs) ||
        !DefineText(cx, obj, "userdata", *userData, userData.Len()) ||
        !DefineText(cx, obj, "receipt", receipt.data(), n)) {
        zqxJSReportPending(cx);
        return nullptr;
    }
    zqxJSSetNative(obj, const_cast<PlatformStoreTransaction*>(result.lpTransaction));
    return obj;
}

// startPurchase(products, callback, thisObject): 1 when the store takes
// payments and was started, else 0.
bool zqxJSStartPurchase(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // The store sells the installed game's products: a page from a public
    // address buys none of them.
    if (!ZQXAppRights::MayCall(zqxJSThisEngine(cx, args), "startPurchase")) {
        args.rval().setInt32(0);
        return true;
    }
    ZQXPhoneExtras* extras = ZQXPhoneExtras::Of(cx, args);
    if (!extras) return true;
    std::vector<ZQXString> products;
    JS::RootedObject list(cx, zqxJSArgArray(cx, args, 0));
    if (list && !zqxJSReadListed(cx, list, "product list", [&](JS::HandleValue item) {
            ZQXString name;
            zqxJSVAL2String(cx, item, name);
            products.push_back(FullIdentifier(extras, name));
        }))
        return false;
    ZQXEngineiPhone* engine = extras->lpEngine;
    JS::RootedValue callback(cx, zqxJSArgValue(args, 1));
    JS::RootedObject self(cx, engine->PurchaseThis());
    if (JSObject* given = zqxJSArgObject(args, 2)) self = given;
    engine->SetPurchaseCallback(cx, callback, self);
    extras->iPurchaseStore.Load();
    args.rval().setInt32(extras->lpStoreBridge->Start(products));
    return true;
}

bool zqxJSStopPurchase(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // The store sells the installed game's products: a page from a public
    // address buys none of them.
    if (!ZQXAppRights::MayCall(zqxJSThisEngine(cx, args), "stopPurchase")) {
        return true;
    }
    ZQXPhoneExtras* extras = ZQXPhoneExtras::Of(cx, args);
    if (!extras) return true;
    extras->lpEngine->ClearPurchaseCallback();
    extras->lpStoreBridge->Stop();
    return true;
}

// payPurchase(product, count, userData): asks the store and records it.
bool zqxJSPayPurchase(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // The store sells the installed game's products: a page from a public
    // address buys none of them.
    if (!ZQXAppRights::MayCall(zqxJSThisEngine(cx, args), "payPurchase")) {
        return true;
    }
    ZQXPhoneExtras* extras = ZQXPhoneExtras::Of(cx, args);
    if (!extras) return true;
    ZQXString product, userData;
    int count = 1;
    if (args.length() > 0) {
        product = FullIdentifier(extras, zqxJSArgText(cx, args, 0));
        zqxJSArgScriptIntIf(cx, args, 1, count);
        userData = zqxJSArgText(cx, args, 2);
    }
    extras->lpStoreBridge->Pay(product, count);
    extras->iPurchaseStore.NewPay(userData, count, product);
    return true;
}

// finishPurchase(payment): finishes the store's transaction of a "Payment"
// once, and removes its record. Objects of any other class are ignored.
bool zqxJSFinishPurchase(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // The store sells the installed game's products: a page from a public
    // address buys none of them.
    if (!ZQXAppRights::MayCall(zqxJSThisEngine(cx, args), "finishPurchase")) {
        return true;
    }
    ZQXPhoneExtras* extras = ZQXPhoneExtras::Of(cx, args);
    JS::RootedObject payment(cx, zqxJSArgObject(args, 0));
    if (!extras || !payment) return true;
    if (JS::GetClass(payment) != &kPaymentClass) return true;
    if (auto t = zqxJSNativeOf<const PlatformStoreTransaction>(payment.get())) {
        extras->lpStoreBridge->Finish(t);
        zqxJSSetNative(payment, nullptr); // finished: never handed to the store again
    }
    ZQXString identifier, userData;
    int count = 0;
    zqxGetStringProperty(cx, payment, ZQX_T("indentifier"), identifier);
    zqxGetInt32Property(cx, payment, ZQX_T("count"), count);
    zqxGetStringProperty(cx, payment, ZQX_T("userdata"), userData);
    extras->iPurchaseStore.PayDone(userData, count, identifier);
    return true;
}
