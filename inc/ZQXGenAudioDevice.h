#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ZQXAppContext.h"
#include "ZQXArrays.h"
#include "ZQXAudioDevice.h"
#include "ZQXAudioItem.h"
#include "ZQXRef.h"
#include "ZQXResStub.h"
#include "ZQXVector.h"

class ZQXEngine;
class ZQXGenAudioDevice;
class ZQXMutex;
class ZQXString;

// The engine thread's table of the script functions that plays report their
// end to. Plays carry only the integer handle (ZQXAUDIOPLAYINFO::iCallback),
// so the output thread never holds a script value; the device gives every
// handle it takes over back with Drop, once, on the engine thread.
class ZQXAudioCallbacks {
public:
    virtual ~ZQXAudioCallbacks() = default;
    // Calls the handle's value with the one argument code when it is a
    // function; anything else is skipped.
    virtual void Call(int handle, int code) = 0;
    virtual void Drop(int handle) = 0; // 0 is no handle and is ignored
};

// One voice of the mixer: at most one item playing, with its play id,
// priority, volume, rate, loop state and group. Mix runs on the output
// thread and everything else on the engine thread, all under the device's
// mix lock; the channel has no lock of its own.
class ZQXAudioChannel : public ZQXObject {
public:
    ZQXGenAudioDevice* lpDevice;
    ZQXAudioItem* lpItem = nullptr; // one reference held
    int iPlayID = -1;
    int iGroup = 0;
    int iCallback = 0; // handle, see ZQXAudioCallbacks
    int iOutStereo = 0;
    int iItemStereo = 0;
    int iPaused = 0;
    int iMixedFrames = 0; // frames mixed while not paused
    int iPriority = 0;    // 0 idle, 100 to 200 while a play is on
    int iStartMark = 0;   // iMixedFrames when the current loop pass began
    int iPosition = 0;    // next frame to ask the item for
    int iLoop = 0;        // plays left of a counted loop
    int iVolume = 256;
    int iRate = 0;     // the play's rate: the item's own unless the play named one
    int iItemRate = 0; // the item's own rate
    int iFlags = 0;
    // The item of a play that ended while mixing. Reference counts are not
    // atomic, so the output thread leaves the release to the engine thread.
    ZQXAudioItem* lpEndedItem = nullptr;

    static ZQXAudioChannel* Create(ZQXGenAudioDevice& device) { return new ZQXAudioChannel(device); }

    int Reset(ZQXAUDIOFORMAT& fmt); // output stereo flag; 0
    int IsIdel() const { return iPriority < 100 ? 1 : 0; }
    int GetPriority() const { return iPriority; }
    // Only while a play is on: priority = p clamped to 100..200.
    void SetPriority(int p);

    // Replaces any play (without an end event for it) by item played with
    // info under playId in group; takes over info's callback handle. 0.
    int PlayItem(ZQXAudioItem* item, ZQXAUDIOPLAYINFO& info, int playId, int group);
    int Stop();                            // ends any play; 0
    int Stop(int playId);                  // 0, or -1 when playId is not the current play
    int Pause(int playId);                 // 0 or -1
    int Resume(int playId);                // 0 or -1
    int SetVolume(int playId, int volume); // clamped to 1..1024; 0 or -1
    int SetRate(int playId, int rate);     // negative gives 0; 0 or -1

    // Adds frames frames of the play into out (the device's accumulators).
    // Returns 1 when the play ended and wants its end event posted, with
    // the callback handle in *endCallback; else 0.
    int Mix(int32_t* out, int frames, int* endCallback);

    // Releases lpEndedItem (engine thread).
    void ReleaseEnded();

    void Free() override; // ends any play
    void Releasei() override { delete this; }

private:
    explicit ZQXAudioChannel(ZQXGenAudioDevice& device) : lpDevice(&device) {}
    ~ZQXAudioChannel() override;
    void EndPlay();  // output thread: the play ran out
    void DropPlay(); // engine thread: the play is stopped or replaced
    void AddInto(int32_t* out, const short* samples, int frames) const;
    int ReadRate() const;
};

// The mixing device of every platform: the channels, the choice of a
// channel by priority, file plays waiting for their resource, per-play
// commands, eight sound groups, and end events handed from the output
// thread to script callbacks on the engine thread. A platform device adds
// the output that calls RenderBlock.
//
// Threads: RenderBlock holds the mix lock for a whole block, and every
// engine-thread operation that touches channels takes it too. End events
// are posted after the mix lock is released and delivered by Update
// without holding the event lock, so neither thread ever waits for one lock
// while holding the other the other way round.
class ZQXGenAudioDevice : public ZQXAudioDevice, public ZQXResListener {
public:
    // A file play waiting for its sound to load.
    struct ResRequest {
        ZQXResStub* lpStub; // one reference and one lock held
        ZQXAUDIOPLAYINFO iInfo;
        int iPlayID;
        int iStartPaused; // 1: start in pause
    };

    // An end event on its way to the engine thread.
    class ChannelCallBack : public ZQXObject {
    public:
        int iCallback = 0;         // handle
        unsigned long dwEvent = 0; // 1: the play ended
        void Free() override {}
        void Releasei() override { delete this; }
    };

