/*
 * Builds the subsystems shared by 3D drawing on top of a UI environment, which may have no engine
 * behind it. The constructor creates them and the destructor takes them down. In between, drawing
 * code borrows scratch buffers from a common pool.
 */
#include "ZQX3DEnv.h"

#include "ZQX3DAniSpSys.h"
#include "ZQX3DFontLib.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DNode.h"
#include "ZQX3DResLib.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"

namespace {

const int kFirstScratchBuffers = 10;

// The engine behind a UI environment; null for one that has none.
ZQXEngine* EngineOf(ZQXUIEnv* uiEnv) {
    auto* gen = dynamic_cast<ZQXGenUIEnv*>(uiEnv);
    return gen ? gen->GetEngine() : nullptr;
}

} // namespace

ZQX3DEnv::ZQX3DEnv(ZQXUIEnv* uiEnv) : lpUIEnv(uiEnv) {
    iTempMems.MakeLinks(kFirstScratchBuffers);
    ZQXEngine* engine = EngineOf(uiEnv);
    lpResLib = new ZQX3DResLib(engine, this, engine ? engine->GetFileLoader() : nullptr);
    // One locked placeholder, so the library always holds an entry.
    lpResLib->LockRes(lpResLib->AddRes(ZQXString("fake://fake"), nullptr));
    lpFontLib = ZQX3DFontLib::Create(this);
    lpFontLib->InitLib(128);
    lpAniSpSys = new ZQX3DAniSpSys(this);
}

ZQXEngine* ZQX3DEnv::GetEngine() const {
    return EngineOf(lpUIEnv);
}

ZQX3DEnv::~ZQX3DEnv() {
    // Runs first, while the resource and font libraries that nodes may refer to still exist.
    ZQX3DNode::ReleaseScriptHeld(this);
    delete lpAniSpSys;
    delete lpResLib;
    delete lpFontLib;
    iLightningVtx.Free();
}

int ZQX3DEnv::OnTouchEvent(int a, int b, int c, int d, int e) {
    return lpTopLayer ? lpTopLayer->OnTouchEvent(a, b, c, d, e) : 0;
}

ZQX3DTempMemLink* ZQX3DEnv::GetTempMem() {
    // Counts the buffers on loan, so each GetTempMem needs one FreeTempMem with the same link.
    ++iTempMemUsed;
    return iTempMems.GetLink();
}

void ZQX3DEnv::FreeTempMem(ZQX3DTempMemLink* entry) {
    --iTempMemUsed;
    iTempMems.PutLink(entry);
}
