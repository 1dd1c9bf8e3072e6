#pragma once
#include "ZQXResStub.h"

class ZQXResLib;
class ZQXString;

// Cancels listener's request on stub, unlocks it in lib, drops the
// reference held and clears it (nothing for none).
void zqxGroundDropStub(ZQXResStub*& stub, ZQXResLib* lib, ZQXResListener* listener);
// Loads url in lib for listener: the stub locked with one reference; null
// without a library or a URL.
ZQXResStub* zqxGroundHoldStub(ZQXResLib* lib, const ZQXString& url, ZQXResListener* listener);
