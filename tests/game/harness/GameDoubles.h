#pragma once
// Test doubles of the game world's parts that later libraries build: a
// small unit class, a unit map that files units and answers scripted
// collision results, polygon walls with scripted results, and a world that
// makes test units for the description type "test".
#include "RecordingChannel.h"
#include <functional>
#include <string>
#include <vector>

#include "RecordingChannel.h"
#include "GameHarness.h"
#include "ZQColideChecker.h"
#include "ZQX3DHudItem.h"
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQXJSHelper.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameChaseStub.h"
#include "ZQXSGameUnit.h"
#include "ZQXSGamePolygonSys.h"
#include "ZQXDataChannel.h"
#include "ZQXStream.h"

// What the doubles saw, in order ("map test 0x80000000", "unit 3 freed" ...).
std::vector<std::string>& GameTrace();

class TestUnit : public ZQX3DGameUnit {
public:
    using ZQX3DGameUnit::ZQX3DGameUnit;
    int answer = 0; // ColideTest's answer
    std::vector<int> messages; // each message's id, then the payload word after the unit id
    int ColideTest(ZQColideChecker*) override { return answer; }
    int HandleNetworkMsg(int id, ZQXDataBuf& buffer) override {
        messages.push_back(id);
        messages.push_back(buffer.ReadInt());
        return 0;
    }
    void Free() override {
        GameTrace().push_back("unit " + std::to_string(iUnitID) + " freed");
        ZQX3DGameUnit::Free();
    }
    void Releasei() override { delete this; }
};

// The plain game unit made concrete (type "gameunit" of TestGame).
class TestGameUnit : public ZQXSGameUnit {
public:
    using ZQXSGameUnit::ZQXSGameUnit;
    void Free() override {
        GameTrace().push_back("game unit " + std::to_string(iUnitID) + " freed");
        ZQXSGameUnit::Free();
    }
    void Releasei() override { delete this; }
};

// A HUD item that keeps its binding to a game value, as value bars do.
class BoundItem : public ZQX3DHudItem {
public:
    ZQXGameValueSource* source = nullptr;
    int index = 0;
    explicit BoundItem(ZQXUI3DLayer* layer) : ZQX3DHudItem(layer) {}
    int BindToGameValue(ZQXGameValueSource* s, int i) override {
        source = s;
        index = i;
        return 0;
    }
    ZQXGameValueSource* GetGameValueSource() override { return source; }
    void Releasei() override { delete this; }
};

// A chaser that records each lost target ("lost 7" names the stub's user
// value) and runs onLost from inside the notice.
class TestChaser : public ZQXSGameChaseStubOwner {
public:
    std::vector<int> lost;
    std::function<void(ZQXSGameChaseStub*)> onLost;
    int ChaseTargetLost(ZQXSGameChaseStub* stub) override {
        lost.push_back(stub->iUserValue);
        if (onLost) onLost(stub);
        return 0;
    }
};

// Files units in one list (one reference each) and answers collision
// queries with the next scripted result (0 when none is left).
class TestUnitMap : public ZQX3DGridUnitMap {
public:
    std::vector<ZQX3DGameUnit*> units;
    std::vector<std::string> kinds;
    std::vector<int> answers;
    ZQColideChecker last;
    std::function<void()> onUpdate;

    ~TestUnitMap() override {
        for (ZQX3DGameUnit* u : units)
            u->Release();
    }
    int Update() override {
        GameTrace().push_back("map update");
        if (onUpdate) onUpdate();
        return 0;
    }
    int Render() override {
        GameTrace().push_back("map render");
        return 0;
    }
    int ColideTest(int mask, ZQColideChecker* c) override {
        char text[32];
        snprintf(text, sizeof text, "map test 0x%x", unsigned(mask));
        GameTrace().push_back(text);
        last = *c;
        if (answers.empty()) return 0;
        const int r = answers.front();
        answers.erase(answers.begin());
        return r;
    }
    int File(ZQX3DGameUnit* u, const char* kind) {
        ++u->iRefCount;
        units.push_back(u);
        kinds.push_back(kind);
        return 0;
    }
    int AddActiveUnit(ZQX3DGameUnit* u, int) override { return File(u, "active"); }
    int AddLargeUnit(ZQX3DGameUnit* u) override { return File(u, "large"); }
    int AddStaticUnit(ZQX3DGameUnit* u) override { return File(u, "static"); }
    int AddHiddenUnit(ZQX3DGameUnit* u) override { return File(u, "hidden"); }
    ZQX3DGameUnit* GetUnitById(int low, int high) override {
        for (size_t i = 0; i < units.size(); ++i)
            if (kinds[i] != "large" && kinds[i] != "hidden" && units[i]->iUnitID >= low && units[i]->iUnitID <= high)
                return units[i];
        return nullptr;
    }
};

class TestWalls : public ZQXSGamePolygonSys {
public:
    int answer = 0;
    int posAnswer = 0;
    int ColideTest(int, ZQColideChecker*) override {
        GameTrace().push_back("walls test");
        return answer;
    }
    int PosTest(int, const ZQXFXVECTOR&, int) override {
        GameTrace().push_back("walls pos");
        return posAnswer;
    }
    int Render() override {
        GameTrace().push_back("walls render");
        return 0;
    }
};

// A world whose "unitmap" section makes a TestUnitMap and whose units of
// type "test" are TestUnits, of type "gameunit" TestGameUnits.
class TestGame : public ZQXS3DGame {
public:
    using ZQXS3DGame::ZQXS3DGame;
    static ZQXSGameEnv* Make(ZQXUI3DLayer* layer) { return new TestGame(layer); }
    TestUnitMap* Map() { return static_cast<TestUnitMap*>(lpUnitMap); }
    int InitUnitMap(JSContext*, JS::HandleObject) override {
        delete lpUnitMap;
        lpUnitMap = new TestUnitMap();
        return 0;
    }
    ZQX3DGameUnit* CreatUnit(JSContext* cx, JS::HandleObject desc) override {
        ZQXString type;
        zqxGetStringProperty(cx, desc, ZQXString("type"), type);
        // The world's own kinds first (it deletes "type").
        if (ZQX3DGameUnit* made = ZQXS3DGame::CreatUnit(cx, desc)) return made;
        if (type == ZQXString("gameunit")) return new TestGameUnit(this);
        return type == ZQXString("test") ? new TestUnit(lpLayer) : nullptr;
    }
};

// Starts g with TestGame as the world's maker (options as given otherwise)
// and builds "game", a world with a test unit map; the world, or null when
// anything failed.
inline TestGame* StartTestGame(GameHarness& g, GameHarness::Options options = GameHarness::Options()) {
    options.maker = &TestGame::Make;
    if (!g.Start(options).empty()) return nullptr;
    return static_cast<TestGame*>(g.InitGame("{type: 'sgame', unitmap: {}}"));
}

// A received packet of these words, its cursor at the start (one
// reference).
inline ZQXDataBuf* Packet(const std::vector<int>& words) {
    ZQXDataBuf* buf = new ZQXDataBuf();
    for (int w : words)
        buf->PackInt(w);
    buf->Rewind();
    return buf;
}
