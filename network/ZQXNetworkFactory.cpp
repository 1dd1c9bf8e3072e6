/*
 * Creates the engine's network objects; a script host also gets the class hooks for XMLHttpRequest
 * and meta posts before the caller receives it.
 */
#include "ZQXNetworkFactory.h"

#include "ZQXCookie.h"
#include "ZQXGenHttpHub.h"
#include "ZQXMetaPost.h"
#include "ZQXXMLHttpRequest.h"

ZQXHttpHub* ZQXNetworkFactory::CreateHttpHub(ZQXEngine* engine, int poolWorkers) {
    return new ZQXGenHttpHub(engine, poolWorkers);
}

ZQXDomain* ZQXNetworkFactory::CreateDomain() {
    return ZQXDomain::Create();
}

ZQXScriptHost* ZQXNetworkFactory::CreateScriptHost(ZQXGenEngine* engine) {
    ZQXScriptHost* host = ZQXScriptServiceFactory::CreateScriptHost(engine);
    // A null host skips both hooks and is returned as null. The cast is unchecked, so the host
    // must be a ZQXGenScriptHost.
    if (host) static_cast<ZQXGenScriptHost*>(host)->SetClassInit(ZQXGenScriptHost::kXMLHttpRequest,
                                                                  &ZQXJSXMLHttpRequest::InitClassHook);
    if (host) static_cast<ZQXGenScriptHost*>(host)->SetClassInit(ZQXGenScriptHost::kMetaPost,
                                                                  &ZQXJSMetaPost::InitClassHook);
    return host;
}
