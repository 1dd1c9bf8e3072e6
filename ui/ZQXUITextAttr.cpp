/*
 * Turns font, color, wrap and spacing values from scripts into the text's fields. The setters with
 * a fetch argument serve two uses: with fetch set they load the font and lay out at once, while
 * ApplyAttr passes 0 and leaves that to ApplyFrom, which does it once after the keys. iApplied is
 * 0 during that time, so a half-read text does not make its father lay out.
 */
#include "ZQXGenUIEnv.h"
#include "ZQXUIText.h"
#include "ZQXUIValue.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXScriptPlace.h"

namespace {

// An integer that scripts pass as an integer value; other values are converted.
bool ScriptInt(JSContext* cx, JS::HandleValue v, int& out) {
    return zqxJSIsScriptInt(v, out) || zqxUIInt(cx, v, out);
}

unsigned short Lower(unsigned short c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned short>(c + 32) : c;
}

unsigned short FirstLower(const ZQXString& s) {
    return s.Len() ? Lower((*s)[0]) : 0;
}

// Letters count wherever they stand, in any order: "bu" and "ub" both give 1 | 4 = 5.
int StyleBits(const ZQXString& s) {
    int style = 0;
    if (s.IndexOf(ZQX_T("i")) >= 0) style |= 2;
    if (s.IndexOf(ZQX_T("b")) >= 0) style |= 1;
    if (s.IndexOf(ZQX_T("u")) >= 0) style |= 4;
    return style;
}

} // namespace

// "small" depends on the screen: 12 pixels on small screens, else 14.
int ZQXUIText::ScreenSizeFor(const ZQXString& word) const {
    const ZQXString w = word.ToLowerCase();
    if (zqxUIKeyIs(w, "tiny") || zqxUIKeyIs(w, "t")) return 10;
    if (zqxUIKeyIs(w, "small") || zqxUIKeyIs(w, "s")) return lpEnv->GetScreenWidth() <= 240 ? 12 : 14;
    if (zqxUIKeyIs(w, "large") || zqxUIKeyIs(w, "l")) return 20;
    // Both "medium" and a word that is no size end here; IsSizeWord tells them apart.
    return 16;
}

bool ZQXUIText::IsSizeWord(const ZQXString& word) {
    const ZQXString w = word.ToLowerCase();
    for (const char* size : {"tiny", "t", "small", "s", "medium", "m", "large", "l"})
        if (zqxUIKeyIs(w, size)) return true;
    return false;
}

int ZQXUIText::SetFontFace(JS::HandleValue v, int fetch) {
    if (!v.isString()) return -1;
    JSContext* cx = lpEnv->GetJSCX();
    const ZQXString name = zqxUIText(cx, v);
    sFontFaceName = name;
    // The first letter decides, in either case, except for "c", which needs a digit after it: "c3"
    // gives 16 + 3 = 19, while "courier" falls to 1.
    const unsigned short c = FirstLower(name);
    if (c == 'm')
        iFontFace = 2;
    else if (c == 'p')
        iFontFace = 4;
    else if (c == 'c' && name.Len() > 1 && (*name)[1] >= '0' && (*name)[1] <= '9')
        iFontFace = 16 + ZQXTextKit::Atoi(*name + 1);
    else
        iFontFace = 1;
    if (fetch) {
        FetchFont();
        GenLines();
    }
    return 0;
}

int ZQXUIText::SetFontStyle(JS::HandleValue v, int fetch) {
    JSContext* cx = lpEnv->GetJSCX();
    iFontStyle = StyleBits(zqxUIText(cx, v));
    if (fetch) {
        // Kept for the check below: GenLines calls the father only for a change along an axis the
        // father sizes automatically, while here a change on either axis is enough.
        const ZQXPoint size0 = iSize;
        FetchFont();
        GenLines();
        if (iApplied && lpFather && (iSize.w != size0.w || iSize.h != size0.h)) lpFather->Layout(nullptr, 1, 1);
    }
    return 0;
}

int ZQXUIText::SetFontSize(JS::HandleValue v, int fetch) {
    JSContext* cx = lpEnv->GetJSCX();
    if (v.isString()) {
        iFontSize = ScreenSizeFor(zqxUIText(cx, v));
    } else if (v.isNumber()) {
        int n = 0;
        if (!zqxUIInt(cx, v, n)) return -1;
        iFontSize = n;
    } else {
        return -1;
    }
    if (fetch) {
        FetchFont();
        GenLines();
    }
    return 0;
}

