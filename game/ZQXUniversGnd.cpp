/*
 * Draws a star field as coloured points. ApplyFrom reads the settings and fills two sets of stars,
 * a box that is repeated as tiles and a wall on a sphere, each with a position array and a colour
 * array of equal length. Render only reads them: mode 0 draws the box, mode 2 the wall and the
 * box, and other modes the wall alone. The mode has to be known before the box is built, because
 * it also decides how the box's stars are spread.
 */
#include "ZQXUniversGnd.h"

#include <js/PropertyAndElement.h>

#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQXDate.h"
#include "ZQXDebug.h"
#include "ZQXGL.h"
#include "ZQXJSHelper.h"
#include "ZQXMath.h"
#include "ZQXScriptPlace.h"

namespace {

// r8 x v: the 16.16 product of (r8 << 8) and (v << 16), v x r8 / 256.
int Scaled(int r8, int v) {
    // The product is formed in 64 bits, as it does not fit in 32. For r8 128 and v 100 the result
    // is 50.0; r8 is at most 255, so a positive v is never quite reached.
    return static_cast<int>(int64_t(r8) * 256 * (int64_t(v) * 65536) >> 16);
}

// A grey level from one draw: 127 to 255.
ZQXUniversGnd::Rgba Grey(int r8) {
    const unsigned char g = static_cast<unsigned char>((r8 + 255) >> 1);
    return {g, g, g, 255};
}

// Counts outside 0 to kMaxStars build nothing.
int CheckedCount(int num, const char* what) {
    if (num >= 0 && num <= ZQXUniversGnd::kMaxStars) return num;
    ZQX_DPF(3, "Star ground: %s count %d refused%s", what, num, ZQXScriptPlace::Suffix("").c_str());
    return 0;
}

} // namespace

ZQXUniversGnd* ZQXUniversGnd::Create(ZQX3DLayerHost* layer) {
    return new ZQXUniversGnd(layer);
}

ZQXUniversGnd::ZQXUniversGnd(ZQX3DLayerHost* layer)
    : lpLayer(layer), iSeed(static_cast<int>(ZQXDate::NowTime())) {
    lpEnv = layer ? layer->Get3DEnv() : nullptr;
}

ZQXUniversGnd::~ZQXUniversGnd() {
    ZQXUniversGnd::Free();
}

void ZQXUniversGnd::Free() {
    iBoxPos = {};
    iBoxColor = {};
    iWallPos = {};
    iWallColor = {};
    // With width 0, TileOrigin returns 0 and DrawBoxTiles draws nothing.
    iBoxW = iBoxH = 0;
}

int ZQXUniversGnd::Rand8() {
    return ZQXMath::Rand(iSeed) & 0xFF;
}

int ZQXUniversGnd::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return 0;
    // Read first, since InitStarBox chooses its layout by iMode.
    zqxGetInt32Property(cx, desc, ZQXString("mode"), iMode);
    int w = 0, h = 0, num = 0;
    // The box needs all three values; if one is missing, a count of 0 empties it.
    const bool box = zqxGetInt32Property(cx, desc, ZQXString("w"), w) == 0 &&
                     zqxGetInt32Property(cx, desc, ZQXString("h"), h) == 0 &&
                     zqxGetInt32Property(cx, desc, ZQXString("num"), num) == 0;
    InitStarBox(w, h, box ? num : 0);
    int wallNum = 0;
    zqxGetInt32Property(cx, desc, ZQXString("wall_num"), wallNum);
    // A missing, zero or negative count leaves an earlier wall as it is.
    if (wallNum > 0) InitStarWall(wallNum);
    // The caller's object itself loses these three keys, while the mode and wall_num stay. A
    // failed delete is reported so that no exception is left pending.
    for (const char* key : {"w", "h", "num"})
        if (!JS_DeleteProperty(cx, desc, key)) zqxJSReportPending(cx);
    return 0;
}

int ZQXUniversGnd::InitStarBox(int w, int h, int num) {
    iBoxW = w;
    iBoxH = h;
    num = CheckedCount(num, "box");
    iBoxPos.assign(num, ZQXFXVECTOR{0, 0, 0});
    iBoxColor.assign(num, Rgba{0, 0, 0, 0});
    if (iMode == 0) {
        // For 100 stars, 0 to 24 lie at z = 0, 25 to 74 between 0 and -h, and 75 to 99 at 2h.
        // Below four stars the quarter is 0, so all of them go to the middle group.
        const int quarter = num / 4;
        for (int i = 0; i < num; ++i) {
            ZQXFXVECTOR& p = iBoxPos[i];
            p.x = Scaled(Rand8(), w);
            // The width serves for y too: the box has a square base, and its tiles repeat by w
            // both ways.
            p.y = Scaled(Rand8(), w);
            if (i >= num - quarter) {
                // The last run: coloured stars above the field.
                const unsigned char r = static_cast<unsigned char>((Rand8() + 255) >> 1);
                const unsigned char g = static_cast<unsigned char>((Rand8() + 255) >> 1);
                const unsigned char b = static_cast<unsigned char>((Rand8() + 255) >> 1);
                iBoxColor[i] = {r, g, b, 255};
                p.z = static_cast<int>(int64_t(2) * h * 65536);
                continue;
            }
            iBoxColor[i] = Grey(Rand8());
            p.z = i < quarter ? 0 : -Scaled(Rand8(), h);
        }
        return 0;
    }
    for (int i = 0; i < num; ++i) {
        ZQXFXVECTOR& p = iBoxPos[i];
        p.x = Scaled(Rand8(), w);
        p.y = Scaled(Rand8(), w);
        // Shifted down by half the height, so the stars lie around z = 0. With h 100, a draw of
        // 128 gives 50.0 - 50.0 = 0.
        p.z = static_cast<int>(int64_t(Scaled(Rand8(), h)) - int64_t(h / 2) * 65536);
        // A darker range than Grey gives: 127 to 190.
        const unsigned char c = static_cast<unsigned char>((Rand8() >> 2) + 127);
        iBoxColor[i] = {c, c, c, 255};
    }
    return 0;
}

