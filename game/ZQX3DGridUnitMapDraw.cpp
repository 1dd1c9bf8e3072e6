// The grid unit map's drawing and collision queries.
#include "ZQColideChecker.h"
#include "ZQX3DCamera.h"
#include "ZQX3DEnv.h"
#include "ZQX3DGameUnit.h"
#include "ZQX3DGridUnitMap.h"
#include "ZQX3DRenderList.h"
#include "ZQXGL.h"
#include "ZQXUI3DLayer.h"

namespace {
const int kStaticNear = -98304;  // -1.5
const int kActiveNear = -524288; // -8.0
} // namespace

// ---- Drawing ----

void ZQX3DGridUnitMap::RenderChain(ZQX3DGameUnit* unit, const ZQXFXVECTOR& ref, int nearLimit) {
    ZQX3DRenderList* list = lpLayer ? lpLayer->GetRenderList() : nullptr;
    // The flag is tested before each unit, so the walk ends if drawing one leads to the map being
    // disabled.
    for (ZQX3DGameUnit* u = unit; u && !iDisabled; u = u->lpGridNext) {
        if (u->iRender) {
            u->Render(ref);
        } else if (list) {
            // Queued with an empty callback: it takes a place and draws
            // nothing.
            ZQXFXVECTOR pos = u->iPos;
            list->AddNode(pos, &ZQX3DGameUnit::RenderUnit, u, 0, nearLimit);
        }
    }
}

void ZQX3DGridUnitMap::Outline(int out[12]) const {
    // Four corners of three values each, going round the grid at its origin's height. Ten cells of
    // 131072 (2.0) from an origin at 0 put the right edge at 1310720 (20.0).
    const int right = int(int64_t(iOriginX) + int64_t(iColumns) * iCellW);
    const int top = int(int64_t(iOriginY) + int64_t(iRows) * iCellH);
    const int corners[12] = {iOriginX, iOriginY, iOriginZ, right, iOriginY, iOriginZ,
                             right,    top,      iOriginZ, iOriginX, top,  iOriginZ};
    for (int i = 0; i < 12; ++i)
        out[i] = corners[i];
}

void ZQX3DGridUnitMap::RenderOutline() {
    GLfixed corners[12];
    Outline(corners);
    if (lp3DEnv) lp3DEnv->SetTexture(0, 0);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    // Only positions are supplied, so the other arrays are turned off; GL would otherwise read
    // from whatever pointers they were last given.
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, corners);
    ZQXGL::DrawArrays(GL_LINE_LOOP, 0, 4);
}

int ZQX3DGridUnitMap::Render() {
    if (iDisabled) return 0;
    ZQXFXVECTOR ref = {0, 0, 0};
    ZQX3DCamera* camera = lpLayer ? lpLayer->GetCamera() : nullptr;
    // With a target node the window centres on the point looked at, otherwise on the camera
    // itself. Without a camera it stays at the world origin.
    if (camera) ref = camera->lpTargetNode ? camera->iAt : camera->iPos;
    int c0, c1, r0, r1;
    Window(ref, c0, c1, r0, r1);
    for (int r = r0; r < r1 && !iDisabled; ++r)
        for (int c = c0; c < c1 && !iDisabled; ++c) {
            RenderChain(lpStaticCells[r * iColumns + c], ref, kStaticNear);
            if (!iDisabled) RenderChain(lpActiveCells[r * iColumns + c], ref, kActiveNear);
        }
    // Large units are in no cell, so they are drawn wherever the window lies.
    if (!iDisabled) RenderChain(lpLargeList, ref, kStaticNear);
    if (!iDisabled && iBorder) RenderOutline();
    return 0;
}

// ---- Collision ----

int ZQX3DGridUnitMap::ColideTest(int mask, ZQColideChecker* checker) {
    return Query(mask, checker);
}

// Outside the grid counts as a hit for point queries; segment queries of
// class 1 hit each border line they leave across.
int ZQX3DGridUnitMap::BorderTest(ZQColideChecker* checker, int result) {
    const uint32_t kind = checker->dwKind;
    const int64_t lowX = iOriginX, lowY = iOriginY;
    const int64_t highX = lowX + int64_t(iColumns) * iCellW, highY = lowY + int64_t(iRows) * iCellH;
    const ZQXFXVECTOR& a = checker->iPos1;
    if ((kind & 3) != 3) {
        // A point exactly on the border is outside, and the 1 then replaces the earlier result.
        const bool inside = lowX < a.x && a.x < highX && lowY < a.y && a.y < highY;
        return inside ? result : 1;
    }
    if ((kind >> 16) != 1) return result;
    const ZQXFXVECTOR& b = checker->iPos2;
    struct Line {
        bool crossed;
        int nx, ny;
    };
    // A line is crossed only by a segment that starts on its inner side and ends on or past it, so
    // coming back in hits nothing. The normals point inwards. One segment can cross two lines at a
    // corner, and the tests are made here, before a resolver can change the end points.
    const Line lines[4] = {
        {a.x > lowX && b.x <= lowX, 65536, 0},
        {a.y > lowY && b.y <= lowY, 0, 65536},
        {a.x < highX && b.x >= highX, -65536, 0},
        {a.y < highY && b.y >= highY, 0, -65536},
    };
    for (const Line& line : lines) {
        if (!line.crossed) continue;
        if (kind & ZQColideChecker::ANY_HIT) return 1;
        checker->iNormal = {line.nx, line.ny, 0};
        if (kind & ZQColideChecker::WANT_REFLECT) {
            checker->iFactor = iColideFactor;
            // iReflect is twice the normal's dot product with the direction: for iDir.x of -65536
            // against the left border, along is -65536 and iReflect -131072.
            const int64_t along = line.nx ? (int64_t(line.nx) * checker->iDir.x) >> 16
                                          : (int64_t(line.ny) * checker->iDir.y) >> 16;
            checker->iReflect = int(2 * along);
        }
        if (checker->lpResolver) checker->lpResolver->OnColideResolve(checker);
        result |= 1;
        if (iDisabled) break;
    }
    return result;
}
