#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXPhoneExtras.h"
#include "ZQXPhoneNatives.h"

namespace {

// The axis, threshold and key of a binding call; false with fewer than
// three arguments.
bool ReadBinding(JSContext* cx, const JS::CallArgs& args, ZQXString& axis, double& threshold, int& key) {
    if (args.length() < 3) return false;
    axis = zqxJSArgText(cx, args, 0);
    threshold = zqxJSArgNumber(cx, args, 1, 0.0);
    key = zqxJSArgIntOr(cx, args, 2, 0);
    return true;
}

} // namespace

// addAccToKey(axis, threshold, key[, mode]): without a mode, a threshold
// that is not >= 0 (negative or NaN) makes the key go down when the
// reading falls through it.
bool zqxJSAddAccToKey(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXPhoneExtras* extras = ZQXPhoneExtras::Of(cx, args);
    ZQXString axis;
    double threshold = 0.0;
    int key = 0;
    if (!extras || !ReadBinding(cx, args, axis, threshold, key)) return true;
    const int mode = args.length() > 3 ? zqxJSArgIntOr(cx, args, 3, 0) : (threshold >= 0.0 ? 0 : 1);
    extras->AddAccToKey(axis, threshold, key, mode);
    return true;
}

bool zqxJSRemoveAccToKey(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXPhoneExtras* extras = ZQXPhoneExtras::Of(cx, args);
    ZQXString axis;
    double threshold = 0.0;
    int key = 0;
    if (!extras || !ReadBinding(cx, args, axis, threshold, key)) return true;
    extras->RemoveAccToKey(axis, threshold, key);
    return true;
}
