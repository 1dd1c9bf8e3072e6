/*
 * Builds a ZQXGenResLib and hands it out as a ZQXResLib pointer.
 */
#include "ZQXResLibFactory.h"

#include "ZQXGenResLib.h"

ZQXResLib* ZQXResLibFactory::CreateResLib(ZQXEngine* engine, ZQXFileLoader* loader) {
    return new ZQXGenResLib(engine, loader);
}