    ZQXEngine* lpEngine;
    ZQXAudioChannel** lpChannels = nullptr;
    int iChannelNum = 0;
    int32_t* lpMixBuf = nullptr;
    ZQXVector iEvents; // ChannelCallBack, under its own lock
    // Plays waiting for their sounds, oldest first. No game starts this
    // many sounds before one loads; past it a play is refused, so the walks
    // over the list stay short.
    static constexpr int kMaxPendingPlays = 1024;
    ZQXTArray<ResRequest> iPending;
    int iRefusalLogged = 0; // the refusal's line is written once while the list is full
    ZQXAUDIOFORMAT iFormat;
    int iBufferBytes = 0;
    int iDefaultRate = 8000;
    int iPlayID = 0; // next play id
    int iPaused = 0;
    // Whether the device is started and which groups play, as the running
    // application's context said last (the mixer reads the groups under
    // the mix lock; the context is the engine thread's).
    int iStarted = 0;
    int iGroupEnable[ZQXAppContext::kAudioGroups] = {1, 1, 1, 1, 1, 1, 1, 1};
    std::unique_ptr<ZQXAppContext> lpOwnSettings; // an engine without applications' contexts
    ZQXMutex* lpMixLock;
    ZQXAudioCallbacks* lpCallbacks = nullptr; // the engine thread's table, owned

    explicit ZQXGenAudioDevice(ZQXEngine* engine);
    ZQXGenAudioDevice(const ZQXGenAudioDevice&) = delete;
    ZQXGenAudioDevice& operator=(const ZQXGenAudioDevice&) = delete;
    ~ZQXGenAudioDevice() override;

    // ZQXObject
    void Free() override; // Stop, Clear, channels and buffers freed
    void Releasei() override { delete this; }

    // ZQXAudioDevice
    int Reset(ZQXAUDIOFORMAT& fmt) override; // 0, -1 when the buffers cannot be made
    int Clear() override;
    int Update() override;
    int PauseDevice() override;
    int ResumeDevice() override;
    int IsStarted() override { return Settings().GetAudioStarted(); }
    void SetStarted(int on) override;
    void UseAppContext() override;
    // The running application's context: the device's settings are its.
    ZQXAppContext& Settings();

    // The rest of the device's interface.
    virtual int Start() { return 0; }
    virtual int Stop(); // stops every channel; 0
    // First idle channel, current group, no callback; the channel index or -1.
    virtual int PlayItem(ZQXAudioItem* item, int volume);
    // A play described in full; writes the chosen channel into info. The
    // play id, or -1 when refused (no channel, group outside 0..7 or
    // disabled, no item).
    virtual int PlayItemEx(ZQXAudioItem* item, ZQXAUDIOPLAYINFO* info);
    // The script form's play, from a record already filled with defaults
    // and options: the group is not checked for being enabled. The channel
    // index (playId set), or -1 when refused.
    virtual int StartItem(ZQXAudioItem* item, ZQXAUDIOPLAYINFO& info, int& playId);
    // A play of the sound at url once the resource library has loaded it:
    // the channel it will play on (playId and *stub set; the stub is
    // borrowed), or -1 when refused.
    virtual int StartFile(const ZQXString& url, ZQXAUDIOPLAYINFO& info, int& playId, ZQXResStub** stub);
    virtual int Pause(int channel, int playId);
    virtual int Resume(int channel, int playId);
    virtual int Stop(int channel, int playId);
    virtual int SetVolume(int channel, int playId, int volume);
    virtual int SetRate(int channel, int playId, int rate);
    int GetGroup() override { return Settings().GetAudioGroup(); }
    int SetGroup(int group) override;                   // 0, or -1 outside 0..7
    int IsGroupEnable(int group) override;              // 0 outside 0..7
    int SetGroupEnable(int group, int enable) override; // nothing outside 0..7; 0

    // Queues an end event (called after the mix lock is released); 0.
    int AddEvent(int callback, unsigned long event);

    // One output block: frames = format's sample count, times (stereo + 1)
    // samples. Silence while paused; otherwise every channel mixed and each
    // sum saturated to 16 bits. Output thread.
    void RenderBlock(short* out);

    // Hands a callback handle back to the table (engine thread).
    void DropCallback(int handle);
    // Replaces the callback table (taken over; null for none).
    void SetCallbacks(ZQXAudioCallbacks* table);

    // ZQXResListener
    int OnResLoad(ZQXResStub* stub, unsigned long param) override;
    int OnResError(ZQXResStub* stub, unsigned long param) override;

protected:
    int NextPlayID();
    // The channel rule: first idle, else the lowest priority (lowest index
    // on ties) when priority is strictly greater; -1 when none.
    int ChooseChannel(int priority) const;
    // Keeps info's callback only when its end is to be reported.
    void KeepCallbackIfAsked(ZQXAUDIOPLAYINFO& info);
    // Room for one more waiting play; otherwise logs (once while full) and 0.
    int HasRoomToWait(const ZQXString& url);
    int FindPending(int playId) const;
    void DropPending(int index, int cancel);
    // Moves the queued events (with their references) into out.
    void TakeEvents(std::vector<ZQXRef<ChannelCallBack>>& out);
    void FreeDevice();
};
