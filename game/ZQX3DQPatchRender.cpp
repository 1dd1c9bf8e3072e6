/*
 * Draws the terrain through the fixed-point calls of OpenGL ES 1.x: first the ground mesh, then
 * the marks over it, all moved by iPos. The mesh comes ready from the arrays that GenRenderData
 * filled in lpRData. BeginScene and EndScene switch the fog on and off around the drawing. GL
 * keeps its state between calls, so a step that changes a texture unit or the depth test puts it
 * back.
 */
#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQX3DQMarkType.h"
#include "ZQX3DQTerrainRData.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"

int ZQX3DQPatch::Render(void*) {
    if (lpHotNode) {
        ZQXFXVECTOR p;
        lpHotNode->GetWorldPos(p);
        // Comes before the drawing because it may rebuild the mesh; it returns early while the
        // node stays in the same cell.
        SetHotPos(p);
    }
    if (!lpEnv) return 0;
    ZQXGL::PushMatrix();
    ZQXGL::Translatex(iPos.x, iPos.y, iPos.z);
    if (lpTex)
        lpEnv->SetTexture(1, lpTex->iTexID);
    else
        lpEnv->SetTexture(0, 0);
    ZQXGL::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    lpEnv->SetRenderStyle(0, 0);
    FlushRenderData();

    lpEnv->SetTexture(0, 0);
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::Color4x(65536, 65536, 65536, 65536);
    ZQXGL::Enable(GL_DEPTH_TEST);
    ZQXGL::Enable(GL_CULL_FACE);

    lpEnv->SetRenderStyle(2, 0);
    // Marks are built from the same heights as the ground, so their depth can equal what is
    // already drawn, and GL_LESS would reject them. It is put back after the last kind.
    ZQXGL::DepthFunc(GL_LEQUAL);
    for (int i = 0; i < iMarkTypes.Num(); ++i)
        iMarkTypes[i]->Render();
    ZQXGL::DepthFunc(GL_LESS);
    ZQXGL::PopMatrix();
    return 0;
}

void ZQX3DQPatch::FlushRenderData() {
    ZQX3DQTerrainRData* rd = lpRData;
    if (rd->iIndices.Num() == 0) return;
    // The decal's coordinates exist only for a mesh built while it loaded.
    const bool decal = lpDecal && rd->iDecalUVs.Num() == rd->iVertices.Num() * 2;
    // Unit 1 multiplies the decal into the picture of unit 0. ActiveTexture and
    // ClientActiveTexture are separate selectors, and both must return to unit 0, or DrawTriangles
    // would set its coordinates on the wrong unit.
    if (decal) {
        ZQXGL::ActiveTexture(GL_TEXTURE1);
        ZQXGL::BindTexture(GL_TEXTURE_2D, lpDecal->iTexID);
        ZQXGL::TexEnvx(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        ZQXGL::MatrixMode(GL_TEXTURE);
        ZQXGL::LoadIdentity();
        ZQXGL::MatrixMode(GL_MODELVIEW);
        ZQXGL::Enable(GL_TEXTURE_2D);
        ZQXGL::ClientActiveTexture(GL_TEXTURE1);
        ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        ZQXGL::TexCoordPointer(2, GL_FIXED, 0, rd->iDecalUVs.Data());
        ZQXGL::ClientActiveTexture(GL_TEXTURE0);
        ZQXGL::ActiveTexture(GL_TEXTURE0);
    }
    ZQX3DQTerrainRData::DrawTriangles(rd->iVertices, rd->iUVs, rd->iColors, rd->iIndices);
    // The marks drawn next have no decal coordinates, so unit 1 must be off by then.
    if (decal) {
        ZQXGL::ActiveTexture(GL_TEXTURE1);
        ZQXGL::Disable(GL_TEXTURE_2D);
        ZQXGL::ClientActiveTexture(GL_TEXTURE1);
        ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
        ZQXGL::ClientActiveTexture(GL_TEXTURE0);
        ZQXGL::ActiveTexture(GL_TEXTURE0);
    }
}

// Shared by the mesh and the marks. Each vertex needs three fixed-point numbers, two texture
// coordinates and one packed colour, and the indices are 16-bit.
void ZQX3DQTerrainRData::DrawTriangles(ZQXTArray<ZQXFXVECTOR>& vertices, ZQXTArray<int>& uvs,
                                       ZQXTArray<uint32_t>& colours, ZQXTArray<unsigned short>& indices) {
    ZQXGL::Enable(GL_CULL_FACE);
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::EnableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, vertices.Data());
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, uvs.Data());
    ZQXGL::ColorPointer(4, GL_UNSIGNED_BYTE, 0, colours.Data());
    ZQXGL::DrawElements(GL_TRIANGLES, indices.Num(), GL_UNSIGNED_SHORT, indices.Data());
}

int ZQX3DQPatch::BeginScene() {
    if (!iFogOn) return 0;
    ZQXGL::Enable(GL_FOG);
    ZQXGL::Fogx(GL_FOG_MODE, GL_LINEAR);
    ZQXGL::Fogx(GL_FOG_START, iFogMin);
    ZQXGL::Fogx(GL_FOG_END, iFogMax);
    // Shifting a byte by 8 brings it close to the 16.16 range 0 to 1: 255 becomes 65280. Fog
    // leaves a fragment's alpha alone, so the last part is 0.
    const GLfixed colour[4] = {GLfixed((dwFogColor >> 16) & 0xFF) << 8,
                               GLfixed((dwFogColor >> 8) & 0xFF) << 8, GLfixed(dwFogColor & 0xFF) << 8, 0};
    ZQXGL::Fogxv(GL_FOG_COLOR, colour);
    return 0;
}

int ZQX3DQPatch::EndScene() {
    if (iFogOn) ZQXGL::Disable(GL_FOG);
    return 0;
}