int ZQXUniversGnd::InitStarWall(int num) {
    num = CheckedCount(num, "wall");
    iWallPos.assign(num, ZQXFXVECTOR{0, 0, 0});
    iWallColor.assign(num, Rgba{0, 0, 0, 0});
    for (int i = 0; i < num; ++i) {
        // Two angles in steps of 1/512 turn place the star on a sphere of radius 2.0. As both are
        // drawn evenly, stars crowd towards the poles.
        const int a = ZQXMath::Rand(iSeed) & 0x1FF;
        const int b = ZQXMath::Rand(iSeed) & 0x1FF;
        const int64_t cb = ZQXMath::QCos(b);
        iWallPos[i] = {static_cast<int>(((cb * ZQXMath::QCos(a)) >> 16) * 2),
                       static_cast<int>(((cb * ZQXMath::QSin(a)) >> 16) * 2), -ZQXMath::QSin(b) * 2};
        iWallColor[i] = Grey(Rand8());
    }
    return 0;
}

int ZQXUniversGnd::TileOrigin(int p, int w) {
    if (w == 0) return 0;
    const int64_t whole = p >> 16;
    // Division drops the fraction towards zero, so half a tile is added away from zero to reach
    // the nearest multiple. With w 100, 160.0 gives 200.0 and -160.0 gives -200.0.
    const int64_t s = whole < 0 ? -1 : 1;
    return static_cast<int>(int64_t(w) * ((whole + s * (w / 2)) / w) * 65536);
}

void ZQXUniversGnd::DrawBoxTiles(int tx, int ty) {
    if (iBoxPos.empty() || iBoxW == 0) return; // a box 0 wide is not tiled
    ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
    ZQXGL::EnableClientState(GL_COLOR_ARRAY);
    ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
    ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, iBoxPos.data());
    ZQXGL::ColorPointer(4, GL_UNSIGNED_BYTE, 0, iBoxColor.data());
    const int w = static_cast<int>(int64_t(iBoxW) * 65536);
    const GLsizei n = static_cast<GLsizei>(iBoxPos.size());
    // The shifts add up, since the matrix is not restored in between: the tiles start at (tx, ty),
    // (tx - w, ty), (tx - w, ty - w) and (tx, ty - w). They form a two by two block meeting at
    // (tx, ty). The caller must push and pop the matrix.
    const int steps[4][2] = {{tx, ty}, {-w, 0}, {0, -w}, {w, 0}};
    for (const auto& s : steps) {
        ZQXGL::Translatex(s[0], s[1], 0);
        ZQXGL::DrawArrays(GL_POINTS, 0, n);
    }
}

int ZQXUniversGnd::Render(void*) {
    ZQXFXVECTOR eye = {0, 0, 0};
    if (lpLayer) lpLayer->GetCameraPos(eye);
    const int tx = TileOrigin(eye.x, iBoxW), ty = TileOrigin(eye.y, iBoxW);
    ZQXGL::PushMatrix();
    if (lpEnv) {
        lpEnv->SetRenderStyle(2, 0);
        lpEnv->SetTexture(0, 0);
    }
    if (iMode == 0) {
        DrawBoxTiles(tx, ty);
    } else {
        // The wall moves with the camera, so its stars never come nearer.
        ZQXGL::Translatex(eye.x, eye.y, eye.z);
        if (!iWallPos.empty()) {
            ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
            ZQXGL::EnableClientState(GL_COLOR_ARRAY);
            // No texture is bound: its coordinates must not be read either.
            ZQXGL::DisableClientState(GL_TEXTURE_COORD_ARRAY);
            ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
            ZQXGL::VertexPointer(3, GL_FIXED, 0, iWallPos.data());
            ZQXGL::ColorPointer(4, GL_UNSIGNED_BYTE, 0, iWallColor.data());
            ZQXGL::DrawArrays(GL_POINTS, 0, static_cast<GLsizei>(iWallPos.size()));
        }
        if (iMode == 2) {
            ZQXGL::PushMatrix();
            DrawBoxTiles(tx, ty);
            ZQXGL::PopMatrix();
        }
    }
    ZQXGL::PopMatrix();
    return 0;
}
