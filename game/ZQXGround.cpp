#include "ZQXGround.h"

JSObject* ZQXGround::GetJSObject(int) {
    return nullptr;
}

int ZQXGround::ApplyFrom(JSContext*, JS::HandleObject) {
    return -1;
}

int ZQXGround::GetZ(const ZQXFXVECTOR&) {
    return 0;
}

void ZQXGround::GetN(const ZQXFXVECTOR&, ZQXFXVECTOR& n) {
    n = {0, 0, 65536};
}

int ZQXGround::GetAttrib(const ZQXFXVECTOR&, int) {
    return 0;
}

int ZQXGround::GetGroundSize() {
    return 0;
}

int ZQXGround::SetHotPos(const ZQXFXVECTOR&) {
    return 0;
}

int ZQXGround::PostRender(void*) {
    return 0;
}

int ZQXGround::BeginScene() {
    return 0;
}

int ZQXGround::EndScene() {
    return 0;
}

int ZQXGround::AddMark(const ZQXFXVECTOR&, int) {
    return 0;
}

int ZQXGround::AddMark(ZQX3DNode*, int) {
    return 0;
}

int ZQXGround::RemoveMark(ZQXGroundMark*) {
    return 0;
}

JSObject* ZQXGround::GetColideResultJSObj() {
    return GetJSObject(1);
}
