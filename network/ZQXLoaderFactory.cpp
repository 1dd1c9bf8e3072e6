/*
 * Creates the HTTP hub and the file loaders of an engine. CreateHttpHub remembers the engine and
 * CreateFileLoader takes the folders from it, so the hub must be created first.
 */
#include "ZQXLoaderFactory.h"

#include "ZQXEngine.h"
#include "ZQXGenFileLoader.h"

ZQXHttpHub* ZQXLoaderFactory::CreateHttpHub(ZQXEngine* engine, int poolWorkers) {
    lpEngine = engine;
    return ZQXNetworkFactory::CreateHttpHub(engine, poolWorkers);
}

ZQXFileLoader* ZQXLoaderFactory::CreateFileLoader(ZQXHttpHub* hub, const ZQXString& cache,
                                                  const ZQXString& res, const ZQXString& dod,
                                                  const ZQXString& widget) {
    ZQXGenFileLoader* loader = new ZQXGenFileLoader(hub, cache, res, dod, widget);
    // With no engine remembered, the loader is still returned, but without these folders.
    if (lpEngine) {
        loader->AddWritableFolder(lpEngine->GetSavePath());
        loader->AddWritableFolder(lpEngine->GetTempPath());
        loader->AddReadableFolder(lpEngine->GetRootPath());
    }
    return loader;
}
