// What the units that stand upright and turn (user, AI and networked units)
// share: their weapons, stores and leg animation from the description, their
// placement with the body following the ground or tilted by the rotation,
// and their model's arrival with the leg node and weapons.
#include "ZQX3DNode.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXRef.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameLegAni.h"
#include "ZQXSGameStoneUnit.h"
#include "ZQXWarMacArms.h"

void ZQXSGameStoneUnit::ApplyArmsAndLegs(JSContext* cx, JS::HandleObject desc, ZQXSGameLegAni& leg,
                                         ZQXWarMacArms& arms) {
    JS::RootedObject array(cx, zqxGameListProperty(cx, desc, "ammos"));
    if (array) arms.InitAmmos(cx, array);
    array = zqxGameListProperty(cx, desc, "weapons");
    if (array) arms.InitWeapons(cx, array);
    leg.iOn = 0;
    JS::RootedObject src(cx, zqxGameObjectProperty(cx, desc, "leg_ani"));
    if (!src) return;
    JS::RootedObject copy(cx, zqxCloneJSObj(cx, src, 1));
    if (copy) leg.ApplyFrom(cx, copy);
}

int ZQXSGameStoneUnit::PlaceUpright(ZQXFXVECTOR& pos, int dit, int rot2ya, int rotSpeed) {
    ApplyZMode(pos);
    iPos = pos;
    iHeadDit = dit;
    if (iInMove || !lpNode) return 0;
    ZQXFXMATRIX upright = ZQX3DMath::IdentityMatrix();
    ZQX3DMath::RotZRA(dit, upright);
    ZQX3DMath::TransR(pos, upright);
    // A body that is the model itself is no separate body: the model
    // follows the ground.
    ZQX3DNode* body = lpBody != lpNode ? lpBody : nullptr;
    if (iDitUMode == DITU_BYGROUND) {
        ZQXFXVECTOR n;
        GroundN(pos, n);
        const ZQXFXVECTOR d = {ZQXMath::CosA(dit), ZQXMath::SinA(dit), 0};
        ZQXFXMATRIX m;
        if (body) {
            const ZQXFXVECTOR at = {body->iObjTM.m[12], body->iObjTM.m[13], body->iObjTM.m[14]};
            zqxMakeTMByPosnDit(m, at, d, n);
            body->SetObjTM(m);
            body->iFlags |= ZQX3DNode::OFFSETPOSONLY;
            lpNode->SetObjTM(upright);
        } else {
            zqxMakeTMByPosnDit(m, iPos, d, n);
            lpNode->SetObjTM(m);
        }
    } else if (iDitUMode == DITU_HOVERGROUND || iDitUMode == DITU_NONE) {
        if (iDitUMode == DITU_NONE && lpBody && rot2ya != 0) {
            if (rotSpeed != 0) {
                ZQXFXMATRIX tilt = ZQX3DMath::IdentityMatrix();
                ZQX3DMath::RotXRA(int((int64_t(rot2ya) * rotSpeed) >> 16), tilt);
                lpBody->SetAdjustTM(tilt, 0);
            } else {
                lpBody->DiscardAdjustTM(0);
            }
        }
        lpNode->SetObjTM(upright);
    }
    lpNode->Transform(1);
    return 0;
}

int ZQXSGameStoneUnit::ArmedModelLoaded(ZQX3DNode* node, ZQXSGameLegAni& leg, ZQXWarMacArms& arms) {
    // "onLoad" and the children's handlers may drop the unit.
    ZQXRef<ZQXSGameStoneUnit> hold = zqxProtect(this);
    if (!node || node != lpNode) {
        TellChildrenLoaded(node);
        return 0;
    }
    if (iBodyID != 0) lpBody = lpNode->FindNode(iBodyID);
    if (leg.iNodeID != 0) leg.lpNode = lpNode->FindNode(leg.iNodeID);
    if (!lpBody) lpBody = lpNode;
    CallBack("onLoad");
    // "onLoad" may have replaced the model: the weapons look in the one the
    // unit has now (its muzzles are found when that one arrives).
    arms.OnNodeLoaded(lpNode == node ? node : nullptr);
    TellChildrenLoaded(node);
    if (lpEnv) lpEnv->UnitLoaded(this);
    return 0;
}
