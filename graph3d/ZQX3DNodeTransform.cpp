/*
 * Computes a node's world matrix from its placement, father, animation frame and adjusters, and
 * carries changes down the tree. iChangeCount moves when an input changes, and iTransformed
 * records the count the matrix was last brought up to; Transform rebuilds when the two differ on
 * the node or on its father. The getters copy iWorldTM as it stands, so a change made without a
 * Transform does not show in them yet. UpdateInvTM caches the inverse under the same count and
 * must run before iInvTM is read.
 */
#include "ZQX3DNode.h"
#include "ZQX3DTMAdjuster.h"
#include "ZQXRef.h"
#include "ZQXTMAniCtrl.h"

// Row vectors: MatrixMultS(A, B) applies A first.
int ZQX3DNode::Transform(int changed) {
    if (changed) ++iChangeCount;

    // Adjusters may run script ("onAniDone") that removes them or releases
    // this node: both stay alive until this pass is done with them.
    ZQXRef<ZQX3DNode> hold;
    if (lpFirstAdTM) {
        hold = zqxProtect(this);
        int sum = 0;
        for (ZQX3DTMAdjuster* adj = lpFirstAdTM; adj; adj = lpNextAdTM) {
            lpNextAdTM = adj->GetNext();
            ZQXRef<ZQX3DTMAdjuster> adjHold = zqxProtect(adj);
            sum += adj->Render();
            if (adj->iVersion != adj->iSeenVersion) {
                adj->iSeenVersion = adj->iVersion;
                ++iChangeCount;
            }
        }
        if (sum) ++iChangeCount;
    }

    if (lpFather) {
        // The father stamps iTransformed only after walking its children, so during that walk a
        // changed father still differs here.
        if (lpFather->iTransformed != lpFather->iChangeCount || iTransformed != iChangeCount) {
            if (iFlags & NOOFFSETTM) {
                iWorldTM = lpFather->iWorldTM;
            } else if (iFlags & OFFSETPOSONLY) {
                iWorldTM = iObjTM;
                // Keeps the node's own axes; only its origin goes through the father's matrix.
                SetRow(iWorldTM, 3, ZQX3DMath::TransformVector(Row(iObjTM, 3), lpFather->iWorldTM));
            } else {
                ZQX3DMath::MatrixMultS(iObjTM, lpFather->iWorldTM, iWorldTM);
            }
            // Raised so that this node's children see a changed father in turn.
            ++iChangeCount;
        }
    } else if (iTransformed != iChangeCount) {
        iWorldTM = iObjTM;
    }

    // Runs only on a base matrix rebuilt just above; on an old one the adjusters would be applied
    // twice.
    if (iTransformed != iChangeCount) {
        if (lpAniCtrl) lpAniCtrl->MultFrameTM(iAniFrame, iWorldTM);
        // Each matrix goes in front, so with adjusters A and B in list order the result is A * B *
        // iWorldTM, and a vertex meets A first.
        for (ZQX3DTMAdjuster* adj = lpLastAdTM; adj; adj = lpPreAdTM) {
            lpPreAdTM = adj->GetPre();
            ZQX3DMath::MatrixMultS(adj->iTM, iWorldTM, iWorldTM);
        }
        if (iAdjusted) ZQX3DMath::MatrixMultS(iAdjustTM, iWorldTM, iWorldTM);
    }

    // A child's handlers may take it out of this node; it stays alive until
    // the walk has read its next sibling (a child that left ends the walk).
    for (ZQX3DNode* c = lpFirstChild; c;) {
        ZQXRef<ZQX3DNode> childHold = zqxProtect(c);
        c->Transform(0);
        c = c->lpFather == this ? c->lpNext : nullptr;
    }

    iTransformed = iChangeCount;
    return 0;
}

int ZQX3DNode::SetOffsetTM(ZQXFXMATRIX& tm, int changed) {
    iObjTM = tm;
    return Transform(changed);
}

int ZQX3DNode::PreAdjustOffset(ZQXFXMATRIX& tm, int) {
    ZQX3DMath::MatrixMultS(tm, iObjTM, iObjTM);
    ++iChangeCount;
    for (ZQX3DNode* c = lpFirstChild; c; c = c->lpNext)
        c->Transform(0);
    iTransformed = iChangeCount;
    return 0;
}

int ZQX3DNode::PreTransform(ZQXFXMATRIX& tm, int) {
    ++iChangeCount;
    ZQX3DMath::MatrixMultS(tm, iWorldTM, iWorldTM);
    for (ZQX3DNode* c = lpFirstChild; c; c = c->lpNext)
        c->Transform(0);
    // Marked as in step, or the next Transform would rebuild iWorldTM and lose tm.
    iTransformed = iChangeCount;
    return 0;
}

int ZQX3DNode::SetAdjustTM(const ZQXFXMATRIX& tm, int transform) {
    iAdjustTM = tm;
    iAdjusted = 1;
    ++iChangeCount;
    if (transform) Transform(1);
    return 0;
}

int ZQX3DNode::GetAdjustTM(ZQXFXMATRIX& out) {
    out = iAdjusted ? iAdjustTM : ZQX3DMath::IdentityMatrix();
    return 0;
}

// With 0 the old adjustment stays in iWorldTM until something causes a rebuild.
int ZQX3DNode::DiscardAdjustTM(int transform) {
    iAdjusted = 0;
    if (transform) Transform(1);
    return 0;
}

int ZQX3DNode::UpdateInvTM() {
    if (iInvTransformed != iChangeCount) {
        iInvTM = ZQX3DMath::InverMatrix(iWorldTM);
        iInvTransformed = iChangeCount;
    }
    return 0;
}

int ZQX3DNode::GetLocalPos(ZQXFXVECTOR& v) {
    v = ZQX3DMath::TransformVector(v, iWorldTM);
    return 0;
}

int ZQX3DNode::GetWorldTM(ZQXFXMATRIX& out) {
    out = iWorldTM;
    return 0;
}

int ZQX3DNode::GetWorldPos(ZQXFXVECTOR& out) {
    out = Row(iWorldTM, 3);
    return 0;
}

int ZQX3DNode::GetWorldXAxis(ZQXFXVECTOR& out) {
    out = Row(iWorldTM, 0);
    return 0;
}

int ZQX3DNode::GetWorldYAxis(ZQXFXVECTOR& out) {
    out = Row(iWorldTM, 1);
    return 0;
}

int ZQX3DNode::GetWorldZAxis(ZQXFXVECTOR& out) {
    out = Row(iWorldTM, 2);
    return 0;
}

// The world TM is computed, never set: Transform writes it.
int ZQX3DNode::SetWorldTM(const ZQXFXMATRIX&, int) {
    return -1;
}

int ZQX3DNode::SetWorldPos(const ZQXFXVECTOR&, int) {
    return -1;
}

int ZQX3DNode::SetWorldXAxis(const ZQXFXVECTOR&, int) {
    return -1;
}

int ZQX3DNode::SetWorldYAxis(const ZQXFXVECTOR&, int) {
    return -1;
}

int ZQX3DNode::SetWorldZAxis(const ZQXFXVECTOR&, int) {
    return -1;
}
