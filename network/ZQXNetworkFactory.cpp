#include "ZQXNetworkFactory.h"

#include "ZQXCookie.h"
#include "ZQXGenHttpHub.h"

ZQXHttpHub* ZQXNetworkFactory::CreateHttpHub(ZQXEngine* engine, int poolWorkers) {
    return new ZQXGenHttpHub(engine, poolWorkers);
}

ZQXDomain* ZQXNetworkFactory::CreateDomain() {
    return ZQXDomain::Create();
}
