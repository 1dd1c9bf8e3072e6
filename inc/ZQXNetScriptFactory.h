#pragma once
#include "ZQXNetworkFactory.h"

// The network library's services with their script side: the HTTP hub and
// cookie jars of ZQXNetworkFactory, the remote-call client (ZQXGenDWREngine),
// and a script host that defines "dwr", "dwr.engine" and "DWREngine" in
// every runtime. Applications derive from it.
class ZQXNetScriptFactory : public ZQXNetworkFactory {
public:
    ZQXDWREngine* CreateDWREngine(ZQXEngine* engine) override;
    // The base factory's host, or a new ZQXGenScriptHost, with the
    // remote-call client's script class hooked in.
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override;
};
