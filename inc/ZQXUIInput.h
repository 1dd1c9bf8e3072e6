#pragma once
#include <cstdint>

#include "ZQXIMObserver.h"
#include "ZQXUIText.h"

class ZQXApp;

// A text item edited through the platform's input method. While an edit
// is open the item tells the application where it is and what it holds;
// the application reports each change back through InputChange, which
// stores the text and calls the script handler "onChange".
class ZQXUIInput : public ZQXUIText, public ZQXIMObserver {
public:
    int32_t iRows = 0;      // rows the edit box shows, computed when it opens
    int32_t iInputting = 0; // an edit is open

    static ZQXUIInput* Create(ZQXGenUIEnv* env);
    explicit ZQXUIInput(ZQXGenUIEnv* env);
    ~ZQXUIInput() override;

    // An open edit is closed first: the application must not keep a client
    // that is going away.
    void Free() override;
    void Releasei() override { delete this; }
    JSObject* GetJSObject(int create) override;
    // Also moves the open edit's box to where the item was drawn.
    int Paint(ZQXCanvas* canvas, ZQXPoint& origin) override;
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
};
