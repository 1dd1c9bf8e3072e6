#pragma once
#include <string>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZQXArrays.h"
#include "ZQXFileListener.h"
#include "ZQXResLib.h"
#include "ZQXResRequests.h"
#include "ZQXRef.h"
#include "ZQXResStubList.h"
#include "ZQXStream.h"
#include "ZQXVector.h"

class ZQXEngine;
class ZQXFileLoader;
class ZQXGenResLib;
class ZQXImage;
class ZQXPictureJob;

// The library's stub: one named resource, its waiting requests and its
// place in the library's queue, loading and collection lists. The file
// loader answers it through the ZQXFileListener base.
class ZQXGenResStub : public ZQXResStub, public ZQXFileListener {
public:
    enum { GC_UNLOCKED = 0, GC_LOCKED = 1, GC_COLLECTED = 2 };

    ZQXString sPackage;                      // the package it came from; empty when fetched alone
    std::string sAskedBy;                    // the key, page and line that first asked, for a failure's line
    ZQXFileLoaderStub* lpFileStub = nullptr; // the file request in flight
    int32_t iVersion = 0;                    // lowest version of a cached copy
    int32_t iLockCount = 0;
    int32_t iGCMark = GC_UNLOCKED;
    int32_t iGCFrame = 0; // collectable at or after this library frame
    ZQXGenResLib* lpResLib; // null once the library has let the stub go
    ZQXResRequests iRequests;
    int32_t iSlot[ZQXResStubList::kLists] = {-1, -1, -1}; // its place in each library list, -1 when out
    bool bRefused = false; // the library's stand-in for requests past its bound: failed for good
    unsigned long dwLoadFlags = 0;
    unsigned long dwPixelFormat = 0;
    // A picture decoded off the engine thread: the job until its picture is
    // uploaded whole, and the picture once taken from it.
    std::shared_ptr<ZQXPictureJob> lpDecode;
    ZQXImage* lpUploading = nullptr; // one reference
    uint32_t dwDecodeUpdate = 0;     // the library's update count when it was handed over

    explicit ZQXGenResStub(ZQXGenResLib* lib) : lpResLib(lib) {}
    ZQXGenResStub(const ZQXGenResStub&) = delete;
    ZQXGenResStub& operator=(const ZQXGenResStub&) = delete;

    // ZQXObject: Free cancels the file request and drops the object.
    void Free() override;
    void Releasei() override { delete this; }

    // ZQXResStub: withdraws the first request equal to {listener, param};
    // when none remains, an unfinished load is cancelled (state 3).
    int Cancel(ZQXResListener* listener, unsigned long param) override;

    // ZQXFileListener. OnFileLoad also takes a package entry (null request).
    int OnFileLoad(ZQXFileLoaderStub* request, ZQXStream* data) override;
    int OnFileError(ZQXFileLoaderStub* request) override;

    // Withdraws every request of listener; when none remains, an
    // unfinished load is cancelled.
    void CancelAll(ZQXResListener* listener);
    // Appends a waiting request (one without a listener only when no such
    // request with param waits already).
    void AddListener(ZQXResListener* listener, unsigned long param);
    // Answers the requests waiting now (OnResLoad in state 2, OnResError in
    // state 4) and takes them off the list; requests a callback adds stay.
    void Answer();
    // Answer, then leaves the library's loading list.
    void OnFinish(ZQXFileLoaderStub* request);
    // The library's update, for a stub decoding a picture: once decoded,
    // uploads it within *budget texel bytes; once uploaded, the picture is
    // the stub's and its requests are answered. 1 when nothing remains in
    // flight, 0 while the picture waits for another update.
    virtual int StepDecode(int64_t* budget);
    // Lets go of a picture in flight, unfinished (a cancel, the library's
    // end): the decoder drops it whenever it is done.
    void StopDecode();

protected:
    ~ZQXGenResStub() override;

