#pragma once
#include <js/TypeDecls.h>

#include "ZQXGenEngine.h"
#include "ZQXString.h"

class ZQXAppiPhone;
class ZQXSocialNet;
class ZQXEngineiPhone;

// What the store purchases and the accelerometer keys add to the platform
// engine: their script functions ("startPurchase", "stopPurchase",
// "payPurchase", "finishPurchase", "addAccToKey", "removeAccToKey"), the
// delivery of store results and the tilt bindings. Their subsystem supplies
// it; without it the platform engine defines none of these functions.
class ZQXEngineiPhoneExtras {
public:
    virtual ~ZQXEngineiPhoneExtras() = default;
    // Defines the six functions on the new global object.
    virtual void DefineGlobals(JSContext* cx, JS::HandleObject global) = 0;
    // Hands every queued store result to callback, called on thisObj (null:
    // the global object). Runs each frame while a callback is set.
    virtual void DeliverPurchases(JSContext* cx, JS::HandleValue callback, JS::HandleObject thisObj) = 0;
    // The runtime goes: drops every tilt binding.
    virtual void DropBindings() = 0;
};

// The engine of this platform: the generic engine plus the link to the
// application object, the bundle identifier, the purchase callback, the
// social-network client and the ad hooks it forwards to the root view
// controller on the main thread.
class ZQXEngineiPhone : public ZQXGenEngine {
public:
    // Makes the extras for an engine (set once by the subsystem that has them).
    using ExtrasMaker = ZQXEngineiPhoneExtras* (*)(ZQXEngineiPhone* engine);
    static void SetExtrasMaker(ExtrasMaker maker);

    ZQXEngineiPhone(ZQXAppiPhone& app, ZQXServiceFactory* factory);
    ~ZQXEngineiPhone() override;

    ZQXApp* GetApp() override;
    ZQXAppiPhone* GetAppiPhone() { return lpApp; }
    const ZQXString& BundleIdentifier() const { return sBundleID; }

    // The generic runtime, then the "security" folder, the platform
    // functions and the "SocialNet" global. 0.
    int InitJSEngine(int bytes) override;
    // The generic teardown; the purchase callback (it belongs to the runtime
    // that goes) and the tilt bindings are dropped. 0.
    int FreeJSEngine() override;
    // Store results and the social client while running, then the generic
    // frame.
    int Update() override;
    // Pen moves merge into a pen move at the queue's tail.
    int AddOSEvent(uint32_t type, uint32_t p1, uint32_t p2) override;
    // Events to the UI environment, when there is one.
    int HandleOSEvent(uint32_t type, uint32_t p1, uint32_t p2) override;
    // Forwarded to the root view controller on the main thread. 0.
    int InitAd() override;
    int ShowAd(int position) override;
    int HideAd() override;

    // The function given to "startPurchase" and the object it is called on,
    // rooted while stored (a null callback value clears both).
    void SetPurchaseCallback(JSContext* cx, JS::HandleValue callback, JS::HandleObject thisObj);
    void ClearPurchaseCallback();
    bool HasPurchaseCallback() const { return jvPurchaseCallback != nullptr; }
    // The object the callback is called on (null: the global object).
    JSObject* PurchaseThis() const;
    // The store and tilt services made by the extras maker, if any.
    ZQXEngineiPhoneExtras* Extras() const { return lpExtras; }

private:
    ZQXAppiPhone* lpApp;
    ZQXString sBundleID;
    JS::PersistentRooted<JS::Value>* jvPurchaseCallback = nullptr;
    JS::PersistentRooted<JSObject*>* lpPurchaseThis = nullptr;
    ZQXSocialNet* lpSocialNet = nullptr;
    ZQXEngineiPhoneExtras* lpExtras = nullptr;
};
