/*
 * Gives the base geometry methods that do nothing and answer 0, and a plain object whose whole
 * placement is one matrix, iObjTM. Its rows 0, 1 and 2 are the x, y and z axes and row 3 is the
 * position, so each part accessor reads or writes one row while the matrix accessors copy all
 * four. The world forms go through the object forms and keep no state of their own.
 */
#include "ZQX3DObject.h"

int ZQXGeomObj::Render(void*) {
    return 0;
}

int ZQXGeomObj::RenderShadow(void*) {
    return 0;
}

int ZQXGeomObj::Update(int) {
    return 0;
}

int ZQXGeomObj::ColideTest(ZQColideChecker*) {
    return 0;
}

int ZQX3DObject::GetObjTM(ZQXFXMATRIX& out) {
    out = iObjTM;
    return 0;
}

int ZQX3DObject::SetObjTM(const ZQXFXMATRIX& tm) {
    iObjTM = tm;
    return 0;
}

int ZQX3DObject::GetObjPos(ZQXFXVECTOR& out) {
    out = Row(iObjTM, 3);
    return 0;
}

// Only row 3 changes, so the axes stay as they were; the int argument has no effect here.
int ZQX3DObject::SetObjPos(const ZQXFXVECTOR& v, int) {
    SetRow(iObjTM, 3, v);
    return 0;
}

int ZQX3DObject::GetObjXAxis(ZQXFXVECTOR& out) {
    out = Row(iObjTM, 0);
    return 0;
}

// The vector goes in as given: no step here normalises it or squares it to the other axes.
int ZQX3DObject::SetObjXAxis(const ZQXFXVECTOR& v, int) {
    SetRow(iObjTM, 0, v);
    return 0;
}

int ZQX3DObject::GetObjYAxis(ZQXFXVECTOR& out) {
    out = Row(iObjTM, 1);
    return 0;
}

int ZQX3DObject::SetObjYAxis(const ZQXFXVECTOR& v, int) {
    SetRow(iObjTM, 1, v);
    return 0;
}

int ZQX3DObject::GetObjZAxis(ZQXFXVECTOR& out) {
    out = Row(iObjTM, 2);
    return 0;
}

int ZQX3DObject::SetObjZAxis(const ZQXFXVECTOR& v, int) {
    SetRow(iObjTM, 2, v);
    return 0;
}

// A plain object lives in the world frame: the world forms are the object
// forms.
int ZQX3DObject::GetWorldTM(ZQXFXMATRIX& out) {
    return GetObjTM(out);
}

// The int stops here, while the world setters below hand theirs on.
int ZQX3DObject::SetWorldTM(const ZQXFXMATRIX& tm, int) {
    return SetObjTM(tm);
}

int ZQX3DObject::GetWorldPos(ZQXFXVECTOR& out) {
    return GetObjPos(out);
}

int ZQX3DObject::SetWorldPos(const ZQXFXVECTOR& v, int transform) {
    return SetObjPos(v, transform);
}

int ZQX3DObject::GetWorldXAxis(ZQXFXVECTOR& out) {
    return GetObjXAxis(out);
}

int ZQX3DObject::SetWorldXAxis(const ZQXFXVECTOR& v, int transform) {
    return SetObjXAxis(v, transform);
}

int ZQX3DObject::GetWorldYAxis(ZQXFXVECTOR& out) {
    return GetObjYAxis(out);
}

int ZQX3DObject::SetWorldYAxis(const ZQXFXVECTOR& v, int transform) {
    return SetObjYAxis(v, transform);
}

int ZQX3DObject::GetWorldZAxis(ZQXFXVECTOR& out) {
    return GetObjZAxis(out);
}

int ZQX3DObject::SetWorldZAxis(const ZQXFXVECTOR& v, int transform) {
    return SetObjZAxis(v, transform);
}
