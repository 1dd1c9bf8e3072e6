/*
 * Gathers quads, meshes and lines into runs of equal state and draws each run with one GL call. A
 * Scope opens a batch for a pass, and For hands it to drawing code of the same environment. Points
 * go through the modelview matrix as they are added, so pieces under different matrices can share
 * a run. Queued work is drawn by Flush, which the Scope's end calls and MarkPending hooks into
 * ZQXGL::lpBeforeCall. A piece for which false is returned was not queued.
 */
#include "ZQXGLBatch.h"

#include <algorithm>
#include <memory>

#include "ZQX3DEnv.h"
#include "ZQX3DTex.h"
#include "ZQXGL.h"
#include "ZQXMemBudget.h"

// The innermost open batch, null outside a pass.
ZQXGLBatch* ZQXGLBatch::lpOpen = nullptr;

namespace {

constexpr GLfixed kGLBatchOne = 65536;
// Runs a pass may always hold, and what a full run holds at most: 65,535
// points' coordinates, texture coordinates and colours, their indices and
// boxes, with the arrays' room to grow.
constexpr size_t kFreeRuns = 4;
// A point takes 12 bytes of coordinates, 8 of texture coordinates and 16 of colour, so 65,535
// points need about 2.25 MiB; the rest is for indices, boxes and growth.
constexpr int64_t kRunBytes = int64_t(6) << 20;

// One batch per nesting depth of open passes, kept with its storage.
std::vector<std::unique_ptr<ZQXGLBatch>>& Pool() {
    static std::vector<std::unique_ptr<ZQXGLBatch>> pool;
    return pool;
}
size_t gDepth = 0;

// Row row of m (column-major) times the 16.16 point p.
double Transform(const GLfloat* m, int row, const GLfixed* p) {
    // The 16.16 point makes the sum 65536 times too large, hence the division. The translation is
    // in plain units already and is added after it.
    return (double(m[row]) * p[0] + double(m[4 + row]) * p[1] + double(m[8 + row]) * p[2]) / 65536.0 +
           double(m[12 + row]);
}

} // namespace

ZQXGLBatch::Scope::Scope(ZQX3DEnv* env, bool reorder) : lpPrevious(lpOpen) {
    // The outer batch draws what it has first, so its pieces come before those of the nested pass.
    FlushPending();
    std::vector<std::unique_ptr<ZQXGLBatch>>& pool = Pool();
    // The pool holds pointers, so growing it for a nested pass does not move the outer batches
    // that lpOpen and lpPrevious point to.
    if (gDepth == pool.size()) pool.emplace_back(new ZQXGLBatch(env, reorder));
    ZQXGLBatch* batch = pool[gDepth++].get();
    batch->lpEnv = env;
    batch->bReorder = reorder;
    batch->iStyle = env ? env->iRenderStyle : -1;
    batch->bStyleDirty = false;
    lpOpen = batch;
}

ZQXGLBatch::Scope::~Scope() {
    // lpOpen is taken to be this scope's own batch, so scopes must close in the reverse order of
    // opening.
    ZQXGLBatch* batch = lpOpen;
    batch->Flush();
    batch->iFilters.clear();
    --gDepth;
    lpOpen = lpPrevious;
}

ZQXGLBatch* ZQXGLBatch::For(const ZQX3DEnv* env) {
    // While a batch is flushing it is not offered, so nothing can be queued into the runs being
    // drawn.
    return lpOpen && env && lpOpen->lpEnv == env && !lpOpen->bFlushing ? lpOpen : nullptr;
}

void ZQXGLBatch::FlushPending() {
    if (lpOpen) lpOpen->Flush();
}

void ZQXGLBatch::MarkPending() {
    ZQXGL::lpBeforeCall = &ZQXGLBatch::FlushPending;
}

void ZQXGLBatch::RequestStyle(int style, int force) {
    // Only records the style. Pieces queued later carry it in their key, earlier ones keep theirs,
    // and Flush sets it at the end even if nothing was queued.
    if (!force && style == iStyle) return;
    iStyle = style;
    iStyleForce = force;
    bStyleDirty = true;
    MarkPending();
}

