#pragma once
#include "ZQXLoaderFactory.h"

// The network library's services with the remote-call client: what
// ZQXNetworkFactory makes, plus ZQXGenDWREngine, whose script object
// ("dwr", "dwr.engine", "DWREngine") every script runtime then defines.
// Applications derive from it.
class ZQXDWRServiceFactory : public ZQXLoaderFactory {
public:
    ZQXDWREngine* CreateDWREngine(ZQXEngine* engine) override;
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override;
};
