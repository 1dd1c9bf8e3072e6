#pragma once
#include "ZQX3DObject.h"
#include "ZQX3DSparkSys.h"
#include "ZQXJSBinding.h"
#include "ZQXString.h"

class ZQX3DEnv;
class ZQX3DLayerHost;
class ZQX3DMesh;
class ZQX3DMtl;
class ZQX3DTMAdjuster;
class ZQXJSDynaPSandFS;
class ZQXTMAniCtrlBase;

// The element of the 3D scene tree: a placed object (its object TM is the
// local TM, its placement in the father's frame) with a name, an id, flags,
// owned parts, a chain of transform adjusters, a script object and father,
// child and sibling links. A node holds one reference on each child, its LOD
// node, material, animation controller, mesh and adjusters; the father link
// is not a reference.
//
// Stale world TMs are found by counters: the change counter rises at every
// change, the transformed counter remembers its value when Transform last
// finished, the inverse counter when the inverse TM was last computed.
class ZQX3DNode : public ZQX3DObject, public ZQX3DSparkOwner {
public:
    enum Flags {
        RENDERABLE = 1,
        NOOFFSETTM = 2,       // world TM := father's world TM
        SOCKET = 4,           // SetAniFrame does not descend here
        JOINTSOCKET = 8,
        USEDEFAULTTEXTURE = 16,
        FLIPFACEMODE = 32,
        SUPERANI = 64,
        COLORKEY = 128,
        OFFSETPOSONLY = 256,  // only the position follows the father
        LODNODE = 512,
        BIILLBOARD = 1024,
        ZBIILLBOARD = 2048,
        UPDATE = 0x10000,
    };

    ZQX3DEnv* lpEnv; // not held
    ZQXString sName;
    ZQXFXMATRIX iWorldTM = ZQX3DMath::IdentityMatrix();
    ZQXFXMATRIX iInvTM = ZQX3DMath::IdentityMatrix();
    int iAdjusted = 0;
    ZQXFXMATRIX iAdjustTM = ZQX3DMath::IdentityMatrix();
    int iChangeCount = 0;
    int iTransformed = -1;
    int iInvTransformed = -1;
    int iID = 0;
    int iFlags = 0;
    ZQXFXVECTOR iUserVec1 = {0, 0, 0}; // per-node data of whoever fills it; cloned and cleared
    ZQXFXVECTOR iUserVec2 = {0, 0, 0};
    int iUserWord = 0;
    ZQX3DNode* lpNext = nullptr;
    ZQX3DNode* lpPre = nullptr;
    ZQX3DNode* lpFather = nullptr; // not held
    ZQX3DNode* lpFirstChild = nullptr;
    ZQX3DNode* lpLODNode = nullptr;
    int iLODDist;
    bool bFileLOD = false; // iLODDist came from the model file
    ZQX3DMtl* lpMtl = nullptr;
    ZQXTMAniCtrlBase* lpAniCtrl = nullptr;
    ZQXGeomObj* lpMesh = nullptr;
    ZQX3DTMAdjuster* lpFirstAdTM = nullptr;
    ZQX3DTMAdjuster* lpLastAdTM = nullptr;
    ZQX3DTMAdjuster* lpNextAdTM = nullptr; // next of a front-to-back walk in progress
    ZQX3DTMAdjuster* lpPreAdTM = nullptr;  // next of a back-to-front walk in progress
    ZQXObject* lpAttached = nullptr;       // deleted with the node
    int iBlink = 0;
    unsigned int iBlinkColor = 0xFFFFFFFFu;
    int iAniFrame = 0;
    ZQX3DSparkStub* lpSparkStub = nullptr;
    ZQXJSRoot iJSObj;
    int iDisplay = 1;
    int iEnvMap = 0;
    // References scripts hold (a node made for a script, "hold",
    // "detachChild"): "release" drops only these, so a script never frees a
    // node its tree still holds. Changed through AddScriptRef and
    // DropScriptRef only.
    int iScriptRefs = 0;