bool ZQXGLBatch::ModelView(GLfloat* m) const {
    if (ZQXGL::CurrentMatrixMode() != GL_MODELVIEW) return false;
    ZQXGL::GetFloatv(GL_MODELVIEW_MATRIX, m);
    // These four elements are the bottom row of a column-major matrix. Transform computes no w, so
    // a matrix with any other bottom row is turned down.
    return m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1;
}

// A filter reaches the texture only when a run is drawn, so iMagFilter can lag behind what was
// asked in this pass. iFilters keeps the latest request for each texture; a negative filter asks
// for that one, or for iMagFilter if there is none.
int ZQXGLBatch::ResolveFilter(ZQX3DTex* tex, int filter) {
    if (!tex) return filter;
    for (auto& asked : iFilters) {
        if (asked.first != tex) continue;
        if (filter >= 0) asked.second = filter;
        return asked.second;
    }
    if (filter < 0) return tex->iMagFilter;
    iFilters.emplace_back(tex, filter);
    return filter;
}

ZQXGLBatch::Run* ZQXGLBatch::RunFor(const Key& key, const Rect* rects, int count, int vertices) {
    // Looks back from the newest run. With runs A and B, a piece with A's key joins A only if
    // reordering is on and its boxes miss all of B's; otherwise it opens a third run and draws
    // after B.
    for (size_t i = iUsed; i-- > 0;) {
        Run& run = iRuns[i];
        if (run.iKey == key) {
            // Indices are 16-bit, which bounds a run's points. A full run of the same key ends the
            // search, since joining an older one would change the order.
            if (run.iVertices.size() / 3 + size_t(vertices) <= 65535) return &run;
            break;
        }
        if (!bReorder) break;
        bool overlaps = false;
        for (int k = 0; k < count && !overlaps; ++k) {
            const Rect& r = rects[k];
            for (const Rect& o : run.iRects)
                overlaps = overlaps || (r.x0 < o.x1 && o.x0 < r.x1 && r.y0 < o.y1 && o.y0 < r.y1);
        }
        if (overlaps) break; // it must draw after this run
    }
    if (iUsed == iRuns.size()) {
        if (iRuns.size() >= kFreeRuns && !ZQXMemBudget::Fits(kRunBytes)) {
            ZQXMemBudget::Refuse(kRunBytes);
            bRefused = true;
            return nullptr;
        }
        // Growing the array may move the runs, so a Run pointer holds only until the next RunFor.
        iRuns.emplace_back();
    }
    Run& run = iRuns[iUsed++];
    run.iKey = key;
    run.iPieces = 0;
    run.bMeshFirst = false;
    return &run;
}

void ZQXGLBatch::Add(Run& run, const GLfloat* m, const GLfixed* v, const GLfixed* t, const GLfixed* colour, int n) {
    ++run.iPieces;
    for (int i = 0; i < n; ++i) {
        const GLfixed* p = v + 3 * i;
        run.iVertices.insert(run.iVertices.end(), {GLfloat(Transform(m, 0, p)), GLfloat(Transform(m, 1, p)),
                                                   GLfloat(Transform(m, 2, p))});
        // Points without texture coordinates get zeros, so that all arrays stay equally long.
        run.iTexCoords.insert(run.iTexCoords.end(), {t ? t[2 * i] : 0, t ? t[2 * i + 1] : 0});
        // The colour is repeated for each point, so pieces of different colours can share a run.
        run.iColours.insert(run.iColours.end(), colour, colour + 4);
    }
}

namespace {

// The eye-space box of n points, widened by margin.
template <class R> R Bounds(const GLfloat* m, const GLfixed* v, int n, double margin) {
    R r{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < n; ++i) {
        const double x = Transform(m, 0, v + 3 * i), y = Transform(m, 1, v + 3 * i);
        r.x0 = x < r.x0 ? x : r.x0;
        r.y0 = y < r.y0 ? y : r.y0;
        r.x1 = x > r.x1 ? x : r.x1;
        r.y1 = y > r.y1 ? y : r.y1;
    }
    r.x0 -= margin;
    r.y0 -= margin;
    r.x1 += margin;
    r.y1 += margin;
    return r;
}

} // namespace

ZQXGLBatch::Key ZQXGLBatch::TrianglesKey(const State& state, bool textured) {
    // An untextured piece drops texture and filter from its key, so it can join others whatever
    // texture its state names.
    return Key{kTriangles,
               textured ? state.iTexture : 0u,
               textured ? state.lpTex : nullptr,
               textured ? ResolveFilter(state.lpTex, state.iFilter) : -1,
               kGLBatchOne,
               iStyle};
}

