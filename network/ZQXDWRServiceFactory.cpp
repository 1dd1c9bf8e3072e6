/*
 * Supplies the DWR engine and has script hosts run InitDWR, which defines its script class when
 * the engine is a ZQXGenDWREngine and otherwise returns 0.
 */
#include "ZQXDWRServiceFactory.h"

#include "ZQXGenDWREngine.h"
#include "ZQXGenEngine.h"
#include "ZQXJSDWREngine.h"

namespace {

int InitDWR(JSContext* cx, JS::HandleObject, ZQXGenEngine* engine) {
    auto* dwr = dynamic_cast<ZQXGenDWREngine*>(engine->GetDWREngine());
    return dwr ? ZQXJSDWREngine::InitClass(cx, dwr) : 0;
}

} // namespace

ZQXDWREngine* ZQXDWRServiceFactory::CreateDWREngine(ZQXEngine* engine) {
    return ZQXGenDWREngine::Create(engine);
}

ZQXScriptHost* ZQXDWRServiceFactory::CreateScriptHost(ZQXGenEngine* engine) {
    ZQXScriptHost* host = ZQXLoaderFactory::CreateScriptHost(engine);
    // A host of another type is returned without the DWR class.
    if (auto* gen = dynamic_cast<ZQXGenScriptHost*>(host))
        gen->SetClassInit(ZQXGenScriptHost::kDWREngine, InitDWR);
    return host;
}
