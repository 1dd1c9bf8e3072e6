#pragma once
#include "ZQX3DGameUnit.h"
#include "ZQX3DUINode.h"
#include "ZQXArrays.h"

class ZQXS3DGame;
class ZQXSGameChaseStub;
class ZQXSGameUnitHP;

// The common game unit every unit kind derives from. On top of the unit
// base it carries a tree of sub-units (a father holds one reference on
// each child), a model node loaded by URL or built from an inline
// description (it tells the world when it has loaded), a frame animation
// of that node ("onAniDone"), hit-point records that take typed damage
// ("onDammage" after them), the chase stubs of the units chasing it (told
// when it crashes or is about to be freed) and the base handler of unit
// network messages. Abstract: the unit kinds supply Releasei.
// Engine thread only. Script class "ZQXSGameUnit".
class ZQXSGameUnit : public ZQX3DGameUnit, public ZQX3DNodeOwner {
public:
    static constexpr int kOne = 65536;

    ZQXS3DGame* lpEnv;                       // the world that made the unit; not held; null once it ended
    int iHeadDit = 0;                        // 16.16 radians about Z
    ZQXFXVECTOR iSpeed = {0, 0, 0};          // kept by the moving kinds
    ZQXTArray<ZQXSGameUnitHP*> iHPs;         // owned, in order
    int iColideFactor = kOne;                // "colidefactor"
    ZQX3DUINode* lpNode = nullptr;           // one reference
    int iNodeLoaded = 0;
    ZQXSGameChaseStub* lpChasers = nullptr;  // head of the chaser list
    ZQXSGameUnit* lpFirstChild = nullptr;    // one reference per child
    ZQXSGameUnit* lpFather = nullptr;        // not held
    ZQXSGameUnit* lpNextUnit = nullptr;
    ZQXSGameUnit* lpPreUnit = nullptr;
    int iAniStart = 0, iAniEnd = 0;          // whole frames
    int iAniStep = 0;
    int iAniCount = 0;                       // 0: no animation running
    int iAniLoop = 0;
    int iDammageCallback = 0;                // "dammage_callback", 16.16
    int iNetworkHost = 0;

    explicit ZQXSGameUnit(ZQXS3DGame* env);
    ~ZQXSGameUnit() override;

    // Dead, AboutFree, the model node given up, the records deleted, the
    // children removed. Runs once.
    void Free() override;

    // The base's keys, then "node", "jsn_node", "hp", "pos" with
    // "head_dit", "colidefactor", "subunits" and "dammage_callback" (all
    // deleted but "jsn_node"). 0.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc) override;
    // Empties the chaser list, then "onAboutFree".
    int AboutFree() override;
    // Node, records (recovery; a record whose life is 0 is deleted),
    // animation, children (dead ones removed), network. 0.
    int Update() override;
    // The node, then the children. 0.
    int Render(const ZQXFXVECTOR& eye) override;
    int ColideTest(ZQColideChecker*) override { return 0; }
    // Place (0x20000001), messages for a sub-unit (0x20000003) and HP
    // values (0x20000005): 1; a message whose payload is cut short is
    // consumed without effect. Any other id: 0, nothing read.
    int HandleNetworkMsg(int id, ZQXDataBuf& buf) override;
    // The crashed flag, then the chaser list is emptied. 0.
    int SetCrashed(int flag) override;
    JSObject* CreateJSObject(JSContext* cx) override;

