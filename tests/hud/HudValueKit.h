#pragma once
// What the tests of textured and game-value items share: a game-value
// source whose quantities the test sets, and waiting for textures.
#include <chrono>
#include <map>
#include <thread>
#include <vector>

#include "HudFixture.h"
#include "ZQX3DEnv.h"
#include "ZQX3DHudTexItem.h"
#include "ZQX3DResLib.h"
#include "ZQXGameValueSource.h"

// Quantities by index, as hit points, weapons or ammunition report them;
// absent ones are 0.
class TestValueSource : public ZQXGameValueSource {
public:
    std::map<int, int> values, fulls, mins;
    int GetGameValue(int index) override { return values[index]; }
    int GetGameFullValue(int index) override { return fulls[index]; }
    int GetGameMinValue(int index) override { return mins[index]; }
};

// Steps the page until every item's texture has loaded; false when one
// never does (or an item is null).
template <class Harness>
bool TexturesLoaded(Harness& h, ZQXUI3DLayer* layer, const std::vector<ZQX3DHudTexItem*>& items) {
    auto ready = [&] {
        for (ZQX3DHudTexItem* i : items)
            if (!i || !i->lpTexture) return false;
        return true;
    };
    for (int i = 0; i < 20000 && !ready(); ++i) {
        h.Step();
        layer->lp3DEnv->lpResLib->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ready();
}
