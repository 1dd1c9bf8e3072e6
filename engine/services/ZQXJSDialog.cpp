/*
 * Builds the global "Dialogs" object and carries its calls to the application object. A native
 * finds the application through the engine of the context's global, turns the script arguments
 * into capped texts and numbers, calls the application and puts the answer into the return value.
 * Without an application a call shows nothing and still returns true, so the script runs on.
 * InitJSDialog needs a current global and has to run before script can use the object.
 */
#include "ZQXJSDialog.h"

#include <js/Array.h>

#include "ZQXApp.h"
#include "ZQXAppRights.h"
#include "ZQXArrays.h"
#include "ZQXDebug.h"
#include "ZQXEngine.h"
#include "ZQXJSBinding.h"
#include "ZQXJSConvert.h"
#include "ZQXMemBudget.h"
#include "ZQXNesting.h"
#include "ZQXSystem.h"
#include "ZQXJSTextCap.h"

namespace {

// Read-only and permanent: script can neither replace nor delete "Dialogs" and its constants.
const unsigned kConstAttrs = JSPROP_ENUMERATE | JSPROP_READONLY | JSPROP_PERMANENT;

const JSFunctionSpec kDialogFS[] = {ZQXJS_FN("alert", ZQXJSDialog::alert),
                                    ZQXJS_FN("prompt", ZQXJSDialog::prompt),
                                    ZQXJS_FN("getText", ZQXJSDialog::getText),
                                    ZQXJS_FN("getSelect", ZQXJSDialog::getSelect),
                                    ZQXJS_FN("getPassword", ZQXJSDialog::getPassword),
                                    ZQXJS_FN("getUSPCode", ZQXJSDialog::getUSPCode),
                                    ZQXJS_FN("takePhoto", ZQXJSDialog::takePhoto),
                                    ZQXJS_FN("openFile", ZQXJSDialog::openFile),
                                    ZQXJS_FN("record", ZQXJSDialog::record),
                                    ZQXJS_FN("sendSMS", ZQXJSDialog::sendSMS),
                                    ZQXJS_FN("asyncInputLine", ZQXJSDialog::asyncInputLine),
                                    ZQXJS_FN("asyncInputMemo", ZQXJSDialog::asyncInputMemo),
                                    ZQXJS_FN("dismissAsyncDlg", ZQXJSDialog::dismissAsyncDlg),
                                    JS_FS_END};

ZQXApp* App(JSContext* cx) {
    ZQXEngine* engine = zqxJSEngine(cx);
    return engine ? engine->GetApp() : nullptr;
}

// More choices than a selection dialog can show; the rest are left out.
constexpr uint32_t kMostChoices = 4096;

// Shared body of the two asynchronous inputs, which differ only in the name given to the text cap
// and in the application method called. The script gets that method's own number back.
bool AsyncInput(JSContext* cx, unsigned argc, JS::Value* vp, bool memo) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXApp* app = App(cx);
    if (!app) return true;
    const char* const name = memo ? "asyncInputMemo" : "asyncInputLine";
    ZQXString text = zqxJSCappedArg(cx, args, 0, name);
    ZQXString b1 = zqxJSCappedArg(cx, args, 1, name, ZQXString(ZQX_T("Return")));
    ZQXString b2 = zqxJSCappedArg(cx, args, 2, name, ZQXString(ZQX_T("Cancel")));
    // The application object checks the callback and roots what it keeps.
    const long callback = static_cast<long>(zqxJSArgValue(args, 3).get().asRawBits());
    // The callback bits and this bare pointer are taken after the three texts, because converting
    // an argument to text may run script and so a collection that moves objects; values taken
    // earlier could then point to the old place.
    JSObject* thisObj = zqxJSArgObject(args, 4);
    const int r = memo ? app->Async_MemoInput(text, b1, b2, callback, thisObj)
                       : app->Async_LineInput(text, b1, b2, callback, thisObj);
    args.rval().setInt32(r);
    return true;
}

} // namespace

