// One polygon of the walls: loading, point edits, edge info and the
// crossing, distance and grid tests.
#include "ZQXSGamePolygon.h"

#include <js/Array.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ZQX3DJSHandler.h"
#include "ZQXFxOps.h"
#include "ZQXGround.h"
#include "ZQXJSConvert.h"
#include "ZQXJSHelper.h"
#include "ZQXS3DGame.h"
#include "ZQXSGameKit.h"
#include "ZQXSGamePolygonMath.h"
#include "ZQXSGamePolygonSys.h"

namespace {

// Reads one colour component into its byte of word.
void ReadComponent(JSContext* cx, JS::HandleObject desc, const char* key, int shift, uint32_t& word) {
    // Starting from the byte already in word means a read that leaves v alone writes the old
    // component back.
    int v = int((word >> shift) & 0xFF);
    zqxGetInt32Property(cx, desc, ZQXString(key), v);
    // The clamp keeps a value out of its neighbours' bytes: 300 at shift 8 becomes 255 and sets
    // only 0xFF00.
    word = (word & ~(0xFFu << shift)) | (uint32_t(ZQXFx::Clamp(v, 0, 255)) << shift);
}

// The sums are taken in 64 bits and then saturated, so 2000000000 + 2000000000 stops at 2147483647
// instead of wrapping to a negative coordinate.
ZQXFXVECTOR SGamePolygonAdd(const ZQXFXVECTOR& a, const ZQXFXVECTOR& b) {
    return {zqxpoly::Sat(int64_t(a.x) + b.x), zqxpoly::Sat(int64_t(a.y) + b.y),
            zqxpoly::Sat(int64_t(a.z) + b.z)};
}

} // namespace

ZQXSGamePolygon::ZQXSGamePolygon(ZQXSGamePolygonSys* owner) : lpOwner(owner) {}

ZQXSGamePolygon::~ZQXSGamePolygon() = default;

// A depth of 0 or less becomes 1, a single straight segment. The upper limit matters to drawing
// too: the number of segments doubles with each step of depth, and Render reserves room for one
// edge at kMaxFlashDepth.
int ZQXSGamePolygon::ClampFlashDepth(int depth) {
    return depth < 1 ? 1 : depth > kMaxFlashDepth ? kMaxFlashDepth : depth;
}

// ---- Loading ----

// Scripts the description reaches (getters) may call back into the walls
// or drop the world: the owner is held meanwhile, so nothing deletes this
// polygon before the load ends (a dropped owner goes, with this polygon,
// once the last hold ends).
int ZQXSGamePolygon::ApplyFrom(JSContext* cx, JS::HandleObject desc) {
    if (!cx || !desc) return 0;
    // Without an owner there is no load count to hold, so the description is read directly.
    if (!lpOwner) return Load(cx, desc);
    // When this scope ends it may delete the owner and this polygon with it, so nothing may touch
    // a member after Load has returned.
    ZQXSGamePolygonSys::BusyScope busy(lpOwner);
    return Load(cx, desc);
}

