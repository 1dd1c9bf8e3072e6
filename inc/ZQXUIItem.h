#pragma once
#include <cstdint>

#include <jsapi.h>

#include "ZQXArrays.h"
#include "ZQXJSBinding.h"
#include "ZQXString.h"
#include "ZQXUILayoutable.h"
#include "ZQXVector.h"

class ZQXUIAniStubItem;
class ZQXColideItemStub;
class ZQXCanvas;
class ZQXGenUIEnv;
class ZQXUIItem;
class ZQXUIKeys;
class ZQXUIPage;
struct ZQXColideTest;

// One draw-list record. The list holds one reference on the item.
struct ZQXQDStub {
    enum { KIND_SINGLE = 0, KIND_ENTER = 1, KIND_EXIT = 2 };
    int32_t iKind = KIND_SINGLE;
    ZQXUIItem* lpItem = nullptr;
    int32_t iPair = -1;  // enter: its exit record; exit: its enter record; single: -1
    int32_t iIndex = -1; // the record's own position
};
typedef ZQXTCArray<ZQXQDStub> ZQXQDList;

// A directional focus search: the reference box in screen pixels, the
// direction, and the best item found so far (lowest score wins).
struct ZQXUIDitFind {
    uint32_t dwUnused = 0;
    ZQXRect iRef; // x, y, width, height
    int32_t iDx = 0;
    int32_t iDy = 0;
    int32_t iBest = 0x7fffffff;
    ZQXUIItem* lpBest = nullptr;
    int32_t iSelectableOnly = 0;
};

// The line-and-block record of one flow layout (one Layout call of its owner).
class ZQXLayoutBlock {
public:
    ZQXUIItem* lpOwner = nullptr;
    int32_t iMaxLineW = 0;
    int32_t iBlockH = 0;
    int32_t iCurX = 0;
    int32_t iCurY = 0;
    int32_t iLineW = 0;
    int32_t iLineH = 0;
    ZQXVector iLineItems;
    ZQXVector iBlockItems;
    int32_t iPendingBreak = 0;
    int32_t iFillHCount = 0; // counts through every sweep of one Layout

    ZQXLayoutBlock() = default;
    ZQXLayoutBlock(const ZQXLayoutBlock&) = delete;
    ZQXLayoutBlock& operator=(const ZQXLayoutBlock&) = delete;

    // Aligns the current line, hands out its free width and starts a new one.
    void EndLine();
    // Ends the line and the block: height fill and vertical alignment.
    void EndBlock();

private:
    // Line items are items or pieces of inline text (layoutables).
    ZQXUILayoutable* LineItem(int i) const;
    ZQXUIItem* BlockItem(int i) const;
};

// The base of every UI item: its place in the tree, identity, display,
// click registration, focus, script object, coordinate conversions, draw-list
// records and attributes from plain script objects. Items belong to one UI
// environment and live on the engine thread. A father holds one reference
// on each child; every draw-list record holds one on its item.
class ZQXUIItem : public ZQXUILayoutable {
public:
    enum { DISPLAY_HIDDEN = 0, DISPLAY_SHOWN = 1, DISPLAY_NONE = 2 };

    ZQXGenUIEnv* lpEnv;
    ZQXJSRoot iJSObject; // rooted while set; read it back through Get()
    int32_t iDisplay = DISPLAY_SHOWN;
    int32_t iVisible = 1;
    int32_t iCanSelect = 0;
    int32_t iHasOnClick = 0;
    int32_t iFocused = 0;
    int32_t iHandlerCount = 0;
    int32_t iHasAni = 0;
    int32_t iHasColide = 0;
    ZQXUIAniStubItem* lpFirstAni = nullptr;       // its tweens (ZQXItemChain), no references
    ZQXColideItemStub* lpFirstColide = nullptr;   // its collision participants, likewise
    ZQXString sId;
    ZQXString sName;
    ZQXUIItem* lpPreItem = nullptr;
    ZQXUIItem* lpNextItem = nullptr;
    ZQXUIItem* lpFather = nullptr;
    ZQXUIItem* lpFirstChild = nullptr;
    ZQXUIItem* lpLastChild = nullptr;
    int32_t iQDIndex = -1;
    int32_t iClickSlot = -1;    // its place among the environment's click items, -1 when none
    uint64_t iClickSerial = 0;  // when it became a click item (ties of draw index)
    int32_t iTreeMode = 0;
    int32_t iCurTreeMode = 0;
    int32_t iLayoutMode = 0;
    int32_t iFocusMode = 0;

