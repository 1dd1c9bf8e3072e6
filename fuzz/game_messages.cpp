// Untrusted data-channel packets handed to a game world: the world reads
// the envelope and gives each message to the unit it names (here one game
// unit, id 1, with two hit-point records, a sub-unit, id 2, that has one,
// and a tower, id 3) or drops it. Any bytes give 0 or 1, never read outside
// the packet, leave every hit point within 0 and its full value and the
// tower's rotation mode as it was.
#include <cstdint>
#include <cstdlib>

#include "ZQX3DGridUnitMap.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameUnit.h"
#include "ZQXSGameTowerUnit.h"
#include "ZQXSGameUnitHP.h"
#include "ZQXStream.h"

namespace {

class Unit : public ZQXSGameUnit {
public:
    explicit Unit(int id) : ZQXSGameUnit(nullptr) { iUnitID = id; }
    void Releasei() override { delete this; }
};

class Map : public ZQX3DGridUnitMap {
public:
    Unit* unit = new Unit(1);
    ZQXSGameTowerUnit* tower = nullptr; // held by the unit
    Map() {
        unit->AddHP(nullptr, nullptr);
        unit->AddHP(nullptr, nullptr);
        Unit* sub = new Unit(2);
        sub->AddHP(nullptr, nullptr);
        unit->AppendChild(sub);
        sub->Release();
        tower = ZQXSGameTowerUnit::Create(nullptr);
        tower->iUnitID = 3;
        unit->AppendChild(tower);
        tower->Release();
    }
    ~Map() override { unit->Release(); }
    ZQX3DGameUnit* GetUnitById(int low, int high) override {
        return low <= 1 && 1 <= high ? unit : nullptr;
    }
};

bool Sound(ZQXSGameUnit* u) {
    for (int i = 0; i < u->iHPs.Num(); ++i) {
        const int hp = u->GetHP(i)->GetHP();
        if (hp < 0 || hp > u->GetHP(i)->GetFullHP()) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* game = new ZQXS3DGame(nullptr);
    auto* map = new Map();
    game->lpUnitMap = map;
    ZQXDataBuf packet;
    packet.PackData(data, static_cast<int>(size));
    packet.Rewind();
    const int r = game->ReceiveData(packet);
    if (r != 0 && r != 1) std::abort();
    if (!Sound(map->unit) || !Sound(map->unit->FirstChild())) std::abort();
    if (map->tower->GetRotMode() != 0) std::abort();
    game->Release();
    return 0;
}
