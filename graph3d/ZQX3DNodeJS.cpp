#include "ZQX3DNode.h"

#include "ZQX3DJSHandler.h"
#include "ZQXJSHelper.h"

namespace {

const JSClass kNodeClass = ZQXJS_CLASS("ZQX3DNode");

} // namespace

JSObject* ZQX3DNode::InitClass(JSContext* cx, JS::HandleObject global) {
    return zqxJSInitDynaClass<ZQX3DNode>(cx, global, kNodeClass);
}

// No script methods yet: node objects carry handlers ("onFree") only.
int ZQX3DNode::SetupDynaPSandFS(ZQXJSDynaPSandFS&, ZQXJSDynaPSandFS&) {
    return 0;
}

ZQX3DNode* ZQX3DNode::NodeOf(JSObject* obj) {
    return obj ? zqxJSNative<ZQX3DNode>(obj, kNodeClass) : nullptr;
}

ZQX3DNode* ZQX3DNode::NodeOf(JS::HandleValue v) {
    return v.isObject() ? NodeOf(&v.toObject()) : nullptr;
}

JSObject* ZQX3DNode::CreateJSObject(JSContext* cx) {
    return zqx3DNewJSObject(cx, kNodeClass, this, &ZQX3DNode::InitClass);
}

JSObject* ZQX3DNode::GetJSObject(int create) {
    return zqx3DCachedJSObject(lpEnv, iJSObj, create, [this](JSContext* cx) { return CreateJSObject(cx); });
}

JSObject* ZQX3DNode::GetFather_JS() {
    return lpFather ? lpFather->GetJSObject(1) : nullptr;
}

JSObject* ZQX3DNode::FirstChild_JS() {
    return lpFirstChild ? lpFirstChild->GetJSObject(1) : nullptr;
}

JSObject* ZQX3DNode::GetPreItem_JS() {
    return lpPre ? lpPre->GetJSObject(1) : nullptr;
}

JSObject* ZQX3DNode::GetNextItem_JS() {
    return lpNext ? lpNext->GetJSObject(1) : nullptr;
}

JSObject* ZQX3DNode::FindNode_JS(int id) {
    ZQX3DNode* node = FindNode(id);
    return node ? node->GetJSObject(1) : nullptr;
}
