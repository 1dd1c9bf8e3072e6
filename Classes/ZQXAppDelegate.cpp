#include "ZQXAppDelegate.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "AdNetModalViewController.h"
#include "AdNetURLDownload.h"
#include "Dialogios.h"
#include "EAGLView.h"
#include "GameGLView.h"
#include "PlatformDialogAnswers.h"
#include "PlatformMemory.h"
#include "PlatformAccelerometer.h"
#include "PlatformDebugLog.h"
#include "PlatformDialogsSdl.h"
#include "PlatformFont.h"
#include "PlatformFrameGrabber.h"
#include "PlatformHeap.h"
#include "PlatformInfo.h"
#include "PlatformInput.h"
#include "PlatformInputScript.h"
#include "PlatformKeys.h"
#include "PlatformSessionBus.h"
#include "PlatformSignals.h"
#include "PlatformStore.h"
#include "PlatformText.h"
#include "PlatformTime.h"
#include "PlatformWindow.h"
#include "ZQXAccelerometer.h"
#include "ZQXBundleInfo.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXHeadStartThread.h"
#include "ZQXJSPreparedContext.h"
#include "ZQXMainThread.h"
#include "ZQXOSKit.h"
#include "ZQXPhoneExtras.h"
#include "ZQXShellText.h"
#include "ZQXViewHost.h"
#include "UIApplication.h"
#include "UIRunLoop.h"

namespace {

ZQXAppDelegate* me = nullptr;

// How long the windowed loop waits for window events or main-thread work.
const int kPumpMs = 5;
// How long the exit waits for the ad client's transfers to end once
// cancelled (each notices within a few milliseconds).
const int kTransferStopMs = 5000;
// How long the orderly exit may take after SIGINT or SIGTERM before the
// program ends at once: a kill ends the run within two seconds of its own
// time whatever the engine thread is doing (a busy machine's waits for a
// core are not counted against the exit). The sanitizer's build takes
// some 400 ms to leave the sample in order on a quiet machine, and CI's
// loaded cores stretched that past 900 ms.
const int kQuitGraceMs = 2000;

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "zqx: %s\n", message.c_str());
    return status;
}

std::vector<UITouch> One(const UITouch& t) {
    return std::vector<UITouch>(1, t);
}

} // namespace

ZQXAppDelegate::ZQXAppDelegate() {
    me = this;
}

ZQXAppDelegate::~ZQXAppDelegate() {
    applicationWillTerminate();
    if (me == this) me = nullptr;
}

ZQXAppDelegate* ZQXAppDelegate::AppDelegate() {
    return me;
}

int ZQXAppDelegate::Run(const ZQXShellOptions& options) {
    PlatformMemory::KeepHeapsFew();
    PlatformMemory::KeepThreadStacksSmall();
    int status = Start(options);
    if (status != 0) return status;
    applicationDidFinishLaunching();
    Loop();
    if (!iWatched.empty()) PlatformDebugLog::Watch("");
    if (iTypeAhead.Holding()) LoseTyped(iTypeAhead.Release());
    const bool failed = lpGLView->zqxApp()->ExitRequested() == 2;
    applicationWillTerminate();
    if (!iOptions.dumpFrames.empty())
        std::printf("zqx: %ld frame(s) written to %s\n", iFramesWritten, iOptions.dumpFrames.c_str());
    // A supervisor must tell a killed run from a finished one: the shell's
    // convention, after what the run writes has been flushed above. The
    // signal wins wherever it landed (a failure it caused is its own).
    if (const int signal = PlatformSignals::QuitSignal()) {
        std::fprintf(stderr, "zqx: stopped by signal %d\n", signal);
        return 128 + signal;
    }
    if (failed)
        return Fail(3, "the application ended after its root page failed to load (the entry page, or one "
                       "switchApp or appBack loaded; see the log above)");
    return 0;
}

