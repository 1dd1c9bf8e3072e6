#include "ZQX3DResLib.h"

#include "ZQX3DEnv.h"
#include "ZQX3DNode.h"
#include "ZQX3DTex.h"
#include "ZQXGenFileLoader.h"

namespace {

// The loader's content type of the answer, lower-cased; empty when none.
ZQXString ContentType(ZQXFileLoaderStub* request) {
    auto* item = request ? dynamic_cast<ZQXGenFileStubItem*>(request) : nullptr;
    return item ? item->sType.ToLowerCase() : ZQXString();
}

bool Has(const ZQXString& text, const char* part) {
    return text.IndexOf(ZQXString(part)) >= 0;
}

} // namespace

ZQX3DResLib::ZQX3DResLib(ZQXEngine* engine, ZQX3DEnv* env, ZQXFileLoader* loader)
    : ZQXGenResLib(engine, loader), lpEnv(env) {}

ZQX3DResLib::~ZQX3DResLib() {
    Clear();
}

ZQXGenResStub* ZQX3DResLib::NewStub() {
    return new ZQX3DResStub(this);
}

int ZQX3DResStub::OnFileLoad(ZQXFileLoaderStub* request, ZQXStream* data) {
    if (request != lpFileStub) return 0; // a late answer to a replaced request
    lpFileStub = nullptr;
    ++iRefCount; // listeners may drop the stub's other holders
    const ZQXString ext = sName.GetFileExt().ToLowerCase();
    const ZQXString type = ContentType(request);
    ZQX3DEnv* env = lpResLib ? static_cast<ZQX3DResLib*>(lpResLib)->lpEnv : nullptr;
    if (Has(type, "image/png") || ext == ZQXString("png") || Has(type, "image/jpeg") || ext == ZQXString("jpg")) {
        const bool png = Has(type, "image/png") || ext == ZQXString("png");
        const bool wide = png && sName.GetFileNameNoExt().EndWith(ZQXString("_32"));
        ZQX3DTex* tex = ZQX3DTex::Create();
        tex->LoadFmStream(data, wide ? ZQXImage::RGBA8888 : ZQXImage::PIXELFORMAT_AUTO);
        // The upload left the new texture bound behind the environment's cache.
        if (env) env->MarkTextureUnknown();
        SetRes(tex);
        iResType = KIND_TEXTURE;
    } else if (Has(type, "application/j3d") || ext == ZQXString("j3d")) {
        ZQX3DNode* node = ZQX3DNode::Create(env);
        node->sName = sName; // a loaded root is named after its URL
        node->LoadFmStream(data);
        node->Transform(1);
        SetRes(node);
        iResType = KIND_MODEL;
    } else {
        SetRes(nullptr);
        iResType = 0;
    }
    iState = STATE_LOADED;
    OnFinish(request);
    Release();
    return 0;
}

ZQX3DTex* ZQX3DResStub::TexOf(ZQXResStub* stub) {
    if (!stub || stub->iState != STATE_LOADED || stub->iResType != KIND_TEXTURE) return nullptr;
    return static_cast<ZQX3DTex*>(stub->lpRes);
}

ZQX3DNode* ZQX3DResStub::NodeOf(ZQXResStub* stub) {
    if (!stub || stub->iState != STATE_LOADED || stub->iResType != KIND_MODEL) return nullptr;
    return static_cast<ZQX3DNode*>(stub->lpRes);
}
