#pragma once
#include <cstdint>

#include <jsapi.h>

#include "ZQXArrays.h"
#include "ZQXItemChain.h"
#include "ZQXJSBinding.h"
#include "ZQXObject.h"
#include "ZQXUIColide.h"

class ZQXGenUIEnv;
class ZQXUIItem;

// The item a tween or a collision record (pooled records of the animation
// manager, kept while the page lives) works on: a script call on the record
// holds it.
template <class Record> ZQXUIItem* zqxUIRecordItem(Record* record) {
    return record->lpItem;
}

// One running animation of one UI item, seen by scripts as a "UIAutoAni"
// object: a position tween (to a target in a time or a number of frames,
// along a linear, cosine or cosine-2 curve) or a speed move (a velocity
// approaching a target velocity; the only kind that collides). Positions,
// speeds and accelerations are 16.16 pixels. A pooled record of the
// animation manager. Engine thread only.
class ZQXUIAniStubItem {
public:
    enum {
        TIMELINEAR = 0,
        TIMECOS = 1,
        TIMECOS2 = 2,
        SPEEDMOVE = 3,
        FRAMELINEAR = 10,
        FRAMECOS = 11,
        FRAMECOS2 = 12,
        FRAMESPEEDMOVE = 13,
    };
    enum { STATE_RUNNING = 0, STATE_PAUSED = 1, STATE_FINISHED = 2, STATE_STOPPED = 4 };
    enum { ACTION_FLAGS = 0, ACTION_STOP = 1, ACTION_SLIDE = 2, ACTION_BOUNCE = 3 };

    ZQXUIItem* lpItem = nullptr; // one reference, and one on its iHasAni
    ZQXPoint iCurPos;            // 16.16
    ZQXPoint iFromPos;           // whole pixels
    ZQXPoint iTgtPos;            // whole pixels
    ZQXPoint iSpeed;             // 16.16 per update
    ZQXPoint iTgtSpeed;          // 16.16 per update
    ZQXPoint iASpeed;            // 16.16 per update per update
    int32_t iRate = 0;           // 16777216 / iAniLong
    int32_t iTime = 0;           // ms or updates; -1: started during the manager's update
    int32_t iAniLong = 0;
    int32_t iMethod = 0;
    int32_t iState = STATE_RUNNING;
    int32_t iColideMask = 0;
    int32_t iColideAction = ACTION_FLAGS;
    ZQXColideTest* lpColideTest = nullptr; // the step in progress
    ZQXRect iColideRect;                   // offset from the item's origin, size
    // The callbacks and their this-objects live as properties of the script
    // object ("__DoneCBK", "__DoneThis", "__CldCBK", "__CldThis"), which
    // keeps them reachable and lets the collector move them.
    ZQXJSRoot iJSObject; // the "UIAutoAni" object while bound
    ZQXGenUIEnv* lpEnv = nullptr;
    ZQXItemChain<ZQXUIAniStubItem> iOfItem; // while bound to lpItem

    ZQXUIAniStubItem() = default;
    ~ZQXUIAniStubItem() { Free(); }
    ZQXUIAniStubItem(const ZQXUIAniStubItem&) = delete;
    ZQXUIAniStubItem& operator=(const ZQXUIAniStubItem&) = delete;

    // Binds the record to item from where it stands and makes its script
    // object; anything held before is let go first.
    void InitStub(ZQXGenUIEnv* env, ZQXUIItem* item);
    // A position tween to (tgtX, tgtY) over aniLong; iTime is kept.
    void InitPosMove(int tgtX, int tgtY, int aniLong, int method, JS::HandleValue doneCbk,
                     JS::HandleValue doneThis);
    // A speed move towards the target speed (16.16 arguments).
    void InitSpeedMove(int tgtSpeedX, int tgtSpeedY, int aSpeed, JS::HandleValue doneCbk,
                       JS::HandleValue doneThis);
    // One step; elapsedMs below 0 counts as 0.
    int Update(int elapsedMs);
    // Lets go of the script object and the item.
    void Free();