int ZQXAppDelegate::Start(const ZQXShellOptions& options) {
    iOptions = options;
    // Before any thread starts: a frame's memory stays in the process.
    if (!PlatformHeap::KeepFrameMemory()) ZQX_DPF(2, "the C library kept its own heap policy");
    if (PlatformSessionBus::KeepFromLaunching())
        ZQX_DPF(4, "no D-Bus session bus: the window goes without one (none is started)");
    if (!PlatformInfo::IsFolder(iOptions.bundle))
        return Fail(1, "bundle folder not found: " + iOptions.bundle);
    if (iOptions.home.empty()) return Fail(1, "no home folder: give --home DIR or set XDG_DATA_HOME or HOME");
    ZQXOSKit::MkDir(ZQXFromUtf8(iOptions.home));
    if (!PlatformInfo::IsFolder(iOptions.home))
        return Fail(1, "cannot make the home folder " + iOptions.home);

    // Bad lines in these files are logged and skipped; a file that cannot
    // be read at all stops the run before it starts.
    std::string text, why;
    if (!iOptions.answers.empty()) {
        if (PlatformText::ReadFile(iOptions.answers, text, &why) != 0)
            return Fail(2, "cannot read the answer file " + iOptions.answers + ": " + why);
        lpAnswers.reset(new PlatformDialogAnswers());
        lpAnswers->Parse(text, iOptions.answers);
        for (const std::string& e : lpAnswers->Errors())
            ZQX_DPF(2, "answers: %s", e.c_str());
    }
    if (!iOptions.input.empty()) {
        if (PlatformText::ReadFile(iOptions.input, text, &why) != 0)
            return Fail(2, "cannot read the input file " + iOptions.input + ": " + why);
        lpScript.reset(new PlatformInputScript());
        lpScript->Parse(text, iOptions.input);
        for (const std::string& e : lpScript->Errors())
            ZQX_DPF(2, "input: %s", e.c_str());
        // Before the engine starts: its first lines may be the awaited ones.
        FollowWait(0);
    }
    // Only the command line enables the scripted store; without it every
    // payment is refused.
    if (!iOptions.store.empty()) {
        if (PlatformText::ReadFile(iOptions.store, text, &why) != 0)
            return Fail(2, "cannot read the store file " + iOptions.store + ": " + why);
        auto script = std::make_shared<PlatformStoreScript>();
        script->Parse(text, iOptions.store);
        for (const std::string& e : script->Errors())
            ZQX_DPF(2, "store: %s", e.c_str());
        PlatformStore::EnableScripted(script);
    }
    ZQXEngineiPhone::SetExtrasMaker(&ZQXPhoneExtras::Make);
    if (!iOptions.dumpFrames.empty()) {
        ZQXOSKit::MkDir(ZQXFromUtf8(iOptions.dumpFrames));
        if (!PlatformInfo::IsFolder(iOptions.dumpFrames))
            return Fail(2, "cannot make the frame folder " + iOptions.dumpFrames);
    }

    iHeadless = PlatformWindow::ChooseHeadless(iOptions.headless);
    iOptions.headless = iHeadless;
    // Nobody listens to a headless run: sound is asked for by name there.
    if (iOptions.audio.empty()) iOptions.audio = iHeadless ? "none" : "sdl";
    // The engine thread starts now: it makes its script context and finds
    // the fonts while this thread makes the window and its GL context. The
    // engine itself starts on it after the splash, at layout.
    lpEngineThread.reset(new ZQXHeadStartThread(
        [] {
            zqxJSPrepareContext();
            PlatformFont::FindFiles();
        },
        [] { zqxJSDropPreparedContext(); }));
    PlatformWindowConfig config;
    config.title = "ZQX";
    config.width = iOptions.width;
    config.height = iOptions.height;
    config.headless = iHeadless;
    std::string error;
    lpWindow = PlatformWindow::Create(config, &error);
    if (!lpWindow) return Fail(1, "cannot make an OpenGL ES 1.1 context: " + error);

    ZQXBundleInfo::SetFolders(ZQXFromUtf8(iOptions.bundle), ZQXFromUtf8(iOptions.home));
    ZQXShellOptions::SetActive(&iOptions);

    // Headless runs answer from the file alone (no file: every dialog is
    // dismissed and logged, so a run never waits for a person). A window
    // shows dialog windows, after the answer file's lines when one is given.
    const bool fromFile = iHeadless || !iOptions.answers.empty();
    if (!lpAnswers) lpAnswers.reset(new PlatformDialogAnswers());
    PlatformDialogs* presenter = lpAnswers.get();
    if (!iHeadless) {
        lpDesktopDialogs.reset(
            new PlatformDialogsSdl(lpWindow.get(), iOptions.answers.empty() ? nullptr : lpAnswers.get(),
                                   &ZQXDate::NowTime));
        presenter = lpDesktopDialogs.get();
    }
    Dialogios::SetPresenter(ZQXMainThread::Static(), presenter);
    // The views' timers run on the wall clock: a headless run's engine
    // clock stands still while the engine thread waits for a panel.
    UIRunLoop::Main()->SetClock(&PlatformTime::NowMillis);
    lpViewHost.reset(new ZQXViewHost(iHeadless ? nullptr : lpWindow.get(), iOptions.width, iOptions.height));

    lpViewController.reset(new GameGLView());
    lpViewController->viewDidLoad();
    lpViewController->SetMainThread(ZQXMainThread::Static());
    // The input box is answered by the file's lines; a box they leave open
    // takes typing, keys and taps like any other.
    lpViewController->SetBoxAnswers(fromFile ? lpAnswers.get() : nullptr);
    lpViewController->SetAdFactory(ZQXAppiPhone::ServiceFactory());

    lpGLView = EAGLView::initWithWindow(lpWindow.get(), iOptions.width, iOptions.height);
    if (!lpGLView) return Fail(1, "cannot make an OpenGL ES 1.1 context: no framebuffer objects");
    lpGLView->SetEngineThread(std::move(lpEngineThread));
    if (!iOptions.entry.empty()) lpGLView->SetEntryURL(ZQXFromUtf8(iOptions.entry));
    lpGLView->SetSteppedClock(iHeadless && !iOptions.realtime);
    lpGLView->SetInputGate(iHeadless && !iOptions.realtime && lpScript);
    if (iOptions.frames > 0) lpGLView->SetLastFrame(iOptions.frames);
    lpGLView->SetFrameCost(iOptions.frameCost);
    // A headless run shows its splash only in the frame files.
    lpGLView->SetSplashSeen(!iHeadless || !iOptions.dumpFrames.empty());
    lpGLView->SetWindowSeen(!iHeadless);
    lpViewController->SetResultTarget(&lpGLView->zqxApp()->iAsyncBox);
    // Where an edit is open, for the window's text input (main thread).
    lpGLView->zqxApp()->iIMHook.SetListener([](bool open, const ZQXRect& box) {
        ZQXMainThread::Static()->Post([open, box] {
            if (ZQXAppDelegate* self = AppDelegate()) self->iEditBox = open ? box : ZQXRect();
        });
    });
    lpGLView->SetFrameObserver([this](long frame) { WriteFrame(frame); });
    PlatformSignals::CatchQuit(kQuitGraceMs);
    // The headless loop sleeps until there is work; a quit signal is some.
    lpQuitWake.reset(new PlatformSignals::QuitListener([] { ZQXMainThread::Static()->Wake(); }));
    return 0;
}