int ZQXSGamePolygon::Load(JSContext* cx, JS::HandleObject desc) {
    zqxGetStringProperty(cx, desc, ZQXString("name"), sName);
    zqxGetInt32Property(cx, desc, ZQXString("flags"), iFlags);
    zqxGetInt32Property(cx, desc, ZQXString("id"), iID);
    zqxGetInt32Property(cx, desc, ZQXString("group"), iGroup);
    zqxGetInt32Property(cx, desc, ZQXString("closed"), iClosed);
    // The colour is gathered in a local and stored only at the end of the load. Red sits in the
    // lowest byte, which a little-endian machine puts first in memory, the order in which Render
    // hands the words to GL as four bytes.
    uint32_t colour = dwColor;
    ReadComponent(cx, desc, "color_r", 0, colour);
    ReadComponent(cx, desc, "color_g", 8, colour);
    ReadComponent(cx, desc, "color_b", 16, colour);
    ReadComponent(cx, desc, "color_a", 24, colour);
    zqxGetInt32Property(cx, desc, ZQXString("flash_deep"), iFlashDepth);
    iFlashDepth = ClampFlashDepth(iFlashDepth);
    zqxGetFixedProperty(cx, desc, ZQXString("flash_size"), iFlashSize);
    zqxGetFixedProperty(cx, desc, ZQXString("colide_factor"), iColideFactor);
    zqxGetInt32Property(cx, desc, ZQXString("cld_bounce"), iBounce);
    // Cleared before reading, so a reload without "pos" starts from the origin and not from the
    // previous base.
    iBasePos = {0, 0, 0};
    zqxGameVectorProperty(cx, desc, "pos", iBasePos);
    int result = 0;
    JS::RootedObject points(cx, zqxGameObjectProperty(cx, desc, "points"));
    uint32_t n = 0;
    bool isArray = false;
    if (points && !JS::IsArrayObject(cx, points, &isArray)) zqxJSReportPending(cx);
    if (isArray) zqxJSListLength(cx, points, n);
    // Over the limit, the list is not read at all: earlier points stay, the other fields are still
    // applied, and the caller gets kTooManyPoints.
    if (isArray && n > uint32_t(kMaxPoints)) {
        const std::string message = "polygon with " + std::to_string(n) + " points (at most " +
                                    std::to_string(kMaxPoints) + "): none loaded";
        zqxJSReportLine(cx, ZQXJSLine::kRefusal, ZQXString(message.c_str()));
        result = kTooManyPoints;
    } else if (isArray && n > 0) {
        // This must come after the flags, "closed" and "pos" are read, because placing the points
        // and building the edge info use all three.
        ReadPoints(cx, points, int(n));
    }
    JS::RootedValue exinfos(cx);
    if (!JS_GetProperty(cx, desc, "exinfos", &exinfos)) zqxJSReportPending(cx);
    // The value is not interpreted here, only passed on to the polygon's own script object; null
    // or undefined leaves that object as it is.
    if (!exinfos.isNullOrUndefined()) {
        JS::RootedObject obj(cx, GetJSObject(1));
        if (obj && !JS_SetProperty(cx, obj, "exinfos", exinfos)) zqxJSReportPending(cx);
    }
    // The number of stamps follows from the edge count, so this waits until the points are in.
    if (iFlags & (DRAWASLINE | DRAWASFLASH)) EnsureStamps();
    dwColor = colour;
    return result;
}

// "points" replaces the points: a polygon loaded twice holds the second
// list only.
void ZQXSGamePolygon::ReadPoints(JSContext* cx, JS::HandleObject points, int n) {
    // Points are gathered here first and replace iPoints only once the whole run has succeeded.
    ZQXTArray<ZQXFXVECTOR> read;
    bool boxed = false;
    JS::RootedObject point(cx);
    bool kept = true;
    const bool whole = zqxJSEachElement(cx, points, {"points", uint32_t(n)}, [&](uint32_t, JS::HandleValue element) {
        ZQXFXVECTOR offset = {0, 0, 0};
        if (element.isObject()) {
            point = &element.toObject();
            zqxGameVectorProperty(cx, point, "pos", offset);
        }
        // Point positions are offsets from the base: base x 65536 (1.0) with offset 32768 (0.5)
        // gives 98304 (1.5). An element that is not an object has offset zero and lands on the
        // base itself.
        const ZQXFXVECTOR p = SGamePolygonAdd(iBasePos, offset);
        if (read.TryAddItem(p) < 0) return kept = zqxJSListRefused("points", uint32_t(read.Num()));
        if (!element.isObject()) return true;
        // The first object point starts the box, so the origin is not drawn into it by accident.
        if (!boxed) {
            iBoxMin = iBoxMax = p;
            boxed = true;
            return true;
        }
        iBoxMin = {std::min(iBoxMin.x, p.x), std::min(iBoxMin.y, p.y), std::min(iBoxMin.z, p.z)};
        iBoxMax = {std::max(iBoxMax.x, p.x), std::max(iBoxMax.y, p.y), std::max(iBoxMax.z, p.z)};
        return true;
    });
    // A stopped run's points, or a list refused for want of memory, are not
    // the page's: the wall keeps its own.
    if (!whole || !kept) return;
    iPoints = read;
    // Looked up only after the points are read: a getter may have dropped the world meanwhile, and
    // Drop clears lpEnv.
    ZQXGround* ground = lpOwner && lpOwner->lpEnv ? lpOwner->lpEnv->GetGround() : nullptr;
    if ((iFlags & GROUNDZ) && ground)
        for (int i = 0; i < iPoints.Num(); ++i)
            iPoints[i].z = zqxpoly::Sat(int64_t(ground->GetZ(iPoints[i])) + iPoints[i].z);
    if (iFlags & EDGEINFO) BuildEdgeInfo();
}

