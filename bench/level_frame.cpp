// The sample game's level frame on the real engine, and its resident
// memory. The application object the zqx shell runs (with the shell's
// services: the page script, the 3D layer and its world, units, bullets,
// sparks, HUD) loads the level page of the sample bundle by its path and
// plays it on its own: the page starts its level without a tap or a key.
// One iteration is one frame as the engine thread runs it: the engine
// clock moves one 60 Hz period, the engine runs (scripts, loader, the
// layer's simulation step) and the page is drawn.
//
// BM_LevelFrame_Recorded: the engine's own CPU per frame, nothing drawn.
//   Every GL call of the 3D scene graph, the ground, the sky and the HUD
//   goes to the GL recorder, and every call of the page's 2D items to a
//   recording canvas (both cleared each frame); only the 3D division's
//   depth clear and its saved viewport reach the GL context, which is never
//   flushed. Counters: the GL calls, GL draws and 2D canvas calls of a
//   frame.
// BM_LevelFrame_Llvmpipe: the same frame drawn for real on the shell's 2D
//   canvas by Mesa's llvmpipe, the software OpenGL ES a headless `zqx`
//   draws with, up to glFinish.
// BM_LevelFrame_MesaPeer: BM_LevelFrame_Llvmpipe's peer, a plain program
//   replaying one steady level frame's GL calls on a fresh Mesa context
//   (GLReplay.h), up to glFinish. The frame is captured once: the level
//   plays drawn for real under a recorder that keeps data (every GL call of
//   the canvas, the 3D layer, the scene, the grounds and the HUD, with the
//   pixels of every texture upload and the arrays of every draw) for
//   kSteadyFrames frames, whose calls but draws and clears set the peer's
//   textures and state up, then one more, the frame replayed. Before timing
//   the peer's picture must equal the engine's frame, read back, byte for
//   byte.
// BM_MenuFrame_Llvmpipe: the sample's menu page drawn the same way (its
//   texts, buttons and picture), beside BM_EmptyPageFrame_Llvmpipe, a page
//   holding only its body's background: what the menu's items cost on top
//   of a bare frame. 60 frames a second leave 16.7 ms for each.
// All load their page on their first repetition and play on through the
// later ones, each repetition timing the next stretch of play; a level
// that stops running meanwhile (a script error, the match over) fails the
// bench rather than timing another page. CPU time is
// the process's: llvmpipe rasterises on threads of its own, and the
// engine's loader and hub run on theirs.
//
// BM_ResidentMemory: the resident set (/proc/self/statm) of a child process
// that loads the level and draws it by llvmpipe (as a headless `zqx` does),
// once it runs
// (rss_level_loaded_mb) and after kMemoryFrames frames (rss_level_mb),
// beside that of a child drawing a page holding only its body the same way
// (rss_empty_page_mb, after as many frames); rss_process_mb is the bench
// process the children start from, before any page ran in it, so neither
// holds memory another run left behind. The bench runs once.
#include <GLES/gl.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "GLReplay.h"
#include "PlatformHeap.h"
#include "PlatformWindow.h"
#include "UITestKit.h"
#include "ZQXAppiPhone.h"
#include "ZQXBundleInfo.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXEGLCanvas.h"
#include "ZQXEngineiPhone.h"
#include "ZQXGL.h"
#include "ZQXGenUIEnv.h"
#include "ZQXMainThread.h"
#include "ZQXS3DGame.h"
#include "ZQXShellText.h"
#include "ZQXUI3DLayer.h"
#include "ZQXUIPage.h"