    // One more reference the script holds (the caller took it on the node).
    void AddScriptRef();
    // Drops one of the script's references, false when it holds none (the
    // caller then releases nothing).
    bool DropScriptRef();
    // The nodes of env the script still holds when env ends are let go: the
    // application that made them has ended, and no script is left to
    // release them. Called while the script runtime still runs, so each
    // node's "onFree" handler and script object go as with any other free.
    static void ReleaseScriptHeld(ZQX3DEnv* env);

    static ZQX3DNode* Create(ZQX3DEnv* env);
    // A node loading the model at url (or configured from obj) in the
    // render environment of the UI environment behind cx's engine.
    // The makers a page calls; null (one line) once kMostNodes live.
    static ZQX3DNode* Create(JSContext* cx, const ZQXString& url);
    static ZQX3DNode* CreateByCSS(JSContext* cx, JSObject* obj);
    // Nodes live in the process, and the most a page's makers add to: a
    // world of a hundred thousand took seconds a frame to draw.
    static constexpr int kMostNodes = 16384;
    static int Live();

    // Empties the node for reuse or deletion: "onFree", the script object
    // let go, counters, id, flags and owned parts cleared, every adjuster and
    // child removed. Name, LOD distance, frame, display, environment-map
    // mode and local TM survive.
    void Free() override;
    void Releasei() override { delete this; }
    ~ZQX3DNode() override;

    // Configuration from a description object (style classes first; the
    // leftovers go on the script object).
    virtual int ApplyFrom(JSContext* cx, JS::HandleObject obj);
    virtual int _ApplyFrom(JSContext* cx, JS::HandleObject obj);

    // ---- Tree ----
    virtual ZQX3DNode* GetFather() { return lpFather; }
    virtual ZQX3DNode* FirstChild() { return lpFirstChild; }
    virtual ZQX3DNode* GetPreItem() { return lpPre; }
    virtual ZQX3DNode* GetNextItem() { return lpNext; }
    // The same, as script objects (made on demand), or null.
    virtual JSObject* GetFather_JS();
    virtual JSObject* FirstChild_JS();
    virtual JSObject* GetPreItem_JS();
    virtual JSObject* GetNextItem_JS();
    // -1 (nothing changed) when child is null, has a father, is this node or
    // one of its ancestors. Else child's object TM := tm, appended last.
    virtual int AppendChild(ZQX3DNode* child, const ZQXFXMATRIX& tm);
    // AppendChild with the current last child given (null: found by
    // walking the list), so that a loader or a copy appending many
    // children does not walk the list for each.
    int AppendAfter(ZQX3DNode* last, ZQX3DNode* child, const ZQXFXMATRIX& tm);
    // -1 no children or before null; -2 before's father is another node;
    // -3 before not among the children; -4 child null, already in a tree,
    // this node or one of its ancestors. Nothing changes on a failure.
    virtual int InsertBefore(ZQX3DNode* before, ZQX3DNode* child, const ZQXFXMATRIX& tm);
    // -1 no children; -2 not a child. Releases the father's reference.
    virtual int RemoveChild(ZQX3DNode* child);
    // 1 when this node is node's father or an ancestor of it.
    virtual int HasChild(ZQX3DNode* node);
    // Takes child out keeping its world placement; the caller receives a
    // reference on it.
    virtual int DetachChild(ZQX3DNode* child);

    // ---- Transforms ----
    virtual int Transform(int changed);
    virtual int PreTransform(ZQXFXMATRIX& tm, int unused);
    virtual int PreAdjustOffset(ZQXFXMATRIX& tm, int unused);
    virtual int SetOffsetTM(ZQXFXMATRIX& tm, int changed);
    virtual int UpdateInvTM();
    virtual int GetAdjustTM(ZQXFXMATRIX& out);
    virtual int SetAdjustTM(const ZQXFXMATRIX& tm, int transform);
    virtual int DiscardAdjustTM(int transform);
    // In place: a point in the node's frame becomes its world position.
    int GetLocalPos(ZQXFXVECTOR& v);

    // ---- Owned parts ----
    // The mesh / material held; with create non-zero an empty one is made
    // when there is none (a new mesh also makes the node RENDERABLE).
    virtual ZQXGeomObj* GetMesh(int create);
    virtual ZQX3DMtl* GetMtl(int create);
    // Each setter takes a reference on the new part before it lets the old
    // one go, so passing the part already held is harmless. Null clears.
    virtual int SetMtl(ZQX3DMtl* mtl);
    virtual int SetAniCtrl(ZQXTMAniCtrlBase* ctrl);
    virtual int SetMesh(ZQXGeomObj* mesh);
    virtual int SetLODNode(ZQX3DNode* node);

