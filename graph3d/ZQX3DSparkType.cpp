/*
 * Reads one spark type from a script object and keeps the sound it plays. ApplyFrom first copies
 * the properties as given, then converts them in place to the form ExecuteSpark uses: minimum plus
 * range, lifetimes as rates, and density with 8 fraction bits. The sound comes through a resource
 * stub, and Sound gives null until that stub is loaded with audio.
 */
#include <climits>

#include "ZQX3DEnv.h"
#include "ZQX3DSparkSys.h"
#include "ZQXFxOps.h"
#include "ZQXAudioItem.h"
#include "ZQXJSHelper.h"
#include "ZQXRef.h"
#include "ZQXResLib.h"

namespace {

// The 16.16 reciprocal of v (above 0), kept within the int range.
int Reciprocal(int v) {
    // 2.0 (131072) gives 0.5 (32768). For v of 1 or 2 the quotient passes INT_MAX, hence the
    // clamp.
    const int64_t r = (int64_t(1) << 32) / v;
    return r > INT_MAX ? INT_MAX : int(r);
}

} // namespace

ZQX3DSparkType::~ZQX3DSparkType() {
    DropSound();
}

void ZQX3DSparkType::DropSound() {
    ZQXEngine* engine = lpEnv ? lpEnv->GetEngine() : nullptr;
    zqxDropResRequest(lpAudioStub, this, engine ? engine->GetResLib() : nullptr);
}

int ZQX3DSparkType::OnResError(ZQXResStub* stub, unsigned long) {
    // An error for a stub replaced since then leaves the current sound alone.
    if (stub == lpAudioStub) DropSound();
    return 0;
}

ZQXAudioItem* ZQX3DSparkType::Sound() const {
    // A stub shared by name may hold a picture or other data: only a sound
    // plays.
    if (!lpAudioStub || lpAudioStub->iState != ZQXResStub::STATE_LOADED ||
        lpAudioStub->iResType != ZQXResStub::KIND_SOUND || !lpAudioStub->lpRes)
        return nullptr;
    return dynamic_cast<ZQXAudioItem*>(lpAudioStub->lpRes);
}

int ZQX3DSparkType::ApplyFrom(JSContext* cx, JS::HandleObject obj, ZQX3DSparkSys* sys) {
    if (!cx || !obj) return -1;
    // Set first, because DropSound and the sound request below reach the engine through it.
    lpEnv = sys ? sys->lpEnv : nullptr;
    zqxApplyCSS(cx, obj);
    zqxGetStringProperty(cx, obj, ZQXString("name"), sName);
    zqxGetInt32Property(cx, obj, ZQXString("launcher"), iLauncher);
    // A numeric type wins. Otherwise type_name is looked up in the launcher read just above; with
    // a launcher but no name the type is -1, and with no launcher iType stays as it was.
    if (zqxGetInt32Property(cx, obj, ZQXString("type"), iType) != 0) {
        ZQX3DSparkLauncher* launcher = sys ? sys->GetLauncher(iLauncher) : nullptr;
        ZQXString typeName;
        if (launcher)
            iType = zqxGetStringProperty(cx, obj, ZQXString("type_name"), typeName) == 0
                        ? launcher->GetTypeForSpark(typeName)
                        : -1;
    }
    zqxGetFixedProperty(cx, obj, ZQXString("density"), iDensity);
    // Read before angx_end, so an explicit angx_end overrides it.
    zqxGetInt32Property(cx, obj, ZQXString("angle"), iAngxEnd);
    zqxGetInt32Property(cx, obj, ZQXString("angx_start"), iAngxStart);
    zqxGetInt32Property(cx, obj, ZQXString("angx_end"), iAngxEnd);
    zqxGetInt32Property(cx, obj, ZQXString("angz_start"), iAngzStart);
    zqxGetInt32Property(cx, obj, ZQXString("angz_end"), iAngzEnd);
    zqxGetInt32Property(cx, obj, ZQXString("angz_even"), iAngzEven);
    // Density is still 16.16 here. The step shares 512 units among the sparks: 4.0 gives 128. With
    // a density below 2.0 the step is 0, which turns even spacing off.
    iAngzEven = iAngzEven && iDensity >= (2 << 16) ? 512 / (iDensity >> 16) : 0;
    zqxGetFixedProperty(cx, obj, ZQXString("r_min"), iRMin);
    zqxGetFixedProperty(cx, obj, ZQXString("r_max"), iRRange);
    zqxGetFixedProperty(cx, obj, ZQXString("spd_min"), iSpdMin);
    zqxGetFixedProperty(cx, obj, ZQXString("spd_max"), iSpdRange);
    zqxGetFixedProperty(cx, obj, ZQXString("spd_factor"), iSpdFactor);
    zqxGetFixedProperty(cx, obj, ZQXString("spd_feeble"), iSpdFeeble);
    zqxGetFixedProperty(cx, obj, ZQXString("life_min"), iLifeRate);
    zqxGetFixedProperty(cx, obj, ZQXString("life_max"), iLifeRange);
    zqxGetFixedProperty(cx, obj, ZQXString("size_min"), iSizeMin);
    zqxGetFixedProperty(cx, obj, ZQXString("size_max"), iSizeRange);
    ZQXString audio;
    if (zqxGetStringProperty(cx, obj, ZQXString("audio"), audio) == 0) {
        zqxGetInt32Property(cx, obj, ZQXString("audio_density"), iAudioDensity);
        zqxGetInt32Property(cx, obj, ZQXString("volume"), iVolume);
        DropSound();
        ZQXEngine* engine = lpEnv ? lpEnv->GetEngine() : nullptr;
        ZQXResLib* lib = engine ? engine->GetResLib() : nullptr;
        if (ZQXResStub* stub = lib ? lib->LoadRes(audio, this, 4, 0, 0, 0) : nullptr) {
            lib->LockRes(stub);
            zqxRefAssign(lpAudioStub, stub);
        }
    }
    iDensity >>= 8;
    // The range fields hold the maximum until here.
    iSpdRange = ZQXFx::Diff(iSpdRange, iSpdMin);
    iRRange = ZQXFx::Diff(iRRange, iRMin);
    iSizeRange = ZQXFx::Diff(iSizeRange, iSizeMin);
    if (iLifeRate > 0) iLifeRate = Reciprocal(iLifeRate);
    // Must follow the line above, as it subtracts the converted rate. Lives of 2.0 to 4.0 give a
    // rate of 32768 and a range of -16384.
    if (iLifeRange > 0) iLifeRange = ZQXFx::Diff(Reciprocal(iLifeRange), iLifeRate);
    return 0;
}