    // Takes over res (one reference) as the loaded object, dropping the old.
    void SetRes(ZQXObject* res);
    // The whole stream into a new buffer; null when it cannot be read, or
    // when the memory budget refuses its block (logged with the stub's name).
    ZQXDataBuf* ReadAll(ZQXStream* data);
    // Runs a script resource in the global scope; its text is kept as lpRes.
    // False when its bytes were refused for want of memory.
    bool RunScript(ZQXStream* data);
    // Turns every entry of a package into a resource of its own; a malformed
    // entry ends the package (logged), keeping the entries before it.
    void ReadPackage(ZQXStream* data);
    // Cancels an unfinished load (state 3) and its file request.
    void StopUnlessLoaded();
    // Hands a picture to the decoder's worker as image (one reference
    // taken) decodes it; the stub stays loading until StepDecode finishes.
    void StartDecode(ZQXStream* data, ZQXImage* image, unsigned long pixelFormat);
    // The decoded and uploaded picture (one reference, maybe empty) becomes
    // the resource and the requests are answered; a picture that could not
    // be decoded is logged with why.
    virtual void PictureDecoded(ZQXImage* image, const ZQXPictureJob& job);
};

// The engine's resource library: one stub per name, fetched once through
// the file loader and decoded by type (pictures, sounds, scripts, packages,
// raw data), answered on a later frame, locked by its holders and collected
// 200 updates after its last unlock. Engine thread only.
class ZQXGenResLib : public ZQXResLib {
public:
    static const int kGCDelay = 200;
    // Resources one library holds (one per name, kept until the application
    // ends); requests for further names are refused. No game comes near.
    static constexpr int kMaxResources = 65536;
    // Hub number the file loader hands downloads to.
    static const int kHubNumber = 300;

    ZQXEngine* lpEngine;
    ZQXFileLoader* lpFileLoader;
    ZQXHashTable iResTable{32};
    ZQXResStubList iLoadQueue{ZQXResStubList::kQueue};
    ZQXResStubList iLoadingList{ZQXResStubList::kLoading};
    ZQXResStubList iGCList{ZQXResStubList::kCollect}; // by deadline, oldest first
    int32_t iFrameCount = 0;
    uint32_t dwClears = 0; // counts Clear calls, so Update notices one made by a callback
    uint32_t dwUpdates = 0; // counts Update calls from their start
    ZQXGenResStub* lpRefused = nullptr; // answers every refused request with an error; made on first use
    std::vector<ZQXRef<ZQXGenResStub>> iDecoding; // stubs whose picture is being decoded or uploaded
    int iRefusedLogged = 0;              // the refusal's line is written once an application

    ZQXGenResLib(ZQXEngine* engine, ZQXFileLoader* loader);
    ~ZQXGenResLib() override;
    ZQXGenResLib(const ZQXGenResLib&) = delete;
    ZQXGenResLib& operator=(const ZQXGenResLib&) = delete;

    // ZQXResLib
    int Update() override;
    int Clear() override;
    int ClearScripts() override;
    ZQXResStub* FindRes(const ZQXString& name) override;
    // loadFlags go to the file loader; pixelFormat is asked of PNG and GIF
    // pictures; version is the lowest cache version accepted. Never null.
    ZQXResStub* LoadRes(const ZQXString& name, ZQXResListener* listener, unsigned long loadFlags,
                        unsigned long pixelFormat, int version, unsigned long param) override;
    ZQXResStub* AddRes(const ZQXString& name, ZQXObject* obj) override;
    int LockRes(ZQXResStub* stub) override;
    int UnlockRes(ZQXResStub* stub) override;
    // Withdraws {listener, param} from every queued and loading stub; a
    // param of 0 withdraws every request of the listener.
    int Cancel(ZQXResListener* listener, unsigned long param) override;

    // Collection runs in Update: nothing to do. 0.
    virtual int GC() { return 0; }
    // Makes (or fills) the resource of a package entry from data.
    virtual ZQXResStub* AddSubRes(const ZQXString& name, ZQXStream* data, const ZQXString& package);
    // A new stub of the library's stub class, one reference.
    virtual ZQXGenResStub* NewStub();

    ZQXGenResStub* Find(const ZQXString& name);
    // Hands the stub's own file (or its package's) to the file loader.
    void StartLoad(ZQXGenResStub* stub);

private:
    void Collect();
    // Steps the pictures in flight (ZQXGenResStub::StepDecode), their
    // uploads sharing one frame's budget.
    void StepDecodes();
    void DetachAll();
    void AddCollectable(ZQXGenResStub* stub);
    // Room for one more name; otherwise logs the refusal once and 0.
    int HasRoomFor(const ZQXString& name);
    // The stand-in stub with request {listener, param}, answered with an
    // error on the next update.
    ZQXGenResStub* Refuse(ZQXResListener* listener, unsigned long param);
};
