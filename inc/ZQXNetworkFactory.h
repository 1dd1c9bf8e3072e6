#pragma once
#include "ZQXGenScriptHost.h"

// A service factory that links in the network library's services: the HTTP
// hub with its workers, the cookie jars, and the script classes
// "XMLHttpRequest" and "MetaPost" in every script runtime. Applications
// derive from it.
class ZQXNetworkFactory : public ZQXScriptServiceFactory {
public:
    ZQXHttpHub* CreateHttpHub(ZQXEngine* engine, int poolWorkers) override;
    ZQXDomain* CreateDomain() override;
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override;
};
