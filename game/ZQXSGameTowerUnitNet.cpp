// The tower's rotation over the data channel: sent by the device that owns
// the unit (0x10000003), taken by the others (0x20000003, through the root
// unit) as the angle rotation mode 2 turns to.
#include <cstdint>
#include <cstdlib>

#include "ZQXDataChannel.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"
#include "ZQXSGameTowerUnit.h"
#include "ZQXStream.h"

int ZQXSGameTowerUnit::SetDCSyncRot(int on, int frameGap, int angleGap) {
    iDCSyncRot = on;
    iSyncFrameGap = frameGap;
    iSyncFrameCount = 0;
    iSyncAngleGap = angleGap;
    iLastSentAngle = kNeverSent; // the first check always passes the angle gap
    return 0;
}

int ZQXSGameTowerUnit::UpdateNetwork() {
    ZQXDataChannel* channel = lpEnv ? lpEnv->lpChannel : nullptr;
    if (!iNetworkHost || !channel || !iDCSyncRot || !lpSubNode) return 0;
    if (iSyncFrameCount < INT32_MAX) ++iSyncFrameCount;
    if (iSyncFrameCount <= iSyncFrameGap) return 0;
    // Angles are unwrapped in modes 0 and 1: their difference needs 64 bits.
    if (std::llabs(int64_t(iCurAngle) - iLastSentAngle) <= iSyncAngleGap) return 0;
    if (channel->IsConnected()) {
        ZQXSGameUnit* root = this;
        while (ZQXSGameUnit* father = root->GetFather())
            root = father;
        for (int v : {6, kMsgRotSend, root->iUnitID, iUnitID, iCurAngle, iCurRotSpeed})
            channel->PackInt(v);
        channel->Send();
        iLastSentAngle = iCurAngle;
    }
    iSyncFrameCount = 0;
    return 0;
}

int ZQXSGameTowerUnit::HandleNetworkMsg(int id, ZQXDataBuf& buf) {
    if (id != kMsgRotReceived) return ZQXSGameUnit::HandleNetworkMsg(id, buf);
    // A payload cut short is consumed without effect (its missing words
    // would read as 0).
    if (buf.iBufSize - buf.Tell() < 8) return 1;
    const int64_t a = buf.ReadInt();
    const int64_t v = buf.ReadInt();
    // The received angle carried forward over one frame gap; a sum past 32
    // bits keeps its place on the circle, which is all mode 2 reads.
    const int64_t angle = a + v * iSyncFrameGap;
    iTgtRotAng = angle >= INT32_MIN && angle <= INT32_MAX ? int(angle) : int(angle % 411774);
    return 1;
}