void ZQXAppDelegate::applicationDidFinishLaunching() {
    if (lpGLView) lpGLView->layoutSubviews();
}

void ZQXAppDelegate::applicationDidEnterBackground() {
    UIApplication::SharedApplication()->SetActive(false);
    if (EAGLView* view = zqxGetEGLView()) view->adPause();
}

void ZQXAppDelegate::applicationWillEnterForeground() {
    if (EAGLView* view = zqxGetEGLView()) view->adResume();
    UIApplication::SharedApplication()->SetActive(true);
}

void ZQXAppDelegate::applicationWillTerminate() {
    // A dialog still shown goes without an answer: the exit below releases
    // the engine thread that waits for it.
    if (lpDesktopDialogs) lpDesktopDialogs->Drop();
    if (lpGLView) lpGLView->onExit();
    // A landing page still shown holds itself; let go, it goes now with its
    // web view and that page's script context and watchdog thread, not
    // never (they would run on through the exit handlers).
    if (const int pages = AdNetModalViewController::DropPresentedPages())
        ZQX_DPF(4, "<AdNet> %d landing page(s) still shown at exit let go", pages);
    lpViewHost.reset();
    // Work posted for the main thread refers to what is going away.
    ZQXMainThread::Static()->Discard();
    ZQXMainThread::Static()->RunPending(0); // lets go of the objects held to the cycle's end
    Dialogios::SetPresenter(nullptr, nullptr);
    delete lpGLView;
    PlatformStore::EnableScripted(nullptr);
    lpGLView = nullptr;
    lpViewController.reset();
    lpDesktopDialogs.reset();
    lpWindow.reset();
    ZQXShellOptions::SetActive(nullptr);
    // The exit's order: the engine thread is joined (onExit), then the
    // landing pages and the views go with their fetch threads, then the ad
    // client's detached transfers are cancelled and waited for, so none of
    // them is still in the network or TLS code while main returns and the
    // statics and the TLS library's exit handler go. What they posted
    // refers to objects already gone: it is dropped here, on this thread.
    if (!AdNetURLDownload::StopTransfers(kTransferStopMs))
        ZQX_DPF(2, "%d ad transfer(s) still running at exit", AdNetURLDownload::RunningTransfers());
    ZQXMainThread::Static()->Discard();
    ZQXMainThread::Static()->RunPending(0);
}

