/*
 * Creates the DWR engine and the script host for a ZQXGenEngine, and registers InitDWR as the
 * host's set-up for the DWR class. InitDWR reports 0 without setting anything up when the engine's
 * DWR engine is not a ZQXGenDWREngine.
 */
#include "ZQXNetScriptFactory.h"

#include "ZQXGenDWREngine.h"
#include "ZQXGenEngine.h"
#include "ZQXGenScriptHost.h"
#include "ZQXJSDWREngine.h"

namespace {

int InitDWR(JSContext* cx, JS::HandleObject, ZQXGenEngine* engine) {
    auto* dwr = dynamic_cast<ZQXGenDWREngine*>(engine->GetDWREngine());
    return dwr ? ZQXJSDWREngine::InitClass(cx, dwr) : 0;
}

} // namespace

ZQXDWREngine* ZQXNetScriptFactory::CreateDWREngine(ZQXEngine* engine) {
    return ZQXGenDWREngine::Create(engine);
}

ZQXScriptHost* ZQXNetScriptFactory::CreateScriptHost(ZQXGenEngine* engine) {
    ZQXScriptHost* host = ZQXNetworkFactory::CreateScriptHost(engine);
    if (!host) host = new ZQXGenScriptHost(engine);
    // The base factory may supply a host of another type; that one is returned without the hook.
    if (auto* gen = dynamic_cast<ZQXGenScriptHost*>(host)) gen->SetClassInit(ZQXGenScriptHost::kDWREngine, InitDWR);
    return host;
}
