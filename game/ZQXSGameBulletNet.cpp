// Bullets fired by units on one device and fired again on the others: the
// message sent from FireByUnit and its handling on receipt.
#include "ZQX3DNode.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXStream.h"
#include "ZQXDataChannel.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"
#include "ZQXSGameUnit.h"

namespace {

const int kPayloadInts = 6; // root, unit, node, network type, tag, owner

} // namespace

void ZQXSGameBulletSys::SendFired(ZQXSGameUnit* unit, ZQX3DNode* node, const ZQXSGameBulletType& t, int tag,
                                  ZQXSGameUnit* owner) {
    // A bullet that came from another device is not sent back, and only the
    // device that owns the firing unit's state speaks for it: a mirror of a
    // unit owned elsewhere would send its shots a second time.
    if (iReceiving || !t.iDCSync || !unit->IsNetworkHost()) return;
    ZQXDataChannel* channel = Channel();
    if (!channel || !channel->IsConnected()) return;
    ZQXSGameUnit* root = unit;
    while (ZQXSGameUnit* father = root->GetFather())
        root = father;
    for (int v : {6, kMsgFired, root->iUnitID, unit->iUnitID, node->iID, t.iDCSyncID, tag,
                  owner ? owner->iUnitID : 0})
        channel->PackInt(v);
    channel->Send();
}

int ZQXSGameBulletSys::HandleNetworkMsg(int id, ZQXDataBuf& buf) {
    if (id != kMsgReceived) return 0;
    // A payload cut short fires nothing (its missing words would read as 0).
    if (buf.iBufSize - buf.Tell() < kPayloadInts * 4) return 1;
    int v[kPayloadInts];
    for (int& w : v)
        w = buf.ReadInt();
    const int rootId = v[0], unitId = v[1], nodeId = v[2], netType = v[3], tag = v[4], ownerId = v[5];
    ZQX3DGridUnitMap* map = lpWorld ? lpWorld->GetUnitMap() : nullptr;
    if (!map) return 1;
    auto* root = dynamic_cast<ZQXSGameUnit*>(map->GetUnitById(rootId, rootId));
    if (!root) return 1;
    ZQXSGameUnit* unit = unitId ? root->GetSubUnitById(unitId) : root;
    // A top-level firer sends its own id as root and as unit.
    if (!unit && unitId == rootId) unit = root;
    if (!unit) return 1;
    ZQX3DNode* body = unit->GetNode();
    ZQX3DNode* node = body ? body->FindNode(nodeId) : nullptr;
    if (!node || netType < 0 || netType >= kNetTypes || iNetTypes[netType] < 0) return 1;
    // Owner 0 is what a shot without owner sends.
    auto* owner = ownerId ? dynamic_cast<ZQXSGameUnit*>(map->GetUnitById(ownerId, ownerId)) : nullptr;
    iReceiving = 1;
    FireByUnit(unit, node, iNetTypes[netType], tag, owner);
    iReceiving = 0;
    return 1;
}
