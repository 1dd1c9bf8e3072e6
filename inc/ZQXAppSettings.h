#pragma once
#include "ZQXString.h"

class ZQXEngine;
class ZQXUIEnv;

// The settings a page makes for the whole engine rather than for its own
// pages, and which would otherwise outlive its application: the HTTP batch
// masks and the application cache (the file loader keeps those itself),
// the mirror, whether the sound device runs, the audio group and which
// groups play, the frame period, and the log-in in memory. Those the player's own pages make stay as they
// always did; those an application from a public address made end with it,
// so the next application starts from the player's. docs/running.md lists
// every piece of state that outlives a page and what becomes of it.
class ZQXAppSettings {
public:
    // Between two applications (the last one's scripts are gone, the next
    // one's have not run): endedPublic tells whether the application that
    // ended came from a public address. Its settings are put back to the
    // player's; after any other, the settings in force are noted as the
    // player's.
    void Turn(ZQXEngine* engine, ZQXUIEnv* env, bool endedPublic);

private:
    void Keep(ZQXEngine* engine, ZQXUIEnv* env);
    void Restore(ZQXEngine* engine, ZQXUIEnv* env);

    static constexpr int kGroups = 8;
    bool bKept = false;
    int iMirror = 0;
    int iAudioStarted = 0;
    int iAudioGroup = 0;
    int iGroupEnable[kGroups] = {1, 1, 1, 1, 1, 1, 1, 1};
    int iUpdateSpeed = -1; // -1: the platform does not tell it
};
