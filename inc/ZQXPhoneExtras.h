#pragma once
#include <js/CallArgs.h>

#include "ZQXAccelerometer.h"
#include "ZQXEngineiPhone.h"
#include "ZQXPurchase.h"
#include "ZQXVector.h"

// The store purchases and accelerometer keys of the platform engine: the
// purchase record and the queue of store results, the store bridge, the
// tilt bindings with the previous reading, and their script functions.
class ZQXPhoneExtras : public ZQXEngineiPhoneExtras {
public:
    // The maker the shell installs (ZQXEngineiPhone::SetExtrasMaker): the
    // store resolves payments on the shell's main thread.
    static ZQXEngineiPhoneExtras* Make(ZQXEngineiPhone* engine);
    // The extras of the engine behind a script call (a foreign
    // `this` never stands for the engine); null when there are none.
    static ZQXPhoneExtras* Of(JSContext* cx, const JS::CallArgs& args);

    // post hands the store's work to the thread standing for the main thread.
    ZQXPhoneExtras(ZQXEngineiPhone* engine, PlatformStore::Poster post);
    ~ZQXPhoneExtras() override;
    ZQXPhoneExtras(const ZQXPhoneExtras&) = delete;
    ZQXPhoneExtras& operator=(const ZQXPhoneExtras&) = delete;

    // ZQXEngineiPhoneExtras
    void DefineGlobals(JSContext* cx, JS::HandleObject global) override;
    void DeliverPurchases(JSContext* cx, JS::HandleValue callback, JS::HandleObject thisObj) override;
    void DropBindings() override;

    // A resolved store transaction into the queue (main thread).
    void OnPurchaseEvent(const PlatformStoreTransaction& t);
    // Store results waiting for the engine thread.
    int QueuedPurchases();

    // One reading: key events for the bindings it crosses (main thread).
    void OnAccelerometer(double x, double y, double z);
    void AddAccToKey(const ZQXString& axis, double threshold, int key, int mode);
    void RemoveAccToKey(const ZQXString& axis, double threshold, int key);
    int Bindings();

    ZQXEngineiPhone* lpEngine;
    PurchaseStore iPurchaseStore;
    InAppPurchase* lpStoreBridge = nullptr;
    Accelerometer* lpAccelerometer = nullptr;

private:
    ZQXVector iPurchaseQueue; // PurchaseTransaction, under its own lock
    ZQXVector iAccBindings;   // AccelerometerCallback, under its own lock
    double dLastX = 0.0, dLastY = 0.0, dLastZ = 0.0;
};
