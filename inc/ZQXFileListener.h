#pragma once

#include "ZQXString.h"

class ZQXStream;
class ZQXFileLoaderStub;

// A client of the file loader. Both calls come on the engine thread, from
// the loader's update or from the HTTP hub's update, never from inside the
// request call; their results are not used.
class ZQXFileListener {
public:
    // The file is here: stream is a memory stream at its first byte, owned by
    // the loader and closed as soon as the call returns, so copy or decode
    // what is needed now.
    virtual int OnFileLoad(ZQXFileLoaderStub* stub, ZQXStream* stream) = 0;
    // The file was not obtained.
    virtual int OnFileError(ZQXFileLoaderStub* stub) = 0;

protected:
    ~ZQXFileListener() = default;
};

// The handle of one file request. It goes back to the loader's pool once its
// listener has been called or it was cancelled, and may then be handed out
// again: keep it no longer than that.
class ZQXFileLoaderStub {
public:
    // No callback of any kind reaches the listener afterwards. 0.
    virtual int Cancel() = 0;
    // Why the request failed, in words for a person; empty when the
    // loader gave none. Read inside OnFileError.
    virtual ZQXString Failure() const { return ZQXString(); }

protected:
    ~ZQXFileLoaderStub() = default;
};