namespace {

const char* const kLevelURL = "dod://res/Trelk/ui_3d.zml"; // bundle/res/res/Trelk/ui_3d.zml
const char* const kMenuURL = "dod://res/Trelk/ui_home.zml";
const int kWidth = 320, kHeight = 480;
const int kFrames = 60;         // frames a repetition times: a second of play
const int kMemoryFrames = 300;  // frames before the second memory figure: five seconds
const int kLoadWaitMs = 10000;  // the page's load, at most
const int kSteadyFrames = 120;  // frames played before the peer's frame is captured
const double kPeriodMs = 1000.0 / 60.0;

using Ready = std::function<bool(ZQXGenUIEnv*)>;

double RssMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The engine's log lines, kept from the bench's output; the last of them
// explain a page that did not start.
class LogTail {
public:
    LogTail() { ZQXDebug::SetCapture(&Take, this); }
    ~LogTail() { ZQXDebug::SetCapture(nullptr, nullptr); }
    LogTail(const LogTail&) = delete;
    LogTail& operator=(const LogTail&) = delete;

    std::string Text() {
        std::lock_guard<std::mutex> hold(iLock);
        return sText;
    }
    bool HasScriptError() { return Text().find("Javascript ") != std::string::npos; }

private:
    static void Take(void* self, int, const char* text, size_t length) {
        auto* me = static_cast<LogTail*>(self);
        std::lock_guard<std::mutex> hold(me->iLock);
        me->sText.append(text, length).append("\n");
        if (me->sText.size() > 4096) me->sText.erase(0, me->sText.size() - 4096);
    }
    std::mutex iLock;
    std::string sText;
};

// Whether item or an item under it is a 3D layer whose world runs.
bool WorldRuns(ZQXUIItem* item) {
    if (auto* layer = dynamic_cast<ZQXUI3DLayer*>(item)) {
        auto* game = dynamic_cast<ZQXS3DGame*>(layer->lpGame);
        if (game && game->iState == ZQXS3DGame::kRunning) return true;
    }
    for (ZQXUIItem* child = item->FirstChild(); child; child = child->GetNextItem())
        if (WorldRuns(child)) return true;
    return false;
}

bool LevelRuns(ZQXGenUIEnv* env) {
    ZQXUIPage* page = env->GetRootPage();
    return page && WorldRuns(page);
}

bool PageStands(ZQXGenUIEnv* env) {
    return env->GetRootPage() != nullptr;
}

// Whether a page has run in this process (a memory child must start before).
bool gDrawn = false;

// The shell's application on a headless GL ES context, driven frame by
// frame on this thread (the engine thread of a zqx run), under the stepped
// engine clock of headless runs; recorded (see above) or drawn.
// One level frame's GL calls with what came before it, as BM_LevelFrame_MesaPeer replays them.
struct FrameCapture {
    std::vector<ZQXGLCall> iSetup; // the calls of earlier frames, but draws and clears
    std::vector<ZQXGLCall> iFrame;
    std::vector<uint8_t> iPixels;  // the engine's picture of the frame
};

std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

class ShellRun {
public:
    // record: GL and canvas calls recorded, nothing drawn; capture: drawn,
    // every GL call recorded with its data (CaptureFrame).
    explicit ShellRun(bool record, bool capture = false) : bRecord(record), bCapture(capture) {
        char dir[] = "/tmp/zqx-bench-XXXXXX";
        if (mkdtemp(dir)) sHome = dir;
    }
    ~ShellRun() {
        if (bStarted) iApp.Free();
        ZQXMainThread::Static()->Discard(); // work posted for a main thread nobody runs
        lpRecorder.reset();
        if (lpCanvas) lpCanvas->Release();
        lpWindow.reset();
        ZQXDate::RestoreClock();
        std::error_code ignored;
        if (!sHome.empty()) std::filesystem::remove_all(sHome, ignored);
    }
    ShellRun(const ShellRun&) = delete;
    ShellRun& operator=(const ShellRun&) = delete;

    // A page holding only its body, in the run's home folder; its URL.
    std::string EmptyPage() {
        const std::string path = sHome + "/empty.zml";
        std::ofstream(path) << "<html><body>{ body: { w: \"100%\", h: \"100%\", background: 0x101820 } }</body></html>\n";
        return "file://" + path;
    }

