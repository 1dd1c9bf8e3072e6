// The leg animation's keys, types and frames.
#include "ZQXSGameLegAni.h"

#include "ZQX3DNode.h"
#include "ZQXJSHelper.h"

void ZQXSGameLegAni::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return;
    zqxApplyCSS(cx, desc);
    zqxGetInt32Property(cx, desc, ZQXString("ani"), iOn);
    zqxGetInt32Property(cx, desc, ZQXString("ani_node"), iNodeID);
    zqxGetInt32Property(cx, desc, ZQXString("ani_speed"), iSpeed);
    zqxGetInt32Property(cx, desc, ZQXString("frame_stop"), iFrameStop);
    const struct {
        const char* key;
        FrameRange& range;
    } ranges[] = {{"frame_startwalk", iStartWalk},
                  {"frame_walkloop", iWalkLoop},
                  {"frame_stopwalk", iStopWalk},
                  {"frame_turning", iTurning}};
    for (const auto& r : ranges) {
        zqxGetInt32ArrayProperty(cx, desc, ZQXString(r.key), 0, r.range.first);
        zqxGetInt32ArrayProperty(cx, desc, ZQXString(r.key), 1, r.range.end);
    }
}

void ZQXSGameLegAni::SetType(int type) {
    // An unchanged type must not reset the frame, or the animation would restart on every step.
    if (type == iType) return;
    switch (type) {
    case STOP: iFrame = iFrameStop; break;
    case WALK: iFrame = iWalkLoop.first; break;
    case BACK:
    // Step moves before it shows, so starting BACK at the exclusive end of a loop from 10 to 20 at
    // speed 1 shows 19 first.
    case TURN: iFrame = iWalkLoop.end; break;
    // An unknown type leaves the old one running.
    default: return;
    }
    iType = type;
}

void ZQXSGameLegAni::Step(int type) {
    SetType(type);
    switch (iType) {
    case STOP:
        iFrame = iFrameStop;
        break;
    case WALK:
        iFrame += iSpeed;
        // The overshoot is not carried over: at speed 3 in a loop from 10 to 20, 19 goes to 22 and
        // so back to 10.
        if (iFrame >= iWalkLoop.end) iFrame = iWalkLoop.first;
        break;
    case BACK:
        iFrame -= iSpeed;
        if (iFrame < iWalkLoop.first) iFrame = iWalkLoop.end - 1;
        break;
    case TURN:
        iFrame += iSpeed;
        if (iFrame >= iTurning.end) iFrame = iTurning.first;
        break;
    }
    // The frame is passed in 16.16; shifting it as unsigned keeps a negative or large frame from
    // overflowing a signed shift.
    if (lpNode) lpNode->SetAniFrame(int(uint32_t(iFrame) << 16), 0);
}