    // ---- Animation frame ----
    virtual int IsAnimated();
    virtual int GetAniRange();
    virtual int SetAniFrame(int frame, int transform);
    virtual int GetAniFrame() { return iAniFrame; }

    // ---- Drawing, level of detail, cloning ----
    // Draws the node and its subtree onto the view transform in GL's
    // modelview matrix: hidden (display 0) subtrees are skipped, blended and
    // deferred meshes queue on the current layer's render list, the low-
    // detail node takes over beyond its distance, billboards face the
    // current layer's camera, and a blinking node shows its blink colour on
    // odd UI frames. 0.
    int Render(void* ctx) override;
    // The render list's callback: draws the node unless its view position
    // is nearer than about 0.3 in front of the camera.
    static void RenderCallback(ZQXFXVECTOR& viewPos, void* node, void* extra);
    // The deferred draw of this node alone, from the render list.
    virtual void RenderFXMesh();
    // With UPDATE in the flags: the mesh's Update, then the children's. 0.
    int Update(int arg) override;
    // frames to blink (negative: until set to 0) in colour rgba (four ints
    // 0 .. 255, red first). 0.
    virtual int SetBlink(int frames, const int* rgba);
    // A new plain node copying this one (CloneFrom) at this node's world
    // placement, without a father; one reference.
    virtual ZQX3DNode* Clone(int deep);
    // This node becomes a copy of src: name, id, flags, world TM, per-node
    // data and blink colour; mesh, material, LOD node and animation shared;
    // the children cloned. 0.
    virtual int CloneFrom(ZQX3DNode* src, int deep);
    // Finishes a cloned tree (derived nodes copy more here); the children
    // first get theirs.
    virtual int PostClone();

    // This node or the first depth-first match by id, or null.
    virtual ZQX3DNode* FindNode(int id);
    virtual JSObject* FindNode_JS(int id);

    // ---- Model files ----
    // Reads one node record with its subtree into this node, which is
    // emptied first; its name must be set (children are named after it and
    // textures are found in its folder). The root of what is read ends with
    // PostLoad. A damaged record keeps what was read before the damage and
    // ends the reading (children nested deeper than kMaxModelDepth, and
    // nodes past kMaxModelNodes in one file, count as damage). 0, -1 when
    // damage was found, or kNoMemory when the memory budget refused a
    // block: that too ends the reading.
    int LoadFmStream(ZQXStream* stream) override;
    static constexpr int kNoMemory = -2;
    // Finishes a loaded tree, children first to last.
    virtual int PostLoad();
    static constexpr int kMaxModelDepth = 64;
    // A file of a million tiny records would cost its reading, each copy a
    // page makes and each frame's walk a million nodes.
    static constexpr int kMaxModelNodes = 65536;
    // Gives a tree read without an environment (on the model reader's
    // thread) to env: its nodes, meshes and materials join it, materials
    // ask for their textures, and nodes whose records gave no LOD distance
    // take env's. Engine thread.
    virtual void AttachEnv(ZQX3DEnv* env);

    // ---- Adjuster chain ----
    // "tm" a plain adjuster; "move", "rotate", "scale" a mover of kind 0, 1,
    // 2 (compared in lower case); else null. Not linked.
    virtual ZQX3DTMAdjuster* NewAdTM(const ZQXString& kind);
    virtual ZQX3DTMAdjuster* GetFirstAdTM() { return lpFirstAdTM; }
    virtual ZQX3DTMAdjuster* AddAdTMFirst(const ZQXString& kind);
    virtual ZQX3DTMAdjuster* AddAdTMLast(const ZQXString& kind);
    // Behind after when after has a previous adjuster, else at the front (an
    // adjuster of another chain counts as none).
    virtual ZQX3DTMAdjuster* InsertAdTM(const ZQXString& kind, ZQX3DTMAdjuster* after);
    // Walk cursors on adj move on first; then unlinked and released. 0 (also
    // for null), -1 when adj is not in this chain (nothing changes).
    virtual int RemoveAdTM(ZQX3DTMAdjuster* adj);
    int HasAdTM(ZQX3DTMAdjuster* adj); // 1 when adj is in this chain

