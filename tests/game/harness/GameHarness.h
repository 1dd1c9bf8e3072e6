#pragma once
// The in-process game fixture: the UI harness (headless engine, UI
// environment, script host, GL canvas when asked) with the 3D hook the
// application installs, the game world's maker, the script class of sound
// items, the audio play log as the engine's device, a page with one 3D
// layer (the script global "layer"), and its world.
#include <functional>
#include <string>

#include "PlayLogDevice.h"
#include "UIHarness.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameEnv.h"
#include "ZQXUI3DLayer.h"

class ZQXAudioItem;

class GameHarness {
public:
    struct Options {
        bool gl = false;
        int width = 64;
        int height = 64;
        bool realResLib = false; // files load from ResPath() through the real library
        ZQXSGameEnv::Maker maker = &ZQXS3DGame::Make;
    };

    UIHarness h;
    ZQXUI3DLayer* layer = nullptr; // the page's layer (the page holds it)

    GameHarness() = default;
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // "" on success, else what failed.
    std::string Start(const Options& options);
    std::string Start() { return Start(Options()); }
    JSContext* CX() { return h.CX(); }
    std::string Eval(const std::string& script) { return h.Eval(script); }
    // The object script text evaluates to, else null.
    JSObject* Obj(const std::string& script);
    // Sets the script global name to obj (null for none).
    void Global(const char* name, JSObject* obj);
    // "game = layer.initGame(desc)" for desc given as script text; the world
    // it made, or null.
    ZQXS3DGame* InitGame(const std::string& desc);
    ZQXS3DGame* Game();
    PlayLogDevice* Audio();
    // A loaded sound (a short WAV) as the script global name, a
    // "ZQXAudioItem"; its sound.
    ZQXAudioItem* Sound(const char* name);
    // Runs the engine and the layer's 3D library (1 ms apart, five seconds
    // at most) until done; done's last answer.
    bool PumpUntil(const std::function<bool()>& done);
};
