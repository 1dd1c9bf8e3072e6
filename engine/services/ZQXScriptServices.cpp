/*
 * Hands the script host one initializer each for its dialog, system and widget slots. The dialog
 * and system ones turn a true or false result into 0 or -1.
 */
#include "ZQXScriptServices.h"

#include "ZQXGenEngine.h"
#include "ZQXGenScriptHost.h"
#include "ZQXJSDialog.h"
#include "ZQXJSSystem.h"
#include "ZQXWidgetJS.h"

namespace {

int InitDialogs(JSContext* cx, JS::HandleObject, ZQXGenEngine*) {
    return InitJSDialog(cx) ? 0 : -1;
}

// Only this initializer uses the engine: it fetches the system object that InitClass takes.
int InitSystem(JSContext* cx, JS::HandleObject global, ZQXGenEngine* engine) {
    return ZQXJSSystem::InitClass(cx, global, engine->GetSystem()) ? 0 : -1;
}

int InitWidget(JSContext* cx, JS::HandleObject global, ZQXGenEngine*) {
    return ZQXWidgetJS::InitClass(cx, global);
}

} // namespace

void zqxInstallScriptServices(ZQXGenScriptHost* host) {
    host->SetClassInit(ZQXGenScriptHost::kDialogs, InitDialogs);
    host->SetClassInit(ZQXGenScriptHost::kSystem, InitSystem);
    host->SetClassInit(ZQXGenScriptHost::kWidget, InitWidget);
}