    // Loads url and runs frames until ready says the page stands. "" on
    // success, else what failed (with the log's last lines).
    std::string Start(const std::string& url, const Ready& ready) {
        if (sHome.empty()) return "no temporary folder";
        gDrawn = true;
        PlatformWindowConfig config;
        config.width = kWidth;
        config.height = kHeight;
        config.headless = true;
        std::string error;
        lpWindow = PlatformWindow::Create(config, &error);
        if (!lpWindow) return "no OpenGL ES context: " + error;
        if (bRecord) {
            lpRecorder.reset(new ZQXGLRecorder(false));
            lpCanvas = new RecordingCanvas();
        }
        if (bCapture) lpRecorder.reset(new ZQXGLRecorder(ZQXGLRecorder::KeepData{}));
        ZQXBundleInfo::SetFolders(ZQXFromUtf8(ZQX_SAMPLE_BUNDLE), ZQXFromUtf8(sHome));
        // Whole multiples of 2^16 ms, as the engine thread starts its clock.
        iClockStart = ZQXDate::NowTime() & ~int64_t(0xFFFF);
        ZQXDate::SetFixedTime(iClockStart);
        iApp.Init();
        bStarted = true;
        iApp.RunZML(ZQXFromUtf8(url), kWidth, kHeight);
        iReady = ready;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLoadWaitMs);
        for (;;) {
            Frame();
            if (iLog.HasScriptError()) return "script error: " + iLog.Text();
            if (Stands()) return "";
            if (std::chrono::steady_clock::now() > until) return "the page did not start: " + iLog.Text();
            // The loader's threads read files and decode pictures meanwhile.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // One frame, as the engine thread draws it.
    void Frame() {
        ++iFrame;
        ZQXDate::SetFixedTime(iClockStart + std::llround(double(iFrame) * kPeriodMs));
        if (bRecord) {
            lpRecorder->Clear();
            lpCanvas->calls.clear();
        }
        iApp.Update();
        if (bRecord) {
            // The shell's OnDraw, onto the recording canvas. No glFinish:
            // it would time llvmpipe clearing the 3D division's depth.
            if (ZQXUIEnv* env = iApp.Engine()->GetUIEnv()) env->Draw(lpCanvas);
        } else {
            iApp.OnDraw();
            if (ZQXEGLCanvas* canvas = iApp.Canvas()) canvas->EndDraw();
            glFinish();
        }
    }

    // Plays kSteadyFrames frames, keeping what sets state up, then captures
    // the next one (a capturing run). "" on success, else what went wrong.
    std::string CaptureFrame(FrameCapture* out) {
        for (int i = 0; i < kSteadyFrames; ++i) {
            Frame();
            for (const ZQXGLCall& call : lpRecorder->Calls())
                if (call.sName != "glDrawArrays" && call.sName != "glDrawElements" && call.sName != "glClear")
                    out->iSetup.push_back(call);
            lpRecorder->Clear();
        }
        Frame();
        out->iFrame = lpRecorder->Calls();
        out->iPixels = ReadFrame();
        return Trouble();
    }

    // "" while the page stands and no script failed, else what went wrong.
    std::string Trouble() {
        if (iLog.HasScriptError()) return "script error while playing: " + iLog.Text();
        return Stands() ? "" : "the page stopped (the level ended?): " + iLog.Text();
    }
    // The calls recorded in the last frame (recorded runs).
    size_t GLCalls() const { return lpRecorder->Calls().size(); }
    size_t GLDraws() const { return lpRecorder->Draws().size(); }
    size_t CanvasCalls() const { return lpCanvas->calls.size(); }

private:
    bool Stands() {
        auto* env = dynamic_cast<ZQXGenUIEnv*>(iApp.Engine()->GetUIEnv());
        return env && iReady(env);
    }

    LogTail iLog; // first in, last out: it hears the teardown too
    bool bRecord;
    bool bCapture;
    Ready iReady;
    std::string sHome;
    std::unique_ptr<PlatformWindow> lpWindow;
    std::unique_ptr<ZQXGLRecorder> lpRecorder;
    RecordingCanvas* lpCanvas = nullptr; // one reference
    ZQXAppiPhone iApp;
    bool bStarted = false;
    int64_t iClockStart = 0;
    long iFrame = 0;
};

// The page a frame bench plays, kept from its first repetition to its
// last; dropped when another bench starts, and before the engine's statics
// go at exit (main below).
enum class Shown { kLevel, kMenu, kEmpty };
std::unique_ptr<ShellRun> gPlaying;
bool gPlayingRecorded = false;
Shown gPlayingPage = Shown::kLevel;

void DropPlaying() {
    gPlaying.reset();
}

// The page, recorded or drawn, loaded once for the bench that plays it.
ShellRun* Playing(bool record, Shown page, std::string* error) {
    if (gPlaying && gPlayingRecorded == record && gPlayingPage == page) return gPlaying.get();
    DropPlaying();
    std::unique_ptr<ShellRun> run(new ShellRun(record));
    switch (page) {
    case Shown::kLevel: *error = run->Start(kLevelURL, &LevelRuns); break;
    case Shown::kMenu: *error = run->Start(kMenuURL, &PageStands); break;
    case Shown::kEmpty: *error = run->Start(run->EmptyPage(), &PageStands); break;
    }
    if (!error->empty()) return nullptr;
    gPlaying = std::move(run);
    gPlayingRecorded = record;
    gPlayingPage = page;
    return gPlaying.get();
}

void PlayLevel(benchmark::State& state, bool record, Shown page = Shown::kLevel) {
    std::string error;
    ShellRun* run = Playing(record, page, &error);
    if (!run) return state.SkipWithError(error.c_str());
    double calls = 0, draws = 0, canvas = 0;
    for (auto _ : state) {
        run->Frame();
        if (record) {
            calls += double(run->GLCalls());
            draws += double(run->GLDraws());
            canvas += double(run->CanvasCalls());
        }
    }
    const std::string trouble = run->Trouble();
    if (!trouble.empty()) {
        DropPlaying();
        return state.SkipWithError(trouble.c_str());
    }
    if (record) {
        state.counters["gl_calls"] = calls / double(state.iterations());
        state.counters["gl_draws"] = draws / double(state.iterations());
        state.counters["canvas_calls"] = canvas / double(state.iterations());
    }
}

void BM_LevelFrame_Recorded(benchmark::State& state) {
    PlayLevel(state, true);
}

void BM_LevelFrame_Llvmpipe(benchmark::State& state) {
    PlayLevel(state, false);
}

// The captured frame, made once for the peer.
std::string CaptureOnce(const FrameCapture** capture) {
    static FrameCapture kept;
    static std::string error = [] {
        DropPlaying();
        ShellRun run(false, true);
        std::string failed = run.Start(kLevelURL, &LevelRuns);
        return failed.empty() ? run.CaptureFrame(&kept) : failed;
    }();
    *capture = &kept;
    return error;
}

void BM_LevelFrame_MesaPeer(benchmark::State& state) {
    const FrameCapture* capture = nullptr;
    std::string error = CaptureOnce(&capture);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    DropPlaying();
    PlatformWindowConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.headless = true;
    std::unique_ptr<PlatformWindow> window = PlatformWindow::Create(config, &error);
    if (!window) return state.SkipWithError(("no OpenGL ES context: " + error).c_str());
    GLReplay setup, frame;
    std::string unknown = setup.Prepare(capture->iSetup, false);
    if (unknown.empty()) unknown = frame.Prepare(capture->iFrame);
    if (!unknown.empty()) return state.SkipWithError(("the peer cannot replay " + unknown).c_str());
    setup.Run();
    frame.Run();
    glFinish();
    const std::vector<uint8_t> pixels = ReadFrame();
    size_t differ = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        differ += !std::equal(pixels.begin() + long(i), pixels.begin() + long(i) + 3, capture->iPixels.begin() + long(i));
    if (differ) {
        const std::string text = "the peer's frame differs from the engine's in " + std::to_string(differ) + " pixels";
        return state.SkipWithError(text.c_str());
    }
    for (auto _ : state) {
        frame.Run();
        glFinish();
    }
    state.counters["gl_calls"] = double(frame.Calls());
}

void BM_MenuFrame_Llvmpipe(benchmark::State& state) {
    PlayLevel(state, false, Shown::kMenu);
}

void BM_EmptyPageFrame_Llvmpipe(benchmark::State& state) {
    PlayLevel(state, false, Shown::kEmpty);
}

// What a memory child writes back.
struct Resident {
    double loaded = 0;
    double frames = 0;
    char error[512] = {};
};

class MemoryChild {
public:
    // Forks a child that plays and draws the level (or the empty page when
    // empty) and writes its resident set back.
    explicit MemoryChild(bool empty) {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::fflush(nullptr); // the child must not write the parent's buffers again
        iPid = fork();
        if (iPid == 0) {
            close(fds[0]);
            Run(fds[1], empty);
        }
        close(fds[1]);
        iFd = fds[0];
        if (iPid < 0) close(iFd);
    }

