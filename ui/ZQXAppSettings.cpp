/*
 * Carries the mirror setting, audio state, update speed and loader settings across a change of
 * application context, so that what a public page altered is put back when it ends. Turn lets the
 * engine switch first, then either has Keep copy the current values into this object or has
 * Restore write them back. Devices the engine does not have are skipped in both directions.
 */
#include "ZQXAppSettings.h"

#include "ZQXApp.h"
#include "ZQXAudioDevice.h"
#include "ZQXEngine.h"
#include "ZQXFileLoader.h"
#include "ZQXSystem.h"
#include "ZQXUIEnv.h"

void ZQXAppSettings::Turn(ZQXEngine* engine, ZQXUIEnv* env, bool endedPublic) {
    if (!engine) return;
    engine->TurnAppContext(endedPublic);
    // A public page ending before anything was kept leaves nothing to restore, so the current
    // values are kept instead. Restore leaves bKept set.
    if (endedPublic && bKept)
        Restore(engine, env);
    else
        Keep(engine, env);
}

void ZQXAppSettings::Keep(ZQXEngine* engine, ZQXUIEnv* env) {
    bKept = true;
    if (env) iMirror = env->GetMirror();
    if (ZQXAudioDevice* audio = engine->GetAudioDevice()) {
        iAudioStarted = audio->IsStarted();
        iAudioGroup = audio->GetGroup();
        for (int g = 0; g < kGroups; ++g)
            iGroupEnable[g] = audio->IsGroupEnable(g);
    }
    if (ZQXApp* app = engine->GetApp()) iUpdateSpeed = app->GetUpdateSpeed();
    if (ZQXFileLoader* loader = engine->GetFileLoader()) loader->KeepAppSettings();
}

void ZQXAppSettings::Restore(ZQXEngine* engine, ZQXUIEnv* env) {
    if (env) env->SetMirror(iMirror);
    if (ZQXAudioDevice* audio = engine->GetAudioDevice()) {
        if (audio->IsStarted() != iAudioStarted) audio->SetStarted(iAudioStarted);
        audio->SetGroup(iAudioGroup);
        for (int g = 0; g < kGroups; ++g)
            audio->SetGroupEnable(g, iGroupEnable[g]);
    }
    ZQXApp* app = engine->GetApp();
    // A negative iUpdateSpeed is not written back, and neither is a speed the application already
    // has.
    if (app && iUpdateSpeed >= 0 && app->GetUpdateSpeed() != iUpdateSpeed) app->SetUpdateSpeed(iUpdateSpeed);
    if (ZQXFileLoader* loader = engine->GetFileLoader()) loader->RestoreAppSettings();
    // A log-in a public page put in memory is its own (the saved one it
    // never reaches): the next application finds none.
    if (ZQXSystem* sys = engine->GetSystem(); sys && sys->GetLoginOwner().Len() > 0) {
        sys->GetUserId().Empty();
        ZQXSystem::WipeText(sys->GetPassword());
        sys->GetLoginOwner().Empty();
    }
}