    explicit ZQXUIItem(ZQXGenUIEnv* env);
    ~ZQXUIItem() override;
    ZQXUIItem(const ZQXUIItem&) = delete;
    ZQXUIItem& operator=(const ZQXUIItem&) = delete;

    // Calls "onFree", cuts the script object loose, drops every relation
    // and child.
    void Free() override;
    int GetClientSize(ZQXPoint& out) override;
    int Layout(ZQXLayoutBlock* block, int children, int mode) override;
    using ZQXUILayoutable::SetPos;
    using ZQXUILayoutable::SetSize;

    virtual int Reset();
    virtual int SetDisplay(const ZQXString& s);
    virtual int SetDisplay(int v);
    virtual int GetDisplay() { return iDisplay; }
    virtual ZQXString GetDisplayStr();
    virtual int GetVisible() { return iVisible; }
    virtual int GetUIVisible();
    virtual int IsCanSelect() { return iCanSelect; }
    virtual int SetCanSelect(int v);
    virtual int HasOnClick() { return iHasOnClick; }
    virtual int SetHasOnClick(int v);
    virtual int GetFocused() { return iFocused; }
    virtual int SetFocused(int v);
    virtual ZQXVector* GetSubFocusItems() { return nullptr; }
    virtual ZQXString GetId() { return sId; }
    virtual int SetId(const ZQXString& s);
    virtual ZQXString GetName() { return sName; }
    virtual int SetName(const ZQXString& s);
    virtual ZQXUIItem* GetFather() { return lpFather; }
    virtual ZQXUIItem* FirstChild() { return lpFirstChild; }
    virtual ZQXUIItem* GetPreItem() { return lpPreItem; }
    virtual ZQXUIItem* GetNextItem() { return lpNextItem; }

    // Tree operations; 0 on success, a negative code for misuse (nothing
    // changes then).
    virtual int AppendChild(ZQXUIItem* child);
    virtual int InsertBefore(ZQXUIItem* child, ZQXUIItem* before);
    virtual int RemoveChild(ZQXUIItem* child);
    virtual int HasChild(ZQXUIItem* item);
    virtual int MoveChildToLast(ZQXUIItem* child);
    virtual int MoveChildBefore(ZQXUIItem* child, ZQXUIItem* before);
    virtual int MoveChildAfter(ZQXUIItem* child, ZQXUIItem* after);
    virtual int ApplyCurTreeMode(int mode, int index);

    virtual ZQXUIItem* GetItemByDit(ZQXUIDitFind& find);
    virtual ZQXUIItem* GetItemById(const ZQXString& id);
    virtual int GetItemsByName(const ZQXString& name, ZQXVector& out);
    virtual ZQXUIPage* GetPage();
    virtual ZQXString GenPageURL(const ZQXString& url);
    // The item's script object; made (and rooted) on demand by each kind's
    // binding when create is non-zero. The base item has none.
    virtual JSObject* GetJSObject(int create);

    virtual int Client2Screen(ZQXPoint& p);
    virtual int Screen2Client(ZQXPoint& p);
    virtual int Local2Screen(ZQXPoint& p);
    virtual int Screen2Local(ZQXPoint& p);
    virtual int SetClientSize(const ZQXPoint& c);
    virtual int GetMaxClientSize(ZQXPoint& out);
    virtual int GetMaxClientW();
    virtual int GetMaxClientH();
    virtual int GetMinClientSize(ZQXPoint& out);
    virtual int GetMinClientW();
    virtual int GetMinClientH();

    virtual int DrawTree(ZQXCanvas* canvas, ZQXPoint& origin);
    virtual int Paint(ZQXCanvas* canvas, ZQXPoint& origin) = 0;
    virtual int AddToQDList(ZQXQDList& list);
    virtual int EnterCQD(ZQXCanvas* canvas, ZQXPoint& origin);
    virtual int ExitCQD(ZQXCanvas* canvas, ZQXPoint& origin);