// One word packs face, style and size as first letter, middle letters and last letter. "mbl" gives
// face 2, style 1 and size 20; "s" alone serves as first and last letter and gives face 1 and the
// small size. An empty word keeps the fields and only fetches the font and lays out again.
int ZQXUIText::SetFont(const ZQXString& word) {
    const ZQXString w = word.ToLowerCase();
    const int n = w.Len();
    if (n > 0) {
        const unsigned short first = (*w)[0];
        iFontFace = first == 'm' ? 2 : first == 'p' ? 4 : 1;
        iFontStyle = n > 2 ? StyleBits(w.Mid(1, n - 2)) : 0;
        switch ((*w)[n - 1]) {
        case 't':
        case 'x':
            iFontSize = 10;
            break;
        case 's':
            iFontSize = lpEnv->GetScreenWidth() <= 240 ? 12 : 14;
            break;
        case 'l':
            iFontSize = 20;
            break;
        default:
            iFontSize = 16;
            break;
        }
    }
    FetchFont();
    return GenLines();
}

int ZQXUIText::ApplyFrom(JS::HandleObject obj) {
    iApplied = 0;
    ZQXUIItem::ApplyFrom(obj);
    FetchFont();
    GenLines();
    iApplied = 1;
    return 0;
}

// The text's words are read in the item's last pass; fonts and lines are
// made once, at the end of ApplyFrom.
int ZQXUIText::ApplyAttr(const ZQXString& key, JS::HandleValue v, int pass) {
    const int base = ZQXUIItem::ApplyAttr(key, v, pass);
    JSContext* cx = lpEnv->GetJSCX();
    // A text key is tried even when the base took it; in other passes the base's answer stands.
    if (pass != 2 || !cx) return base;
    int n = 0;
    if (zqxUIKeyIs(key, "text")) {
        TakeText(zqxUIText(cx, v), "text");
    } else if (zqxUIKeyIs(key, "font")) {
        SetFontFace(v, 0);
    } else if (zqxUIKeyIs(key, "style")) {
        SetFontStyle(v, 0);
    } else if (zqxUIKeyIs(key, "size")) {
        if (v.isString() && !IsSizeWord(zqxUIText(cx, v))) {
            // Any other word draws at the middle size: a misspelt size is named.
            ZQXScriptPlace::KeyScope place(key);
            const ZQXString shown = zqxJSShownText(cx, v);
            zqxJSReportValueError(cx,
                                  ZQXString(ZQX_T("can't convert ")) + shown +
                                      ZQX_T(" to a font size (\"tiny\", \"small\", \"medium\", \"large\" or a "
                                            "number) for key \"size\"; 16 used"),
                                  shown);
        }
        SetFontSize(v, 0);
    } else if (zqxUIKeyIs(key, "color")) {
        uint32_t c = 0;
        // The top byte is forced to 0xFF, so 0x123456 is kept as 0xFF123456; a value that fails
        // leaves the old color.
        if (zqxUIColor(cx, v, key, c)) iColor = c | 0xFF000000u;
    } else if (zqxUIKeyIs(key, "flash")) {
        if (ScriptInt(cx, v, n)) iFlash = n;
    } else if (zqxUIKeyIs(key, "flashcolor")) {
        zqxUIColor(cx, v, key, iFlashColor);
    } else if (zqxUIKeyIs(key, "edge")) {
        if (ScriptInt(cx, v, n)) iEdge = n;
    } else if (zqxUIKeyIs(key, "edgecolor")) {
        zqxUIColor(cx, v, key, iEdgeColor);
    } else if (zqxUIKeyIs(key, "wrap")) {
        // A string goes by its first letter; numbers, and strings such as "2", fall through to the
        // integer conversion. Modes other than 0, 1 and 2 are stored as given, and GenLines makes
        // no lines for them.
        const unsigned short c = v.isString() ? FirstLower(zqxUIText(cx, v)) : 0;
        if (c == 'h')
            iWrap = 2;
        else if (c == 'w')
            iWrap = 1;
        else if (c == 'n')
            iWrap = 0;
        else if (zqxUIInt(cx, v, n))
            iWrap = n;
    } else if (zqxUIKeyIs(key, "p_space")) {
        if (ScriptInt(cx, v, n)) iPSpace = n;
    } else if (zqxUIKeyIs(key, "l_space")) {
        if (ScriptInt(cx, v, n)) iLSpace = n;
    } else if (zqxUIKeyIs(key, "shadow")) {
        iShadow = JS::ToBoolean(v) ? 1 : 0;
    } else if (zqxUIKeyIs(key, "shadow_color")) {
        uint32_t c = 0;
        if (zqxUIColor(cx, v, key, c)) iShadowColor = c | 0xFF000000u;
    } else if (zqxUIKeyIs(key, "shadow_x")) {
        // The offset changes side under mirroring, settled when the key is read: 3 becomes -3.
        if (ScriptInt(cx, v, n)) iShadowX = lpEnv->GetMirror() ? -n : n;
    } else if (zqxUIKeyIs(key, "shadow_y")) {
        if (ScriptInt(cx, v, n)) iShadowY = n;
    } else {
        return base;
    }
    return 1;
}
