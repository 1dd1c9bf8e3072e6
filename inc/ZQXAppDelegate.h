#pragma once
#include <memory>

#include "ZQXShellOptions.h"

class EAGLView;
class GameGLView;
class PlatformDialogAnswers;
class PlatformDialogs;
class PlatformInputScript;
class PlatformWindow;
struct PlatformEvent;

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
    // False when the event ends the run.
    bool Dispatch(const PlatformEvent& e);
    void WriteFrame(long frame);

    ZQXShellOptions iOptions;
    bool iHeadless = false;
    std::unique_ptr<PlatformWindow> lpWindow;
    EAGLView* lpGLView = nullptr;
    std::unique_ptr<GameGLView> lpViewController;
    std::unique_ptr<PlatformDialogAnswers> lpAnswers;
    std::unique_ptr<PlatformDialogs> lpDesktopDialogs;
    std::unique_ptr<PlatformInputScript> lpScript;
    long iFramesWritten = 0;
};