void ZQXAppDelegate::WriteFrame(long frame) {
    if (iOptions.dumpFrames.empty()) return;
    if (iOptions.frames > 0 && frame > iOptions.frames) return;
    if (frame % iOptions.every != 0) return; // frame 0, the splash, is always written
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%05ld.png", frame);
    std::string error;
    if (PlatformFrameGrabber::WritePng(iOptions.dumpFrames + name, lpGLView->backingWidth,
                                       lpGLView->backingHeight, &error) != 0)
        ZQX_DPF(2, "frame %d not written: %s", static_cast<int>(frame), error.c_str());
    else
        ++iFramesWritten;
}

// The editing keys, by engine key code: backspace, delete, left, right,
// home, end, and Enter and Escape, which end an edit.
bool ZQXAppDelegate::ToEdit(const PlatformEvent& e) {
    ZQXIMHook& im = lpGLView->zqxApp()->iIMHook;
    const bool box = lpViewController->BoxShown();
    if (e.type == PlatformEvent::Text) {
        // What was typed ahead goes first, wherever this text goes.
        if (box || im.EditOpen()) TypeAhead();
        if (box)
            lpViewController->BoxType(e.text);
        else if (im.EditOpen())
            im.PostTyped(e.text);
        else if (!iTypeAhead.Hold(lpGLView->FramesDrawn(), e.text))
            LoseTyped(e.text);
        return true;
    }
    if (e.type == PlatformEvent::KeyUp) return iEditKeysDown.erase(e.key) > 0;
    if (box) {
        // The repeats of a key the box took are answered as the box's
        // (TakenKey); a key that went down on the page stays the page's.
        if (e.type != PlatformEvent::KeyDown || !lpViewController->BoxKey(e.key)) return false;
        iTakenKeys[e.key] = lpViewController->Boxes();
        return true;
    } else if (im.EditOpen()) {
        PlatformTextEdit::Key key;
        if (e.key == PlatformKeys::Enter || e.key == PlatformKeys::Escape)
            im.PostEnd(e.key == PlatformKeys::Enter);
        else if (PlatformKeys::EditKey(e.key, &key))
            im.PostKey(key);
        else
            return false;
    } else {
        return false;
    }
    iEditKeysDown.insert(e.key);
    return true;
}

// Pen events on the shown input box, in screen pixels.
bool ZQXAppDelegate::ScreenPen(const PlatformEvent& e, int dw, int dh, ScreenPenEvent& out) const {
    EAGLView* view = lpGLView;
    const UITouch t = view->FromWindow(e.x, e.y, dw, dh);
    const int mode = view->zqxApp()->GetOrientationMode();
    uint32_t p2 = 0;
    if (!ZQXAppiPhone::PackPen(mode, view->backingHeight, int(t.x), int(t.y), p2)) return false;
    out.phase = e.type == PlatformEvent::PenDown ? 0 : e.type == PlatformEvent::PenMove ? 1 : 2;
    out.x = int(p2 & 0xFFFF), out.y = int(p2 >> 16);
    out.screenW = mode == 2 ? view->backingHeight : view->backingWidth;
    return true;
}