    // ---- World forms: the world TM; the setters change nothing, -1 ----
    int GetWorldTM(ZQXFXMATRIX& out) override;
    int SetWorldTM(const ZQXFXMATRIX& tm, int transform) override;
    int GetWorldPos(ZQXFXVECTOR& out) override;
    int SetWorldPos(const ZQXFXVECTOR& v, int transform) override;
    int GetWorldXAxis(ZQXFXVECTOR& out) override;
    int SetWorldXAxis(const ZQXFXVECTOR& v, int transform) override;
    int GetWorldYAxis(ZQXFXVECTOR& out) override;
    int SetWorldYAxis(const ZQXFXVECTOR& v, int transform) override;
    int GetWorldZAxis(ZQXFXVECTOR& out) override;
    int SetWorldZAxis(const ZQXFXVECTOR& v, int transform) override;

    // ---- Spark owner ----
    // With no spark bound, binds a new running stub of sys; with one bound,
    // gives it type n and resumes it. 0, -1 without a system.
    virtual int BindSpark(ZQX3DSparkSys* sys, int n);
    // Stops the bound spark and keeps its stub. 0.
    virtual int UnbindSpark();
    int GetSparkPos(ZQXFXVECTOR& v) override;
    int GetSparkDit(int xStart, int xEnd, int zStart, int zEnd, ZQXFXVECTOR& dir, int& seed) override;
    int ApplySparkSpeed(ZQXFXVECTOR& v, int factor) override;

    // ---- Script object ("ZQX3DNode") ----
    virtual JSObject* GetJSObject(int create);
    virtual JSObject* CreateJSObject(JSContext* cx);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);

private:
    // The node behind obj when it is a "ZQX3DNode" object, else null.
    // Raw: only the binding traits call it; binding code reads a page's
    // value with zqxJSNativeOf, which holds the native for the call.
    template <class> friend struct ZQXJSTraits;
    static ZQX3DNode* NodeOf(JSObject* obj);

protected:
    explicit ZQX3DNode(ZQX3DEnv* env);
    ZQX3DNode(const ZQX3DNode&) = delete;
    ZQX3DNode& operator=(const ZQX3DNode&) = delete;

    JSContext* JSCX() const;
    // Pieces of drawing that derived nodes share. BeginBlink shows the
    // blink colour when the node blinks this frame and says so; EndBlink
    // ends it and counts the blink down.
    bool BeginBlink();
    void EndBlink(bool blinking);
    // The mesh to draw at this node's view depth: mesh, or that of the
    // low-detail node that takes over (none when it is not RENDERABLE);
    // drawNode, when given, becomes the node whose mesh it is.
    ZQXGeomObj* PickLOD(ZQX3DLayerHost* layer, ZQXGeomObj* mesh, ZQX3DNode** drawNode);
    // The material around the mesh's draw (none while blinking), with the
    // layer's environment map when the node asks for it.
    void DrawMesh(ZQX3DLayerHost* layer, ZQXGeomObj* mesh, bool blinking);
    // Hands an unlit mesh with a material to the open batch of the scene,
    // where meshes of one texture and style that follow each other make one
    // draw; false when it must be drawn directly.
    bool QueueMesh(ZQX3DLayerHost* layer, ZQX3DMesh* mesh);
    // Queues the node on the layer's render list for a deferred draw.
    void Defer(ZQX3DLayerHost* layer);
    // Links adj (not in any chain) before `before`, or last when null.
    void LinkAdTM(ZQX3DTMAdjuster* adj, ZQX3DTMAdjuster* before);
    // Unbinds the bound spark from its system (the stub is deleted).
    void DropSpark();
    // 1 when child may join this node's children (see AppendChild).
    int CanAdopt(ZQX3DNode* child);
};
ZQXJS_TRAITS(ZQX3DNode, ZQXJSOfTraits<ZQX3DNode, &ZQX3DNode::NodeOf, ZQXRef<ZQX3DNode>>);