bool ZQXGLBatch::Quad(const State& state, const GLfixed* v, const GLfixed* t, const GLfixed* colour) {
    GLfloat m[16];
    return ModelView(m) && QuadAt(m, state, v, t, colour);
}

bool ZQXGLBatch::QuadAt(const GLfloat* m, const State& state, const GLfixed* v, const GLfixed* t,
                        const GLfixed* colour) {
    const Key key = TrianglesKey(state, t != nullptr);
    // The margin of one unit makes quads that merely touch count as overlapping, so they keep
    // their order.
    const Rect r = Bounds<Rect>(m, v, 4, 1.0);
    Run* run = RunFor(key, &r, 1, 4);
    if (!run) return false;
    // Must be read before Add grows the array. The second quad of a run has base 4 and gets the
    // triangles 4 5 6 and 4 6 7.
    const GLushort base = GLushort(run->iVertices.size() / 3);
    Add(*run, m, v, t, colour, 4);
    run->iIndices.insert(run->iIndices.end(), {base, GLushort(base + 1), GLushort(base + 2), base,
                                               GLushort(base + 2), GLushort(base + 3)});
    run->iRects.push_back(r);
    MarkPending();
    return true;
}

bool ZQXGLBatch::Mesh(const State& state, const GLfixed* v, const GLfixed* t, int n, const GLushort* indices,
                      int count, const GLfixed* colour) {
    GLfloat m[16];
    // Meshes store no boxes in iRects, so a reordering batch could not tell what overlaps them and
    // does not take them.
    if (bReorder || n <= 0 || n > 65535 || count <= 0 || !ModelView(m)) return false;
    Run* run = RunFor(TrianglesKey(state, t != nullptr), nullptr, 0, n);
    if (!run) return false;
    // The first mesh also keeps its matrix and untransformed points for DrawLoneMesh. Flush uses
    // them only if no second piece has joined.
    if (run->iPieces == 0) {
        run->bMeshFirst = true;
        std::copy(m, m + 16, run->iFirstMatrix);
        run->iFirstPoints.assign(v, v + 3 * n);
    }
    const GLushort base = GLushort(run->iVertices.size() / 3);
    Add(*run, m, v, t, colour, n);
    for (int i = 0; i < count; ++i)
        run->iIndices.push_back(GLushort(base + indices[i]));
    MarkPending();
    return true;
}

bool ZQXGLBatch::Lines(const State& state, const GLfixed* v, int n, bool closed, const GLfixed* colour) {
    GLfloat m[16];
    if (n < 2 || n > 1024 || !ModelView(m)) return false;
    const Key key{kLines, 0u, nullptr, -1, state.iLineWidth, iStyle};
    // Each segment covers a box of its own: an outline leaves its inside free.
    const double margin = state.iLineWidth / 131072.0 + 1.0;
    const int segments = closed ? n : n - 1;
    iSegments.clear();
    for (int i = 0; i < segments; ++i) {
        // The remainder closes the outline: with 4 points, segment 3 runs from point 3 back to
        // point 0. An open line stops after segment 2.
        const int j = (i + 1) % n;
        const GLfixed ends[6] = {v[3 * i], v[3 * i + 1], v[3 * i + 2], v[3 * j], v[3 * j + 1], v[3 * j + 2]};
        iSegments.push_back(Bounds<Rect>(m, ends, 2, margin));
    }
    Run* run = RunFor(key, iSegments.data(), segments, n);
    if (!run) return false;
    const GLushort base = GLushort(run->iVertices.size() / 3);
    Add(*run, m, v, nullptr, colour, n);
    for (int i = 0; i < segments; ++i)
        run->iIndices.insert(run->iIndices.end(), {GLushort(base + i), GLushort(base + (i + 1) % n)});
    run->iRects.insert(run->iRects.end(), iSegments.begin(), iSegments.end());
    MarkPending();
    return true;
}

