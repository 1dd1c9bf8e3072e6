#pragma once
#include "ZQXDWRServiceFactory.h"

// The network library's services with the resource library: what
// ZQXDWRServiceFactory makes, plus ZQXGenResLib over the engine's file
// loader. Applications derive from it.
class ZQXResLibFactory : public ZQXDWRServiceFactory {
public:
    ZQXResLib* CreateResLib(ZQXEngine* engine, ZQXFileLoader* loader) override;
};
