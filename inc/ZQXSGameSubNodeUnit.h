#pragma once
#include "ZQXSGameUnit.h"

// A unit bound to one node (its sub-node, found by "subnode_id") of its
// father's model: when the father's model arrives the unit finds the node,
// hangs its own model under it (if it has one) and reports itself loaded
// once both have arrived, in either order ("onLoad", then its children,
// then the world). Its model is drawn with the father's model, so the unit
// draws only its children. Engine thread only. Script class
// "ZQXSGSubUnit"; description type "subnode".
class ZQXSGameSubNodeUnit : public ZQXSGameUnit {
public:
    int iSubNodeID = 0;               // "subnode_id"; 0: never binds
    ZQX3DNode* lpSubNode = nullptr;   // one reference

    static ZQXSGameSubNodeUnit* Create(ZQXS3DGame* env);
    void Releasei() override { delete this; }
    ~ZQXSGameSubNodeUnit() override;

    // The sub-node given up, then the game unit's release.
    void Free() override;
    // The game unit's keys, then "subnode_id" (deleted). 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    // The children only. 0.
    int Render(const ZQXFXVECTOR& eye) override;
    // On the own model, else on the sub-node; nothing without either. 0.
    int SetAniFrame(int frame) override;
    // The own model, else the sub-node: the node weapons aim with and
    // bullets received from other devices leave from.
    ZQX3DNode* GetNode() override { return lpNode ? lpNode : lpSubNode; }
    // A foreign node: the sub-node looked up in it (not found: a load
    // error), the own model hung under it. The own model: loaded. The unit
    // reports loaded when both are there. 0.
    int OnNodeLoaded(ZQX3DNode* node) override;
    // Any node's error is the unit's own. 0.
    int OnNodeLoadError(ZQX3DNode* node) override;
    JSObject* CreateJSObject(JSContext* cx) override;

    // "onLoad", the children told of node, the world's UnitLoaded.
    void NotifyLoaded(ZQX3DNode* node);
    // "onLoadError", the children told of node, the world's UnitLoadError.
    void NotifyLoadError(ZQX3DNode* node);

    // ---- Script class "ZQXSGSubUnit" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    // The game unit defines no constants: nothing to add.
    static int InitStaticJSValues(JSContext*, JS::HandleObject) { return 0; }

protected:
    explicit ZQXSGameSubNodeUnit(ZQXS3DGame* env) : ZQXSGameUnit(env) {}
    // Told right after the sub-node has been found, before the own model
    // is hung under it.
    virtual void OnSubNodeFound(ZQX3DNode*) {}

private:
    void TakeSubNode(ZQX3DNode* found);
    void DropSubNode();
    // The own model under the sub-node, at the sub-node's origin (refused
    // by the scene graph when it already has a father).
    void HangModel();
};
