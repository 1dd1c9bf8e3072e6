#pragma once
#include "ZQX3DNode.h"
#include "ZQXResStub.h"

// Told when a URL-loaded node it created has its model, or could not get it.
class ZQX3DNodeOwner {
public:
    virtual int OnNodeLoaded(ZQX3DNode* node) = 0;
    virtual int OnNodeLoadError(ZQX3DNode* node) = 0;

protected:
    ~ZQX3DNodeOwner() = default;
};

// A node that fetches a model file by URL through its render environment's
// 3D resource library and, when the model arrives, becomes a copy of it
// (the library keeps one master per URL; meshes, materials and animations
// are shared, the tree is the node's own). Its name is the URL. It then
// calls its script object's "onLoad" and its owner's OnNodeLoaded, or
// OnNodeLoadError and "onLoadError" when the model cannot be had. Answers
// to a request the node has since replaced are ignored.
class ZQX3DUINode : public ZQX3DNode, public ZQXResListener {
public:
    ZQXResStub* lpResStub = nullptr; // one reference, locked in the library
    ZQX3DNodeOwner* lpOwner;         // not held; may be null

    static ZQX3DUINode* Create(ZQX3DEnv* env, ZQX3DNodeOwner* owner);

    // Gives up the request, then the node's own Free; the name empties.
    void Free() override;
    void Releasei() override { delete this; }
    ~ZQX3DUINode() override;

    // The node's configuration, "url" included; a node left without a
    // request then asks for the placeholder "fake://fake", so that every
    // configured URL node hears back. 0, -1 without context or object.
    int ApplyFrom(JSContext* cx, JS::HandleObject obj) override;
    int _ApplyFrom(JSContext* cx, JS::HandleObject obj) override;

    // The same URL again changes nothing. Otherwise the node is emptied,
    // named url and, unless url is empty, the model requested. 0.
    virtual int LoadFmURL(const ZQXString& url);

    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;

protected:
    ZQX3DUINode(ZQX3DEnv* env, ZQX3DNodeOwner* owner) : ZQX3DNode(env), lpOwner(owner) {}
    void Request(const ZQXString& url);
    void DropRequest();
};