bool InitJSDialog(JSContext* cx) {
    JS::RootedObject global(cx, JS::CurrentGlobalOrNull(cx));
    if (!global) return false;
    JS::RootedObject dialogs(cx, JS_DefineObject(cx, global, "Dialogs", nullptr, kConstAttrs));
    if (!dialogs) return false;
    // Two runs of values, each starting at 0, share this table: ANY to URL, then IMPLICIT to
    // EXCLUSIVE. ANY and IMPLICIT are therefore both 0, and a value has meaning only for the
    // argument it is passed to.
    const struct {
        const char* name;
        int value;
    } constants[] = {{"ANY", 0},        {"DECIMAL", 1},  {"EMAILADDR", 2}, {"NUMERIC", 3},  {"PASSWORD", 4},
                     {"UNEDITABLE", 5}, {"URL", 6},      {"IMPLICIT", 0},  {"MULTIPLE", 1}, {"EXCLUSIVE", 2}};
    // The first failure ends the setup with false; what was defined up to then stays on the
    // object.
    for (const auto& c : constants)
        if (!JS_DefineProperty(cx, dialogs, c.name, c.value, kConstAttrs)) return false;
    return JS_DefineFunctions(cx, dialogs, kDialogFS);
}

bool ZQXJSDialog::alert(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXApp* app = App(cx)) app->Alert(zqxJSCappedArg(cx, args, 0, "alert"));
    return true;
}

bool ZQXJSDialog::prompt(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQXApp* app = App(cx)) args.rval().setInt32(app->Prompt(zqxJSCappedArg(cx, args, 0, "prompt")));
    return true;
}

bool ZQXJSDialog::getText(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXApp* app = App(cx);
    if (!app) return true;
    ZQXString title = zqxJSCappedArg(cx, args, 0, "getText");
    ZQXString text = zqxJSCappedArg(cx, args, 1, "getText");
    // The limit and the input type default to none and "ANY".
    const int limit = zqxJSArgIntOr(cx, args, 2, 0);
    const int type = zqxJSArgIntOr(cx, args, 3, 0);
    // The text argument serves both ways: it goes in as the starting text and is read back as the
    // answer. The result of GetText is not looked at, so if the dialog leaves the text alone the
    // script gets its own starting text back.
    app->GetText(title, limit, static_cast<unsigned long>(type), text);
    zqxJSPutText(cx, args, text);
    return true;
}

bool ZQXJSDialog::getSelect(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXApp* app = App(cx);
    if (!app) return true;
    JS::RootedObject array(cx, zqxJSArgArray(cx, args, 1));
    // Without an array of choices no dialog is shown.
    if (!array) return true;
    const int mode = zqxJSArgIntOr(cx, args, 2, 0);
    // Each choice's getter and text may run script: a stopped run reads no
    // further and shows nothing (an unreadable choice stays in its place,
    // empty, so the answer's indices match the page's list).
    ZQXStrings items;
    // Tells the two early ends apart: a stopped run leaves with false, which ends the script too,
    // while a list that could not be kept only ends this call and the script goes on.
    bool kept = true;
    if (!zqxJSEachElement(cx, array, {"getSelect", kMostChoices}, [&](uint32_t i, JS::HandleValue item) {
            // Fills the places of choices that were skipped. If choice 2 could not be read, the
            // list holds two items when choice 3 arrives; one empty item is added and choice 3
            // lands at index 3.
            while (uint32_t(items.Num()) < i)
                if (items.TryAddItem(ZQXString()) < 0) return kept = zqxJSListRefused("getSelect", i);
            if (items.TryAddItem(zqxJSCappedText(cx, item, "getSelect")) < 0)
                return kept = zqxJSListRefused("getSelect", i);
            return true;
        }))
        return false;
    if (!kept) return true; // nothing shown
    ZQXTCArray<int> selected;
    app->GetSelect(zqxJSCappedArg(cx, args, 0, "getSelect"), items, mode, selected);
    // The mode also sets the shape of the answer. With 1 and 3 selected, mode 0 returns the number
    // 1 and any other mode the array [1, 3]; with nothing selected they return -1 and an empty
    // array.
    if (mode == 0) {
        args.rval().setInt32(selected.Num() > 0 ? selected[0] : -1);
        return true;
    }
    JS::RootedObject result(cx, JS::NewArrayObject(cx, 0));
    // A failed allocation is reported here and the call still returns true, so the script is not
    // unwound.
    if (!result) return zqxJSReportPending(cx), true;
    for (int i = 0; i < selected.Num(); ++i)
        if (!JS_DefineElement(cx, result, static_cast<uint32_t>(i), selected[i], JSPROP_ENUMERATE))
            return zqxJSReportPending(cx), true;
    args.rval().setObject(*result);
    return true;
}

