#pragma once
#include "ZQX3DQPatch.h"

// One kind of the terrain's ground marks: a texture (clamped at its edges)
// and a blending, and the live marks of the kind in the order added. Each
// drawn frame the kind updates its marks and drapes them over the height
// grid in one draw call. Engine thread only.
class ZQX3DQMarkType final : public ZQXResListener {
public:
    ZQX3DEnv* lpEnv;
    ZQXString sTexURL;
    ZQXResStub* lpTexStub = nullptr; // of the 3D resource library; locked, one reference
    ZQX3DTex* lpTex = nullptr;       // not owned
    ZQX3DQPatch* lpPatch;
    int iAdditive;
    ZQXTLinkList<ZQXGroundMarkLink> iKindMarks;

    ZQX3DQMarkType(ZQX3DQPatch* patch, const ZQXString& url, int additive);
    ~ZQX3DQMarkType();
    ZQX3DQMarkType(const ZQX3DQMarkType&) = delete;
    ZQX3DQMarkType& operator=(const ZQX3DQMarkType&) = delete;

    // Drops the texture held and loads url (as given). 0.
    int SetTexURL(const ZQXString& url);
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub*, unsigned long) override { return 0; }
    // The mark pass of this kind; nothing until its texture arrived. 0.
    int Render();
};
