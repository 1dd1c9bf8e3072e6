#pragma once
#include "ZQXObject.h"

class ZQXEngine;

// Output or input format of the audio device and recorder.
struct ZQXAUDIOFORMAT {
    int iFormat = 0;     // sample format code
    int iStereo = 0;     // 0 mono, 1 stereo
    int iSampleRate = 0; // samples per second
    int iSamples = 0;    // samples per buffer
    int iChannels = 0;   // mixing channels (device) or input channels (recorder)
};

// The sound output device with its mixing channels. Reference-counted: the
// engine holds one reference and drops it in FreeEngine.
class ZQXAudioDevice : public ZQXObject {
public:
    virtual int Reset(ZQXAUDIOFORMAT& format) = 0; // sets the output format
    virtual int Clear() = 0;                       // stops and drops every playing sound
    virtual int Update() = 0;                      // per-frame step on the engine thread
    virtual int PauseDevice() = 0;                 // the mixer outputs nothing until resumed
    virtual int ResumeDevice() = 0;
    // Whether a page started the device (audio.startDevice) and has not
    // stopped it since, and the start or stop itself: a setting of the
    // whole engine too. A device that needs no start counts as started.
    virtual int IsStarted() { return 1; }
    virtual void SetStarted(int) {}
    // The group new sounds join (0..7) and which groups play: settings a
    // page makes for the whole engine, held by the running application's
    // context (ZQXAppContext). A device without groups has one that always
    // plays.
    virtual int GetGroup() { return 0; }
    virtual int SetGroup(int) { return 0; }
    virtual int IsGroupEnable(int) { return 1; }
    virtual int SetGroupEnable(int, int) { return 0; }
    // A new application's context started: the device starts or stops and
    // plays the groups as it says.
    virtual void UseAppContext() {}
};

// The sound recorder. Reference-counted like the device.
class ZQXAudioRecorder : public ZQXObject {
public:
    virtual int Init(ZQXAUDIOFORMAT* format) = 0;
};
