// The model file reader on arbitrary bytes: the node tree with its
// animation, material, mesh and skin records, then what a scene does with a
// loaded model: transform it, play animation frames and deform skinned
// meshes. The first byte chooses between a whole model and an animation
// record alone. There is no render environment: textures are named but
// never fetched.
#include <cstddef>
#include <cstdint>

#include "ZQX3DNode.h"
#include "ZQX3DSkinNode.h"
#include "ZQXStream.h"
#include "ZQXTMAniCtrl.h"

namespace {

void Deform(ZQX3DNode* node) {
    if (auto* skin = dynamic_cast<ZQX3DSkinNode*>(node)) skin->UpdateSkin();
    for (ZQX3DNode* c = node->FirstChild(); c; c = c->GetNextItem())
        Deform(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 20) return 0;
    ZQXDataBuf bytes;
    bytes.PackData(data + 1, static_cast<int>(size - 1));
    ZQXStream* stream = ZQXMemStream::Create(bytes, 0);
    if (data[0] & 1) {
        ZQXCmpAniCtrl* ctrl = ZQXCmpAniCtrl::Create();
        ctrl->LoadFmStream(stream);
        ZQXFXMATRIX tm = ZQX3DMath::IdentityMatrix();
        for (int frame : {INT32_MIN, -1, 0, 0x8000, 0x7FFFFFFF})
            ctrl->MultFrameTM(frame, tm);
        ctrl->Release();
    } else {
        ZQX3DNode* root = ZQX3DNode::Create(nullptr);
        root->sName = ZQXString("http://models.example/fuzz/in.j3d");
        root->LoadFmStream(stream);
        for (int frame : {0, 3 << 16, 1 << 30}) {
            root->SetAniFrame(frame, 1);
            Deform(root);
        }
        root->Release();
    }
    stream->Close();
    return 0;
}