bool ZQXAppDelegate::ToBox(const PlatformEvent& e, int dw, int dh) {
    ScreenPenEvent p;
    return lpViewController->BoxShown() && ScreenPen(e, dw, dh, p) &&
           lpViewController->BoxPen(p.phase, p.x, p.y, p.screenW);
}

bool ZQXAppDelegate::ToAd(const PlatformEvent& e, int dw, int dh) {
    ScreenPenEvent p;
    return ScreenPen(e, dw, dh, p) && lpViewController->AdPen(p.phase, p.x, p.y);
}

// A key reaches the engine as its navigation code (when it has one), which
// pages move their focus by, and then as its key code, which scripts test.
void ZQXAppDelegate::Key(uint32_t type, const PlatformEvent& e) {
    ZQXAppiPhone* app = lpGLView->zqxApp();
    if (e.nav) app->OnKey(type, e.nav, e.ageMs);
    app->OnKey(type, e.key, e.ageMs);
}

void ZQXAppDelegate::TypeAhead() {
    if (!iTypeAhead.Holding()) return;
    ZQXIMHook& im = lpGLView->zqxApp()->iIMHook;
    if (lpViewController->BoxShown())
        lpViewController->BoxType(iTypeAhead.Release());
    else if (im.EditOpen())
        im.PostTyped(iTypeAhead.Release());
    else if (!iTypeAhead.Armed(lpGLView->FramesDrawn()))
        LoseTyped(iTypeAhead.Release());
}

void ZQXAppDelegate::LoseTyped(const std::string& text) {
    ZQX_DPF(2, "typed text with nothing to type into: %s", text.c_str());
}

