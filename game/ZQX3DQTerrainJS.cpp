/*
 * Lets scripts drive the terrain through objects of the class "ZQXGridGround". Each native gets
 * the patch from the call's this value, converts the arguments, calls the patch method of like
 * name and sets the result; without a patch it does nothing. Every native returns true, so none
 * reports failure to the script engine. GetJSObject makes the patch's script object on demand and
 * keeps it in iJSObj.
 */
#include "ZQX3DJSHandler.h"
#include "ZQX3DNode.h"
#include "ZQX3DQPatch.h"
#include "ZQXGroundMark.h"
#include "ZQXGameJSArgs.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"

namespace {

// The same class serves to make the objects and to recognise them in zqxJSThis and PatchOf.
const JSClass kGridGroundClass = ZQXJS_CLASS("ZQXGridGround");

// The height depends on x and y alone; the position's third number is not used by the patch.
bool GetZ(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass))
        args.rval().set(zqxGameFixedValue(patch->GetZ(zqxGamePositionArg(cx, args, 0))));
    return true;
}

// Fills the script's second argument with the unit normal, which the patch finds from heights half
// a unit apart. Ground that rises 1 for each 1 along x gives about -0.707, 0, 0.707.
bool GetN(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass);
    if (!patch) return true;
    ZQXFXVECTOR n;
    patch->GetN(zqxGamePositionArg(cx, args, 0), n);
    zqxGameWriteVector(cx, args, 1, n);
    return true;
}

bool GetGroundSize(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass))
        args.rval().set(zqxGameFixedValue(patch->GetGroundSize()));
    return true;
}

// Only a "ZQX3DNode" object gives a node; anything else clears.
bool SetHotNode(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass)) {
        // SetHotNode with null gives up the former node, and the mesh then stays centred on the
        // last hot cell.
        patch->SetHotNode(args.length() > 0 ? ZQX3DNode::NodeOf(args[0]) : nullptr);
        args.rval().setInt32(0);
    }
    return true;
}

// A value that does not convert leaves that end of the range.
bool SetFogRange(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass)) {
        // Each end is tested on its own, so setFogRange(5) sets iFogMin to 327680 and leaves
        // iFogMax alone.
        if (args.length() > 0) zqxJSToFixed(cx, args[0], patch->iFogMin);
        if (args.length() > 1) zqxJSToFixed(cx, args[1], patch->iFogMax);
        args.rval().setInt32(0);
    }
    return true;
}

// Argument i as a 16.16 number; 0 when it does not convert.
int FixedArg(JSContext* cx, const JS::CallArgs& args, unsigned i) {
    // A missing argument gives 0 as well, and 1.5 gives 98304. A mark made with size 0 exists and
    // has an identifier, but is below the smallest size drawn.
    int v = 0;
    if (args.length() <= i || zqxJSToFixed(cx, args[i], v) != 0) return 0;
    return v;
}

bool AddMarkType(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass);
    if (!patch) return true;
    ZQXString url;
    // Without a first argument the URL stays empty and the kind is still made.
    if (args.length() > 0) zqxJSVAL2String(cx, args[0], url);
    // The number answered is the kind that addMark and addMarkByNode expect. The second argument
    // defaults to 0, which draws with render style 2; any other integer selects 3.
    args.rval().setInt32(patch->AddMarkType(url, zqxGameIntArg(args, 1, 0)));
    return true;
}

// A kind that is not a script integer is no kind: -1.
bool AddMark(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    // AddMark_JS refuses a negative kind, so the default of -1 ends in the answer -1. Otherwise
    // the script gets the identifier that removeMark and getMark take.
    if (ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass))
        args.rval().setInt32(
            patch->AddMark_JS(zqxGameIntArg(args, 0, -1), zqxGamePositionArg(cx, args, 1), FixedArg(cx, args, 2)));
    return true;
}

// Only a "ZQX3DNode" object is a node; anything else adds nothing (-1).
bool AddMarkByNode(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass)) {
        // A null node is passed on, as AddMarkByNode_JS does the refusing. With a node, the mark
        // is placed through SetPosNode instead of a copied point.
        ZQX3DNode* node = args.length() > 1 ? ZQX3DNode::NodeOf(args[1]) : nullptr;
        args.rval().setInt32(patch->AddMarkByNode_JS(zqxGameIntArg(args, 0, -1), node, FixedArg(cx, args, 2)));
    }
    return true;
}

// Answers 0 even when no mark has the identifier, so a script cannot tell from it whether one was
// removed.
bool RemoveMark(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass))
        args.rval().setInt32(patch->RemoveMark_JS(zqxGameIntArg(args, 0, -1)));
    return true;
}

bool GetMark(JSContext* cx, unsigned argc, JS::Value* vp) {
    JS::CallArgs args = zqxJSArgs(argc, vp);
    if (ZQX3DQPatch* patch = zqxJSThis<ZQX3DQPatch>(cx, args, kGridGroundClass)) {
        ZQXGroundMark* mark = patch->GetMark(zqxGameIntArg(args, 0, -1));
        // The 1 asks for the mark's script object to be made if it has none; an unknown identifier
        // answers null.
        args.rval().setObjectOrNull(mark ? mark->GetJSObject(1) : nullptr);
    }
    return true;
}

// The number in each entry is only the function's reported length. The engine does not enforce it,
// which is why the natives check for missing arguments themselves. JS_FS_END must stay last, since
// AddFS is given no count.
const JSFunctionSpec kGridGroundFS[] = {JS_FN("getZ", GetZ, 1, 0),
                                        JS_FN("getN", GetN, 2, 0),
                                        JS_FN("getGroundSize", GetGroundSize, 0, 0),
                                        JS_FN("addMarkType", AddMarkType, 2, 0),
                                        JS_FN("addMark", AddMark, 3, 0),
                                        JS_FN("addMarkByNode", AddMarkByNode, 3, 0),
                                        JS_FN("removeMark", RemoveMark, 1, 0),
                                        JS_FN("getMark", GetMark, 1, 0),
                                        JS_FN("setHotNode", SetHotNode, 1, 0),
                                        JS_FN("setFogRange", SetFogRange, 2, 0),
                                        JS_FS_END};

} // namespace

int ZQX3DQPatch::SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS&) {
    return instance.AddFS(kGridGroundFS);
}

JSObject* ZQX3DQPatch::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DQPatch>(cx, global, kGridGroundClass);
}

// A null object is accepted and gives null.
ZQX3DQPatch* ZQX3DQPatch::PatchOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DQPatch>(obj, kGridGroundClass) : nullptr;
}

JSObject* ZQX3DQPatch::CreateJSObject(JSContext* cx) {
    return zqxJSNewClassObject(cx, kGridGroundClass, this, &ZQX3DQPatch::InitClass);
}

// Without create the context passed is null, so only an object that already exists is answered;
// CallOnLoad relies on this. With create, CreateJSObject makes it in the context of lpEnv.
JSObject* ZQX3DQPatch::GetJSObject(int create) {
    return zqxJSCachedObject(iJSObj, create ? zqx3DJSCX(lpEnv) : nullptr, [this](JSContext* cx) { return CreateJSObject(cx); });
}
