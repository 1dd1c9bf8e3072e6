// The least a program like zqx does before its first frame: SpiderMonkey
// started with a context and a global, an OpenGL ES 1.1 context on SDL's
// offscreen video (as `zqx --headless` makes it), one clear presented, and
// an orderly exit. The start-up bench runs it beside the real zqx.
#include <GLES/gl.h>
#include <SDL.h>
#include <js/CompilationAndEvaluation.h>
#include <js/Initialization.h>
#include <jsapi.h>

#include <cstdio>

namespace {

const JSClass kGlobalClass = {"global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

int Fail(const char* what) {
    std::fprintf(stderr, "bare-startup: %s: %s\n", what, SDL_GetError());
    return 1;
}

} // namespace

int main() {
    if (!JS_Init()) return Fail("JS_Init");
    JSContext* cx = JS_NewContext(32u * 1024 * 1024);
    if (!cx || !JS::InitSelfHostedCode(cx)) return Fail("script context");
    {
        JS::RealmOptions options;
        JS::RootedObject global(cx, JS_NewGlobalObject(cx, &kGlobalClass, nullptr, JS::FireOnNewGlobalHook, options));
        if (!global) return Fail("script global");
    }

    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail("SDL video");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 480,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return Fail("window");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return Fail("GL context");
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFinish();

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    JS_DestroyContext(cx);
    JS_ShutDown();
    return 0;
}
