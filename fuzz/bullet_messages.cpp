// Untrusted bullet messages (6, 0x20000011, payload) handed to a game world
// with a bullet system: the payload names a root unit (id 1, with sub-unit
// 2), a node, a network type, a tag and an owner. Any bytes are consumed
// (1), never read outside the packet, and never sent on.
#include <cstdint>
#include <cstdlib>

#include "ZQX3DGridUnitMap.h"
#include "ZQXDataChannel.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameBulletSys.h"
#include "ZQXSGameBulletType.h"
#include "ZQXSGameUnit.h"
#include "ZQXStream.h"

namespace {

class Unit : public ZQXSGameUnit {
public:
    Unit(ZQXS3DGame* game, int id) : ZQXSGameUnit(game) { iUnitID = id; }
    void Releasei() override { delete this; }
};

class Map : public ZQX3DGridUnitMap {
public:
    Unit* root;
    explicit Map(ZQXS3DGame* game) : root(new Unit(game, 1)) {
        Unit* child = new Unit(game, 2);
        root->AppendChild(child);
        child->Release();
    }
    ~Map() override { root->Release(); }
    ZQX3DGameUnit* GetUnitById(int low, int high) override { return low <= 1 && 1 <= high ? root : nullptr; }
};

// Connected, and fatal to send on: a received shot is never sent back.
class Channel : public ZQXDataChannel {
public:
    void AddObserver(ZQXDataChannelObserver*) override {}
    void RemoveObserver(ZQXDataChannelObserver*) override {}
    int Connect(const ZQXString&) override { return 0; }
    int Close() override { return 0; }
    void PackData(const void*, int) override {}
    void PackFixed(int) override {}
    void PackInt(int) override {}
    void PackStr(const ZQXString&) override {}
    void Send() override { std::abort(); }
    int IsConnected() override { return 1; }
    void Free() override {}
    void Releasei() override { delete this; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* game = new ZQXS3DGame(nullptr);
    game->lpUnitMap = new Map(game);
    auto* channel = new Channel();
    game->SetDataChannel(channel);
    channel->Release();
    auto* sys = new ZQXSGameBulletSys(game);
    game->lpBullets = sys;
    auto* type = new ZQXSGameBulletType();
    type->iDCSync = 1;
    sys->iTypes.AddItem(type);
    sys->iNetTypes[3] = 0;
    sys->iGroupNum = 1;
    sys->iPointLists.Add(1);
    sys->iMeshLists.Add(1);
    sys->lpPointStore = new ZQXSGameBulletStore<ZQXSGameBullet>();
    sys->lpMeshStore = new ZQXSGameBulletStore<ZQXSGMeshBullet>();
    ZQXDataBuf packet;
    packet.PackInt(6);
    packet.PackInt(0x20000011);
    packet.PackData(data, static_cast<int>(size));
    packet.Rewind();
    if (game->ReceiveData(packet) != 1) std::abort();
    game->Release();
    return 0;
}
