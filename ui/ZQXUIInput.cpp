/*
 * A text item the user can edit, with the edit itself kept by the application object. StartInput
 * hands over the box, text and row count, and StopInput ends the edit. While iInputting is set,
 * Paint asks the application for the caret and reports the box back, and SetText passes new text
 * on. InputChange carries text the other way, from the edit into the item, and tells the script.
 */
#include "ZQXUIInput.h"

#include "ZQXApp.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSUIInput.h"
#include "ZQXRef.h"
#include "ZQXUIValue.h"

ZQXUIInput* ZQXUIInput::Create(ZQXGenUIEnv* env) {
    return new ZQXUIInput(env);
}

ZQXUIInput::ZQXUIInput(ZQXGenUIEnv* env) : ZQXUIText(env) {}

// Release frees the item before it is deleted; an item deleted without
// that still closes its edit.
ZQXUIInput::~ZQXUIInput() {
    if (iInputting) StopInput();
}

// The edit is closed before the base class frees its part. StopInput clears iInputting, so the
// destructor does not close it again.
void ZQXUIInput::Free() {
    if (iInputting) StopInput();
    ZQXUIText::Free();
}

ZQXApp* ZQXUIInput::App() {
    ZQXEngine* engine = lpEnv->GetEngine();
    return engine ? engine->GetApp() : nullptr;
}

// Without create this only looks, and may return null. A wrapper is made at most once and then
// kept.
JSObject* ZQXUIInput::GetJSObject(int create) {
    if (!iJSObject.Get() && create) {
        JSContext* cx = lpEnv->GetJSCX();
        if (!cx) return nullptr;
        JSObject* obj = ZQXJSUIInput::Create(cx, this);
        if (obj) iJSObject.Set(cx, obj);
    }
    return iJSObject.Get();
}

void ZQXUIInput::Box(ZQXPoint& pos, ZQXPoint& size) {
    pos = ZQXPoint(0, 0);
    Client2Screen(pos);
    size = ZQXPoint(iSize.w, iSize.h);
}

int ZQXUIInput::StartInput(unsigned long mode) {
    ZQXPoint pos, size;
    Box(pos, size);
    iRows = 1;
    iInputting = 1;
    const int lineHeight = GetLineHeight();
    // Whole lines only: a height of 70 with lines of 20 gives 3 rows. A line height of 0 keeps the
    // 1 set above and avoids dividing by it.
    if (lineHeight) iRows = size.h / lineHeight;
    unsigned long a = 0, b = 0;
    if (mode == 1 || mode == 3) {
        a = 8;
        b = 8;
    } else if (mode == 2 || mode == 6) {
        b = 2;
    }
    if (ZQXApp* app = App()) app->StartIM(this, pos, size, GetText(), iRows, a, b);
    return 0;
}

int ZQXUIInput::StopInput() {
    iInputting = 0;
    iScroll.Reset();
    if (ZQXApp* app = App()) app->StopIM(this);
    return 0;
}

int ZQXUIInput::SetText(const ZQXString& text) {
    ZQXUIText::SetText(text);
    if (iInputting)
        if (ZQXApp* app = App()) app->SetTextIM(this, GetText());
    return 0;
}

int ZQXUIInput::Paint(ZQXCanvas* canvas, ZQXPoint& origin) {
    ZQXApp* app = App();
    const int caret = iInputting && app ? app->CaretIM(this) : -1;
    // caret is -1 without an application, so the first test also guards the pointer.
    const bool caretShown = caret >= 0 && app->CaretShownIM(this);
    if (sMask.Len() > 0 || (caret >= 0 && iWrap == 0)) {
        // A one-line field being edited shows its whole text, slid along.
        PaintOneLine(canvas, origin, caret, caretShown);
    } else {
        ZQXUIText::Paint(canvas, origin);
        if (caretShown && lpFont) {
            int x = 0, y = 0;
            CaretAt(caret, x, y);
            PaintCaret(canvas, origin.x + x, origin.y + y);
        }
    }
    if (!iInputting) return 0;
    ZQXPoint pos, size;
    Box(pos, size);
    // Sent at every paint, so the edit follows an item that moved or changed size.
    if (app) app->SetPosSizeIM(this, pos, size, iRows);
    return 0;
}

int ZQXUIInput::ApplyAttr(const ZQXString& key, JS::HandleValue v, int pass) {
    const int base = ZQXUIText::ApplyAttr(key, v, pass);
    JSContext* cx = lpEnv->GetJSCX();
    if (pass != 2 || !cx || !zqxUIKeyIs(key, "mask")) return base;
    // Only the first character is kept; an empty mask returns Paint to showing the text itself.
    sMask = zqxUIText(cx, v).Left(1);
    return 1;
}

int ZQXUIInput::InputChange(const ZQXString& text) {
    if (text == GetText()) return 0;
    ZQXRef<ZQXUIInput> hold = zqxProtect(this); // "onChange" may free the item
    // The base version is called by name because this class's SetText would send the text straight
    // back to the edit it came from.
    ZQXUIText::SetText(text);
    if (iJSObject.Get()) CallScript("onChange", JS::HandleValueArray::empty());
    return 0;
}
