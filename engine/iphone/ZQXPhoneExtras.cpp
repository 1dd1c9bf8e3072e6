/*
 * Owns an engine's purchase bridge and accelerometer and gives scripts the functions that drive
 * them. Make supplies the bridge with a poster that runs its tasks on the main thread, and the
 * native functions get back to this object through Of.
 */
#include "ZQXPhoneExtras.h"

#include "ZQXJSBinding.h"
#include "ZQXMainThread.h"
#include "ZQXPhoneNatives.h"

namespace {

// Scripts can list these functions but cannot overwrite or delete them.
const unsigned kGlobalAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

} // namespace

ZQXEngineiPhoneExtras* ZQXPhoneExtras::Make(ZQXEngineiPhone* engine) {
    return new ZQXPhoneExtras(engine, [](std::function<void()> task) {
        ZQXMainThread::Static()->Post(std::move(task));
    });
}

ZQXPhoneExtras* ZQXPhoneExtras::Of(JSContext* cx, const JS::CallArgs& args) {
    auto* engine = dynamic_cast<ZQXEngineiPhone*>(zqxJSThisEngine(cx, args));
    // A null result covers a different engine type as well as absent or different extras, so
    // callers must check it.
    return engine ? dynamic_cast<ZQXPhoneExtras*>(engine->Extras()) : nullptr;
}

ZQXPhoneExtras::ZQXPhoneExtras(ZQXEngineiPhone* engine, PlatformStore::Poster post)
    : lpEngine(engine), iPurchaseStore(engine) {
    lpStoreBridge = new InAppPurchase(this, std::move(post));
    lpAccelerometer = new Accelerometer(this);
}

ZQXPhoneExtras::~ZQXPhoneExtras() {
    // Neither the store nor the accelerometer may call in once these go.
    delete lpStoreBridge;
    lpStoreBridge = nullptr;
    delete lpAccelerometer;
    lpAccelerometer = nullptr;
}

void ZQXPhoneExtras::DefineGlobals(JSContext* cx, JS::HandleObject global) {
    const struct {
        const char* name;
        JSNative native;
    } functions[] = {
        {"startPurchase", zqxJSStartPurchase},   {"stopPurchase", zqxJSStopPurchase},
        {"payPurchase", zqxJSPayPurchase},       {"finishPurchase", zqxJSFinishPurchase},
        {"addAccToKey", zqxJSAddAccToKey},       {"removeAccToKey", zqxJSRemoveAccToKey},
    };
    for (const auto& f : functions)
        if (!JS_DefineFunction(cx, global, f.name, f.native, 0, kGlobalAttrs)) {
            // The first failure ends the loop: functions defined before it stay, and later ones
            // are not added.
            zqxJSReportPending(cx);
            return;
        }
}
