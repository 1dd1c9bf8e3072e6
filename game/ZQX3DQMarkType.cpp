/*
 * Draws one kind of ground mark as a single textured batch. SetTexURL asks for the picture through
 * a resource stub, OnResLoad takes the texture from it, and until then Render draws nothing.
 * Render empties the mark arrays that the terrain's kinds share, has the patch append the cells of
 * the live marks, and draws them before the next kind reuses the arrays.
 */
#include "ZQX3DQMarkType.h"

#include "ZQX3DEnv.h"
#include "ZQX3DResLib.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"
#include "ZQXGroundStub.h"

ZQX3DQMarkType::ZQX3DQMarkType(ZQX3DQPatch* patch, const ZQXString& url, int additive)
    : lpEnv(patch->lpEnv), lpPatch(patch), iAdditive(additive) {
    SetTexURL(url);
}

ZQX3DQMarkType::~ZQX3DQMarkType() {
    zqxGroundDropStub(lpTexStub, lpEnv ? lpEnv->lpResLib : nullptr, this);
}

int ZQX3DQMarkType::SetTexURL(const ZQXString& url) {
    ZQXResLib* lib = lpEnv ? lpEnv->lpResLib : nullptr;
    // Cleared along with the old stub, so that the former picture is not drawn while the new one
    // loads.
    lpTex = nullptr;
    zqxGroundDropStub(lpTexStub, lib, this);
    sTexURL = url;
    lpTexStub = zqxGroundHoldStub(lib, sTexURL, this);
    return 0;
}

int ZQX3DQMarkType::OnResLoad(ZQXResStub* stub, unsigned long) {
    if (!stub || stub != lpTexStub) return 0;
    lpTex = ZQX3DResStub::TexOf(stub);
    if (lpTex && lpEnv) {
        lpEnv->SetTexture(1, lpTex->iTexID);
        ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return 0;
}

int ZQX3DQMarkType::Render() {
    if (iKindMarks.IsEmpty() || !lpTex || !lpEnv) return 0;
    ZQX3DQTerrainRData* rd = lpPatch->lpRData;
    rd->iMarkVertices.iArrayNum = 0; // capacities kept
    rd->iMarkColors.iArrayNum = 0;
    rd->iMarkUVs.iArrayNum = 0;
    rd->iMarkIndices.iArrayNum = 0;
    lpEnv->SetTexture(1, lpTex->iTexID);
    lpEnv->SetRenderStyle(iAdditive ? 3 : 2, 0);
    // The cursor moves on before a mark is handled: ending it is safe.
    for (ZQXGroundMarkLink* m = iKindMarks.First(); m; m = iKindMarks.Next()) {
        // Sizes are 16.16, so 100 is about 0.0015 of a unit. Such a mark is passed over before
        // Update, so this loop cannot end it either.
        if (m->iSize <= 100) continue;
        if (m->Update() == 1)
            lpPatch->RemoveMark(m);
        else
            lpPatch->RenderMark(m);
    }
    if (rd->iMarkIndices.Num() == 0) return 0;
    ZQX3DQTerrainRData::DrawTriangles(rd->iMarkVertices, rd->iMarkUVs, rd->iMarkColors, rd->iMarkIndices);
    return 0;
}
