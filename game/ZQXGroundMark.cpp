/*
 * Runs a mark's motion, size, life and fade, one step for each Update. Free clears the timing and
 * speed that Begin leaves alone, so a reused mark needs Free before Begin.
 */
#include "ZQXGroundMark.h"

#include <cstdint>

#include "ZQX3DNode.h"
#include "ZQXRef.h"

namespace {

int FixMul(int a, int b) {
    return static_cast<int>((static_cast<int64_t>(a) * b) >> 16);
}

// Sums wrap in 32 bits: scripts may set any speed and the mark keeps going.
int Add(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

ZQXGroundMark::~ZQXGroundMark() {
    SetPosNode(nullptr);
}

void ZQXGroundMark::Begin(int kind, int size, ZQX3DEnv* env) {
    iKind = kind;
    iSize = size;
    lpEnv = env;
    dwColor = 0xFFFFFFFFu;
    iFlashPeriod = 0;
    SetPosNode(nullptr);
}

int ZQXGroundMark::Update() {
    iFlashCount = Add(iFlashCount, 1);
    iDit = Add(iDit, iDitSpeed);
    iPos = {Add(iPos.x, iSpeed.x), Add(iPos.y, iSpeed.y), Add(iPos.z, iSpeed.z)};
    // An attached node overrides the position the speed has just given.
    if (lpPosNode) lpPosNode->GetWorldPos(iPos);
    // Shrink wins over approach. Approaching 2.0 from 1.0 at 0.25 gives 1.25.
    if (iShrink != 0)
        iSize = FixMul(iSize, iShrink);
    else if (iApproach != 0)
        iSize = Add(iSize, static_cast<int>((int64_t(iTgtSize) - iSize) * iApproach >> 16));
    // A life of 0 or less never ends. With life 3, three updates return 0 and the fourth returns
    // 1.
    if (iLife <= 0) return 0;
    if (iTime >= iLife) return 1;
    ++iTime;
    if (iFadeStep != 0) {
        // A 32-bit product, as the fade has always been computed: only its
        // low byte becomes the alpha.
        const uint32_t alpha =
            (static_cast<uint32_t>(iLife - iTime) * static_cast<uint32_t>(iFadeStep)) >> 16;
        dwColor = (dwColor & 0x00FFFFFFu) | ((alpha & 0xFFu) << 24);
    }
    return 0;
}

void ZQXGroundMark::SetPosNode(ZQX3DNode* node) {
    zqxRefAssign(lpPosNode, node);
    if (node) node->GetWorldPos(iPos);
}

void ZQXGroundMark::Free() {
    iLife = iTime = 0;
    iDit = iDitSpeed = 0;
    iShrink = iFadeStep = iApproach = 0;
    iSpeed = {0, 0, 0};
    dwColor = 0xFFFFFFFFu;
    SetPosNode(nullptr);
    iJSObj.Reset();
}

void ZQXGroundMark::SetLife(int life, int fadeFrames) {
    iLife = life;
    iTime = 0;
    const int64_t alpha = dwColor >> 24;
    // Based on the alpha at this moment, so the colour is set first: 255 over 10 frames gives a
    // step of 1671168.
    iFadeStep = fadeFrames != 0 ? static_cast<int>((alpha << 16) / fadeFrames) : 0;
}

void ZQXGroundMark::SetColor(int c0, int c1, int c2, int c3) {
    // The parts are added, not masked, so each must lie in 0 to 255.
    dwColor = static_cast<uint32_t>(c0) + (static_cast<uint32_t>(c1) << 8) +
              (static_cast<uint32_t>(c2) << 16) + (static_cast<uint32_t>(c3) << 24);
}