void ZQXGLBatch::DrawLoneMesh(Run& run) {
    // Its own matrix, points and colour: taken through the matrix here, the
    // points could land a rounding away from where GL puts them.
    ZQXGL::LoadMatrixf(run.iFirstMatrix);
    // With the colour array off, GL takes the colour set next; one piece has the same colour at
    // all its points. The array and the identity matrix are put back for the runs that follow.
    ZQXGL::DisableClientState(GL_COLOR_ARRAY);
    ZQXGL::Color4x(run.iColours[0], run.iColours[1], run.iColours[2], run.iColours[3]);
    ZQXGL::VertexPointer(3, GL_FIXED, 0, run.iFirstPoints.data());
    ZQXGL::TexCoordPointer(2, GL_FIXED, 0, run.iTexCoords.data());
    ZQXGL::DrawElements(GL_TRIANGLES, GLsizei(run.iIndices.size()), GL_UNSIGNED_SHORT, run.iIndices.data());
    ZQXGL::EnableClientState(GL_COLOR_ARRAY);
    ZQXGL::LoadIdentity();
}

void ZQXGLBatch::Flush() {
    // Calls made below, such as SetFilter, come back here through FlushPending and must not start
    // the runs again.
    if (bFlushing) return;
    bFlushing = true;
    // Unhooked first, so that the GL calls below do not ask for another flush.
    ZQXGL::lpBeforeCall = nullptr;
    const bool drew = iUsed > 0;
    if (iUsed) {
        const GLfixed* now = ZQXGL::CurrentColour();
        // Copied by value, as DrawLoneMesh sets the current colour while the runs are drawn.
        const GLfixed colour[4] = {now[0], now[1], now[2], now[3]};
        GLfixed width = kGLBatchOne, savedWidth = -1;
        ZQXGL::EnableClientState(GL_VERTEX_ARRAY);
        ZQXGL::EnableClientState(GL_TEXTURE_COORD_ARRAY);
        ZQXGL::DisableClientState(GL_NORMAL_ARRAY);
        ZQXGL::EnableClientState(GL_COLOR_ARRAY);
        ZQXGL::PushMatrix(); // the pieces are in eye space already
        ZQXGL::LoadIdentity();
        for (size_t i = 0; i < iUsed; ++i) {
            Run& run = iRuns[i];
            const Key& key = run.iKey;
            if (lpEnv) {
                lpEnv->SetRenderStyle(key.iStyle, 0);
                lpEnv->SetTexture(key.iTexture != 0, key.iTexture);
            }
            // Comes after SetTexture because the filter goes to the bound texture.
            if (key.lpTex && key.iFilter >= 0) key.lpTex->SetFilter(key.iFilter);
            if (key.eKind == kLines && key.iLineWidth != width) {
                // The old width is read once, before the first change; -1 means there is nothing
                // to restore.
                if (savedWidth < 0) ZQXGL::GetFixedv(GL_LINE_WIDTH, &savedWidth);
                width = key.iLineWidth;
                ZQXGL::LineWidthx(width);
            }
            if (run.iPieces == 1 && run.bMeshFirst) {
                DrawLoneMesh(run);
            } else {
                ZQXGL::VertexPointer(3, GL_FLOAT, 0, run.iVertices.data());
                ZQXGL::TexCoordPointer(2, GL_FIXED, 0, run.iTexCoords.data());
                ZQXGL::ColorPointer(4, GL_FIXED, 0, run.iColours.data());
                ZQXGL::DrawElements(key.eKind == kLines ? GL_LINES : GL_TRIANGLES, GLsizei(run.iIndices.size()),
                                    GL_UNSIGNED_SHORT, run.iIndices.data());
            }
            run.iVertices.clear(); // capacity kept for the next pass
            run.iTexCoords.clear();
            run.iColours.clear();
            run.iIndices.clear();
            run.iRects.clear();
        }
        // The run objects stay in iRuns for reuse; RunFor resets their key, piece count and mesh
        // flag.
        iUsed = 0;
        bRefused = false;
        if (savedWidth >= 0) ZQXGL::LineWidthx(savedWidth);
        ZQXGL::PopMatrix();
        ZQXGL::DisableClientState(GL_COLOR_ARRAY);
        // GL leaves the current colour undefined after drawing with a colour array.
        ZQXGL::Color4x(colour[0], colour[1], colour[2], colour[3]);
    }
    // The style asked for last, whatever the runs left.
    if (lpEnv && (drew || bStyleDirty)) lpEnv->SetRenderStyle(iStyle, bStyleDirty ? iStyleForce : 0);
    bStyleDirty = false;
    bFlushing = false;
}
