#pragma once
#include "ZQX3DMath.h"
#include "ZQXArrays.h"
#include "ZQXObject.h"

// A transform animation controller: one matrix per animation frame for a
// scene node. The base answers for a controller with no frames: range 0,
// MultFrameTM leaves the matrix alone, GetFrameTM fails.
class ZQXTMAniCtrlBase : public ZQXObject {
public:
    virtual int GetAniRange() { return 0; }
    virtual int MultFrameTM(int, ZQXFXMATRIX&) { return 0; }
    virtual int GetFrameTM(int, ZQXFXMATRIX&) { return -1; }
    virtual int IsKeyAnimated() { return 0; }
    virtual ZQXTMAniCtrlBase* Clone() { return nullptr; }
};

// One key of a compressed animation: rotation, then per-axis scale of the
// rotated axes, then the move.
struct ZQXCmpedMatrix {
    ZQXFXQUATN iRotation = {0, 0, 0, 65536};
    ZQXFXVECTOR iMove = {0, 0, 0};
    ZQXFXVECTOR iScale = {65536, 65536, 65536};

    // One 32-byte key record of a model file; 0, -1 when the stream ended
    // inside it (the missing words read as 0).
    int LoadFmStream(ZQXStream* stream);
    ZQXFXMATRIX Matrix() const;
    // The key between a (t = 0) and b (t = 65536), rotation along the
    // shorter arc.
    static ZQXCmpedMatrix Blend(const ZQXCmpedMatrix& a, const ZQXCmpedMatrix& b, int t);
};

// The controller read from model files: a few keys and a byte program that
// holds and blends them, run once at load into finished per-frame matrices
// (frames that hold one key share its matrix). Playing only looks a frame
// up. Shared by every clone of the node that loaded it.
//
// The record comes from the network: counts larger than the bytes left end
// the record, and the program stops at its first command that names a key
// it does not have or runs past its end, keeping the frames built before.
class ZQXCmpAniCtrl : public ZQXTMAniCtrlBase {
public:
    int iCmdLength = 0; // program bytes while loading, else 0
    ZQXTCArray<ZQXCmpedMatrix> iKeys; // while loading only
    const unsigned char* lpCommands = nullptr; // while loading only
    int iRange = 0; // never computed: 0 for a controller read from a file
    ZQXTCArray<ZQXFXMATRIX> iFrameTMs;
    ZQXTArray<int> iFrames; // per frame, an index into iFrameTMs

    static ZQXCmpAniCtrl* Create() { return new ZQXCmpAniCtrl(); }

    void Free() override;
    void Releasei() override { delete this; }
    int SaveToStream(ZQXStream*) override { return 0; }
    // The animation record: keys, then the program, which is run and
    // dropped. 0; -1 when a count did not fit the bytes left (the stream is
    // then at its end) or the program stopped at a bad command.
    int LoadFmStream(ZQXStream* stream) override;
    // Runs the program over the keys; 0, or -1 at a bad command.
    virtual int BuildData();

    int GetAniRange() override { return iRange; }
    // F x tm (F first), F the frame's matrix; -1 with tm identity when
    // there are no frames.
    int MultFrameTM(int frame, ZQXFXMATRIX& tm) override;
    int GetFrameTM(int frame, ZQXFXMATRIX& tm) override;
    int IsKeyAnimated() override { return 0; }
    ZQXTMAniCtrlBase* Clone() override;

    // The frame-table entry a 16.16 frame plays: the nearest whole frame,
    // halves up, clamped to the table; -1 for an empty table.
    int FrameIndex(int frame) const;

protected:
    ZQXCmpAniCtrl() = default;
};
