#pragma once
#include <jsapi.h>

#include <cstdint>

#include "ZQXResStub.h"

class ZQXEngine;

// What both HUD scores share: the target and the shown number, which counts
// toward the target by grow / 256 of the difference a frame (at least one
// unit, never past it), and the loop sound that plays while it counts and
// the end sound when it arrives, on the engine's audio device.
struct ZQX3DHudScoreCount {
    // Longest run of padding or appended zeros a score draws or writes.
    static constexpr int kMaxFill = 64;

    int iScore = 0; // target
    int iShown = 0;
    int iDigit = 1;    // least number of digits shown
    int iFakeZero = 0; // zeros the text score appends
    int iAudioGroup = 0;
    int iGrow = 256; // 1/256 of the difference per frame
    int iAudio = 0;
    int iChannel = -1; // -1 while the loop sound is not playing
    int iPlayID = -1;
    ZQXResStub* lpLoopSound = nullptr; // locked and referenced while held
    ZQXResStub* lpEndSound = nullptr;

    // One frame's count and sounds for engine's device; the target is kept
    // at 0 or above.
    void Step(ZQXEngine* engine);
    // "score" (target and shown), "digit", "grow", "fake_zero" (integers
    // in the setters' units), and the sound keys "audio",
    // "audio_group", "audio_loop", "audio_end", loaded through engine's
    // resource library for listener.
    void ApplyFrom(JSContext* cx, JS::HandleObject obj, ZQXEngine* engine, ZQXResListener* listener);
    // Stops the loop sound and lets go of both sounds.
    void Drop(ZQXEngine* engine, ZQXResListener* listener);
    // Lets go of stub when it is one of the sounds.
    void OnResError(ZQXResStub* stub, ZQXEngine* engine, ZQXResListener* listener);

private:
    void StopLoop(ZQXEngine* engine);
};

// The score accessors both score items carry over their own base (the
// textured item or the text item). The setters store the value as given;
// adding and subtracting stop at the int range (a page's huge step would
// otherwise wrap the target round to the other sign).
template <class Base> class ZQX3DHudScoreOps : public Base {
public:
    ZQX3DHudScoreCount iCount;

    using Base::Base;

    virtual int GetScore() { return iCount.iScore; }
    virtual int SetScore(int v) {
        iCount.iScore = v;
        return TargetMoved();
    }
    virtual int AddScore(int v) {
        iCount.iScore = Saturated(int64_t(iCount.iScore) + v);
        return TargetMoved();
    }
    virtual int SubScore(int v) {
        iCount.iScore = Saturated(int64_t(iCount.iScore) - v);
        return TargetMoved();
    }
    virtual int IsAudioEnable() { return iCount.iAudio; }
    virtual int SetAudioEnable(int v) { return Store(iCount.iAudio, v); }
    virtual int GetShowScore() { return iCount.iShown; }
    virtual int SetShowScore(int v) { return Store(iCount.iShown, v); }
    virtual int GetGrowFactor() { return iCount.iGrow; }
    virtual int SetGrowFactor(int v) { return Store(iCount.iGrow, v); }
    virtual int GetFakeZero() { return iCount.iFakeZero; }
    virtual int SetFakeZero(int v) { return Store(iCount.iFakeZero, v); }
    virtual int GetDigitNum() { return iCount.iDigit; }
    virtual int SetDigitNum(int v) { return Store(iCount.iDigit, v); }

protected:
    // After a script moved the target; 0.
    virtual int TargetMoved() { return 0; }

private:
    static int Saturated(int64_t v) {
        return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v);
    }
    static int Store(int& field, int v) {
        field = v;
        return 0;
    }
};

// count clamped to 0 .. ZQX3DHudScoreCount::kMaxFill.
inline int zqxScoreFill(int count) {
    return count < 0 ? 0 : count > ZQX3DHudScoreCount::kMaxFill ? ZQX3DHudScoreCount::kMaxFill : count;
}
