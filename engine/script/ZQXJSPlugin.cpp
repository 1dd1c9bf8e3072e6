#include "ZQXJSPlugin.h"

#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXPlugin.h"

const JSClass ZQXJSPlugin::kClass = ZQXJS_CLASS("Plugin");

// No hold: the engine owns the registry for the runtime's whole life, and
// loading runs no script.
ZQXJS_TRAITS(ZQXPlugin, ZQXJSSlotTraits<ZQXPlugin, ZQXJSPlugin::kClass, ZQXRef<ZQXPlugin>>);

namespace {

const unsigned kInfoAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

// Installed plug-ins are native code of the player's machine: a page from
// the web neither loads nor lists them (one line).
bool RemoteRefused(JSContext* cx, const JS::CallArgs& args, const char* call) {
    ZQXEngine* engine = zqxJSThisEngine(cx, args);
    ZQXFileLoader* loader = engine ? engine->GetFileLoader() : nullptr;
    if (!loader || !loader->IsRemoteApplication()) return false;
    zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                    ZQXString(call) + ZQXString(" refused: a remote application uses no installed plug-in"));
    return true;
}

// Null until a name is given and found.
ZQXJS_METHOD(ZQXPlugin, GetInfo) {
    args.rval().setNull();
    if (args.length() < 1 || RemoteRefused(cx, args, "Plugin.getInfo")) return;
    ZQXPlugin::PluginItem* item = self->FindPlugin(zqxJSArgText(cx, args, 0));
    if (!item) return;
    JS::RootedObject info(cx, JS_NewPlainObject(cx));
    JSString* itemName = info ? zqxJSNewString(cx, item->GetName()) : nullptr;
    JS::RootedString nameStr(cx, itemName);
    JS::RootedString descStr(cx, itemName ? zqxJSNewString(cx, item->GetDescription()) : nullptr);
    if (!descStr || !JS_DefineProperty(cx, info, "name", nameStr, kInfoAttrs) ||
        !JS_DefineProperty(cx, info, "description", descStr, kInfoAttrs) ||
        !JS_DefineProperty(cx, info, "version", item->GetVersion(), kInfoAttrs) ||
        !JS_DefineProperty(cx, info, "flag", item->GetFlag(), kInfoAttrs)) {
        zqxJSReportPending(cx);
        return;
    }
    args.rval().setObject(*info);
}

ZQXJS_METHOD(ZQXPlugin, Load) {
    if (args.length() >= 1 && !RemoteRefused(cx, args, "Plugin.load")) self->Load(zqxJSArgText(cx, args, 0));
}

ZQXJS_METHOD(ZQXPlugin, Refresh) {
    if (!RemoteRefused(cx, args, "Plugin.refresh")) self->Refresh(true);
}

const JSFunctionSpec kPluginFS[] = {ZQXJS_FN("getInfo", GetInfo), ZQXJS_FN("load", Load),
                                    ZQXJS_FN("refresh", Refresh), JS_FS_END};

} // namespace

JSObject* ZQXJSPlugin::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitClass(cx, global, kClass, nullptr, kPluginFS);
}

// "Plugin" is the class's prototype itself, carrying the registry.
int ZQXJSPlugin::InitClass(JSContext* cx, JS::HandleObject global, ZQXPlugin* registry) {
    JS::RootedObject obj(cx, InitClass(cx, global));
    if (!obj) return -1;
    zqxJSSetNative(obj, registry);
    return 0;
}

ZQXJS_BOUND_CLASS_OF(ZQXJSPlugin, ZQXPlugin, ZQXJSPlugin::kClass);