// ---- Points ----

int ZQXSGamePolygon::EdgeCount() const {
    const int n = iPoints.Num();
    if (n == 0) return 0;
    // Four points make 4 edges when closed and 3 when open. A single point makes one edge of
    // length 0 when closed and none when open.
    return iClosed ? n : n - 1;
}

int ZQXSGamePolygon::GetPoint(int i, ZQXFXVECTOR& out) const {
    // A bad index answers -1 and leaves out as the caller set it.
    if (i < 0 || i >= iPoints.Num()) return -1;
    out = iPoints[i];
    return 0;
}

int ZQXSGamePolygon::SetPoint(int i, ZQXFXVECTOR& p) {
    if (i < 0 || i >= iPoints.Num()) return -1;
    iPoints[i] = p;
    // Moving a point changes the edges on both sides of it and the corner normals around them, so
    // the whole edge info is built again.
    if (iFlags & EDGEINFO) BuildEdgeInfo();
    p = iPoints[i];
    return 0;
}

// Only the point list grows here. Edge info stays as last built until BuildEdgeInfo runs, and
// HasInfo keeps the tests off edges that have none yet.
int ZQXSGamePolygon::AddPoint(const ZQXFXVECTOR& p) {
    if (iPoints.Num() >= kMaxPoints) return kTooManyPoints;
    iPoints.AddItem(p);
    return 0;
}

int ZQXSGamePolygon::InsertPoint(int i, const ZQXFXVECTOR& p) {
    // The index must name an existing point, so i equal to the count is refused; adding at the end
    // is AddPoint's work.
    if (i < 0 || i >= iPoints.Num()) return -1;
    if (iPoints.Num() >= kMaxPoints) return kTooManyPoints;
    iPoints.InsertItem(i, p);
    return 0;
}

void ZQXSGamePolygon::EnsureStamps() {
    // One stamp per edge holds the last drawing pass that used it, which lets Render draw an edge
    // once although several cells list it. The list only grows, so stamps beyond the present edges
    // may remain.
    const int need = EdgeCount();
    if (iStamps.Num() < need) iStamps.Add(need - iStamps.Num());
}

// ---- Edge info ----

int ZQXSGamePolygon::BuildEdgeInfo(int edge) {
    // The info list can be shorter than the edge count when points were added since the last
    // build, hence the third test.
    if (edge < 0 || edge >= EdgeCount() || edge >= iEdgeInfo.Num()) return -1;
    const ZQXFXVECTOR& a = iPoints[edge];
    const ZQXFXVECTOR& b = iPoints[NextPoint(edge)];
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int64_t length = zqxGameSqrt64(zqxpoly::Sq(dx) + zqxpoly::Sq(dy));
    // Two equal points give an edge of length 0 and no direction.
    if (length == 0) {
        // With a zero direction BallVsEdge projects to 0 and so measures the plain distance to the
        // point.
        iEdgeInfo[edge] = {0, 0, 0};
        return 0;
    }
    // Stored as unit direction in x and y, with the length in z. From (0, 0) to (3.0, 4.0) the
    // length is 327680 (5.0) and the entry is {39321, 52428, 327680}.
    iEdgeInfo[edge] = {zqxpoly::Sat((dx * zqxpoly::kOne) / length),
                       zqxpoly::Sat((dy * zqxpoly::kOne) / length), zqxpoly::Sat(length)};
    return 0;
}

ZQXFXVECTOR ZQXSGamePolygon::EdgeNormal(int edge) const {
    if (edge < 0 || edge >= iEdgeInfo.Num()) return {0, 0, 0};
    // The direction turned a quarter turn: an edge along +x, (65536, 0), has the normal (0,
    // 65536). Which side is outward therefore depends on the order of the points.
    return {-iEdgeInfo[edge].y, iEdgeInfo[edge].x, 0};
}

