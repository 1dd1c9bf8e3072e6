/*
 * Lets scripts start and stop an input item: the two natives forward to the item, and setup adds
 * them to a table that the text binding has filled first.
 */
#include "ZQXJSUIInput.h"

#include "ZQXJSConvert.h"
#include "ZQXJSUIItem.h"
#include "ZQXJSUIText.h"
#include "ZQXUIInput.h"

const JSClass ZQXJSUIInput::kClass = ZQXJS_CLASS("ZQXJSUIInput");

// Input methods never end the script; on anything but a live input item
// they do nothing.
ZQXJS_TRAITS(ZQXUIInput, ZQXJSDerivedTraits<ZQXUIInput, ZQXUIItem, ZQXJSFreed::kNothing>);

namespace {

ZQXJS_METHOD(ZQXUIInput, startInput) {
    self->StartInput(zqxJSArgUint(cx, args, 0));
}

ZQXJS_METHOD(ZQXUIInput, stopInput) {
    self->StopInput();
}

const JSFunctionSpec kInputFS[] = {
    ZQXJS_FN("startInput", startInput),
    ZQXJS_FN("stopInput", stopInput),
    JS_FS_END,
};

} // namespace

int ZQXJSUIInput::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics) {
    ZQXJSUIText::SetupDynaPSandFS(instance, statics);
    return instance.AddFS(kInputFS);
}

// Registering kClass is what lets ZQXJSUIItem::ItemOf accept these objects; with an unregistered
// class it answers null.
ZQXJS_DEFINE_DYNA_INIT_CLASS(ZQXJSUIInput, kClass, ZQXJSUIItem::RegisterClass(&kClass))

JSObject* ZQXJSUIInput::Create(JSContext* cx, ZQXUIInput* input) {
    return ZQXJSUIItem::NewItemObject(cx, kClass, input);
}

ZQXJS_BOUND_CLASS_OF(ZQXJSUIInput, ZQXUIInput, ZQXJSUIInput::kClass);
