#include "ZQXJSUIInput.h"

#include "ZQXJSUIItemNative.h"
#include "ZQXJSUIText.h"
#include "ZQXUIInput.h"
#include "ZQXUIValue.h"

const JSClass ZQXJSUIInput::kClass = ZQXJS_CLASS("ZQXJSUIInput");

namespace {

// Input methods never end the script; on anything but an input item they
// do nothing.
template <bool (*body)(JSContext*, JS::CallArgs&, ZQXUIInput*)>
bool InputBody(JSContext* cx, JS::CallArgs& args, ZQXUIItem* item) {
    auto* input = dynamic_cast<ZQXUIInput*>(item);
    return input ? body(cx, args, input) : true;
}

bool StartInput(JSContext* cx, JS::CallArgs& args, ZQXUIInput* input) {
    input->StartInput(args.length() ? zqxUIUint(cx, args[0]) : 0);
    return true;
}

bool StopInput(JSContext*, JS::CallArgs&, ZQXUIInput* input) {
    input->StopInput();
    return true;
}

ZQX_ITEM_NATIVE(startInput, InputBody<StartInput>, false)
ZQX_ITEM_NATIVE(stopInput, InputBody<StopInput>, false)

} // namespace

int ZQXJSUIInput::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIText::SetupDynaPSandFS(instance, statics);
    static const JSFunctionSpec kFS[] = {
        JS_FN("startInput", startInput, 0, 0),
        JS_FN("stopInput", stopInput, 0, 0),
        JS_FS_END,
    };
    return instance.AddFS(kFS);
}

JSObject* ZQXJSUIInput::InitClass(JSContext* cx, JS::HandleObject global) {
    ZQXJSUIItem::RegisterClass(&kClass);
    return zqxJSInitDynaClass<ZQXJSUIInput>(cx, global, kClass);
}

JSObject* ZQXJSUIInput::Create(JSContext* cx, ZQXUIInput* input) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, input);
}
