#include "ZQXGenEngine.h"

#include "ZQXMutex.h"
#include "ZQXScriptHost.h"
#include "ZQXServiceFactory.h"

ZQXGenEngine::ZQXGenEngine(ZQXServiceFactory* factory)
    : iLiveDomains(16), iProperties(8), lpFactory(factory ? factory : &ZQXServiceFactory::Default()) {
    // Both queue locks exist before any thread can queue an event, so no two
    // threads ever race to make one.
    iEventPool.lpMutex = ZQXMutex::Create();
    iEventQueue.lpMutex = ZQXMutex::Create();
    iEventPool.MakeLinks(20);
}

ZQXGenEngine::~ZQXGenEngine() {
    delete lpScriptHost;
}

int ZQXGenEngine::SetProperty(const ZQXString& name, ZQXObject* value) {
    return iProperties.Set(name, value);
}

ZQXObject* ZQXGenEngine::GetProperty(const ZQXString& name) {
    return iProperties.Get(name);
}

int ZQXGenEngine::Evaluate(const ZQXString&, ZQXString&) {
    return 0;
}

void* ZQXGenEngine::GetInterface(const ZQXIDClass&) {
    return nullptr;
}

int ZQXGenEngine::RegisterInterface(const ZQXIDClass&, void*) {
    return -1;
}
