// What the game world answers its units and scripts: collision queries,
// sparks, positioned sounds and data-channel messages.
#include <cstdint>

#include "ZQColideChecker.h"
#include "ZQX3DEnv.h"
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXEngine.h"
#include "ZQXGenAudioDevice.h"
#include "ZQXGround.h"
#include "ZQXJSAudio.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXS3DGameQueryWith.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGamePolygonSys.h"
#include "ZQXStream.h"
#include "ZQXUI3DLayer.h"

// ---- Collision ----

int ZQXS3DGame::ColideTest(int mask, ZQColideChecker* checker) {
    return QueryWith(mask, checker, nullptr);
}

// The ground is never asked here, even for a negative mask.
int ZQXS3DGame::PosColide(int mask, const ZQXFXVECTOR& pos, int radius) {
    ZQColideChecker checker;
    checker.dwKind = 133;
    checker.iPos1 = pos;
    checker.iRadius = radius;
    const int r = lpUnitMap ? lpUnitMap->ColideTest(mask, &checker) : 0;
    return lpPolygons ? r | lpPolygons->PosTest(mask, pos, radius) : r;
}

// Only the unit map is asked.
int ZQXS3DGame::VectorColide(int mask, const ZQXFXVECTOR& from, const ZQXFXVECTOR& to, int radius) {
    ZQColideChecker checker;
    checker.dwKind = 135;
    checker.iPos1 = from;
    checker.iPos2 = to;
    checker.iRadius = radius;
    return lpUnitMap ? lpUnitMap->ColideTest(mask, &checker) : 0;
}

// ---- Sparks ----

int ZQXS3DGame::AddSpark(int kind, ZQXFXVECTOR& pos) {
    ZQX3DSparkSys* sparks = lpLayer ? lpLayer->lpSparkSys : nullptr;
    if (!sparks) return 0;
    iSparkPos = pos;
    sparks->ExecuteSpark(kind, this);
    return 0;
}

int ZQXS3DGame::GetSparkPos(ZQXFXVECTOR& pos) {
    pos.x += iSparkPos.x;
    pos.y += iSparkPos.y;
    pos.z += iSparkPos.z;
    return 0;
}

int ZQXS3DGame::GetSparkDit(int pitchMin, int pitchMax, int yawMin, int yawMax, ZQXFXVECTOR& dir, int& seed) {
    const int yaw = yawMax == yawMin ? yawMin : yawMin + (ZQXMath::Rand(seed) & 511);
    const int pitch =
        pitchMax == pitchMin ? pitchMin : pitchMin + int((int64_t(pitchMax - pitchMin) * (ZQXMath::Rand(seed) & 255)) >> 8);
    const int64_t sp = ZQXMath::QSin(pitch);
    dir.x = int((sp * ZQXMath::QCos(yaw)) >> 16);
    dir.y = int((sp * ZQXMath::QSin(yaw)) >> 16);
    dir.z = ZQXMath::QCos(pitch);
    return 0;
}

// ---- Sound ----

int ZQXS3DGame::PlayAudio(ZQXJSAudioItem* item, const ZQXFXVECTOR& pos, int factor) {
    // A sound that is not loaded has nothing to play.
    if (!item || !item->lpItem || !lpLayer) return 0;
    ZQXFXVECTOR eye = {0, 0, 0};
    lpLayer->GetCameraPos(eye);
    const int64_t dx = int64_t(eye.x) - pos.x, dy = int64_t(eye.y) - pos.y, dz = int64_t(eye.z) - pos.z;
    const int64_t d2 = ((dx * dx) >> 16) + ((dy * dy) >> 16) + ((dz * dz) >> 16);
    const int64_t range = lpLayer->GetAudioRange2();
    // A range of 0 or less hears nothing (and is never divided by).
    if (d2 >= range) return 0;
    ZQXEngine* engine = lp3DEnv ? lp3DEnv->GetEngine() : nullptr;
    auto* device = engine ? dynamic_cast<ZQXGenAudioDevice*>(engine->GetAudioDevice()) : nullptr;
    if (!device) return 0;
    const int64_t f = (((d2 << 16) / range) * factor) >> 16;
    int64_t volume = 256 - (f >> 8);
    // A factor above 1.0 silences the far part of the range; one below 0
    // cannot make a sound louder than full.
    if (volume <= 0) return 0;
    if (volume > 256) volume = 256;
    device->PlayItem(item->lpItem, int(volume));
    return 0;
}

// ---- Network ----

void ZQXS3DGame::LeaveChannel() {
    ZQXDataChannel* channel = lpChannel;
    lpChannel = nullptr;
    if (!channel) return;
    channel->RemoveObserver(this);
    channel->Release();
}

int ZQXS3DGame::SetDataChannel(ZQXDataChannel* channel) {
    // None (or an object that is no channel) is refused: the world keeps
    // listening where it did.
    if (!channel) return -1;
    if (channel == lpChannel) return 0;
    LeaveChannel();
    zqxRefAssign(lpChannel, channel);
    channel->AddObserver(this);
    return 0;
}

int ZQXS3DGame::ReceiveData(ZQXDataBuf& buffer) {
    if (buffer.ReadInt() != 6) return 0;
    const int id = buffer.ReadInt();
    ZQXRef<ZQXS3DGame> hold = zqxProtect(this); // a unit's handler may free the world
    if (id >= 0x20000001 && id <= 0x20000005) {
        // A message cut before its unit id names no unit.
        if (buffer.iBufSize - buffer.Tell() < 4) return 1;
        const int unitId = buffer.ReadInt();
        ZQX3DGameUnit* unit = lpUnitMap ? lpUnitMap->GetUnitById(unitId, unitId) : nullptr;
        if (unit) unit->HandleNetworkMsg(id, buffer);
    } else if (id == 0x20000011) {
        if (lpBullets) lpBullets->HandleNetworkMsg(id, buffer);
    } else if (id == 0x20000012) {
        buffer.ReadInt();
        buffer.ReadInt();
    }
    return 1;
}
