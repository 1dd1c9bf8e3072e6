/*
 * Keeps a text's words, font choice and spacing, and rebuilds its lines when a setter changes
 * them. The words exist twice: sText as given and sLaid as laid out, and line ends and segment
 * positions are indexes into sLaid. GenLines makes no lines until FetchFont has set lpFont, so the
 * font has to be fetched first.
 */
#include "ZQXUIText.h"

#include <string>

#include "ZQXGenUIEnv.h"
#include "ZQXJSUIText.h"
#include "ZQXTextCap.h"
#include "ZQXFont.h"

ZQXUIText* ZQXUIText::Create(ZQXGenUIEnv* env) {
    return new ZQXUIText(env);
}

ZQXUIText::ZQXUIText(ZQXGenUIEnv* env) : ZQXUIItem(env) {
    iClassID.dwLow = 2;
}

ZQXUIText::~ZQXUIText() {
    ClearSegments();
    iLines.Free();
}

void ZQXUIText::ClearSegments() {
    iSegments.RemoveAllItems(1);
}

// Back to the defaults, except flash and outline, which stay.
static void TextDefaults(ZQXUIText* t) {
    t->TakeText(ZQXString(), "");
    t->iFontFace = 1;
    t->iFontStyle = 0;
    t->iFontSize = 12;
    t->iColor = 0;
    t->iWrap = 1;
    t->iPSpace = 3;
    t->iLSpace = 0;
    t->iShadow = 0;
    t->iShadowColor = 0;
    t->iShadowX = t->iShadowY = 0;
    // Without a font GenLines makes no lines until FetchFont runs again.
    t->lpFont = nullptr;
}

void ZQXUIText::Free() {
    TextDefaults(this);
    ZQXUIItem::Free();
}

int ZQXUIText::Reset() {
    ZQXUIItem::Reset();
    TextDefaults(this);
    iLineWidth = iTextHeight = 0;
    // Old line ends point into text that TextDefaults has just dropped.
    iLines.Free();
    ClearSegments();
    return 0;
}

ZQXVector* ZQXUIText::GetSubFocusItems() {
    return iWrap == 2 && iSegments.Num() > 0 ? &iSegments : nullptr;
}

JSObject* ZQXUIText::GetJSObject(int create) {
    if (!iJSObject.Get() && create) {
        JSContext* cx = lpEnv->GetJSCX();
        if (!cx) return nullptr;
        JSObject* obj = ZQXJSUIText::Create(cx, this);
        if (obj) iJSObject.Set(cx, obj);
    }
    return iJSObject.Get();
}

void ZQXUIText::FetchFont() {
    lpFont = lpEnv->GetFont(static_cast<unsigned long>(iFontFace), static_cast<unsigned long>(iFontStyle),
                            iFontSize);
}

int ZQXUIText::SetText(const ZQXString& text) {
    TakeText(text, "setText");
    return GenLines();
}

// Only stores the words; the caller runs GenLines afterwards, as SetText does at once and
// ApplyFrom does after the last key.
void ZQXUIText::TakeText(const ZQXString& text, const char* key) {
    sText = text;
    sLaid = ZQXTextCap::LaidOut(text, key, iCutLogged);
}

int ZQXUIText::SetWrap(int wrap) {
    iWrap = wrap;
    return GenLines();
}

int ZQXUIText::SetPSpace(int space) {
    iPSpace = space;
    return GenLines();
}

ZQXString ZQXUIText::GetFontFace() const {
    if (iFontFace == 2) return ZQXString("mono");
    if (iFontFace == 4) return ZQXString("proportional");
    // Faces from "c" names, such as 16 + 3 for "c3", read back as "system" too.
    return ZQXString("system");
}

// The limits sit between the sizes ScreenSizeFor gives: 10 is tiny, 12 and 14 small, 16 medium, 20
// large.
ZQXString ZQXUIText::GetFontSize() const {
    if (iFontSize < 11) return ZQXString("tiny");
    if (iFontSize <= 14) return ZQXString("small");
    if (iFontSize <= 18) return ZQXString("medium");
    return ZQXString("large");
}

ZQXString ZQXUIText::GetFontStyle() const {
    std::string s;
    if (iFontStyle & 1) s += 'b';
    if (iFontStyle & 2) s += 'i';
    if (iFontStyle & 4) s += 'u';
    return ZQXString(s.c_str());
}

int ZQXUIText::GetLineHeight() {
    ZQXFont* f = lpFont;
    return f ? ZQXFx::Sum(f->GetLineHeight(), iLSpace) : 0;
}
