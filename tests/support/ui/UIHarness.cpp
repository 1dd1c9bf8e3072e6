/*
 * Runs the engine for UI tests without an application shell. Start stores the test's choices in
 * the factory, opens the canvas, builds the engine over the temporary folders and sizes the
 * screen; Step then alternates engine updates with draws. Pen and Key just queue events, which
 * come back through HandleOSEvent and go on to the UI environment. LoadApp, Step, Pen and Key use
 * the engine or environment without a check, so Start has to succeed first, whereas CX and the
 * Eval calls also answer without an engine.
 */
#include "UIHarness.h"

#include <GLES/gl.h>
#include <sys/stat.h>

#include <js/Array.h>

#include <cstdio>
#include <ostream>

#include "HeadlessWindow.h"
#include "PlatformWindow.h"
#include "ScriptEval.h"
#include "ZQXEGLCanvas.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXPictureDecoder.h"
#include "ZQXResLibFactory.h"

// The script host's services plus the UI environment and a fake resource
// library, or (network) the network library's hub, file loader and cookie
// jars, or (realResLib) those with the real library.
class UIHarness::Factory : public ZQXScriptServiceFactory {
public:
    std::function<ZQXGenUIEnv*(ZQXEngine*)> makeEnv;
    std::function<ZQXAudioDevice*(ZQXEngine*)> makeAudio;
    FakeResLib* made = nullptr;
    bool real = false;
    bool withLoader = false;
    ZQXResLibFactory network;

    ZQXResLib* CreateResLib(ZQXEngine* engine, ZQXFileLoader* loader) override {
        if (real) return network.CreateResLib(engine, loader);
        // Kept in made as well, so that Start can hand the fake to the test as resLib; with the
        // real library made stays null. The engine owns the object.
        return made = new FakeResLib();
    }
    ZQXHttpHub* CreateHttpHub(ZQXEngine* engine, int workers) override {
        // The real library works over the network library's loader, so real switches on hub,
        // loader and cookie jars even when the network option is off.
        return real || withLoader ? network.CreateHttpHub(engine, workers)
                              : ZQXScriptServiceFactory::CreateHttpHub(engine, workers);
    }
    ZQXFileLoader* CreateFileLoader(ZQXHttpHub* hub, const ZQXString& cache, const ZQXString& res,
                                    const ZQXString& dod, const ZQXString& widget) override {
        return real || withLoader ? network.CreateFileLoader(hub, cache, res, dod, widget)
                              : ZQXScriptServiceFactory::CreateFileLoader(hub, cache, res, dod, widget);
    }
    ZQXDomain* CreateDomain() override {
        return real || withLoader ? network.CreateDomain() : ZQXScriptServiceFactory::CreateDomain();
    }
    ZQXScriptHost* CreateScriptHost(ZQXGenEngine* engine) override {
        return real ? network.CreateScriptHost(engine) : ZQXScriptServiceFactory::CreateScriptHost(engine);
    }
    ZQXUIEnv* CreateUIEnv(ZQXEngine* engine) override {
        return makeEnv ? makeEnv(engine) : new ZQXGenUIEnv(engine);
    }
    ZQXAudioDevice* CreateAudioDevice(ZQXEngine* engine) override {
        return makeAudio ? makeAudio(engine) : ZQXScriptServiceFactory::CreateAudioDevice(engine);
    }
};

// Hands queued pen and key events to the UI environment the way the
// application shell's engine does.
class UIHarness::Engine_ : public ZQXHeadlessEngine {
public:
    using ZQXHeadlessEngine::ZQXHeadlessEngine;
    int HandleOSEvent(uint32_t type, uint32_t p1, uint32_t p2) override {
        ZQXUIEnv* ui = GetUIEnv();
        if (!ui) return 0;
        const int x = int(p2 & 0xFFFFu), y = int(p2 >> 16);
        switch (type) {
        case ZQXOSEVENT_PENMOVE:
            return ui->OnMouseMove(int(p1), x, y, 1);
        case ZQXOSEVENT_PENDOWN:
            return ui->OnMouseDown(int(p1), x, y, 1);
        case ZQXOSEVENT_PENUP:
            return ui->OnMouseUp(int(p1), x, y, 1);
        case ZQXOSEVENT_KEYDOWN:
            return ui->OnKeyDown(int(p1), 0);
        case ZQXOSEVENT_KEYREPEAT:
            return ui->OnKeyRepeat(int(p1), 0);
        case ZQXOSEVENT_KEYUP:
            return ui->OnKeyUp(int(p1), 0);
        default:
            return 0;
        }
    }
};

UIHarness::UIHarness() : factory_(new Factory()) {}

UIHarness::~UIHarness() {
    // The engine goes before the canvas and the window, so that what it frees can still use the GL
    // context; the canvas in turn is released before its window closes. After a Start that failed
    // at the window there is no engine and this part is skipped.
    if (engine_) {
        engine_->FreeEngine();
        engine_->FreeJSEngine();
        engine_.reset();
    }
    if (recorder) recorder->Release();
    if (glCanvas) glCanvas->Release();
    window_.reset();
}

