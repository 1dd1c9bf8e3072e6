#pragma once
#include "ZQXNetworkFactory.h"

class ZQXEngine;

// A service factory that links in the file loader over the network
// library's HTTP hub. Applications derive from it.
//
// The engine makes its hub right before its file loader; the factory keeps
// that engine, so the loader also trusts the engine's save and temp folders
// as targets of SaveFile.
class ZQXLoaderFactory : public ZQXNetworkFactory {
public:
    ZQXHttpHub* CreateHttpHub(ZQXEngine* engine, int poolWorkers) override;
    ZQXFileLoader* CreateFileLoader(ZQXHttpHub* hub, const ZQXString& cache, const ZQXString& res,
                                    const ZQXString& dod, const ZQXString& widget) override;

private:
    ZQXEngine* lpEngine = nullptr;
};
