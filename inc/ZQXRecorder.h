#pragma once
#include <memory>

#include "ZQXAudioCapture.h"
#include "ZQXAudioDevice.h"
#include "ZQXObject.h"
#include "ZQXStream.h"
#include "ZQXString.h"

// Receives what a recorder records.
class ZQXAudioRecorderObserver {
public:
    virtual void Ready() = 0;
    virtual void Error() = 0;
    virtual void Data(const void* samples, int bytes) = 0;

protected:
    ~ZQXAudioRecorderObserver() = default;
};

// The recorder's interface beyond Init: starting and stopping a recording.
class ZQXGenAudioRecorder : public ZQXAudioRecorder {
public:
    virtual int Start(ZQXAudioRecorderObserver* observer) = 0; // 0, -1 when already running
    virtual int Stop() = 0;                                    // 0, -1 when not running
};

// The engine's recorder. Its capture (the sound card, or a WAV file standing
// in for the microphone) is read when it stops: the engine thread waits for
// the whole recording, so nothing needs the samples sooner. Without a capture
// it keeps the recording state and its observer receives no data.
class ZQXAudioRecorderiPhone : public ZQXGenAudioRecorder {
public:
    short* lpBuffers[2] = {};
    ZQXAudioRecorderObserver* lpObserver = nullptr;
    int iInited = 0;
    int iRunning = 0;
    int iDelivered = 0; // samples handed to the observer
    int iBufferLen = 0; // samples per buffer
    std::unique_ptr<ZQXAudioCapture> lpCapture; // null: nothing to hear

    static ZQXAudioRecorderiPhone* Create() { return new ZQXAudioRecorderiPhone(); }

    // Buffers of the format's sample count: 0, or -1 when already done (the
    // first buffers stay) or when they cannot be made.
    int Init(ZQXAUDIOFORMAT* fmt) override;
    int Start(ZQXAudioRecorderObserver* observer) override;
    int Stop() override; // hands what was captured to the observer first
    void Free() override; // stops and frees the buffers
    // Where the sound comes from; null for none.
    void SetCapture(std::unique_ptr<ZQXAudioCapture> capture) { lpCapture = std::move(capture); }
    void Releasei() override { delete this; }

private:
    ZQXAudioRecorderiPhone() = default;
    ~ZQXAudioRecorderiPhone() override;
};

// A sound encoder: set up once with a mode and the observer it serves, it
// appends the encoded form of the samples it is given to a buffer.
class ZQXAudioCodec : public ZQXObject {
public:
    // The encoder of the given type (1: AMR narrow band), or null.
    static ZQXAudioCodec* CreateCodec(int type);

    virtual int Setup(int mode, ZQXAudioRecorderObserver* observer) = 0;
    virtual int Encode(const void* samples, int bytes, ZQXDataBuf* out) = 0;
};

// Records to a file in the AMR storage format: "#!AMR\n" then the encoded
// frames, written when the object is destroyed. Without an encoder (or one
// that would not set up) the samples are dropped and the file holds the
// magic alone.
class ZQXRecordToFile : public ZQXAudioRecorderObserver {
public:
    ZQXGenAudioRecorder* lpRecorder; // not owned; null when there is none to use
    ZQXAudioCodec* lpCodec;          // null when there is no encoder
    ZQXDataBuf iData;                // encoded frames
    ZQXString sPath;

    ZQXRecordToFile(const ZQXString& path, ZQXAudioRecorder* recorder);
    ZQXRecordToFile(const ZQXRecordToFile&) = delete;
    ZQXRecordToFile& operator=(const ZQXRecordToFile&) = delete;
    // Stops the recorder and writes the file.
    virtual ~ZQXRecordToFile();

    void StartRecord(); // starts the recorder with this object as observer
    void StopRecord();

    void Ready() override {}
    void Error() override {}
    void Data(const void* samples, int bytes) override;
};
