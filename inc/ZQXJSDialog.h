#pragma once
#include <jsapi.h>

class ZQXString;

// Defines the global "Dialogs" (enumerable, read-only, permanent) with its
// input-type and selection-mode constants and its functions, which show the
// application object's dialogs (the engine's GetApp) and turn their outcome
// into script values. The blocking ones return when the dialog has closed.
// false when the object or its functions could not be defined.
bool InitJSDialog(JSContext* cx);

// The natives of "Dialogs".
class ZQXJSDialog {
public:
    static bool alert(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool prompt(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getText(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getSelect(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getPassword(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool getUSPCode(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool takePhoto(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool openFile(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool record(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool sendSMS(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool asyncInputLine(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool asyncInputMemo(JSContext* cx, unsigned argc, JS::Value* vp);
    static bool dismissAsyncDlg(JSContext* cx, unsigned argc, JS::Value* vp);

    // The file result object: "value" ("file://" + path), "filename"
    // (when withName) and "filesize" (0 when the file does not open).
    static JSObject* FileResult(JSContext* cx, const ZQXString& path, int withName);
    // Calls callback (argument i when it is a function) on argument i + 1 (when
    // it is an object, else the global object) with one argument.
    static void CallBack(JSContext* cx, const JS::CallArgs& args, unsigned i, JS::HandleValue arg);
    // The temp-folder file name used for photos and recordings.
    static int RandomNumber();
};
