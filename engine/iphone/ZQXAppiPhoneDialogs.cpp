#include <jsapi.h>

#include "Dialogios.h"
#include "GameGLView.h"
#include "PlatformOpenURL.h"
#include "ZQXAppiPhone.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXEngineiPhone.h"
#include "ZQXHttpHub.h"
#include "ZQXHttpHubStub.h"
#include "ZQXMainThread.h"
#include "ZQXMath.h"
#include "ZQXPageReach.h"
#include "ZQXScriptPlace.h"
#include "ZQXShellOptions.h"
#include "ZQXShellText.h"

void ZQXAppiPhone::Alert(const ZQXString& text) {
    if (lpDialog) lpDialog->showAlertDialog(ZQXToUtf8(text));
}

int ZQXAppiPhone::Prompt(const ZQXString& text) {
    if (!lpDialog) return 0;
    lpDialog->showPromptDialog(ZQXToUtf8(text));
    return lpDialog->dlgExitCode();
}

int ZQXAppiPhone::GetText(const ZQXString& prompt, int, unsigned long, ZQXString& text) {
    if (!lpDialog) return 0;
    lpDialog->showInputDialog(ZQXToUtf8(prompt), ZQXToUtf8(text));
    const std::string* typed = lpDialog->text();
    if (!typed || lpDialog->dlgExitCode() == 0) return 0;
    text = ZQXFromUtf8(*typed);
    return 1;
}

int ZQXAppiPhone::GetPassword(const ZQXString& prompt, int, ZQXString& text) {
    if (!lpDialog) return 0;
    lpDialog->showPasswordDialog(ZQXToUtf8(prompt));
    const std::string* typed = lpDialog->password();
    if (!typed || typed->empty() || lpDialog->dlgExitCode() == 0) return 0;
    text = ZQXFromUtf8(*typed);
    return 1;
}

int ZQXAppiPhone::TakePhoto(const ZQXString& path) {
    if (!lpDialog) return 0;
    lpDialog->showCameraDialog(ZQXToUtf8(path));
    return lpDialog->dlgExitCode();
}

int ZQXAppiPhone::OpenFile(const ZQXString&, const ZQXStrings&, ZQXString& path) {
    ZQXEngineiPhone* engine = Engine();
    int seed = static_cast<int>(static_cast<uint32_t>(ZQXDate::NowTime()));
    int n = ZQXMath::Rand(seed);
    ZQXString name;
    name.Format(ZQX_T("photo%d.jpg"), n);
    path = engine ? engine->TempFile(name) : name;
    if (!lpDialog) return 0;
    lpDialog->showOpenImageDialog(ZQXToUtf8(path));
    return lpDialog->dlgExitCode();
}

void ZQXAppiPhone::ShellExec(const ZQXString& url) {
    std::string text = ZQXToUtf8(url);
    // The desktop's opener reaches what a page from the internet must not:
    // files, other protocols, the player's own network.
    ZQXPageTicket ticket;
    if (ZQXEngineiPhone* engine = Engine(); engine && engine->GetHttpHub()) engine->GetHttpHub()->IssuePageTicket(ticket);
    const std::string refusal = ticket.OpenRefusal(url);
    if (!refusal.empty()) {
        ZQX_DPF(1, "shellExec refused: %s from page %s: %s%s", ZQXToUtf8(ZQXHttpUtils::LogSafeURL(url).Left(256)).c_str(),
                ticket.Page().c_str(), refusal.c_str(), ZQXScriptPlace::Suffix("").c_str());
        return;
    }
    const ZQXShellOptions* options = ZQXShellOptions::Active();
    if (!options || options->headless) {
        // Nothing to show it on: the request is only recorded.
        ZQX_DPF(2, "shellExec (headless, not opened): %s", text.c_str());
        return;
    }
    // The opener refuses text that is no plain URL (options, control
    // characters, no scheme) and never passes it through a shell.
    if (PlatformOpenURL::Open(text.c_str()) != 0) ZQX_DPF(2, "shellExec refused or failed: %s", text.c_str());
}

void ZQXAppiPhone::StoreInputCallback(long callback, JSObject* thisObj) {
    // A new box starts from nothing: a callback left by a dismissed box is
    // never called by this one.
    ReleaseInputCallback();
    ZQXEngineiPhone* engine = Engine();
    JSContext* cx = engine ? engine->GetJSCX() : nullptr;
    if (!cx) return;
    JS::Value value = JS::Value::fromRawBits(static_cast<uint64_t>(callback));
    if (callback != 0 && value.isObject() && JS_ObjectIsFunction(&value.toObject()))
        jvInputBoxCallback = new JS::PersistentRooted<JS::Value>(cx, value);
    if (thisObj) lpInputBoxCallbackObj = new JS::PersistentRooted<JSObject*>(cx, thisObj);
}

void ZQXAppiPhone::ReleaseInputCallback() {
    delete jvInputBoxCallback;
    jvInputBoxCallback = nullptr;
    delete lpInputBoxCallbackObj;
    lpInputBoxCallbackObj = nullptr;
}

int ZQXAppiPhone::Async_LineInput(const ZQXString& text, const ZQXString& button1, const ZQXString& button2,
                                  long callback, JSObject* thisObj) {
    iAsyncBox.iDlgBoxDone.store(0);
    iAsyncBox.iDlgBoxDoneCode.store(0);
    StoreInputCallback(callback, thisObj);
    if (GameGLView* controller = GameGLView::GetGameViewControler())
        controller->ShowInputBox(&text, &button1, &button2);
    return 0;
}

// The root view controller's box is one line; a memo box takes the same
// box, whose answer (typed or from the answer file) may be longer.
int ZQXAppiPhone::Async_MemoInput(const ZQXString& text, const ZQXString& button1, const ZQXString& button2,
                                  long callback, JSObject* thisObj) {
    return Async_LineInput(text, button1, button2, callback, thisObj);
}

int ZQXAppiPhone::DismissAsyncBox() {
    ReleaseInputCallback();
    // The box lives on the main thread: it is hidden there.
    if (GameGLView::GetGameViewControler())
        ZQXMainThread::Static()->Post([] {
            if (GameGLView* controller = GameGLView::GetGameViewControler()) controller->HideAsyncBox();
        });
    return 0;
}
