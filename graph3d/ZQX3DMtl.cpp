/*
 * Holds a material's colours, blending and texture, and puts them into the render environment when
 * something is drawn with it. LoadFmStream reads a record and passes the texture name to
 * SetTexURL, which checks and resolves it and asks the environment's resource library for it;
 * OnResLoad later takes the texture from the answered stub. Active sets style, texture and light,
 * and RestoreLight must follow it to put the layer's light back. A material read without an
 * environment keeps its request in bTexWanted until AttachEnv.
 */
#include "ZQX3DMtl.h"

#include <vector>

#include "ZQX3DEnv.h"
#include "ZQX3DLayerHost.h"
#include "ZQX3DResLib.h"
#include "ZQX3DTex.h"
#include "ZQXRef.h"
#include "ZQXStream.h"
#include "ZQXTextKit.h"

namespace {

// The units of s as 8-bit text (names are compared by their ASCII parts).
std::string Ascii(const ZQXString& s) {
    std::string out;
    const unsigned short* u = *s;
    for (int i = 0; u && i < s.Len(); ++i)
        out += u[i] < 0x80 ? char(u[i]) : '?';
    return out;
}

bool IsWeb(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// Whether a model from base may name the texture name: anything from the
// device's own stores; from the web only web URLs and names that stay in
// the model's folder.
bool MayName(const ZQXString& base, const ZQXString& name) {
    if (!IsWeb(Ascii(base))) return true;
    const std::string n = Ascii(name);
    if (n.find("://") != std::string::npos) return IsWeb(n);
    if (!n.empty() && (n[0] == '/' || n[0] == '\\')) return false;
    // Folders below the base: "a/../b.png" goes 1, 0, 1 and passes, while "a/../../b.png" goes 1,
    // 0, -1 and is refused. Empty segments and "." do not count.
    int depth = 0;
    size_t start = 0;
    while (start <= n.size()) {
        size_t end = n.find_first_of("/\\?#", start);
        const bool last = end == std::string::npos || n[end] == '?' || n[end] == '#';
        const std::string seg = n.substr(start, (end == std::string::npos ? n.size() : end) - start);
        if (seg == "..") {
            if (--depth < 0) return false;
        } else if (!seg.empty() && seg != ".") {
            ++depth;
        }
        if (last) break;
        start = end + 1;
    }
    return true;
}

// 0xAARRGGBB as 16.16 red, green, blue, alpha: (byte << 8) | 0xFF.
void ReadColour(ZQXStream* s, int* out) {
    const unsigned int c = static_cast<unsigned int>(s->ReadInt());
    // The order of out is red, green, blue, alpha, so 0x80FF4000 gives 0xFFFF, 0x40FF, 0x00FF,
    // 0x80FF; a zero byte still comes out as 255.
    const int shifts[4] = {16, 8, 0, 24};
    for (int k = 0; k < 4; ++k)
        out[k] = int(((c >> shifts[k]) & 0xFF) << 8 | 0xFF);
}

int Copy4(int* to, const int* from) {
    for (int k = 0; k < 4; ++k)
        to[k] = from[k];
    return 0;
}

int Set4(int* to, int r, int g, int b, int a) {
    const int v[4] = {r, g, b, a};
    return Copy4(to, v);
}

} // namespace

ZQX3DMtl* ZQX3DMtl::Create(ZQX3DEnv* env) {
    return new ZQX3DMtl(env);
}

ZQX3DMtl::~ZQX3DMtl() {
    DropRequest();
}

void ZQX3DMtl::Free() {
    DropRequest();
    iTexURL.Empty();
    iJSObj.Reset();
}

void ZQX3DMtl::DropRequest() {
    lpTexture = nullptr;
    zqxDropResRequest(lpTexStub, this, lpEnv ? lpEnv->lpResLib : nullptr);
}

int ZQX3DMtl::LoadFmStream(ZQXStream* stream, const ZQXString& base) {
    // Flags only switch things on: a clear bit leaves the field as it was. With both blend bits
    // set, 0x40000 wins.
    const int flags = stream->ReadInt();
    if (flags & 0x10000) iDoubleFace = 1;
    if (flags & 0x40000)
        iBlend = 2;
    else if (flags & 0x20000)
        iBlend = 1;
    // The light needs its own bit and a nonzero low half: 0x80001 turns it on, 0x80000 alone does
    // not.
    if ((flags & 0x80000) && (flags & 0xFFFF)) iLightOn = 1;
    ReadColour(stream, iAmbient);
    ReadColour(stream, iDiffuse);
    ReadColour(stream, iSpecular);
    iMtlValue = stream->ReadInt();
    // A name longer than the bytes left is damaged: no texture.
    const int n = stream->ReadInt();
    const int left = stream->Remaining();
    ZQXString name;
    if (n > 0 && (left < 0 || n <= left)) {
        std::vector<char> bytes(size_t(n) + 1, 0);
        stream->Read(bytes.data(), 1, n);
        name.FromText8(bytes.data(), n);
    }
    SetTexURL(0, name, base);
    return 0;
}

int ZQX3DMtl::SetTexURL(int layer, const ZQXString& url, const ZQXString& base) {
    if (layer != 0) return -1;
    // iTexURL holds the resolved address, so a relative name that resolving changed does not match
    // here when given again and is requested anew.
    if (url == iTexURL || (url.Len() == 0 && iTexURL.Len() == 0)) return 0;
    DropRequest();
    iTexURL = url;
    // Cleared before the early returns, so that AttachEnv does not request for a name that was
    // emptied or refused.
    bTexWanted = false;
    if (url.Len() == 0) return 0;
    if (!MayName(base, url)) {
        // Kept as named, but never loaded: the material stays untextured.
        return 0;
    }
    iTexURL = ZQXTextKit::ContactURLPath(base, url);
    bTexWanted = !lpEnv;
    RequestTexture();
    return 0;
}

void ZQX3DMtl::RequestTexture() {
    if (!lpEnv || !lpEnv->lpResLib) return;
    ZQXResStub* stub = lpEnv->lpResLib->LoadRes(iTexURL, this, 4, 0, 0, 0);
    if (stub) {
        lpEnv->lpResLib->LockRes(stub);
        zqxRefAssign(lpTexStub, stub);
    }
}

void ZQX3DMtl::AttachEnv(ZQX3DEnv* env) {
    lpEnv = env;
    if (!bTexWanted) return;
    bTexWanted = false;
    RequestTexture();
}

// An answer for a stub that SetTexURL has since replaced is ignored.
int ZQX3DMtl::OnResLoad(ZQXResStub* stub, unsigned long) {
    // A stub shared by URL may hold a model: only a texture is taken.
    if (stub == lpTexStub) lpTexture = ZQX3DResStub::TexOf(stub);
    return 0;
}

ZQX3DMtl& ZQX3DMtl::operator=(const ZQX3DMtl& other) {
    if (this == &other) return *this;
    Copy4(iAmbient, other.iAmbient);
    Copy4(iDiffuse, other.iDiffuse);
    Copy4(iSpecular, other.iSpecular);
    iMtlValue = other.iMtlValue;
    // Goes through SetTexURL so that this material drops its old request and makes one of its own,
    // in its own environment.
    SetTexURL(0, other.iTexURL, ZQXString());
    iBlend = other.iBlend;
    iDoubleFace = other.iDoubleFace;
    return *this;
}

ZQX3DMtl* ZQX3DMtl::Clone() {
    ZQX3DMtl* m = Create(lpEnv);
    *m = *this;
    return m;
}

int ZQX3DMtl::GetAmbient(int* out4) {
    return Copy4(out4, iAmbient);
}
int ZQX3DMtl::SetAmbient(int r, int g, int b, int a) {
    return Set4(iAmbient, r, g, b, a);
}
int ZQX3DMtl::GetDiffuset(int* out4) {
    return Copy4(out4, iDiffuse);
}
int ZQX3DMtl::SetDiffuse(int r, int g, int b, int a) {
    return Set4(iDiffuse, r, g, b, a);
}
int ZQX3DMtl::GetSpecular(int* out4) {
    return Copy4(out4, iSpecular);
}
int ZQX3DMtl::SetSpecular(int r, int g, int b, int a) {
    return Set4(iSpecular, r, g, b, a);
}

// Blend 1 gives 2, or 4 when double-faced; blend 2 gives 1 or 5; blend 3 gives 7 either way; other
// values give 0 or 6.
int ZQX3DMtl::StyleOf(int blend, int doubleFace) {
    switch (blend) {
    case 1:
        return doubleFace ? 4 : 2;
    case 2:
        return doubleFace ? 5 : 1;
    case 3:
        return 7;
    default:
        return doubleFace ? 6 : 0;
    }
}

int ZQX3DMtl::Active() {
    if (!lpEnv) return 0;
    lpEnv->SetRenderStyle(StyleOf(iBlend, iDoubleFace), 0);
    if (lpTexture)
        lpEnv->SetTexture(1, lpTexture->iTexID);
    else
        lpEnv->SetTexture(0, 0);
    ZQX3DLayerHost* layer = lpEnv->lpCurLayer;
    if (iLightOn && layer) {
        // There is one saved value: a second Active before RestoreLight would overwrite it.
        iSavedLight = layer->IsLightOn();
        layer->SetLightOn(iLightOn);
    }
    return 0;
}

int ZQX3DMtl::RestoreLight() {
    ZQX3DLayerHost* layer = lpEnv ? lpEnv->lpCurLayer : nullptr;
    // Tests iLightOn and the current layer afresh, so neither may change between Active and this
    // call.
    if (iLightOn && layer) layer->SetLightOn(iSavedLight);
    return 0;
}