// Where the two edges meeting at a point nearly reverse, their normals
// cancel: the point is a spike's tip and the incoming edge's direction
// points away from it. A point with no usable edge takes (1.0, 0, 0).
int ZQXSGamePolygon::BuildEdgeInfo() {
    const int edges = EdgeCount(), n = iPoints.Num();
    iEdgeInfo.Remove(0, iEdgeInfo.Num());
    iCornerNormals.Remove(0, iCornerNormals.Num());
    iEdgeInfo.Add(edges);
    iCornerNormals.Add(n);
    // All edges are done before the corners, since a corner reads the edges on both sides of it.
    for (int e = 0; e < edges; ++e)
        BuildEdgeInfo(e);
    for (int i = 0; i < n; ++i) {
        // In an open polygon the first point has no incoming edge and the last no outgoing one; a
        // closed one wraps from the first point back to the last edge.
        const int in = i > 0 ? i - 1 : (iClosed ? edges - 1 : -1);
        const int out = i < edges ? i : -1;
        int64_t sx = 0, sy = 0;
        for (int e : {in, out})
            if (e >= 0) {
                const ZQXFXVECTOR en = EdgeNormal(e);
                sx += en.x;
                sy += en.y;
            }
        ZQXFXVECTOR normal = {zqxpoly::kOne, 0, 0};
        // This measures how far the two normals agree. For edges along +x then +y they are (0,
        // 1.0) and (-1.0, 0), half is 65536, and the corner normal comes out near (-0.707, 0.707).
        const int64_t half = std::llabs(sx / 2) + std::llabs(sy / 2);
        if (half > 512) {
            const int64_t length = zqxGameSqrt64(zqxpoly::Sq(sx) + zqxpoly::Sq(sy));
            normal = {zqxpoly::Sat((sx * zqxpoly::kOne) / length),
                      zqxpoly::Sat((sy * zqxpoly::kOne) / length), 0};
        } else if (in >= 0 && (iEdgeInfo[in].x || iEdgeInfo[in].y)) {
            normal = {iEdgeInfo[in].x, iEdgeInfo[in].y, 0};
        }
        iCornerNormals[i] = normal;
    }
    return 0;
}

ZQXFXVECTOR ZQXSGamePolygon::CornerNormal(int i, int edge) const {
    // A point with no corner entry, such as one added since the last build, takes the normal of
    // the given edge.
    return i >= 0 && i < iCornerNormals.Num() ? iCornerNormals[i] : EdgeNormal(edge);
}

bool ZQXSGamePolygon::HasInfo(int edge) const {
    return edge >= 0 && edge < EdgeCount() && edge < iEdgeInfo.Num();
}

int ZQXSGamePolygon::InGroup(int mask) const {
    // Groups from 32 up share bit 31, because shifting a 32-bit word by 32 or more is undefined.
    // Group 3 is in mask 8; group 40 needs the top bit.
    const int g = iGroup & 0xFF;
    return (uint32_t(mask) >> (g >= 32 ? 31 : g)) & 1u;
}

// ---- Tests ----

int ZQXSGamePolygon::GetEdgeInCode(int edge, const ZQXFXVECTOR& p) const {
    // One step of the even-odd test: 1 when a ray from p towards +x meets the edge. An open
    // polygon has no inside, so it answers 0.
    if (!iClosed || edge < 0 || edge >= EdgeCount()) return 0;
    const ZQXFXVECTOR& a = iPoints[edge];
    const ZQXFXVECTOR& b = iPoints[NextPoint(edge)];
    if (a.y == b.y) return p.y == a.y && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) ? 1 : 0;
    const ZQXFXVECTOR& low = a.y < b.y ? a : b;
    const ZQXFXVECTOR& up = a.y < b.y ? b : a;
    // The lower end counts and the upper does not, so a ray through a point joining a rising pair
    // of edges is counted once, not twice.
    if (p.y < low.y || p.y >= up.y) return 0;
    if (p.y == low.y) return p.x < low.x ? 1 : 0;
    // t is the 16.16 share of the edge's height below p. For (0, 0) to (2.0, 4.0) and p at (0.5,
    // 1.0), t is 16384, the edge is at x 32768 there, and p counts as on its left.
    const int64_t t = ((int64_t(p.y) - low.y) * zqxpoly::kOne) / (int64_t(up.y) - low.y);
    return int64_t(p.x) - low.x <= (t * (int64_t(up.x) - low.x)) >> 16 ? 1 : 0;
}

int ZQXSGamePolygon::IsPosIn(const ZQXFXVECTOR& p) const {
    int crossings = 0;
    for (int e = 0; e < EdgeCount(); ++e)
        crossings += GetEdgeInCode(e, p);
    // An odd count is inside: from the middle of a square the ray meets one side, from a place
    // left of it two.
    return crossings & 1;
}

