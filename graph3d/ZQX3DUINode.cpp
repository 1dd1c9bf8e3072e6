/*
 * Fills a scene node from a resource named by a url. Request asks the environment's library and
 * keeps the stub in lpResStub; an answer for another stub is ignored. OnResLoad clones the loaded
 * model into the node, then tells the script handler and after it the owner, while OnResError
 * tells the owner first. The script makers at the end refuse to add a node once the count of live
 * ones has reached its bound.
 */
#include "ZQX3DUINode.h"

#include "ZQX3DEnv.h"
#include "ZQX3DJSHandler.h"
#include "ZQX3DResLib.h"
#include "ZQXEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXScriptPlace.h"

namespace {

const char* kPlaceholder = "fake://fake";

// Calls the script object's handler name, when there is a script object.
void CallHandler(ZQX3DNode* node, const char* name) {
    JSObject* self = node->GetJSObject(0);
    JSContext* cx = self ? zqx3DJSCX(node->lpEnv) : nullptr;
    if (!cx) return;
    // Rooted because running script can start a garbage collection, which does not see a bare
    // pointer.
    JS::RootedObject obj(cx, self);
    zqx3DCallHandler(cx, obj, name, JS::HandleValueArray::empty());
}

} // namespace

ZQX3DUINode* ZQX3DUINode::Create(ZQX3DEnv* env, ZQX3DNodeOwner* owner) {
    return new ZQX3DUINode(env, owner);
}

ZQX3DUINode::~ZQX3DUINode() {
    DropRequest();
}

void ZQX3DUINode::DropRequest() {
    zqxDropResRequest(lpResStub, this, lpEnv ? lpEnv->lpResLib : nullptr);
}

void ZQX3DUINode::Free() {
    DropRequest();
    ZQX3DNode::Free();
    // LoadFmURL skips a url equal to sName, so the name must go too, or the same url could not be
    // loaded again after Free.
    sName.Empty();
}

void ZQX3DUINode::Request(const ZQXString& url) {
    // The name is kept even when no request follows, as with an empty url or without an
    // environment or library.
    sName = url;
    if (url.Len() == 0 || !lpEnv || !lpEnv->lpResLib) return;
    ZQXResStub* stub = lpEnv->lpResLib->LoadRes(url, this, 4, 0, 0, 0);
    if (!stub) return;
    lpEnv->lpResLib->LockRes(stub);
    zqxRefAssign(lpResStub, stub);
}

int ZQX3DUINode::LoadFmURL(const ZQXString& url) {
    if (url == sName) return 0;
    // A different url starts from an emptied node: the old request is dropped before the new one
    // is made.
    Free();
    Request(url);
    return 0;
}

int ZQX3DUINode::ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    const int result = ZQX3DNode::ApplyFrom(cx, obj);
    // No stub means that no request is held, from this description or from before. The placeholder
    // is then requested, and it becomes sName as well.
    if (result == 0 && !lpResStub) Request(ZQXString(kPlaceholder));
    return result;
}

int ZQX3DUINode::_ApplyFrom(JSContext* cx, JS::HandleObject obj) {
    ZQX3DNode::_ApplyFrom(cx, obj);
    ZQXString url;
    if (zqxGetStringProperty(cx, obj, ZQXString("url"), url) == 0) {
        JS::ObjectOpResult ignored;
        // The caller's own object is changed: its url is deleted once read. A failed deletion is
        // reported, and the load still goes ahead.
        if (!JS_DeleteProperty(cx, obj, "url", ignored)) zqxJSReportPending(cx);
        ZQXScriptPlace::KeyScope key("url");
        LoadFmURL(url);
    }
    return 0;
}

int ZQX3DUINode::OnResLoad(ZQXResStub* stub, unsigned long) {
    if (!stub || stub != lpResStub) return 0;
    // "onLoad" and the owner may release this node: it lives until both
    // have been told.
    ZQXRef<ZQX3DUINode> hold = zqxProtect(this);
    // A resource without a model leaves the node's content alone, but the handler and the owner
    // still hear of a load.
    if (ZQX3DNode* model = ZQX3DResStub::NodeOf(stub)) CloneFrom(model, 0);
    Transform(1);
    CallHandler(this, "onLoad");
    if (lpOwner) lpOwner->OnNodeLoaded(this);
    return 0;
}

int ZQX3DUINode::OnResError(ZQXResStub* stub, unsigned long) {
    if (!stub || stub != lpResStub) return 0;
    ZQXRef<ZQX3DUINode> hold = zqxProtect(this); // the owner and "onLoadError" may release this node
    if (lpOwner) lpOwner->OnNodeLoadError(this);
    CallHandler(this, "onLoadError");
    return 0;
}

namespace {

// The render environment of the UI environment of the engine behind cx's
// global object; null without one.
ZQX3DEnv* ScriptEnv(JSContext* cx) {
    ZQXEngine* engine = cx ? zqxJSEngine(cx) : nullptr;
    auto* ui = engine ? dynamic_cast<ZQXGenUIEnv*>(engine->GetUIEnv()) : nullptr;
    return ui ? ui->Get3DEnv() : nullptr;
}

// Whether the world is full: then the maker refuses with one line.
bool WorldFull(JSContext* cx, const char* call) {
    // Tested before the new node exists: at kMostNodes - 1 one more is allowed, at kMostNodes
    // none. Without a context the refusal is silent.
    if (ZQX3DNode::Live() < ZQX3DNode::kMostNodes) return false;
    if (cx)
        zqxJSReportLine(cx, ZQXJSLine::kRefusal,
                        ZQXString(call) + ZQXString(" refused: ") + ZQXString(ZQX3DNode::Live(), 1) +
                            ZQXString(" nodes live, the bound of a world (") + ZQXString(ZQX3DNode::kMostNodes, 1) +
                            ZQXString(")"));
    return true;
}

} // namespace

ZQX3DNode* ZQX3DNode::Create(JSContext* cx, const ZQXString& url) {
    if (WorldFull(cx, "ZQX3DNode.create")) return nullptr;
    // ScriptEnv may give null; the node is made all the same, and Request then records the url
    // without loading.
    ZQX3DUINode* node = ZQX3DUINode::Create(ScriptEnv(cx), nullptr);
    node->LoadFmURL(url);
    return node;
}

ZQX3DNode* ZQX3DNode::CreateByCSS(JSContext* cx, JSObject* obj) {
    if (WorldFull(cx, "ZQX3DNode.createByCSS")) return nullptr;
    ZQX3DUINode* node = ZQX3DUINode::Create(ScriptEnv(cx), nullptr);
    if (cx && obj) {
        JS::RootedObject desc(cx, obj);
        node->ApplyFrom(cx, desc);
    }
    return node;
}
