#pragma once
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "ZQXObject.h"

class PlatformDialogs;
struct PlatformDialogAnswer;
class ZQXMainThread;
class ZQXPictureRead;

// The blocking dialogs of the application object: message and confirmation
// boxes, text and password entry, and picture choice. The engine thread
// fills the fields, hands the builder to the main thread and waits on the
// gate until the dialog's callback closes it. Texts are UTF-8.
//
// The dialogs themselves are shown by a presenter (a dialog window on a
// desktop, an answer file in headless runs) from the main thread.
class Dialogios : public ZQXObject {
public:
    enum State {
        kNone = 0,
        kMessage = 1,
        kConfirm = 2,
        kText = 3,
        kPassword = 4,
        kCamera = 5,
        kLibrary = 6,
    };

    // The new live instance (reference count 1).
    static Dialogios* Create();
    // The live instance, or null.
    static Dialogios* Instance();

    // Where builders run and who shows the dialogs; set by the shell before
    // the engine starts. Without a presenter every dialog is dismissed at
    // once with a log line, so nothing ever waits for an answer that cannot
    // come.
    static void SetPresenter(ZQXMainThread* mainThread, PlatformDialogs* presenter);
    // The main thread set with the presenter (null without a main loop:
    // then no dialog of another layer can be shown either).
    static ZQXMainThread* MainThread();

    // Engine thread: each returns when the dialog has closed, or at once
    // when the gate refuses it (the previous outcome then stays).
    void showAlertDialog(const std::string& text);
    void showPromptDialog(const std::string& text);
    void showInputDialog(const std::string& title, const std::string& text);
    void showPasswordDialog(const std::string& title);
    // This platform has no camera: the exit code becomes 0 at once.
    void showCameraDialog(const std::string& path);
    void showOpenImageDialog(const std::string& path);

    int dlgExitCode() const { return iExitCode; }
    // The text entered in the last text or password dialog; null when none.
    // A dialog refused or cut short leaves the previous one's text, except
    // a password: that goes only to the caller who asked for it.
    const std::string* text() const {
        return iHasReturnText && (!iReturnIsPassword || iReturnAsked == iAsked) ? &lpReturnText : nullptr;
    }
    const std::string* password() const { return text(); }
    int getDlgCount() const { return iDlgCount; }
    void setAppExit(int exiting);

    // The gate. _beginDialog refuses (false, at once) once the application
    // is exiting or while a dialog is open, whichever thread asks; otherwise
    // it opens the gate for the caller, who then calls _endDialog.
    bool _beginDialog();
    void _endDialog();   // waits until the gate is closed, then frees it
    void _closeDialog(); // closes the gate and wakes the waiter

    // Class forms over the live instance (refusing when there is none).
    static bool beginDialog();
    static void endDialog();
    static void closeDialog();
    // The application is exiting: refuse further dialogs and release a
    // waiting engine thread.
    static void onAppExit();
    // The thread that draws the game's frames hands over how it shows its
    // last frame again (null: no longer); while that thread waits for a
    // dialog, RepaintWhileWaiting (any thread) has it do so, so a window
    // moved over the game's leaves nothing of itself there.
    static void SetRepaint(std::function<void()> repaint);
    static void RepaintWhileWaiting();

    // Main thread: the builders and the callbacks of the shown dialogs.
    void alertdlg();
    void promptdlg();
    void inputdlg();
    void passworddlg();
    void cameradlg();
    void Answered(const PlatformDialogAnswer& answer); // the callback an alert's answer reaches
    void alertViewDidDismiss(int buttonIndex, const std::string& fieldText);
    void alertViewCancel();
    void Picked(const PlatformDialogAnswer& answer); // the picture chooser's answer: a path
    void imagePickerDidFinish(const unsigned char* rgbaPremultiplied, int w, int h);
    void imagePickerDidCancel();
    // Writes the picture stretched to 640 x 480 as a JPEG of quality 60 at
    // lpSavePath; 0, or -1 when it cannot be written.
    int savePicture(const unsigned char* rgbaPremultiplied, int w, int h);

    // ZQXObject
    void Free() override;
    void Releasei() override { delete this; }

private:
    Dialogios() = default;
    ~Dialogios() override;

    // Fills the fields, then runs builder on the main thread behind the gate.
    void Run(int state, void (Dialogios::*builder)());
    // Shows request through the presenter; then runs done with the answer
    // (on the main thread, when the dialog closes). Each dialog is logged by
    // its name with its outcome; one closed without a button with its reason.
    void Present(const struct PlatformDialogRequest& request, std::function<void(const PlatformDialogAnswer&)> done);

    std::mutex condition;
    std::condition_variable iClosedSignal;
    bool iOpen = false; // between a granted begin and its end
    bool iClosed = true;
    bool iRepaintAsked = false;

    std::string lpTitle;
    std::string lpText;
    std::string lpReturnText;
    bool iHasReturnText = false;
    std::string lpSavePath;
    std::shared_ptr<ZQXPictureRead> lpPick; // the picked picture, decoding
    int iExitCode = 0;
    int iState = kNone;
    std::atomic<int> iAppExit{0};
    int iDlgCount = 0;
    int iAsked = 0;       // show calls so far (engine thread), refused ones too
    int iReturnAsked = 0; // the call whose dialog typed the kept text
    bool iReturnIsPassword = false;
    int iPresented = 0; // dialogs shown so far, pictures included: how the log numbers them
};
