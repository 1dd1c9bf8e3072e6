#include "ZQXJSPlugin.h"

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXPlugin.h"

const JSClass ZQXJSPlugin::kClass = ZQXJS_CLASS("Plugin");

namespace {

const unsigned kInfoAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

// The registry and the first argument as text, when both are there.
ZQXPlugin* RegistryAndName(JSContext* cx, const JS::CallArgs& args, ZQXString& name) {
    ZQXPlugin* registry = zqxJSThis<ZQXPlugin>(cx, args, ZQXJSPlugin::kClass);
    if (!registry || args.length() < 1) return nullptr;
    zqxJSVAL2String(cx, args[0], name);
    return registry;
}

bool GetInfo(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (!zqxJSThis<ZQXPlugin>(cx, args, ZQXJSPlugin::kClass)) return true;
    args.rval().setNull();
    ZQXString name;
    ZQXPlugin* registry = RegistryAndName(cx, args, name);
    ZQXPlugin::PluginItem* item = registry ? registry->FindPlugin(name) : nullptr;
    if (!item) return true;
    JS::RootedObject info(cx, JS_NewPlainObject(cx));
    JSString* itemName = info ? zqxJSNewString(cx, item->GetName()) : nullptr;
    JS::RootedString nameStr(cx, itemName);
    JS::RootedString descStr(cx, itemName ? zqxJSNewString(cx, item->GetDescription()) : nullptr);
    if (!descStr || !JS_DefineProperty(cx, info, "name", nameStr, kInfoAttrs) ||
        !JS_DefineProperty(cx, info, "description", descStr, kInfoAttrs) ||
        !JS_DefineProperty(cx, info, "version", item->GetVersion(), kInfoAttrs) ||
        !JS_DefineProperty(cx, info, "flag", item->GetFlag(), kInfoAttrs)) {
        zqxJSReportPending(cx);
        return true;
    }
    args.rval().setObject(*info);
    return true;
}

bool Load(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXString name;
    if (ZQXPlugin* registry = RegistryAndName(cx, args, name)) registry->Load(name);
    return true;
}

bool Refresh(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXPlugin* registry = zqxJSThis<ZQXPlugin>(cx, args, ZQXJSPlugin::kClass))
        registry->Refresh(true);
    return true;
}

} // namespace

int ZQXJSPlugin::InitClass(JSContext* cx, JS::HandleObject global, ZQXPlugin* registry) {
    JS::RootedObject obj(cx, JS_DefineObject(cx, global, "Plugin", &kClass, 0));
    if (!obj || !JS_DefineFunction(cx, obj, "getInfo", GetInfo, 0, 0) ||
        !JS_DefineFunction(cx, obj, "load", Load, 0, 0) ||
        !JS_DefineFunction(cx, obj, "refresh", Refresh, 0, 0)) {
        zqxJSReportPending(cx);
        return -1;
    }
    zqxJSSetNative(obj, registry);
    return 0;
}