std::string UIHarness::Start(const Options& options) {
    for (const char* sub : {"res", "save", "cache", "temp"})
        mkdir((dir / sub).c_str(), 0700);
    // InitEngine asks the factory for the services, so the choices must be in place before it
    // runs.
    factory_->makeEnv = options.makeEnv;
    factory_->makeAudio = options.makeAudio;
    factory_->real = options.realResLib;
    factory_->withLoader = options.network;
    if (options.gl) {
        std::string error;
        window_ = OpenHeadlessWindow(options.width, options.height, &error);
        if (!window_) return "no GL surface: " + error;
        // The canvas draws into the window's GL context, which is why the window is opened first.
        glCanvas = ZQXEGLCanvas::Create();
        glCanvas->Reset(options.width, options.height);
    } else {
        recorder = new RecordingCanvas();
    }
    engine_.reset(new Engine_(factory_.get(), &app));
    const std::string res = dir / "res/";
    if (engine_->InitEngine(ZQXString(dir.Path().c_str()), ZQXString(res.c_str()),
                            ZQXString((dir / "save").c_str()), ZQXString((dir / "cache").c_str()),
                            ZQXString((dir / "temp").c_str()), ZQXString()) != 0)
        return "InitEngine failed";
    // The cast holds because the factory's CreateUIEnv makes a ZQXGenUIEnv or takes one from
    // makeEnv, whose return type guarantees it.
    env = static_cast<ZQXGenUIEnv*>(engine_->GetUIEnv());
    resLib = factory_->made;
    if (!env) return "no UI environment";
    env->SetScreenPos(ZQXPoint(0, 0));
    env->SetScreenSize(ZQXPoint(options.width, options.height));
    return "";
}

ZQXEngine* UIHarness::Engine() {
    return engine_.get();
}

JSContext* UIHarness::CX() {
    return engine_ ? engine_->GetJSCX() : nullptr;
}

void UIHarness::LoadApp(const std::string& url, ZQXUIPage* page) {
    env->LoadApp(ZQXString(url.c_str()), 0, 0, 1);
    if (page) env->SetRootPage(page);
}

void UIHarness::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Pictures decode on a worker: a frame here comes as soon as the
        // last one drew, so it waits for them as a frame of the shell
        // would have, every picture answered the frame after it arrived.
        ZQXPictureDecoder::Static()->WaitIdle(20000);
        engine_->Update();
        if (glCanvas) {
            glCanvas->BeginDraw();
            glCanvas->Clear(0xFF000000, 0);
            env->Draw(glCanvas);
        } else {
            // The recorder keeps one frame: after Step(3) its calls are those of the third draw.
            recorder->calls.clear();
            env->Draw(recorder);
        }
    }
}

void UIHarness::Pen(int type, int x, int y) {
    // HandleOSEvent takes x from the low and y from the high 16 bits: (10, 20) travels as
    // 0x0014000A. Without the mask the sign bits of a negative x would overwrite y.
    engine_->AddOSEvent(uint32_t(type), 0, uint32_t(x & 0xFFFF) | (uint32_t(y & 0xFFFF) << 16));
}

void UIHarness::Key(int type, int code) {
    engine_->AddOSEvent(uint32_t(type), uint32_t(code), 0);
}

bool UIHarness::Eval(const std::string& script, JS::MutableHandleValue out) {
    JSContext* cx = CX();
    return cx && zqxTestEvaluate(cx, script, out);
}

// Literal text of a value for comparisons: arrays element by element,
// strings quoted, other objects as "{object}" (functions "{function}").
static std::string Show(JSContext* cx, JS::HandleValue v, int depth) {
    if (v.isUndefined()) return "undefined";
    if (v.isNull()) return "null";
    if (v.isBoolean()) return v.toBoolean() ? "true" : "false";
    if (v.isNumber()) {
        const double d = v.toNumber();
        // Whole numbers print without a fraction, so 3.0 gives "3" and -0 gives "0". The others
        // get the six significant digits of %g: 0.5 stays "0.5", 1234567.5 becomes "1.23457e+06".
        if (d == double(int64_t(d))) return std::to_string(int64_t(d));
        char buf[32];
        snprintf(buf, sizeof buf, "%g", d);
        return buf;
    }
    if (v.isString()) {
        ZQXString text;
        zqxJSVAL2String(cx, v, text);
        return "\"" + Utf8(text) + "\"";
    }
    if (!v.isObject()) return "<value>";
    JS::RootedObject obj(cx, &v.toObject());
    if (JS::IsCallable(obj)) return "{function}";
    bool isArray = false;
    // The depth limit ends the recursion for an array that contains itself: at the ninth nested
    // level it shows as "{object}".
    if (depth > 8 || !JS::IsArrayObject(cx, obj, &isArray) || !isArray) return "{object}";
    uint32_t n = 0;
    JS::GetArrayLength(cx, obj, &n);
    std::string out = "[";
    JS::RootedValue e(cx);
    for (uint32_t i = 0; i < n; ++i) {
        JS_GetElement(cx, obj, i, &e);
        out += (i ? ", " : "") + Show(cx, e, depth + 1);
    }
    return out + "]";
}

std::string UIHarness::Eval(const std::string& script) {
    JSContext* cx = CX();
    if (!cx) return "<no runtime>";
    JS::RootedValue v(cx);
    if (!Eval(script, &v)) return "<error>";
    return Show(cx, v, 0);
}

Rgba UIHarness::Pixel(int x, int y) {
    // Without GL there is no pixel to read; -1 lies outside the 0 to 255 of a real channel, so it
    // matches no drawn colour.
    if (!glCanvas) return {-1, -1, -1, -1};
    glFinish();
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // OpenGL counts rows from the bottom while tests count from the top: on a canvas 480 high, y =
    // 0 reads row 479.
    glReadPixels(x, glCanvas->Height() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}
