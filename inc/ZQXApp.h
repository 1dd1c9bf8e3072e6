#pragma once
#include "ZQXArrays.h"
#include "ZQXObject.h"
#include "ZQXString.h"

class JSObject;
class ZQXIMObserver;

// The engine's view of the platform application: message texts, window,
// orientation, update speed, input method and dialogs. The dialog calls block
// the engine thread until the dialog closes.
class ZQXApp {
public:
    virtual ~ZQXApp() = default;

    virtual void* GetWindow() = 0;
    // Fixed message texts by number; an unknown number gives "".
    virtual ZQXString GetString(unsigned long id) = 0;
    virtual int GetOrientationMode() = 0; // 1 portrait, 2 landscape
    virtual int SetOrientationMode(int mode) = 0;
    virtual void Exit() = 0;
    // Ends the application after a failure it cannot go on from (its root
    // page did not load): Exit, with a failure status where the platform
    // reports one.
    virtual void ExitAfterError() { Exit(); }
    virtual void ShellExec(const ZQXString& url) = 0;
    // Frame period in milliseconds; 0 the platform's own. The running
    // application's context holds the period its pages set.
    virtual void SetUpdateSpeed(int ms) = 0;

    // Engine-driven input method (-1 where the platform has none).
    virtual int StartIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size,
                        const ZQXString& text, int a, unsigned long b, unsigned long c) = 0;
    virtual int StopIM(ZQXIMObserver* observer) = 0;
    virtual int SetTextIM(ZQXIMObserver* observer, const ZQXString& text) = 0;
    virtual int SetPosSizeIM(ZQXIMObserver* observer, const ZQXPoint& pos, const ZQXPoint& size, int a) = 0;
    // Where the caret of observer's open edit stands, in UTF-16 units of its
    // text, for the client to draw; -1 when its edit is not open or the
    // platform draws its own edit.
    virtual int CaretIM(ZQXIMObserver*) { return -1; }
    // Whether that caret is in the shown half of its blink now.
    virtual bool CaretShownIM(ZQXIMObserver*) { return true; }

    // Modal dialogs.
    virtual void Alert(const ZQXString& text) = 0;
    virtual int Prompt(const ZQXString& text) = 0;
    virtual int GetText(const ZQXString& prompt, int a, unsigned long b, ZQXString& text) = 0;
    virtual int GetSelect(const ZQXString& prompt, const ZQXStrings& items, int a,
                          ZQXTCArray<int>& selected) = 0;
    virtual int GetPassword(const ZQXString& prompt, int a, ZQXString& text) = 0;
    virtual int TakePhoto(const ZQXString& path) = 0;
    virtual int OpenFile(const ZQXString& title, const ZQXStrings& filters, ZQXString& path) = 0;
    virtual int Progress(const ZQXString& text, int percent) = 0;
    virtual int SendSMS(const ZQXString& number, const ZQXString& text) = 0;

    // Asynchronous input boxes: the script callback (a script value) is
    // called on thisObj by a later frame with (code, text).
    virtual int Async_LineInput(const ZQXString& text, const ZQXString& button1, const ZQXString& button2,
                                long callback, JSObject* thisObj) = 0;
    virtual int Async_MemoInput(const ZQXString& text, const ZQXString& button1, const ZQXString& button2,
                                long callback, JSObject* thisObj) = 0;
    virtual int DismissAsyncBox() = 0;
};
