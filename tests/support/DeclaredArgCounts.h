#pragma once
// The argument count every script function declares (its `length`), as the
// engine's script API states it, by the holder that carries the function:
// a script class (by its class name), a global object (by its global name),
// or "global" for the global functions. "*" stands for every function of
// the holder without a line of its own. The rule tests fail a holder they
// meet without a line here, and a function whose `length` differs.
#include <string>
#include <vector>

namespace bindingrules {

struct DeclaredCount {
    const char* holder;
    const char* function;
    int count;
};

inline const std::vector<DeclaredCount>& DeclaredCounts() {
    static const std::vector<DeclaredCount> counts = {
        // Global functions: none declares arguments but the timers and the
        // application's own functions.
        {"global", "*", 0},
        {"global", "setTimeout", 2},
        {"global", "setInterval", 2},
        {"global", "clearTimeout", 1},
        {"global", "clearInterval", 1},
        {"global", "setFrameout", 2},
        {"global", "switchApp", 1},
        {"global", "appBack", 0},
        {"global", "appExit", 0},
        {"global", "addEventHandler", 3},
        {"global", "removeEventHandler", 3},
        {"global", "createItemByType", 1},
        // The engine's object carries the same timers.
        {"zqxEngine", "*", 0},
        {"zqxEngine", "setTimeout", 2},
        {"zqxEngine", "setInterval", 2},
        {"zqxEngine", "clearTimeout", 1},
        {"zqxEngine", "clearInterval", 1},
        {"zqxEngine", "setFrameout", 2},
        // Global objects and every script class: no declared arguments.
        {"System", "*", 0},
        {"Security", "*", 0},
        {"AdSystem", "*", 0},
        {"Payment", "*", 0},
        {"Dialogs", "*", 0},
        {"WidgetUtil", "*", 0},
        {"Plugin", "*", 0},
        {"SocialNet", "*", 0},
        {"SocialNetRequest", "*", 0},
        {"DWRGlobal", "*", 0},
        {"dwr", "*", 0},
        {"File", "*", 0},
        {"UIBody", "*", 0},
        {"DownloadItem", "*", 0},
        {"UIAutoAni", "*", 0},
        {"UIColide", "*", 0},
        {"UISprite", "*", 0},
        {"MetaPost", "*", 0},
        {"XMLHttpRequest", "*", 0},
        {"ZQXDataChannel", "*", 0},
        {"ZQXRandom", "*", 0},
        {"ZQXAudioItem", "*", 0},
        {"ZQXAudioDevice", "*", 0},
        {"audio", "*", 0},
        {"audioitem", "*", 0},
        {"ZQX3DLayer", "*", 0},
        {"ZQX3DMatrix", "*", 0},
        {"ZQX3DCamera", "*", 0},
        {"ZQX3DLight", "*", 0},
        {"ZQX3DNode", "*", 0},
        {"ZQX3DMesh", "*", 0},
        {"ZQX3DSpMesh", "*", 0},
        {"ZQX3DMtl", "*", 0},
        {"ZQX3DParticleSys", "*", 0},
        {"ZQX3DAniSpSys", "*", 0},
        {"ZQXSparks", "*", 0},
        {"ZQXTMAdjuster", "*", 0},
        {"ZQXTMMover", "*", 0},
        {"ZQX3DHudItem", "*", 0},
        {"ZQXHud3x3", "*", 0},
        {"ZQXHudCDIcon", "*", 0},
        {"ZQXHudFliper", "*", 0},
        {"ZQXHudIcon", "*", 0},
        {"ZQXHudKeyItem", "*", 0},
        {"ZQXHudListBox", "*", 0},
        {"ZQXHudMenuDock", "*", 0},
        {"ZQXHudScore", "*", 0},
        {"ZQXHudShape", "*", 0},
        {"ZQXHudTexItem", "*", 0},
        {"ZQXHudTextItem", "*", 0},
        {"ZQXHudTime", "*", 0},
        {"ZQXHudTxtScore", "*", 0},
        {"ZQXHudVBarItem", "*", 0},
        {"ZQXHudValue", "*", 0},
        {"ZQXJSUIDiv", "*", 0},
        {"ZQXJSUIInput", "*", 0},
        {"ZQXJSUISpriteDiv", "*", 0},
        {"ZQXJSUIText", "*", 0},
        {"ZQXJSUITileMap", "*", 0},
        {"ZQXUIPage", "*", 0},
        {"ZQXS3DGame", "*", 0},
        {"ZQX3DGameUnit", "*", 0},
        {"ZQXSGameUnit", "*", 0},
        {"ZQXSGAIUnit", "*", 0},
        {"ZQXSGStaticUnit", "*", 0},
        {"ZQXSGStoneUnit", "*", 0},
        {"ZQXSGSubUnit", "*", 0},
        {"ZQXSGTowerUnit", "*", 0},
        {"ZQXSGUserUnit", "*", 0},
        {"ZQXSGameHP", "*", 0},
        {"ZQXAmmo", "*", 0},
        {"ZQXWeapon", "*", 0},
        {"ZQXGearEngine", "*", 0},
        {"ZQXBullets", "*", 0},
        {"ZQXPolySys", "*", 0},
        {"ZQXPolygon", "*", 0},
        {"UnitMap", "*", 0},
        {"ZQXGroundMark", "*", 0},
        {"ZQXGridGround", "*", 0},
        {"ZQXStarGround", "*", 0},
        {"ZQXSeaGround", "*", 0},
        {"ZQXCloudGround", "*", 0},
        {"ZQXJSDWREngine", "*", 0},
    };
    return counts;
}

// The count holder's function declares, or -1 when the holder has no line.
inline int DeclaredCountOf(const std::string& holder, const std::string& function) {
    int any = -1;
    for (const DeclaredCount& d : DeclaredCounts()) {
        if (holder != d.holder) continue;
        if (function == d.function) return d.count;
        if (std::string(d.function) == "*") any = d.count;
    }
    return any;
}

} // namespace bindingrules