void ZQXAppDelegate::WantText() {
    const bool box = lpViewController->BoxShown();
    const bool dialog = lpDesktopDialogs && lpDesktopDialogs->WantsText();
    // A panel's field (the ad's search screen) takes what is typed too.
    const bool panel = lpViewHost->Modal();
    const bool takes = dialog || panel || box || lpGLView->zqxApp()->iIMHook.EditOpen();
    if (takes != iTakesText) {
        // Until then a key typed reaches the page as a key, with no text
        // (but in the frames after a key or tap that may open an edit).
        iTakesText = takes;
        ZQX_DPF(2, "text input %s", takes ? "on" : "off");
    }
    ZQXRect area = iEditBox;
    if (box) {
        ZQXRect btn1, btn2;
        const int mode = lpGLView->zqxApp()->GetOrientationMode();
        GameGLView::BoxFrames(mode == 2 ? lpGLView->backingHeight : lpGLView->backingWidth, area, btn1, btn2);
    }
    // A dialog or panel in front takes its own input (and stops the frames
    // a wait for an edit counts): no typing ahead then.
    const bool aside = (lpDesktopDialogs && lpDesktopDialogs->IsOpen()) || lpViewHost->Modal();
    const bool edit = lpGLView->zqxApp()->iIMHook.EditOpen() ||
                      (!aside && iTypeAhead.Armed(lpGLView->FramesDrawn()));
    if (dialog || panel || (!box && !edit)) {
        // A dialog or panel window places its own candidate box.
        iTextInput.Want(dialog || panel);
        return;
    }
    // The area in screen pixels, turned back into window units.
    EAGLView* view = lpGLView;
    const int mode = view->zqxApp()->GetOrientationMode();
    const double sx[2] = {double(area.x), double(area.x + area.width)};
    const double sy[2] = {double(area.y), double(area.y + area.height)};
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (double x : sx)
        for (double y : sy) {
            // Screen to view points: in landscape the screen's x runs up the view.
            const double vx = mode == 2 ? y : x, vy = mode == 2 ? view->backingHeight - x : y;
            UITouch w = EAGLView::MapToWindow(view->PresentedMode(), vx, vy, lpWindow->WindowWidth(),
                                              lpWindow->WindowHeight(), view->backingWidth, view->backingHeight);
            x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
        }
    iTextInput.Want(true, int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

// A key whose press one of the engine's own windows took (a panel, the
// input box) stays that window's, as a dialog window's keys do: the box
// that took it repeats it while it shows, and once the window has gone
// (a new box is another window) its repeats and release reach nothing.
bool ZQXAppDelegate::TakenKey(const PlatformEvent& e) {
    if (e.type == PlatformEvent::KeyDown) iTakenKeys.erase(e.key);
    if (e.type != PlatformEvent::KeyRepeat && e.type != PlatformEvent::KeyUp) return false;
    const auto taken = iTakenKeys.find(e.key);
    if (taken == iTakenKeys.end()) return false;
    if (e.type == PlatformEvent::KeyUp)
        iTakenKeys.erase(taken);
    else if (taken->second != kPanel && lpViewController->BoxShown() && lpViewController->Boxes() == taken->second)
        lpViewController->BoxKey(e.key);
    return true;
}

bool ZQXAppDelegate::ToPanel(const PlatformEvent& e, int dw, int dh) {
    if (!lpViewHost || !lpViewHost->Modal()) return false;
    switch (e.type) {
    case PlatformEvent::PenDown:
        return lpViewHost->Pointer(0, e.x, e.y, dw, dh);
    case PlatformEvent::PenMove:
        return lpViewHost->Pointer(1, e.x, e.y, dw, dh);
    case PlatformEvent::PenUp:
        return lpViewHost->Pointer(2, e.x, e.y, dw, dh);
    case PlatformEvent::KeyDown:
        iTakenKeys[e.key] = kPanel;
        lpViewHost->Key(e.key);
        return true;
    case PlatformEvent::Text:
        return lpViewHost->Text(e.text);
    case PlatformEvent::KeyRepeat:
    case PlatformEvent::KeyUp:
        return true;
    default:
        return false;
    }
}

bool ZQXAppDelegate::Dispatch(const PlatformEvent& e) {
    EAGLView* view = lpGLView;
    const int dw = iHeadless ? view->backingWidth : lpWindow->DrawableWidth();
    const int dh = iHeadless ? view->backingHeight : lpWindow->DrawableHeight();
    // A key that went down where the game did not see it (another
    // program, before the run; an input file's keyrepeat or keyup with no
    // keydown) reaches nothing with its repeats and release.
    if (e.type == PlatformEvent::KeyDown) iKeysDown.insert(e.key);
    if (e.type == PlatformEvent::KeyRepeat && !iKeysDown.count(e.key)) return true;
    if (e.type == PlatformEvent::KeyUp && !iKeysDown.erase(e.key)) return true;
    if (TakenKey(e) || ToPanel(e, dw, dh)) return true;
    // A press on the black beside a letterboxed picture touches nothing,
    // and neither do its moves and release.
    if (e.type == PlatformEvent::PenDown) {
        const EAGLView::PictureBox box =
            EAGLView::Fit(view->PresentedMode(), dw, dh, view->backingWidth, view->backingHeight);
        iPenBesidePicture = !iHeadless && !box.Has(e.x, e.y);
    }
    if (iPenBesidePicture && (e.type == PlatformEvent::PenDown || e.type == PlatformEvent::PenMove ||
                              e.type == PlatformEvent::PenUp))
        return true;
    switch (e.type) {
    case PlatformEvent::PenDown:
        if (!ToBox(e, dw, dh) && !ToAd(e, dw, dh))
            view->touchesBegan(One(view->FromWindow(e.x, e.y, dw, dh)));
        break;
    case PlatformEvent::PenMove:
        if (!ToBox(e, dw, dh) && !ToAd(e, dw, dh))
            view->touchesMoved(One(view->FromWindow(e.x, e.y, dw, dh)));
        break;
    case PlatformEvent::PenUp:
        if (!ToBox(e, dw, dh) && !ToAd(e, dw, dh)) {
            view->touchesEnded(One(view->FromWindow(e.x, e.y, dw, dh)));
            iTypeAhead.Arm(view->FramesDrawn()); // a tap may open an edit
        }
        break;
    case PlatformEvent::KeyDown:
        if (!ToEdit(e)) {
            // Enter may open the focused field's edit.
            if (e.key == PlatformKeys::Enter) iTypeAhead.Arm(view->FramesDrawn());
            Key(ZQXOSEVENT_KEYDOWN, e);
        }
        break;
    case PlatformEvent::KeyRepeat:
        if (!ToEdit(e)) Key(ZQXOSEVENT_KEYREPEAT, e);
        break;
    case PlatformEvent::KeyUp:
        if (!ToEdit(e)) Key(ZQXOSEVENT_KEYUP, e);
        break;
    case PlatformEvent::Text:
        ToEdit(e);
        break;
    case PlatformEvent::Tilt:
        UIAccelerometer::sharedAccelerometer()->Deliver(e.ax, e.ay, e.az);
        break;
    case PlatformEvent::Pause:
        applicationDidEnterBackground();
        break;
    case PlatformEvent::Resume:
        applicationWillEnterForeground();
        break;
    case PlatformEvent::FullScreen:
        lpWindow->ToggleFullScreen();
        break;
    case PlatformEvent::Exposed:
        // Frames show it again as they come; an engine waiting for a dialog
        // draws none, so it shows its last one again.
        Dialogios::RepaintWhileWaiting();
        break;
    case PlatformEvent::Quit:
        return false;
    }
    return true;
}

void ZQXAppDelegate::FollowWait(long frame) {
    for (;;) {
        const std::string* awaited = lpScript->WaitingFor();
        if (!awaited) return;
        if (iWatched != *awaited) {
            iWatched = *awaited;
            PlatformDebugLog::Watch(iWatched);
            return;
        }
        if (!PlatformDebugLog::Seen()) return;
        lpScript->Passed(frame);
        // Said before the next text is watched: this line must not count
        // for a wait on the same text.
        ZQX_DPF(2, "input: the wait for \"%s\" ended before frame %ld", iWatched.c_str(), frame);
        PlatformDebugLog::Watch("");
        iWatched.clear();
    }
}

// Until the next timer (the views' or the banner's refresh, a waiting
// panel's dismissal); else until work comes: a task, a frame counted, an
// exit asked for, a quit signal.
int ZQXAppDelegate::HeadlessWaitMs() const {
    int64_t wait = UIRunLoop::Main()->NextDueIn();
    if (const int64_t refresh = lpViewController->RefreshDue()) {
        const int64_t in = std::max<int64_t>(0, refresh - PlatformTime::NowMillis());
        wait = wait < 0 ? in : std::min(wait, in);
    }
    if (iPanelWaitSince) {
        const int64_t in = std::max<int64_t>(0, iPanelWaitSince + kPanelWaitMs - PlatformTime::NowMillis());
        wait = wait < 0 ? in : std::min(wait, in);
    }
    return wait < 0 ? -1 : int(std::min<int64_t>(wait, INT32_MAX));
}

void ZQXAppDelegate::DismissUnansweredPanel(bool fed) {
    if (!iHeadless || !lpViewHost->Settled()) {
        iPanelWaitSince = 0;
        iPanelStays = iPanelStays && lpViewHost->Modal();
        return;
    }
    const int64_t now = PlatformTime::NowMillis();
    if (fed || !iPanelWaitSince) {
        iPanelWaitSince = now;
        return;
    }
    if (now - iPanelWaitSince < kPanelWaitMs) return;
    iPanelWaitSince = now;
    const bool taken = lpViewHost->Key(PlatformKeys::Escape);
    if (taken || !iPanelStays)
        ZQX_DPF(2, "a panel waited %d s with no input left for it: %s", int(kPanelWaitMs / 1000),
                taken ? "dismissed (Escape)" : "it takes no Escape and stays");
    iPanelStays = !taken;
}

void ZQXAppDelegate::Loop() {
    PlatformInput input;
    input.SetTiltKeys(iOptions.tiltKeys);
    // An open dialog window takes its own events and, being modal, the
    // program's keys and mouse too.
    input.SetFilter([this](const SDL_Event& e) {
        return (lpDesktopDialogs && lpDesktopDialogs->TakeEvent(e)) || (lpViewHost && lpViewHost->TakeEvent(e));
    });
    input.SetKeyTaker([this]() -> uint32_t {
        if (lpDesktopDialogs && lpDesktopDialogs->IsOpen()) return lpDesktopDialogs->WindowId();
        return lpViewHost ? lpViewHost->WindowId() : 0;
    });
    PlatformAccelerometer sensor;
    bool sensorTried = false;
    std::vector<PlatformEvent> events;
    const bool endWithScript = iHeadless && lpScript && iOptions.frames < 0;
    long scriptEnd = -1;
    long bannerFrame = -1;
    bool scriptMoved = false; // the script's next events were just brought forward
    for (;;) {
        if (PlatformSignals::QuitRequested() || lpGLView->Finished() || lpGLView->zqxApp()->ExitRequested())
            return;
        events.clear();
        // The banner keeps to the page's screen (the calls placing it run below).
        const bool turned = lpGLView->zqxApp()->GetOrientationMode() == 2;
        lpViewController->SetScreenSize(turned ? lpGLView->backingHeight : lpGLView->backingWidth,
                                        turned ? lpGLView->backingWidth : lpGLView->backingHeight);
        UIRunLoop* loop = UIRunLoop::Main();
        if (iHeadless) {
            loop->RunOnce(scriptMoved ? 0 : HeadlessWaitMs());
        } else {
            input.SetScale(lpWindow->WindowWidth(), lpWindow->WindowHeight(), lpWindow->DrawableWidth(),
                           lpWindow->DrawableHeight());
            input.Pump(*lpWindow, kPumpMs, events);
            loop->RunOnce(0);
        }
        TypeAhead();
        if (!iHeadless) WantText();
        if (lpDesktopDialogs) lpDesktopDialogs->Tick();
        lpViewHost->Cycle(lpGLView->PresentedMode());
        const long drawn = lpGLView->FramesDrawn();
        // Events stamped for frame n reach the engine before frame n runs.
        // While a panel shows, the engine thread waits inside the frame
        // that opened it (n): the events stamped n + 1 are the panel's.
        // A panel takes them once its opening animation is over.
        const bool scriptTakes = lpScript && (!lpViewHost->Modal() || lpViewHost->Settled());
        if (scriptTakes) lpScript->TakeDue(drawn + (lpViewHost->Modal() ? 2 : 1), events);
        for (const PlatformEvent& e : events)
            if (!Dispatch(e)) return;
        DismissUnansweredPanel(!events.empty());
        // A paused application draws no frame, so the frames its next lines
        // wait for would never come (a resume would wait for ever): those
        // lines come now, and the ones after them keep their spacing.
        scriptMoved = scriptTakes && lpGLView->adPaused() &&
                      lpScript->MoveNextTo(drawn + (lpViewHost->Modal() ? 2 : 1));
        if (lpScript) {
            FollowWait(drawn + 1);
            lpGLView->InputDelivered(drawn + 1);
        }
        lpViewController->RunTimers(PlatformTime::NowMillis());
        // The banner's picture for the frames to come, once per frame drawn.
        if (drawn != bannerFrame) bannerFrame = drawn, lpViewController->PublishBanner();
        // The device's sensor, read while someone listens (not headless:
        // there the input script is the accelerometer).
        UIAccelerometer* accel = UIAccelerometer::sharedAccelerometer();
        if (!iHeadless && accel->Due(PlatformTime::NowMillis())) {
            if (!sensorTried) sensorTried = true, sensor.Open();
            double x, y, z;
            if (sensor.Read(x, y, z)) accel->Deliver(x, y, z);
        }

        if (iOptions.frames > 0 && drawn >= iOptions.frames) return;
        if (endWithScript && lpScript->Finished()) {
            // The last scripted events get one frame to take effect.
            if (scriptEnd < 0) scriptEnd = drawn + 1;
            if (drawn >= scriptEnd) return;
        }
    }
}
