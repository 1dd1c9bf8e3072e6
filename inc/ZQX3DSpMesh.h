#pragma once
#include "ZQX3DMesh.h"
#include "ZQXString.h"

class ZQX3DAniSpType;

// An animated sprite: a textured quad whose texture coordinates pick one
// cell of a sprite atlas. Its animation type (ZQX3DAniSpType, found by name
// in the render environment's registry) lists per action the frame entries
// to step through: cells (0 and up) and commands (negative, with their
// arguments following):
//   -1 (or below -9)  hide and stay here
//   -2 k              go to entry k
//   -3 d              go to (index of d) + d
//   -4                stop on the entry shown before
//   -5 m              hold the entry shown before for m more steps
//   -6 k              "onAniEvent"(k); repeats while the handler answers
//                     anything but 0 or null
//   -7                hide on this entry
//   -8 a f            action a from entry f
//   -9 d f            action (current + d) from entry f
// A step reads at most n + 1 entries of a list of n, and a jump before the
// start or an argument past the end ends the step hidden (frame id -1): a
// program that never reaches a cell cannot hang the engine.
//
// Sprites form their own tree, drawn and stepped relative to their parent;
// a parent holds one reference on each child. The mesh defers its drawing
// to the layer's depth-sorted render list.
class ZQX3DSpMesh : public ZQX3DMesh {
public:
    int iFrameIndex = 0;
    int iFrameId = -1;     // atlas cell shown; negative draws nothing
    int iAction = 0;
    int iPosMode = 0;      // 0: the quad is laid out around the type's anchor
    ZQXFXVECTOR iPos = {0, 0, 0};
    int iWidth = 0, iHeight = 0;  // 16.16
    int iFrameSpeed = 65536;      // 16.16 steps per update
    int iFrameAcc = 0;            // 16.16 carried between updates
    int iWaitCount = 0;
    int iID = 0;
    ZQXString sName;
    ZQX3DSpMesh* lpNext = nullptr;
    ZQX3DSpMesh* lpPre = nullptr;
    ZQX3DSpMesh* lpFirstChild = nullptr;
    ZQX3DSpMesh* lpFather = nullptr; // not held

    static ZQX3DSpMesh* Create(ZQX3DEnv* env);

    // Children let go, then the mesh's own Free.
    void Free() override;
    void Releasei() override { delete this; }

    // Configures the sprite from a description, ends with InitFrame. 0, -1
    // without a description.
    int ApplyFrom(JSContext* cx, JS::HandleObject desc);
    // Builds the quad and shows the current frame: -1 without a type, 0.
    int InitFrame();
    // Advances by the frame speed, then steps each direct child once. 0.
    int Update(int step) override;
    // Draws the quad, then the children, translated by the position. 0.
    int Render(void* ctx) override;
    // One step through the current action's frame list.
    void NextFrame();
    // "onAniEvent"(n) of the script object: 0 when there is no handler or
    // it answers the integer 0, null or nothing; 1 otherwise.
    int JSCallback(int n);

    // ---- Tree ----
    ZQX3DSpMesh* GetFather() { return lpFather; }
    ZQX3DSpMesh* FirstChild() { return lpFirstChild; }
    ZQX3DSpMesh* GetPreItem() { return lpPre; }
    ZQX3DSpMesh* GetNextItem() { return lpNext; }
    // A new sprite appended and configured from desc; it keeps its creation
    // reference (in the registry), so removing it does not free it. 0.
    int AppendNewChild(JSContext* cx, JS::HandleObject desc);
    // -1 (nothing changes) when child is null, has a father, is this sprite
    // or one of its ancestors; else appended last with one reference. 0.
    int AppendChild(ZQX3DSpMesh* child);
    // child linked before ref: -1 no children or ref null; -2 ref's father
    // is another sprite; -3 ref not among the children; -4 child null, in a
    // tree already, this sprite or one of its ancestors. 0.
    int InsertBefore(ZQX3DSpMesh* ref, ZQX3DSpMesh* child);
    // -1 no children; -2 not a direct child (or null). Drops a reference. 0.
    int RemoveChild(ZQX3DSpMesh* child);
    // 1 when this sprite is an ancestor of node at any depth.
    int HasChild(ZQX3DSpMesh* node);
    ZQX3DSpMesh* FindByName(const ZQXString& name);
    ZQX3DSpMesh* FindById(int id);
    void GetPos(ZQXFXVECTOR& out) { out = iPos; }
    void SetPos(const ZQXFXVECTOR& v) { iPos = v; }
    int GetW() { return iWidth; }
    int GetH() { return iHeight; }
    void SetW(int w);
    void SetH(int h);

    // ---- Animation state as scripts see it ----
    // -1 (nothing changes) without a type or for an action it lacks; else
    // the action from frame index frame. 1.
    int SetAction(int action, int frame);
    // The frame index; the cell is shown when it is inside the list. 0.
    int SetFrame(int index);
    // The current list's entry at the frame index; 0 without one.
    int GetSpriteIndex();

    // The type, or null (also once the registry was cleared under it).
    ZQX3DAniSpType* GetType();
    void SetType(ZQX3DAniSpType* type);
    // The current action's frame list, or null.
    const ZQXTArray<int>* CurList();

    // ---- Script object ("ZQX3DSpMesh") ----
    JSObject* GetJSObject(int create) override;
    JSObject* CreateJSObject(JSContext* cx) override;
    static JSObject* InitClass(JSContext* cx, JS::HandleObject global);

protected:
    explicit ZQX3DSpMesh(ZQX3DEnv* env);

private:
    // Shows cell c (c >= 0) through the texture coordinates.
    void ShowCell(int c);
    // Frame index and id from entry index of the current list.
    void ShowEntry(int index);
    // Moves to action a from entry f when the type has it; false otherwise.
    bool ChangeAction(int a, int f);

    ZQX3DAniSpType* lpType = nullptr; // not owned: the registry owns it
    int iTypeGeneration = 0;          // the registry's generation lpType belongs to
    int iCurAction = -1;              // the current action's index, -1 for none
};
