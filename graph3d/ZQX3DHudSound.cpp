/*
 * Loads, releases and plays the sounds of HUD items, with the resource stub held by the caller.
 * Loading first drops the stub held before, then requests, locks and references the new one.
 * Playing needs a stub that has finished loading and otherwise does nothing.
 */
#include "ZQX3DHudSound.h"

#include "ZQX3DEnv.h"
#include "ZQXAudioItem.h"
#include "ZQXEngine.h"
#include "ZQXGenAudioDevice.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"

namespace {

ZQXResLib* HudSoundLibOf(ZQX3DEnv* env) {
    ZQXEngine* engine = env ? env->GetEngine() : nullptr;
    return engine ? engine->GetResLib() : nullptr;
}

} // namespace

void zqxHudLoadSound(ZQX3DEnv* env, ZQXResStub*& held, const ZQXString& url, ZQXResListener* listener) {
    // The old sound goes first, even when no library can be reached for the new one.
    zqxHudDropSound(env, held, listener);
    ZQXResLib* lib = HudSoundLibOf(env);
    if (ZQXResStub* stub = lib ? lib->LoadRes(url, listener, 4, 0, 0, 0) : nullptr) {
        lib->LockRes(stub);
        zqxRefAssign(held, stub);
    }
}

// The request is withdrawn too: an item freed before its sound loads is
// never called back.
void zqxHudDropSound(ZQX3DEnv* env, ZQXResStub*& held, ZQXResListener* listener) {
    zqxDropResRequest(held, listener, HudSoundLibOf(env));
}

ZQXAudioItem* zqxHudSoundOf(const ZQXResStub* stub) {
    if (!stub || stub->iState != ZQXResStub::STATE_LOADED || stub->iResType != ZQXResStub::KIND_SOUND || !stub->lpRes)
        return nullptr;
    // The cast yields null if the resource is not a ZQXAudioItem, which zqxHudPlaySound treats as
    // nothing to play.
    return dynamic_cast<ZQXAudioItem*>(stub->lpRes);
}

void zqxHudPlaySound(ZQX3DEnv* env, const ZQXResStub* stub, int group) {
    ZQXAudioItem* item = zqxHudSoundOf(stub);
    ZQXEngine* engine = env ? env->GetEngine() : nullptr;
    auto* device = engine && item ? dynamic_cast<ZQXGenAudioDevice*>(engine->GetAudioDevice()) : nullptr;
    if (!device) return;
    // The group is state of the shared device, so it is put back after the call; otherwise later
    // sounds would inherit this item's group.
    const int old = device->GetGroup();
    device->SetGroup(group);
    device->PlayItem(item, 256);
    device->SetGroup(old);
}
