#pragma once
#include <jsapi.h>

// The platform engine's script functions (store purchases, tilt keys).
bool zqxJSStartPurchase(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSStopPurchase(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSPayPurchase(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSFinishPurchase(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSAddAccToKey(JSContext* cx, unsigned argc, JS::Value* vp);
bool zqxJSRemoveAccToKey(JSContext* cx, unsigned argc, JS::Value* vp);

// A "Payment" object for one store result: its five read-only properties
// and the store's transaction as its native. Null on failure (reported).
class PurchaseTransaction;
JSObject* zqxJSNewPayment(JSContext* cx, const PurchaseTransaction& result, const ZQXString& userData);
