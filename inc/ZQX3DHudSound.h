#pragma once
// The sound of a HUD item (keys, list boxes): one locked request to the
// engine's resource library, held by the item, played on the engine's
// audio device in the item's sound group.
#include "ZQXResStub.h"

class ZQX3DEnv;
class ZQXAudioItem;
class ZQXString;

// Drops the held request, then requests url as a sound with listener;
// held is the stub (locked, one reference), or null when none could be made.
void zqxHudLoadSound(ZQX3DEnv* env, ZQXResStub*& held, const ZQXString& url, ZQXResListener* listener);
// Withdraws listener's callbacks, unlocks and releases the held stub.
void zqxHudDropSound(ZQX3DEnv* env, ZQXResStub*& held, ZQXResListener* listener);
// The loaded sound of the stub, or null while loading or after a failure.
ZQXAudioItem* zqxHudSoundOf(const ZQXResStub* stub);
// Plays the loaded sound at volume 256 in group, restoring the device's group.
void zqxHudPlaySound(ZQX3DEnv* env, const ZQXResStub* stub, int group);
