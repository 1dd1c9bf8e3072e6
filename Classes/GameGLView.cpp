#include "GameGLView.h"

#include "PlatformDialogs.h"
#include "ZQXAsyncBox.h"
#include "ZQXDebug.h"
#include "ZQXMainThread.h"
#include "ZQXShellText.h"

namespace {

GameGLView* gController = nullptr;

// The box fills one row 480 points wide: field, then the two buttons.
const ZQXRect kFieldFrame(0, 128, 320, 30);
const ZQXRect kBtn1Frame(320, 128, 80, 30);
const ZQXRect kBtn2Frame(400, 128, 80, 30);

} // namespace

GameGLView::GameGLView() = default;

GameGLView::~GameGLView() {
    if (gController == this) gController = nullptr;
}

void GameGLView::viewDidLoad() {
    textBox.reset();
    textBoxBtn.reset();
    textBoxBtn2.reset();
    iADPos = -1;
    iADLoaded = 0;
    gController = this;
}

GameGLView* GameGLView::GetGameViewControler() {
    return gController;
}

bool GameGLView::shouldAutorotateToInterfaceOrientation(int orientation) const {
    return orientation == kLandscapeLeft;
}

void GameGLView::willRotateToInterfaceOrientation(int) {
    ShowAD(iADPos);
}

void GameGLView::ShowInputBox(const ZQXString* text, const ZQXString* btn1, const ZQXString* btn2) {
    {
        std::lock_guard<std::mutex> hold(iBoxTexts);
        sInputBoxText = text ? *text : ZQXString();
        sAsyncBoxBtn1 = btn1 ? *btn1 : ZQXString();
        sAsyncBoxBtn2 = btn2 ? *btn2 : ZQXString();
    }
    if (lpMainThread)
        lpMainThread->Post([this] { _ShowInputBox(); });
    else
        _ShowInputBox();
}

void GameGLView::_ShowInputBox() {
    if (textBox) return; // a box already shown keeps its texts
    std::lock_guard<std::mutex> hold(iBoxTexts);
    textBoxBtn.reset(new GameGLViewItem{kBtn1Frame, sAsyncBoxBtn1});
    textBoxBtn2.reset(new GameGLViewItem{kBtn2Frame, sAsyncBoxBtn2});
    textBox.reset(new GameGLViewItem{kFieldFrame, sInputBoxText});
    iField.Set(ZQXToUtf8(sInputBoxText));
    ++iBoxes;
    iPressed = -1;
    iPenHeld = false;
    Publish();
    // The user's answer comes as a later main-thread event, as a tap would.
    if (lpBoxAnswers && lpMainThread) lpMainThread->Post([this] { AnswerInputBox(); });
}

// The presenter stands in for the user typing into the field and tapping
// a button: the first button confirms, the second cancels, and a box
// closed without a button stays shown until the engine dismisses it.
void GameGLView::AnswerInputBox() {
    if (!textBox || !lpBoxAnswers) return;
    PlatformDialogRequest request;
    request.kind = PlatformDialogRequest::TextInput;
    request.title = "Input";
    request.buttons = {ZQXToUtf8(textBoxBtn->sText), ZQXToUtf8(textBoxBtn2->sText)};
    request.defaultText = ZQXToUtf8(textBox->sText);
    PlatformDialogAnswer answer = lpBoxAnswers->Show(request);
    if (answer.button == 0) {
        onAsyncDlgBtn1(ZQXFromUtf8(answer.text));
    } else if (answer.button == 1) {
        onAsyncDlgBtn2();
    } else {
        // The answers' note tells what a dialog does without an answer (it
        // is cancelled); the box instead stays shown for typing and taps.
        std::string why = answer.note.empty() ? "no answer" : answer.note;
        const std::string cancelled = "; cancelled";
        if (why.size() >= cancelled.size() &&
            why.compare(why.size() - cancelled.size(), cancelled.size(), cancelled) == 0)
            why.erase(why.size() - cancelled.size());
        ZQX_DPF(2, "input box left open: %s; it waits for typing, keys and taps", why.c_str());
    }
}

void GameGLView::CloseBox(const ZQXString& text, int code, int done) {
    if (lpResult) lpResult->Write(text, code, done);
    textBox.reset();
    textBoxBtn.reset();
    textBoxBtn2.reset();
    Publish();
}

void GameGLView::onAsyncDlgBtn1(const ZQXString& fieldText) {
    if (!textBox) return;
    CloseBox(fieldText, 1, 1);
}

void GameGLView::onAsyncDlgBtn2() {
    if (!textBox) return;
    CloseBox(ZQXString(), 0, 1);
}

void GameGLView::HideAsyncBox() {
    if (!textBox) return;
    CloseBox(ZQXString(), 0, 0);
}
