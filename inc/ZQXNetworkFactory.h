#pragma once
#include "ZQXServiceFactory.h"

// A service factory that links in the network library's services: the HTTP
// hub with its workers and the cookie jars. Applications derive from it.
class ZQXNetworkFactory : public ZQXServiceFactory {
public:
    ZQXHttpHub* CreateHttpHub(ZQXEngine* engine, int poolWorkers) override;
    ZQXDomain* CreateDomain() override;
};
