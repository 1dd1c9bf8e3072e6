#pragma once
#include "ZQX3DMath.h"
#include "ZQXArrays.h"
#include "ZQXJSBinding.h"

class ZQX3DEnv;
class ZQX3DNode;
class ZQXJSDynaPSandFS;

// A decal laid on a ground: a square of one of the ground's mark kinds at
// a point or following a scene node, that can turn, move, grow toward a
// target size or shrink, fade out at the end of a life counted in frames,
// and flash. Made once by its ground's pool and reused; never reference
// counted. Values marked 16.16 are fixed point. Engine thread only.
class ZQXGroundMark {
public:
    int iLife = 0;                      // frames after setLife; 0 or less: endless
    int iTime = 0;                      // frames counted since setLife
    int iKind = 0;                      // mark kind of the owning ground
    unsigned int dwColor = 0xFFFFFFFFu; // bytes 0-2 red, green, blue; byte 3 alpha
    ZQXFXVECTOR iPos = {0, 0, 0};
    int iSize = 0;                  // 16.16 edge of the square
    int iTgtSize = 0;               // 16.16 size approached
    int iApproach = 0;              // 16.16 share of the gap closed per frame
    ZQX3DNode* lpPosNode = nullptr; // followed; one reference held
    int iID = 0;                    // index in the ground's pool
    int iDit = 0;                   // 16.16 radians about the vertical
    int iDitSpeed = 0;              // 16.16 radians per frame
    int iShrink = 0;                // 16.16 size factor per frame; 0: none
    int iFadeStep = 0;              // 16.16 alpha lost per remaining frame
    int iFlashCount = 0;            // frames since setFlash
    int iFlashPeriod = 0;           // frames per flash; 0: no flash
    int iFlashSize = 0;             // 16.16
    int iFlashAlpha = 0;            // 16.16
    ZQXFXVECTOR iSpeed = {0, 0, 0}; // added to the position per frame
    ZQX3DEnv* lpEnv = nullptr;      // of the mark's kind; gives the script context
    ZQXJSRoot iJSObj;

    ZQXGroundMark() = default;
    virtual ~ZQXGroundMark();
    ZQXGroundMark(const ZQXGroundMark&) = delete;
    ZQXGroundMark& operator=(const ZQXGroundMark&) = delete;

    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);

    // What a ground sets when it adds the mark: kind, size, environment,
    // full white and no flash (a recycled record must not flash with its
    // previous settings); no node.
    void Begin(int kind, int size, ZQX3DEnv* env);
    // One frame: 1 when the life is over, else 0.
    int Update();
    // Follows node (null detaches), taking its world position at once.
    void SetPosNode(ZQX3DNode* node);
    // Resets the mark for reuse: life, time, turn, shrink, fade, approach
    // and speed 0, colour white, no node, script object let go. Position,
    // sizes, kind, identifier and flash settings stay.
    void Free();
    // life and fade frames as "setLife" takes them.
    void SetLife(int life, int fadeFrames);
    void SetColor(int c0, int c1, int c2, int c3);

    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    // The mark behind obj when it is a "ZQXGroundMark" object, else null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQXGroundMark* MarkOf(JSObject* obj);
};
// Marks are records of their ground's pools, not counted objects: nothing
// holds them for a call. A number's valueOf or an array element may free the
// world, and with it the ground's marks; setters that convert check that
// the mark is still there (StillThis) before they write.
ZQXJS_TRAITS(ZQXGroundMark,
             ZQXJSOfTraits<ZQXGroundMark, &ZQXGroundMark::MarkOf,
                           ZQXJS_NO_HOLD(ZQXGroundMark, "a pool record; each setter checks StillThis after reading")>);

// A mark with the previous and next links of the list it is on (its kind's
// marks or its ground's free pool).
typedef ZQXTLink<ZQXGroundMark> ZQXGroundMarkLink;