    virtual int GetAttrApplyPass() { return 3; }
    virtual int GetPercentSize(int percent, int vertical);
    // Configures the item from a plain script object: styles first, then
    // every property through ApplyAttr in passes; the properties no pass
    // consumed are copied onto the item's script object.
    virtual int ApplyFrom(JS::HandleObject obj);
    // The same for a description whose styles were merged and whose keys
    // were read already (keys, from obj): nothing is read again.
    int ApplyFrom(JS::HandleObject obj, ZQXUIKeys& keys);
    // 1 when the key was consumed.
    virtual int ApplyAttr(const ZQXString& key, JS::HandleValue value, int pass);
    // A container's description in the steps a build runs apart, so that it
    // can stop inside the container and go on later (ZQXUIItemBuild): its
    // own keys, its items (each made by MakeChild), then ItemsBuilt. A
    // container's ApplyFrom runs them all (ApplyWithItems).
    virtual bool BuildsItems() { return false; }
    virtual void ApplyOwn(ZQXUIKeys& keys) { ApplyKeys(keys); }
    // The list of item descriptions keys give as the item's items; false
    // when there is none.
    virtual bool ItemsOf(JSContext*, ZQXUIKeys&, JS::MutableHandleObject) { return false; }
    // The child the element v of the item's list describes, made and
    // appended, with one reference (the caller's), its styled description
    // in element and its keys read into keys; null when none is built.
    // more: false once the read may build no more. logEmptyType: a
    // description without a type is logged.
    virtual ZQXUIItem* MakeChild(JSContext*, JS::HandleValue, JS::MutableHandleObject, ZQXUIKeys&, int, bool&) {
        return nullptr;
    }
    // What the item does once its items are built (obj: its description).
    virtual void ItemsBuilt(JS::HandleObject) {}
    virtual int IsDiv() { return 0; }
    virtual int IsPage() { return 0; }
    virtual int GetRotate() { return 0; }
    virtual int SetRotate(int) { return 0; }
    virtual int GetOpacity() { return 255; }
    virtual int SetOpacity(int) { return 0; }
    // Tile maps answer for the cells of their collision participant
    // ("MAPCELL", box at boxPos): the stop test, the overlap events and the
    // rectangle query at (x, y) inside the box. Other items have no cells.
    virtual int CheckColideMove(const ZQXPoint& /*boxPos*/, ZQXColideTest* /*t*/) { return 0; }
    virtual int CheckColideEvent(const ZQXPoint& /*boxPos*/, ZQXColideTest* /*t*/) { return 0; }
    virtual int RCheckColide(int /*x*/, int /*y*/, int /*w*/, int /*h*/) { return 0; }

    // Merges the styles named by obj's "CSS" or "css" into obj and answers
    // the description to read: obj, or, when obj cannot take keys (frozen,
    // sealed), a new object inheriting obj's that the styles land on.
    JSObject* ApplyCSS(JSContext* cx, JS::HandleObject obj);
    // For an item outside the draw list: drops its handlers, animations,
    // collisions and click registration.
    int ClearRelation();
    // iQDIndex -1 on the item and its whole subtree.
    void ClearQDIndex();
    // 1 when item is this item or one of its descendants.
    int Contains(ZQXUIItem* item);
    // The item's topmost ancestor (itself when it has no father).
    ZQXUIItem* GetRoot();
    // Calls the function-valued property name of the item's script object
    // (made first when create is set) with args; failures are reported and
    // cleared. 0 when a function was called and returned normally.
    int CallScript(const char* name, const JS::HandleValueArray& args, int create,
                   JS::MutableHandleValue rval);
    int CallScript(const char* name, const JS::HandleValueArray& args, int create = 0);

protected:
    // Marks the draw list when the tree of the root page changed.
    void TellDrawList();
    void LinkBefore(ZQXUIItem* child, ZQXUIItem* before);
    // Takes child out of the sibling list; its father link stays.
    void UnlinkChild(ZQXUIItem* child);
    void TakeChild(ZQXUIItem* child);
    // 0 when child fits under this item within kMaxItemDepth; else logged, -4.
    int CheckDepth(ZQXUIItem* child);
    int SubtreeHeight();
    // The keys ApplyFrom applies: those handed to ApplyFrom(obj, keys), else
    // obj's, read into local after its styles are merged; null when they
    // cannot be read.
    ZQXUIKeys* KeysOf(JSContext* cx, JS::HandleObject obj, ZQXUIKeys& local);
    // Offers keys to ApplyAttr and copies those no pass took onto the
    // item's script object.
    void ApplyKeys(ZQXUIKeys& keys);
    // A container's ApplyFrom: its own keys, its items and theirs, then
    // ItemsBuilt.
    int ApplyWithItems(JS::HandleObject obj);
    // The child of kind type (lower-cased) made and appended for a build,
    // with one reference: null when the read may build no more (more
    // false), when the kind is unknown (logged once for a page's kind,
    // pageKind) or the child would nest too deep.
    ZQXUIItem* AppendBuilt(JSContext* cx, const ZQXString& type, bool pageKind, bool& more);

    ZQXUIKeys* lpReadKeys = nullptr; // for the ApplyFrom under way
};
