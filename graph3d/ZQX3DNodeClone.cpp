// Cloning node trees: structure and transforms copied, parts shared.
#include "ZQX3DNode.h"

ZQX3DNode* ZQX3DNode::Clone(int deep) {
    // Always a plain node, whatever class this one is.
    ZQX3DNode* copy = new ZQX3DNode(lpEnv);
    copy->CloneFrom(this, deep);
    copy->iWorldTM = iWorldTM;
    copy->iObjTM = iWorldTM;
    copy->Transform(1);
    return copy;
}

int ZQX3DNode::CloneFrom(ZQX3DNode* src, int deep) {
    if (!src || src == this) return 0;
    sName = src->sName;
    iChangeCount = 0;
    iTransformed = 0;
    iWorldTM = src->iWorldTM;
    iID = src->iID;
    iFlags = src->iFlags;
    iUserVec1 = src->iUserVec1;
    iUserVec2 = src->iUserVec2;
    iUserWord = src->iUserWord;
    iBlinkColor = src->iBlinkColor;
    SetMtl(src->lpMtl);
    SetMesh(src->lpMesh);
    SetLODNode(src->lpLODNode);
    SetAniCtrl(src->lpAniCtrl);
    ZQX3DNode* last = nullptr; // a model's hundred thousand siblings: no walk for each
    for (ZQX3DNode* child = src->lpFirstChild; child; child = child->lpNext) {
        ZQX3DNode* copy = child->Clone(deep);
        if (AppendAfter(last, copy, child->iObjTM) == 0) last = copy;
        copy->Release();
    }
    if (!lpFather) PostClone();
    return 0;
}

int ZQX3DNode::PostClone() {
    for (ZQX3DNode* child = lpFirstChild; child; child = child->lpNext)
        child->PostClone();
    return 0;
}