// Answers 1 beside the edge, -1 near its start, -2 near its end and 0 out of reach; GridColideTest
// picks its normal by this code. dist2 is the squared reach in 16.16.
int ZQXSGamePolygon::BallVsEdge(int edge, const ZQXFXVECTOR& p, int dist2) const {
    if (!(iFlags & EDGEINFO) || !HasInfo(edge)) return 0;
    const ZQXFXVECTOR& a = iPoints[edge];
    const ZQXFXVECTOR& info = iEdgeInfo[edge];
    const int64_t dx = int64_t(p.x) - a.x, dy = int64_t(p.y) - a.y;
    const int64_t t = ((dx * info.x) >> 16) + ((dy * info.y) >> 16);
    if (t < 0) return zqxpoly::Sq(dx) + zqxpoly::Sq(dy) <= dist2 ? -1 : 0;
    // The squared distance to the line, by Pythagoras. For an edge from (0, 0) to (10.0, 0) and p
    // at (3.0, 2.0), 13.0 - 9.0 leaves 4.0, a hit when dist2 is at least 262144.
    if (t <= info.z) return zqxpoly::Sq(dx) + zqxpoly::Sq(dy) - zqxpoly::Sq(t) <= dist2 ? 1 : 0;
    const ZQXFXVECTOR& b = iPoints[NextPoint(edge)];
    const int64_t ex = int64_t(p.x) - b.x, ey = int64_t(p.y) - b.y;
    return zqxpoly::Sq(ex) + zqxpoly::Sq(ey) <= dist2 ? -2 : 0;
}

int ZQXSGamePolygon::PosTest(const ZQXFXVECTOR& p, int dist2) const {
    // Either corner code is nonzero and counts as a touch too. Without edge info this loop finds
    // nothing and the inside test alone decides.
    for (int e = 0; e < EdgeCount(); ++e)
        if (BallVsEdge(e, p, dist2)) return 1;
    return IsPosIn(p);
}

int ZQXSGamePolygon::MoveTest(const ZQXFXVECTOR& from, const ZQXFXVECTOR& to, int dist2, ZQXFXVECTOR& normal) const {
    // An edge counts only if it is out of reach at from and within reach at to, so moving away is
    // never a hit. The path between is not tested, and the first such edge in order wins, not the
    // nearest.
    for (int e = 0; e < EdgeCount(); ++e)
        if (BallVsEdge(e, to, dist2) && !BallVsEdge(e, from, dist2)) {
            normal = EdgeNormal(e);
            return 1;
        }
    return 0;
}

int ZQXSGamePolygon::EdgeInGrid(int edge, int x, int y, int w, int h) const {
    if (edge < 0 || edge >= EdgeCount()) return 0;
    const ZQXFXVECTOR& a = iPoints[edge];
    const ZQXFXVECTOR& b = iPoints[NextPoint(edge)];
    // The far sides are computed in 64 bits, since x + w may pass the int range. Borders belong to
    // the cell, so an edge lying on a shared border meets both cells.
    const int64_t left = x, right = int64_t(x) + w, bottom = y, top = int64_t(y) + h;
    auto code = [&](const ZQXFXVECTOR& p) {
        return (p.x < left ? 1 : 0) | (p.y < bottom ? 2 : 0) | (p.x > right ? 4 : 0) | (p.y > top ? 8 : 0);
    };
    const int ca = code(a), cb = code(b);
    if (ca == 0 || cb == 0) return 1;
    // A shared bit means both ends lie beyond the same side, so the edge cannot reach the cell.
    if (ca & cb) return 0;
    const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
    const int both = ca ^ cb;
    // A side in the exclusive-or lies between the two ends along its axis,
    // so the extent divided by is never 0.
    for (int bit : {1, 2, 4, 8}) {
        if (!(both & bit)) continue;
        if (bit == 1 || bit == 4) {
            const int64_t side = bit == 1 ? left : right;
            // Where the edge crosses this side. For a cell from 0 to 1.0 and an edge from (-1.0,
            // -0.5) to (3.0, 1.5), the left side is a quarter of the way along and the edge is at
            // y 0 there, a hit.
            const int64_t at = a.y + ((((side - a.x) * zqxpoly::kOne) / dx) * dy >> 16);
            if (at >= bottom && at <= top) return 1;
        } else {
            const int64_t side = bit == 2 ? bottom : top;
            const int64_t at = a.x + ((((side - a.y) * zqxpoly::kOne) / dy) * dx >> 16);
            if (at >= left && at <= right) return 1;
        }
    }
    return 0;
}
