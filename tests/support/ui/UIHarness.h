#pragma once
// A headless engine with the UI environment, for tests: temporary resource,
// save, cache and temp folders, the script host, a FakeResLib, frame
// stepping, pen and key events through the OS event queue, script
// evaluation, and (with a GL surface) pixel sampling of the drawn frame.
#include <functional>
#include <memory>
#include <string>

#include <jsapi.h>

#include "Rgba.h"
#include "TempDir.h"
#include "UITestKit.h"
#include "ZQXGenScriptHost.h"
#include "ZQXHeadlessApp.h"

class ZQXAudioDevice;

class PlatformWindow;
class ZQXEGLCanvas;

class UIHarness {
public:
    struct Options {
        int width = 320;
        int height = 480;
        bool gl = false; // draw on a headless OpenGL ES canvas instead of a RecordingCanvas
        // The network library's HTTP hub, file loader and cookie jars
        // instead of none (pages then load through the real loader).
        bool network = false;
        // Makes the environment (tests pass a spy); null: a ZQXGenUIEnv.
        std::function<ZQXGenUIEnv*(ZQXEngine*)> makeEnv;
        // The engine's real resource library over the network library's file
        // loader (resLib then stays null; use Engine()->GetResLib()).
        bool realResLib = false;
        // Makes the engine's audio device (tests pass a recording one);
        // null: none.
        std::function<ZQXAudioDevice*(ZQXEngine*)> makeAudio;
    };

    TempDir dir;
    ZQXHeadlessApp app;
    ZQXGenUIEnv* env = nullptr;
    FakeResLib* resLib = nullptr; // owned by the engine
    RecordingCanvas* recorder = nullptr;
    ZQXEGLCanvas* glCanvas = nullptr;

    UIHarness();
    ~UIHarness();
    UIHarness(const UIHarness&) = delete;
    UIHarness& operator=(const UIHarness&) = delete;

    // Builds the engine over the folders and sets the screen. "" on
    // success, else what failed.
    std::string Start(const Options& options);
    std::string Start() { return Start(Options()); }
    ZQXEngine* Engine();
    JSContext* CX();
    std::string ResPath() { return dir / "res"; }

    // A fresh application: LoadApp, then (when given) page as its root.
    void LoadApp(const std::string& url, ZQXUIPage* page = nullptr);
    // One engine frame (events, services, UI update) and one draw.
    void Step(int frames = 1);
    // Queues pen (1 move, 2 down, 3 up) or key (4 down, 5 repeat, 6 up) events.
    void Pen(int type, int x, int y);
    void Key(int type, int code);
    // Evaluates script and gives its result as literal text ("undefined",
    // "<error>" when it threw or was ended).
    std::string Eval(const std::string& script);
    bool Eval(const std::string& script, JS::MutableHandleValue out);
    // The drawn pixel at (x, y) (GL only), y down.
    Rgba Pixel(int x, int y);

private:
    class Factory;
    class Engine_;
    std::unique_ptr<Factory> factory_;
    std::unique_ptr<Engine_> engine_;
    std::unique_ptr<PlatformWindow> window_;
};