    // Waits for the child; "" with r filled in, else what failed.
    std::string Wait(Resident* r) {
        if (iPid < 0) return "no child process";
        size_t got = 0;
        for (ssize_t n; got < sizeof *r && (n = read(iFd, reinterpret_cast<char*>(r) + got, sizeof *r - got)) > 0;)
            got += size_t(n);
        close(iFd);
        int status = 0;
        waitpid(iPid, &status, 0);
        if (got != sizeof *r) return "the child process ended without its figures";
        return r->error;
    }

private:
    [[noreturn]] static void Run(int fd, bool empty) {
        Resident r;
        {
            ShellRun run(false);
            std::string error = run.Start(empty ? run.EmptyPage() : std::string(kLevelURL),
                                          empty ? Ready(&PageStands) : Ready(&LevelRuns));
            if (error.empty()) {
                r.loaded = RssMB();
                for (int i = 0; i < kMemoryFrames; ++i)
                    run.Frame();
                r.frames = RssMB();
                error = run.Trouble();
            }
            std::snprintf(r.error, sizeof r.error, "%s", error.c_str());
            if (write(fd, &r, sizeof r) != ssize_t(sizeof r)) _exit(1);
        }
        _exit(0);
    }

    pid_t iPid = -1;
    int iFd = -1;
};

// The two children run side by side.
void BM_ResidentMemory(benchmark::State& state) {
    if (gDrawn) return state.SkipWithError("the memory bench runs before any page in the process");
    for (auto _ : state) {
        const double before = RssMB();
        MemoryChild level(false), empty(true);
        Resident l, e;
        std::string error = level.Wait(&l);
        const std::string emptyError = empty.Wait(&e);
        if (error.empty()) error = emptyError;
        if (!error.empty()) return state.SkipWithError(error.c_str());
        state.counters["rss_process_mb"] = before;
        state.counters["rss_level_loaded_mb"] = l.loaded;
        state.counters["rss_level_mb"] = l.frames;
        state.counters["rss_empty_page_mb"] = e.frames;
    }
}

// The memory bench first, while no page has run in this process.
BENCHMARK(BM_ResidentMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFrame_Recorded)->Iterations(kFrames)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFrame_Llvmpipe)->Iterations(kFrames)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelFrame_MesaPeer)->Iterations(kFrames)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrame_Llvmpipe)->Iterations(kFrames)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyPageFrame_Llvmpipe)->Iterations(kFrames)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    PlatformHeap::KeepFrameMemory(); // as the shell does at start-up
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    DropPlaying(); // the last level goes while the engine's statics stand
    benchmark::Shutdown();
    return 0;
}