    // Sets the item where the tween says, when the tween holds one.
    void PlaceItem(int x, int y);
    // Calls the collision callback with the hit of t (participant, event,
    // cell); nothing without a callback. Tile maps call it per event cell.
    void CallColideCbk(ZQXColideTest* t);
    // The collision callback and its this-object ("setColide"), kept on the
    // script object.
    void SetColideCbk(JS::HandleValue cbk, JS::HandleValue thisv);
    JSObject* GetJSObject() const { return iJSObject.Get(); }

    // Registers "UIAutoAni" with its constants and methods; the prototype.
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static const JSClass kClass;

private:
    void BindCallbacks(const char* cbkName, const char* thisName, JS::HandleValue cbk, JS::HandleValue thisv);
    void CallCallback(const char* cbkName, const char* thisName, const JS::HandleValueArray& args);
    void StepLinear();
    void StepCurve();
    void StepSpeed();
    void Finish();
    void ReleaseItem();
};

typedef ZQXTLink<ZQXUIAniStubItem> ZQXUIAniLink;
typedef ZQXTLink<ZQXColideItemStub> ZQXColideLink;

// The animation manager of one UI environment: runs every tween and every
// collision participant once per frame, recycles their records through two
// pools, defines "startAni" and "startMove", and answers the collision
// questions of moving tweens and scripts. Every walk keeps its next record
// in the list's cursor, so callbacks may start, stop and free tweens and
// participants during a walk. Engine thread only; nothing is locked.
class ZQXUIAni {
public:
    static constexpr int kGroups = 6;
    static constexpr int kInitialRecords = 16;

    ZQXTLinkStore<ZQXUIAniLink> iAniStore;
    ZQXTLinkList<ZQXUIAniLink> iAniList; // running tweens, oldest first
    ZQXTLinkStore<ZQXColideLink> iColideStore;
    ZQXTLinkList<ZQXColideLink> iColideGroups[kGroups];
    ZQXGenUIEnv* lpEnv;
    int64_t iLastTime = 0; // 0: no update yet
    int32_t iUpdating = 0;

    explicit ZQXUIAni(ZQXGenUIEnv* env);
    ~ZQXUIAni();
    ZQXUIAni(const ZQXUIAni&) = delete;
    ZQXUIAni& operator=(const ZQXUIAni&) = delete;

    // Defines the global functions "startAni" and "startMove".
    static int InitClass(JSContext* cx, JS::HandleObject global);

    // Places the participants, then steps the tweens; once per frame.
    int Update();
    // A started tween of item, appended to the running list.
    ZQXUIAniStubItem* StartPosMove(ZQXUIItem* item, int tgtX, int tgtY, int aniLong, int method,
                                   JS::HandleValue doneCbk, JS::HandleValue doneThis);
    ZQXUIAniStubItem* StartSpeedMove(ZQXUIItem* item, int tgtSpeedX, int tgtSpeedY, int aSpeed,
                                     JS::HandleValue doneCbk, JS::HandleValue doneThis);
    // A participant of item in group 0 to 5; null for another group.
    ZQXColideItemStub* AddColide(ZQXUIItem* item, int group, int event, int flags);
    // Event of the first participant of the masked groups that rect (in
    // item's own coordinates) touches, else 0.
    int CheckColide(ZQXUIItem* item, const ZQXRect& rect, int mask);
    // Blocks the step of t against stopping participants and applies the
    // reaction; 1 when something blocked.
    int CheckColideMove(ZQXColideTest* t);
    // The collision callback once per participant the mover overlaps.
    int CheckColideEvent(ZQXColideTest* t);
    int FreeAni(ZQXUIItem* item);
    int FreeColide(ZQXUIItem* item);
    int ClearAni();
    int ClearColide();

private:
    ZQXUIAniStubItem* TakeTween(ZQXUIItem* item);
    void FreeTween(ZQXUIAniLink* link);
    void FreeParticipant(ZQXColideLink* link);
    // The stop pass over the mover's groups.
    int StopPass(ZQXColideTest* t, int mask);
};
