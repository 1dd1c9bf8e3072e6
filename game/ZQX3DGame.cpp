/*
 * Holds a game's layer and environment, and forwards the end of a scene to any ground.
 */
#include "ZQX3DGame.h"

#include "ZQXGround.h"
#include "ZQXUI3DLayer.h"

ZQX3DGame::ZQX3DGame(ZQXUI3DLayer* layer) : lpLayer(layer), lp3DEnv(layer ? layer->Get3DEnv() : nullptr) {}

ZQX3DGame::~ZQX3DGame() {
    iJSObj.Reset();
}

int ZQX3DGame::EndGroundScene() {
    return lpGround ? lpGround->EndScene() : 0;
}
