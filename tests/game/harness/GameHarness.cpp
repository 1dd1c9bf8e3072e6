/*
 * Brings up the UI harness with the game's hooks, then a page with one 3D layer, and gives tests
 * handles to the world, the audio log and the sounds made on it. Start must succeed first, since
 * the other methods use its script context, engine and layer. Worlds and sounds are made by
 * running script and then fetching the native object behind the result, so script and C++ work on
 * the same objects.
 */
#include "GameHarness.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "GameFixtures.h"
#include "ZQX3DEnv.h"
#include "ZQX3DResLib.h"
#include "ZQXAudioItem.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSAudio.h"
#include "ZQXJSBinding.h"
#include "ZQXJSUIItem.h"
#include "ZQXStream.h"

GameHarness::~GameHarness() {
    // The maker is static and outlives this object, so it is reset here to keep it from leaking
    // into the next test.
    ZQXSGameEnv::SetMaker(nullptr);
}

std::string GameHarness::Start(const Options& options) {
    UIHarness::Options o;
    o.gl = options.gl;
    o.width = options.width;
    o.height = options.height;
    o.network = true;
    o.realResLib = options.realResLib;
    o.makeEnv = [](ZQXEngine* e) {
        auto* env = new ZQXGenUIEnv(e);
        env->Set3DHook(ZQXUI3DLayer::Hook());
        return env;
    };
    o.makeAudio = &PlayLogDevice::Create;
    const std::string started = h.Start(o);
    if (!started.empty()) return started;
    ZQXSGameEnv::SetMaker(options.maker);
    mkdir((h.dir / "res/app").c_str(), 0700);
    std::ofstream((h.dir / "res/app/main.zml").c_str()) << "var pageRan = 1;\n";
    h.LoadApp("res://app/main.zml");
    {
        // The sound class has to be on the global before Sound() can evaluate "new
        // ZQXAudioItem()".
        JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
        if (!ZQXJSAudioItem::InitClass(CX(), global)) return "no sound item class";
    }
    JS::RootedValue v(CX());
    // The script ends with the bare name "layer", so its value is the new item, from which the
    // native layer is taken.
    if (!h.Eval("var layer = createItemByType('3dlayer'); layer.setW(" + std::to_string(options.width) +
                    "); layer.setH(" + std::to_string(options.height) + "); UIBody.appendChild(layer); layer",
                &v) ||
        !v.isObject())
        return "no 3D layer";
    layer = dynamic_cast<ZQXUI3DLayer*>(zqxJSNativeOf<ZQXUIItem>(&v.toObject()).get());
    return layer ? "" : "no 3D layer";
}

JSObject* GameHarness::Obj(const std::string& script) {
    JS::RootedValue v(CX());
    if (!h.Eval("(" + script + ")", &v) || !v.isObject()) return nullptr;
    // The returned pointer is no longer rooted: a caller must root it or keep it reachable from
    // script before running anything that may collect garbage.
    return &v.toObject();
}

void GameHarness::Global(const char* name, JSObject* obj) {
    JS::RootedObject global(CX(), JS::CurrentGlobalOrNull(CX()));
    JS::RootedValue v(CX(), JS::ObjectOrNullValue(obj));
    if (!global || !JS_SetProperty(CX(), global, name, v)) zqxJSReportPending(CX());
}

ZQXS3DGame* GameHarness::InitGame(const std::string& desc) {
    // Eval's result is not looked at; the answer comes from the layer's current world, which is
    // null if it is not a ZQXS3DGame.
    h.Eval("var game = layer.initGame(" + desc + ");");
    return Game();
}

ZQXS3DGame* GameHarness::Game() {
    return layer ? dynamic_cast<ZQXS3DGame*>(layer->lpGame) : nullptr;
}

PlayLogDevice* GameHarness::Audio() {
    return dynamic_cast<PlayLogDevice*>(h.Engine()->GetAudioDevice());
}

ZQXAudioItem* GameHarness::Sound(const char* name) {
    JSObject* obj = Obj(std::string("globalThis.") + name + " = new ZQXAudioItem()");
    auto* native = zqxJSNativeOf<ZQXJSAudioItem>(obj).get();
    if (!native) return nullptr;
    const std::string bytes = gamefix::Sound();
    ZQXDataBuf buf;
    buf.PackData(bytes.data(), int(bytes.size()));
    ZQXMemStream* stream = ZQXMemStream::Create(buf, 0);
    ZQXWavAudioItem* item = ZQXWavAudioItem::Create();
    const int loaded = item->LoadFmStream(stream);
    stream->Close();
    if (loaded != 0) {
        item->Release();
        return nullptr;
    }
    // The reference from Create passes to the script object here; on a failed load it is released
    // above instead.
    native->lpItem = item;
    return item;
}

bool GameHarness::PumpUntil(const std::function<bool()>& done) {
    // Up to 20000 passes with at least 1 ms of sleep each, so a done that stays false costs 20
    // seconds or more. It is asked once more at the end, so it should bear repeated calls.
    for (int i = 0; i < 20000 && !done(); ++i) {
        h.Engine()->Update();
        layer->Get3DEnv()->lpResLib->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}
