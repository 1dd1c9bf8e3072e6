#include "Dialogios.h"

#include "PlatformDialogs.h"
#include "UIAlertView.h"
#include "ZQXDebug.h"
#include "ZQXMainThread.h"
#include "ZQXPictureRead.h"

#include <functional>
#include <mutex>
#include <thread>

namespace {

std::atomic<Dialogios*> gInstance{nullptr};
std::atomic<ZQXMainThread*> gMainThread{nullptr};
std::atomic<PlatformDialogs*> gPresenter{nullptr};
std::mutex gRepaintLock;
std::function<void()> gRepaint;
std::thread::id gRepaintThread;

// The frame-drawing thread's repaint, run only on that thread (its GL
// context is current there).
void RepaintHere() {
    std::function<void()> repaint;
    {
        std::lock_guard<std::mutex> hold(gRepaintLock);
        if (gRepaintThread != std::this_thread::get_id()) return;
        repaint = gRepaint;
    }
    if (repaint) repaint();
}

} // namespace

Dialogios* Dialogios::Create() {
    Dialogios* self = new Dialogios();
    gInstance.store(self);
    return self;
}

Dialogios* Dialogios::Instance() {
    return gInstance.load();
}

void Dialogios::SetPresenter(ZQXMainThread* mainThread, PlatformDialogs* presenter) {
    gMainThread.store(mainThread);
    gPresenter.store(presenter);
    // The main thread's own alerts use the same presenter.
    UIAlertView::SetPresenter(presenter);
}

ZQXMainThread* Dialogios::MainThread() {
    return gMainThread.load();
}

Dialogios::~Dialogios() {
    if (lpPick) lpPick->Cancel();
    Dialogios* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

void Dialogios::Free() {
    // A picture still decoding is delivered to no one.
    if (lpPick) lpPick->Cancel();
    // A thread still waiting must not wait on a gate that is going away.
    _closeDialog();
}

void Dialogios::setAppExit(int exiting) {
    std::lock_guard<std::mutex> hold(condition);
    iAppExit.store(exiting);
}

bool Dialogios::_beginDialog() {
    std::lock_guard<std::mutex> hold(condition);
    // Tested under the lock: an exit notice cannot slip in between the test
    // and the opening of the gate. A dialog already open refuses the next
    // one at once, from any thread, instead of making it wait its turn.
    if (iAppExit.load() || iOpen) return false;
    iOpen = true;
    iClosed = false;
    return true;
}

void Dialogios::_endDialog() {
    std::unique_lock<std::mutex> hold(condition);
    if (!iOpen) return;
    // The closed flag guards against a close that came before the wait and
    // against spurious wake-ups.
    for (;;) {
        iClosedSignal.wait(hold, [this] { return iClosed || iAppExit.load() || iRepaintAsked; });
        if (iClosed || iAppExit.load()) break;
        iRepaintAsked = false;
        hold.unlock();
        RepaintHere();
        hold.lock();
    }
    iOpen = false;
}

void Dialogios::SetRepaint(std::function<void()> repaint) {
    std::lock_guard<std::mutex> hold(gRepaintLock);
    gRepaint = std::move(repaint);
    gRepaintThread = gRepaint ? std::this_thread::get_id() : std::thread::id();
}

void Dialogios::RepaintWhileWaiting() {
    Dialogios* self = Instance();
    if (!self) return;
    {
        std::lock_guard<std::mutex> hold(self->condition);
        if (!self->iOpen) return;
        self->iRepaintAsked = true;
    }
    self->iClosedSignal.notify_all();
}

void Dialogios::_closeDialog() {
    {
        std::lock_guard<std::mutex> hold(condition);
        iClosed = true;
    }
    iClosedSignal.notify_all();
}

bool Dialogios::beginDialog() {
    Dialogios* self = Instance();
    return self ? self->_beginDialog() : false;
}

void Dialogios::endDialog() {
    if (Dialogios* self = Instance()) self->_endDialog();
}

void Dialogios::closeDialog() {
    if (Dialogios* self = Instance()) self->_closeDialog();
}

void Dialogios::onAppExit() {
    if (Dialogios* self = Instance()) {
        self->setAppExit(1);
        self->_closeDialog();
    }
}

void Dialogios::Run(int state, void (Dialogios::*builder)()) {
    ++iAsked;
    ZQXMainThread* main = gMainThread.load();
    if (!main) {
        // No main loop (tools, tests): shown from here, so there is nothing
        // to wait for.
        if (iAppExit.load()) return;
        iState = state;
        (this->*builder)();
        return;
    }
    if (!_beginDialog()) return;
    iState = state;
    main->Post([this, builder] { (this->*builder)(); });
    _endDialog();
}

void Dialogios::showAlertDialog(const std::string& text) {
    lpTitle.clear();
    lpText = text;
    Run(kMessage, &Dialogios::alertdlg);
}

void Dialogios::showPromptDialog(const std::string& text) {
    lpTitle.clear();
    lpText = text;
    Run(kConfirm, &Dialogios::promptdlg);
}

void Dialogios::showInputDialog(const std::string& title, const std::string& text) {
    lpTitle = title;
    lpText = text;
    Run(kText, &Dialogios::inputdlg);
}

void Dialogios::showPasswordDialog(const std::string& title) {
    lpTitle = title;
    lpText.clear();
    Run(kPassword, &Dialogios::passworddlg);
}

void Dialogios::showCameraDialog(const std::string& path) {
    // No camera source on this platform.
    (void)path;
    iExitCode = 0;
}

void Dialogios::showOpenImageDialog(const std::string& path) {
    lpSavePath = path;
    Run(kLibrary, &Dialogios::cameradlg);
}

void Dialogios::Present(const PlatformDialogRequest& request,
                        std::function<void(const PlatformDialogAnswer&)> done) {
    PlatformDialogs* presenter = gPresenter.load();
    const std::string name = request.Name();
    const int number = ++iPresented;
    ZQX_DPF(2, "dialog %d (\"%s\") shown", number, name.c_str());
    auto closed = [name, number, done](const PlatformDialogAnswer& answer) {
        if (answer.button < 0)
            ZQX_DPF(2, "dialog %d (\"%s\") closed without an answer: %s", number, name.c_str(),
                    answer.note.empty() ? "closed" : answer.note.c_str());
        else
            ZQX_DPF(2, "dialog %d (\"%s\") answered with button %d", number, name.c_str(), answer.button);
        done(answer);
    };
    if (presenter) {
        presenter->Open(request, closed);
        return;
    }
    PlatformDialogAnswer answer;
    answer.note = "no dialog presenter";
    closed(answer);
}
