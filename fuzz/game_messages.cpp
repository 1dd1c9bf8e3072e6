// Untrusted data-channel packets handed to a game world: the world reads
// the envelope and gives each message to the unit it names (here one unit,
// id 1, that reads two integers) or drops it. Any bytes give 0 or 1 and
// never read outside the packet.
#include <cstdint>
#include <cstdlib>

#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXS3DGame.h"
#include "ZQXStream.h"

namespace {

class Unit : public ZQX3DGameUnit {
public:
    Unit() : ZQX3DGameUnit(nullptr) { iUnitID = 1; }
    int HandleNetworkMsg(int, ZQXDataBuf& buffer) override {
        buffer.ReadInt();
        return buffer.ReadInt();
    }
    void Releasei() override { delete this; }
};

class Map : public ZQX3DGridUnitMap {
public:
    Unit unit;
    ZQX3DGameUnit* GetUnitById(int low, int high) override {
        return low <= 1 && 1 <= high ? &unit : nullptr;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* game = new ZQXS3DGame(nullptr);
    game->lpUnitMap = new Map();
    ZQXDataBuf packet;
    packet.PackData(data, static_cast<int>(size));
    packet.Rewind();
    const int r = game->ReceiveData(packet);
    if (r != 0 && r != 1) std::abort();
    game->Release();
    return 0;
}