    // Units made from the objects of array through the world, configured
    // and appended as children. 0.
    virtual int ApplySubUnits(JSContext* cx, JS::HandleObject array);
    virtual int UpdateAni();
    virtual int UpdateChildren();
    virtual int RenderChildren(const ZQXFXVECTOR& eye);
    // Position and heading; the node's object matrix becomes the heading's
    // rotation about Z moved to pos. 0.
    virtual int Place(ZQXFXVECTOR& pos, int dit);
    // A new model node loading url (the old node is given up). 0; -1 (no
    // node) for a unit without a render environment.
    virtual int SetUnitNode(const ZQXString& url);
    // A new model node built from an inline description. 0, or -1 as above.
    virtual int CreateUnitNode(JSContext* cx, JS::HandleObject desc);
    virtual int SetHeadDit(int dit);
    virtual int GetHeadDit() { return iHeadDit; }
    // (cos, sin, 0) of the heading. 0.
    virtual int GetHeadDitV(ZQXFXVECTOR& v);
    virtual int GetSpeed(ZQXFXVECTOR& v) { return v = iSpeed, 0; }
    virtual ZQX3DNode* GetNode() { return lpNode; }
    // The node's script object, or null.
    virtual JSObject* GetNode_JS();
    // Every record takes the same damage; the node blinks; "onDammage"
    // when "dammage_callback" is set. 0.
    virtual int TakeDamage(int flags, int damage);
    // Index of the first record at or after from with that type (tag); -1
    // when none, or when from is negative or past the end.
    virtual int GetHPByType(int type, int from);
    virtual int GetHPByTag(int tag, int from);
    // The record at index, null outside the list.
    virtual ZQXSGameUnitHP* GetHP(int index);
    // A new record from desc (null: defaults) appended; its index.
    virtual int AddHP(JSContext* cx, JS::HandleObject desc);
    // The same at index (AddHP at or past the end); -1 for a negative index.
    virtual int InsertHP(JSContext* cx, int index, JS::HandleObject desc);
    virtual ZQXSGameUnit* GetFather() { return lpFather; }
    virtual ZQXSGameUnit* FirstChild() { return lpFirstChild; }
    virtual ZQXSGameUnit* GetPreUnit() { return lpPreUnit; }
    virtual ZQXSGameUnit* GetNextUnit() { return lpNextUnit; }
    // A sub-unit at any depth with that id or name; never this unit when it
    // is a top-level unit.
    virtual ZQXSGameUnit* GetSubUnitById(int id);
    virtual ZQXSGameUnit* GetSubUnitByName(const ZQXString& name);
    // Tree operations refuse (-1) a null unit, one that has a father, and
    // this unit or one of its ancestors (a cycle). AppendChild: 0 or -1.
    virtual int AppendChild(ZQXSGameUnit* child);
    // -1 also for no children or a null ref; -2 ref's father is another
    // unit; -3 ref not in the child list. 0 when inserted.
    virtual int InsertBefore(ZQXSGameUnit* unit, ZQXSGameUnit* ref);
    // -1 no children; -2 not a child (or null). Releases the father's
    // reference. 0.
    virtual int RemoveChild(ZQXSGameUnit* child);
    // 1 when this unit is a proper ancestor of unit.
    virtual int HasChild(ZQXSGameUnit* unit);
    virtual int GetAniRange();
    // frame is 16.16, handed to the node. 0.
    virtual int SetAniFrame(int frame);
    // Frames start to end shown over count + 1 steps, again and again
    // with loop. 0.
    virtual int StartAni(int start, int end, int count, int loop);
    virtual int StopAni() { return iAniCount = 0, 0; }
    virtual int SetNetworkHost(int flag) { return iNetworkHost = flag, 0; }
    virtual int IsNetworkHost() { return iNetworkHost; }
    // The stub heads an empty list, else goes right after the head. 0.
    virtual int AddChaseStub(ZQXSGameChaseStub* stub);
    virtual int RemoveChaseStub(ZQXSGameChaseStub* stub);
    // Own node: "onLoad", placement re-applied, loaded flag, the children
    // told, then the world's UnitLoaded. A foreign node goes to the
    // children only.
    int OnNodeLoaded(ZQX3DNode* node) override;
    // Own node: "onLoadError", the children told, the world's
    // UnitLoadError. A foreign node: nothing.
    int OnNodeLoadError(ZQX3DNode* node) override;

    // ---- Script class "ZQXSGameUnit" ----
    static const JSClass kClass;
    static int SetupDynaPSandFS(ZQXJSDynaPSandFS& instance, ZQXJSDynaPSandFS& statics);
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

    // A unit whose Free has begun is not held again (see ZQXRef).
    bool MayBeHeld() const override { return !iFreeing && ZQX3DGameUnit::MayBeHeld(); }
    ZQXObject* HeldWorld() override;

protected:
    // Every child's OnNodeLoaded(node), each told once.
    void TellChildrenLoaded(ZQX3DNode* node);

private:
    int iFreeing = 0; // Free has begun
    ZQXSGameChaseStub* lpLosing = nullptr; // stubs of a chaser-list walk not told yet
    // The unit is neither null, nor in a tree, nor this unit or an ancestor.
    int CanAdopt(ZQXSGameUnit* unit);
    void Adopt(ZQXSGameUnit* unit);
    void DropNode();
    void DeleteHP(int index);
    void ClearHPs();
    void LoseChasers();
    ZQXSGameUnitHP* NewHP(JSContext* cx, JS::HandleObject desc);
    // Records dropped by a new "hp" list while scripts may still run on
    // them; deleted at the next update.
    ZQXTArray<ZQXSGameUnitHP*> iDroppedHPs;
};

ZQXJS_TRAITS(ZQXSGameUnit, ZQXJSDerivedTraits<ZQXSGameUnit, ZQX3DGameUnit>);

// Builds a node matrix from a position, an up vector and a direction (all
// 16.16; every product 64-bit, shifted right by 16): Y = dit x up,
// X = Y x dit; rows X, Y, dit, pos; nothing normalised.
void zqxMakeTMByPosnDit(ZQXFXMATRIX& m, const ZQXFXVECTOR& pos, const ZQXFXVECTOR& up, const ZQXFXVECTOR& dit);
