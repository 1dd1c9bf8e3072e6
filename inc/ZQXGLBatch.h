#pragma once
#include <GLES/gl.h>

#include <cstddef>
#include <vector>

class ZQX3DEnv;
class ZQX3DTex;

// Draws of a HUD pass, of a 3D layer's scene or of its render list,
// gathered into as few GL draws as their state allows. While a pass is open
// (Scope), HUD items, flat particles and the unlit meshes of the scene hand
// their quads, lines and triangles here instead of drawing them; each is
// taken through the current (or its own) model-view
// matrix at once, so only what it draws with (texture, filter, render
// style, line width) keys it. A run of one state becomes one draw. Any
// other ZQXGL call, a texture bind or a style change of the environment
// draws everything queued first, so GL sees the state it would have seen.
//
// Under the HUD's orthographic projection a piece may also join an earlier
// run of its state when nothing queued after that run overlaps it (pieces
// that do not overlap draw the same pixels in either order); where pieces
// overlap their order is kept. Engine thread only.
class ZQXGLBatch {
public:
    // What a piece draws with. iTexture 0 draws untextured. lpTex, when
    // given, is the texture whose filter iFilter sets (-1: the filter it
    // has, or the one the last piece of this pass asked of it).
    struct State {
        unsigned int iTexture = 0;
        ZQX3DTex* lpTex = nullptr;
        int iFilter = -1;
        GLfixed iLineWidth = 65536; // lines only
    };

    // Opens the batch of env's HUD pass, drawn when the scope ends. reorder:
    // the pass projects orthographically (pieces may join earlier runs).
    class Scope {
    public:
        Scope(ZQX3DEnv* env, bool reorder);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ZQXGLBatch* lpPrevious;
    };

    // The open batch drawing for env, or null: draw directly.
    static ZQXGLBatch* For(const ZQX3DEnv* env);
    // Draws whatever is queued (nothing when no batch is open).
    static void FlushPending();

    // Queues a fan of four corners (x, y, z each, 16.16) with texture
    // coordinates (u, v each; null for untextured) in colour (r, g, b, a,
    // 16.16). False, with nothing queued, when the model-view matrix is not
    // affine or is not the current one: draw directly then.
    bool Quad(const State& state, const GLfixed* v, const GLfixed* t, const GLfixed* colour);
    // A piece was refused since the last flush because a new run would not
    // fit the memory budget (RunFor): what the caller would queue next is
    // better left undrawn than drawn piece by piece.
    bool Refused() const { return bRefused; }
    // The same through the model-view matrix m (column-major, affine) the
    // caller would have loaded for it, so that a piece needs no matrix call
    // of its own (particles, each at its own place). False, with nothing
    // queued, when a new run would not fit the memory budget.
    bool QuadAt(const GLfloat* m, const State& state, const GLfixed* v, const GLfixed* t,
                const GLfixed* colour);
    // Queues the triangles of a mesh: n points (x, y, z each, 16.16), their
    // texture coordinates (u, v each; null for untextured), count indices
    // into them, every point in colour (r, g, b, a, 16.16), taken through
    // the current model-view matrix. Only in a batch that keeps the order
    // of its pieces (a scene's, drawn under the depth test): false, with
    // nothing queued, in a reordering one, for more points than a draw
    // indexes, or when the matrix is not affine or not the current one.
    bool Mesh(const State& state, const GLfixed* v, const GLfixed* t, int n, const GLushort* indices, int count,
              const GLfixed* colour);
    // Queues a line strip of n points (x, y, z each), closed back to the
    // first point when closed. False as Quad.
    bool Lines(const State& state, const GLfixed* v, int n, bool closed, const GLfixed* colour);
    // The render style the following pieces draw with; GL gets it when they
    // are drawn, or before any other GL call.
    void RequestStyle(int style, int force);

private:
    enum Kind { kTriangles, kLines };
    struct Rect {
        double x0, y0, x1, y1;
    };
    struct Key {
        Kind eKind;
        unsigned int iTexture;
        ZQX3DTex* lpTex;
        int iFilter;
        GLfixed iLineWidth;
        int iStyle;
        bool operator==(const Key& o) const {
            return eKind == o.eKind && iTexture == o.iTexture && lpTex == o.lpTex && iFilter == o.iFilter &&
                   iLineWidth == o.iLineWidth && iStyle == o.iStyle;
        }
    };
    // One future draw; its storage stays from pass to pass.
    struct Run {
        Key iKey{};
        std::vector<GLfloat> iVertices;  // x, y, z in eye space
        std::vector<GLfixed> iTexCoords; // u, v
        std::vector<GLfixed> iColours;   // r, g, b, a
        std::vector<GLushort> iIndices;
        std::vector<Rect> iRects; // what each piece covers, in eye units
        int iPieces = 0;
        // A mesh that came first: its model-view matrix and its points as
        // given. Left alone in its run, it draws from them, as it would have
        // drawn on its own, to the bit.
        bool bMeshFirst = false;
        GLfloat iFirstMatrix[16] = {};
        std::vector<GLfixed> iFirstPoints;
    };

    explicit ZQXGLBatch(ZQX3DEnv* env, bool reorder) : lpEnv(env), bReorder(reorder) {}
    // The current model-view matrix, false when it is not affine. Read in
    // floating point: pieces land where GL would have put them.
    bool ModelView(GLfloat* m) const;
    int ResolveFilter(ZQX3DTex* tex, int filter);
    // The key of triangles drawn with state (untextured unless textured).
    Key TrianglesKey(const State& state, bool textured);
    // The run a piece of key covering the count boxes at rects joins: the
    // latest of its key that no later run overlapping it follows, else a
    // new one. Runs past the first few are admitted against the memory
    // budget (a page's thousands of texts would queue gigabytes): null, the
    // refusal counted against the page, when one does not fit.
    Run* RunFor(const Key& key, const Rect* rects, int count, int vertices);
    void Add(Run& run, const GLfloat* m, const GLfixed* v, const GLfixed* t, const GLfixed* colour, int n);
    void MarkPending();
    void Flush();
    // Draws a run that holds one mesh alone as the mesh draws by itself.
    void DrawLoneMesh(Run& run);
    void ApplyStyle(int style, int force);

    ZQX3DEnv* lpEnv;
    bool bReorder;
    bool bFlushing = false;
    bool bRefused = false; // see Refused
    int iStyle = -1;      // requested: what the pieces queued next draw with
    int iStyleForce = 0;  // the request was forced
    bool bStyleDirty = false;
    std::vector<Run> iRuns; // iRuns[0 .. iUsed) queued, in drawing order
    size_t iUsed = 0;
    std::vector<std::pair<ZQX3DTex*, int>> iFilters; // filters asked of textures this pass
    std::vector<Rect> iSegments;                      // scratch: the boxes of a line strip's segments
    static ZQXGLBatch* lpOpen;
};
