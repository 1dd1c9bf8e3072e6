#pragma once
#include <cstdint>

#include "PlatformTextScroll.h"
#include "ZQXIMObserver.h"
#include "ZQXUIText.h"

class ZQXApp;

// A text item edited through the platform's input method. While an edit
// is open the item tells the application where it is and what it holds;
// the application reports each change back through InputChange, which
// stores the text and calls the script handler "onChange". While its edit
// is open it draws the caret where the application's edit has it,
// blinking. With a "mask" (a password field) it shows that character once
// for each of its text's, on one line. A one-line field ("mask", or wrap
// mode 0 while its edit is open) slides its text so the caret stays in
// view.
class ZQXUIInput : public ZQXUIText, public ZQXIMObserver {
public:
    int32_t iRows = 0;      // rows the edit box shows, computed when it opens
    int32_t iInputting = 0; // an edit is open
    ZQXString sMask;        // empty, or the one character shown for each
    PlatformTextScroll iScroll; // how far a one-line field's text is slid left

    static ZQXUIInput* Create(ZQXGenUIEnv* env);
    explicit ZQXUIInput(ZQXGenUIEnv* env);
    ~ZQXUIInput() override;

    // An open edit is closed first: the application must not keep a client
    // that is going away.
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* GetJSObject(int create) override;
    // Also moves the open edit's box to where the item was drawn, and draws
    // its caret.
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
    // Also "mask": its first character (none for an empty text).
    int ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass) override;
    // Also shows the text in the open edit.
    int SetText(const ZQXString& text) override;
    int InputChange(const ZQXString& text) override;

    // Modes 1 and 3 give the option words (8, 8), 2 and 6 (0, 2), any
    // other (0, 0).
    int StartInput(unsigned long mode);
    int StopInput();

private:
    ZQXApp* App();
    // The item's screen position and size, as the edit box gets them.
    void Box(ZQXPoint& pos, ZQXPoint& size);
    // How far apart the masks stand, and where (x, y from origin) the caret
    // before unit `caret` of the text stands in what is drawn.
    int MaskPitch();
    void CaretAt(int caret, int& x, int& y);
    // The text (or its masks) on one line, kept in the item's box and slid
    // so the caret (-1: none) stays in view (on a mirrored page a line that
    // fits ends at the box's right edge); the caret drawn when shown.
    void PaintOneLine(ZQXCanvas* canvas, const ZQXPoint& origin, int caret, bool caretShown);
    void PaintCaret(ZQXCanvas* canvas, int x, int y);
};