bool ZQXJSDialog::getPassword(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    ZQXApp* app = engine ? engine->GetApp() : nullptr;
    if (!app) return true;
    ZQXString title = zqxJSCappedArg(cx, args, 0, "getPassword");
    ZQXString userId = zqxJSCappedArg(cx, args, 1, "getPassword");
    ZQXString password;
    // The length limit is 8 unless the script gives one.
    const int given = app->GetPassword(title, zqxJSArgIntOr(cx, args, 2, 8), password);
    // An empty password counts as declined, even with a positive result. The buffer is wiped here
    // as well, since the dialog may have written to it before it was declined.
    if (given <= 0 || password.Len() == 0) {
        ZQXSystem::WipeText(password);
        zqxJSPutText(cx, args, ZQXString());
        return true;
    }
    // Only the digest stays; the plain text is overwritten at once.
    if (ZQXSystem* sys = engine->GetSystem()) {
        ZQXAppRights::TakeLogIn(engine, sys);
        sys->SetLoginInfo(userId, password);
    }
    ZQXSystem::WipeText(password);
    // The script gets six stars whatever was typed, so neither the password nor its length reaches
    // it; an empty text means declined.
    zqxJSPutText(cx, args, ZQXString(ZQX_T("******")));
    return true;
}

bool ZQXJSDialog::getUSPCode(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQXEngine* engine = zqxJSEngine(cx);
    ZQXSystem* sys = engine ? engine->GetSystem() : nullptr;
    ZQXApp* app = engine ? engine->GetApp() : nullptr;
    if (!sys || !app) return true;
    // The right is checked before any argument is read or question shown. A refusal gives null,
    // just as a declined question does, so the script cannot tell them apart by the result.
    if (!ZQXAppRights::MayReadLogIn(engine, sys, "Dialogs.getUSPCode")) {
        args.rval().setNull();
        return true;
    }
    ZQXString name = zqxJSCappedArg(cx, args, 0, "getUSPCode");
    // Converted once and used for the question, the code and the answer, so the catalog the user
    // agreed to is the one the code is made for.
    ZQXString catalog = zqxJSCappedArg(cx, args, 1, "getUSPCode");
    // A refused dialog (-1) declines like "Cancel".
    if (app->Prompt(sys->GetCatalogNotify(name, catalog)) <= 0) {
        args.rval().setNull();
        return true;
    }
    JS::RootedObject obj(cx, JS_NewPlainObject(cx));
    if (!obj) return zqxJSReportPending(cx), true;
    // The number is read before the code moves the sequence on.
    JS::RootedString seq(cx, zqxJSNewString(cx, ZQXString(sys->GetSeq(), 1)));
    JS::RootedString cat(cx, zqxJSNewString(cx, catalog));
    JS::RootedString code(cx, zqxJSNewString(cx, sys->GenUSPCode(catalog)));
    // Defined without JSPROP_ENUMERATE, so for-in and JSON.stringify pass over these three; script
    // has to read them by name.
    if (!seq || !cat || !code || !JS_DefineProperty(cx, obj, "seq", seq, JSPROP_READONLY) ||
        !JS_DefineProperty(cx, obj, "catalog", cat, JSPROP_READONLY) ||
        !JS_DefineProperty(cx, obj, "encrypt", code, JSPROP_READONLY))
        return zqxJSReportPending(cx), true;
    args.rval().setObject(*obj);
    return true;
}

bool ZQXJSDialog::sendSMS(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // The application's number becomes a boolean: only a result above 0 is true, so 0 and negative
    // results both read as not sent.
    if (ZQXApp* app = App(cx))
        args.rval().setBoolean(
            app->SendSMS(zqxJSCappedArg(cx, args, 0, "sendSMS"), zqxJSCappedArg(cx, args, 1, "sendSMS")) > 0);
    return true;
}

bool ZQXJSDialog::asyncInputLine(JSContext* cx, unsigned argc, JS::Value* vp) {
    return AsyncInput(cx, argc, vp, false);
}

bool ZQXJSDialog::asyncInputMemo(JSContext* cx, unsigned argc, JS::Value* vp) {
    return AsyncInput(cx, argc, vp, true);
}

bool ZQXJSDialog::dismissAsyncDlg(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // The application's number goes back unchanged; with no application the return value is not
    // set here.
    if (ZQXApp* app = App(cx)) args.rval().setInt32(app->DismissAsyncBox());
    return true;
}
