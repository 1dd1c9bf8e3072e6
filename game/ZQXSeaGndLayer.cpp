/*
 * Holds one layer of the sea: a square sheet of repeated tiles whose picture can be animated.
 * ApplyOwn reads the script settings and has SetTexFrames hold one stub for each frame. Update
 * scrolls the layer and picks the current frame's texture, and Render draws that one, or lpTex
 * while there is none. The ground calls Placed before Render to shift the sheet in whole tiles.
 */
#include <cstdio>
#include <string>

#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXDebug.h"
#include "ZQXGroundStub.h"
#include "ZQXJSHelper.h"
#include "ZQXScriptPlace.h"
#include "ZQXSeaGnd.h"

ZQXSeaGndLayer::ZQXSeaGndLayer(ZQXSeaGnd* ground) : ZQXGndLayer(ground) {}

ZQXSeaGndLayer::~ZQXSeaGndLayer() {
    DropFrames();
}

void ZQXSeaGndLayer::ApplyOwn(JSContext* cx, JS::HandleObject obj) {
    // A count out of range is named whether or not the frames' picture
    // name came with it.
    int count = 0;
    // Keeps a refused count, which is set to 0, from also being reported below as missing.
    bool refused = false;
    if (zqxGetInt32Property(cx, obj, ZQXString("frame_num"), count) == 0 && (count < 0 || count > kMaxFrames)) {
        ZQX_DPF(3, "frame_num %d is out of range 0 to %d: refused, no frames%s", count, int(kMaxFrames),
                ZQXScriptPlace::Suffix("", std::to_string(count)).c_str());
        count = 0;
        refused = true;
    }
    ZQXString frames;
    if (zqxGetStringProperty(cx, obj, ZQXString("frames"), frames) == 0) {
        // The speed is read only when a frames name is given.
        zqxGetFixedProperty(cx, obj, ZQXString("frame_speed"), iFrameSpeed);
        // The count says how many pictures to load: without one the sheet
        // would stand still with nothing said.
        if (count == 0 && !refused)
            ZQX_DPF(1, "Sea layer frames \"%S\": no frame_num, so no frame is loaded and the sheet does not animate%s",
                    frames, ZQXScriptPlace::Suffix("frames").c_str());
        SetTexFrames(frames, count);
    }
    zqxGetFixedProperty(cx, obj, ZQXString("grid_w"), iTileSize);
    // Despite its key this is a number, the tiles along one side of the sheet.
    zqxGetInt32Property(cx, obj, ZQXString("show_grid"), iTileCount);
}

void ZQXSeaGndLayer::DropFrames() {
    for (int i = 0; i < iFrameStubs.Num(); ++i)
        zqxGroundDropStub(iFrameStubs[i], ResLib(), this);
    iFrameStubs.Free();
    // The texture came from one of the stubs just dropped, so Render must not keep using it.
    lpFrameTex = nullptr;
}

void ZQXSeaGndLayer::SetTexFrames(const ZQXString& prefix, int count) {
    DropFrames();
    if (count < 0 || count > kMaxFrames) return; // ApplyOwn names it
    iFrameStubs.Add(count);
    for (int i = 0; i < count; ++i) {
        char number[32];
        // Numbers start at 1 and have at least two digits: index 8 gives "09_32.png" and index 9
        // gives "10_32.png".
        std::snprintf(number, sizeof number, "%s%d_32.png", i < 9 ? "0" : "", i + 1);
        ZQXString name = prefix;
        name += ZQXString(number);
        iFrameStubs[i] = zqxGroundHoldStub(ResLib(), name, this);
    }
}

int ZQXSeaGndLayer::OnResError(ZQXResStub* stub, unsigned long param) {
    if (!stub) return 0;
    // The entry stays in the array, so the number of frames and their timing do not change.
    for (int i = 0; i < iFrameStubs.Num(); ++i)
        if (iFrameStubs[i] == stub) zqxGroundDropStub(iFrameStubs[i], ResLib(), this);
    return ZQXGndLayer::OnResError(stub, param);
}

void ZQXSeaGndLayer::Update() {
    Scroll();
    // Without frame entries there is no frame to step to.
    if (iFrameSpeed <= 0 || iFrameStubs.Num() == 0) return;
    // The position is 16.16 and added unsigned, so an overflow wraps to a negative value that the
    // next line resets. At speed 16384 (0.25) a frame lasts four updates, and three frames start
    // over after twelve.
    iFramePos = static_cast<int>(static_cast<uint32_t>(iFramePos) + static_cast<uint32_t>(iFrameSpeed));
    if ((iFramePos >> 16) >= iFrameStubs.Num() || iFramePos < 0) iFramePos = 0;
    if (ZQXResStub* stub = iFrameStubs[iFramePos >> 16]) lpFrameTex = ZQX3DResStub::TexOf(stub);
}

int64_t ZQXSeaGndLayer::Placed(int h) const {
    // Finds the tile under h, then steps back half the sheet. With h 35.0, tiles of 10.0 and a
    // count of 4, the tile is 3 and the result (3 - 2) x 10.0 = 10.0. iTileSize must not be 0.
    const int64_t tile = ((int64_t(h) * 65536) / iTileSize) >> 16;
    return (tile - (iTileCount >> 1)) * iTileSize;
}

int ZQXSeaGndLayer::Render() {
    ZQX3DTex* tex = lpFrameTex ? lpFrameTex : lpTex;
    if (!tex) return 0;
    const int64_t side = int64_t(iTileCount) * iTileSize;
    const int repeat = static_cast<int>(int64_t(iTileCount) * 65536);
    DrawQuad(tex, iOffset.x, iOffset.y, side, side, repeat, repeat);
    return 0;
}
