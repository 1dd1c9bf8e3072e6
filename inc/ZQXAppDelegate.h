#pragma once
#include <map>
#include <memory>
#include <set>

#include "PlatformTextInput.h"
#include "ZQXObject.h"
#include "ZQXTypeAhead.h"

#include "ZQXShellOptions.h"

class EAGLView;
class GameGLView;
class PlatformDialogAnswers;
class PlatformDialogs;
class PlatformDialogsSdl;
class PlatformInputScript;
class PlatformWindow;
class ZQXHeadStartThread;
class ZQXViewHost;
struct PlatformEvent;
namespace PlatformSignals {
class QuitListener;
}

// The application: makes the window, the root view controller and the GL
// view, runs the main thread's loop (window events or scripted input,
// main-thread work, the banner timer) and takes everything down at exit.
class ZQXAppDelegate {
public:
    ZQXAppDelegate();
    ~ZQXAppDelegate();
    static ZQXAppDelegate* AppDelegate(); // the running delegate, or null

    // The whole run; the process's exit status (0 clean, 1 missing bundle
    // or no GL context, 2 an unreadable input or answer file, 3 the entry
    // page failed to load and the application ended).
    int Run(const ZQXShellOptions& options);

    void applicationDidFinishLaunching();
    void applicationDidEnterBackground();  // frames and sound pause
    void applicationWillEnterForeground(); // and resume
    void applicationWillTerminate();

    PlatformWindow* window() { return lpWindow.get(); }
    EAGLView* glView() { return lpGLView; }
    GameGLView* viewController() { return lpViewController.get(); }

private:
    int Start(const ZQXShellOptions& options);
    void Loop();
    // How long the headless loop may sleep (negative: until woken).
    int HeadlessWaitMs() const;
    // Headless, a panel is answered only by the input script: one left
    // standing with nothing for it (fed: input reached it this cycle) is
    // dismissed as by Escape, with a line, once it has waited kPanelWaitMs.
    void DismissUnansweredPanel(bool fed);
    static constexpr int64_t kPanelWaitMs = 5000;
    // Has the log watched for the input script's next "wait" line; once it
    // held the text, the lines behind it come from frame on.
    void FollowWait(long frame);
    // False when the event ends the run.
    bool Dispatch(const PlatformEvent& e);
    // Keys and typed text for the shown input box or the open edit; true
    // when one of them took the event.
    bool ToEdit(const PlatformEvent& e);
    // A pen event in the game screen's points (landscape turned), with
    // the screen's width; false when it lies off the screen.
    struct ScreenPenEvent {
        int phase, x, y, screenW;
    };
    bool ScreenPen(const PlatformEvent& e, int dw, int dh, ScreenPenEvent& out) const;
    bool ToBox(const PlatformEvent& e, int dw, int dh);
    // A pen event for the ad banner (a press on it, and that touch's rest).
    bool ToAd(const PlatformEvent& e, int dw, int dh);
    // Pointer and keys for the shown panel of the view system; true when
    // it took the event.
    bool ToPanel(const PlatformEvent& e, int dw, int dh);
    // The repeat or release of a key one of the engine's own windows took:
    // true when it was (it reaches nothing of the page).
    bool TakenKey(const PlatformEvent& e);
    void Key(uint32_t type, const PlatformEvent& e);
    // Text input on while something takes typed text, over its box, and
    // while text typed ahead may still find an edit.
    void WantText();
    // Text typed ahead of an edit: to the edit or input box once it shows,
    // said lost once the wait is over.
    void TypeAhead();
    void LoseTyped(const std::string& text);
    void WriteFrame(long frame);

    ZQXShellOptions iOptions;
    bool iHeadless = false;
    std::unique_ptr<PlatformWindow> lpWindow;
    EAGLView* lpGLView = nullptr;
    std::unique_ptr<GameGLView> lpViewController;
    std::unique_ptr<PlatformDialogAnswers> lpAnswers;
    std::unique_ptr<PlatformDialogsSdl> lpDesktopDialogs;
    std::unique_ptr<ZQXViewHost> lpViewHost;
    PlatformTextInput iTextInput;
    bool iTakesText = false;        // an edit, input box or dialog takes typed text (said in the log)
    ZQXTypeAhead iTypeAhead;
    std::string iWatched;           // the log text the input script waits for (FollowWait)
    ZQXRect iEditBox;               // the open edit's box in screen pixels (main thread's copy)
    std::set<int> iEditKeysDown;    // keys whose press an edit took: their release is its too
    // Keys whose press one of the engine's own windows took, with the window:
    // kPanel, or the number of the input box (GameGLView::Boxes).
    static constexpr unsigned kPanel = 0;
    std::map<int, unsigned> iTakenKeys;
    std::set<int> iKeysDown;        // keys whose press came: a repeat or release of another reaches nothing
    bool iPenBesidePicture = false; // the mouse was pressed on the window's black border
    int64_t iPanelWaitSince = 0;    // headless: when the shown panel last had input (0: none shows)
    bool iPanelStays = false;       // headless: the shown panel took no Escape (said once)
    std::unique_ptr<PlatformInputScript> lpScript;
    // The engine thread from the start of the run until the view takes it.
    std::unique_ptr<ZQXHeadStartThread> lpEngineThread;
    long iFramesWritten = 0;
    std::unique_ptr<PlatformSignals::QuitListener> lpQuitWake; // wakes the loop
};
