#pragma once
#include <zlib.h>

#include <atomic>
#include <memory>

#include "ZQXAnswerText.h"
#include "ZQXHttpHubStub.h"
#include "ZQXPeerBudget.h"
#include "ZQXStream.h"

// Undoes the gzip or deflate coding of an answer's body, and decodes its
// text when its client reads it as text. The engine thread makes one from
// the body and takes the result; the run itself may happen on a worker
// thread, since a small bomb takes a share of a second to reach the body
// limit and 60 MiB of text as long to decode.
class ZQXHttpInflate {
public:
    enum Coding { kGzip, kDeflate, kIdentity };

    // Takes body over (body is left empty); the result may hold max bytes.
    // An identity body is the result as it is, its count (hold) with it.
    ZQXHttpInflate(Coding coding, ZQXDataBuf& body, int max);
    ZQXHttpInflate(ZQXDataBuf& body, ZQXPeerHold& hold);
    ZQXHttpInflate(const ZQXHttpInflate&) = delete;
    ZQXHttpInflate& operator=(const ZQXHttpInflate&) = delete;

    // Inflates, once: 0, -3 when it grows beyond max, -4 when the peers'
    // budget has no room for it (ZQXPeerBudget), -5 when the memory budget
    // refuses its block (ZQXMemBudget), or -1 when the data is
    // broken, cut short or Stop came first.
    int Run();
    // Any thread: a Run under way ends soon with -1.
    void Stop() { iStop.store(true); }
    bool Done() const { return iDone.load(); }
    int Result() const { return iResult; }
    // Before Run: the result is made text (Text), and the output left
    // empty.
    void ReadAsText() { iAsText = true; }
    // Before Run: once inflated, the output is reshaped by unpack (see
    // ZQXHttpHubStub::UnpackBody), before it is made text.
    void UnpackWith(ZQXHttpHubStub::BodyUnpack unpack) { lpUnpack = unpack; }
    // After a Run that succeeded reading as text: the text.
    std::shared_ptr<ZQXAnswerText> Text() const { return lpText; }
    // Moves the inflated body into out (what out held goes), and its count
    // in the peers' budget into hold (in place of what hold counted).
    void TakeOutput(ZQXDataBuf& out, ZQXPeerHold& hold);

private:
    // Inflates src until the end of the stream; 0, -2 when the data is
    // not what the coding says, -3 past max, or -1.
    int InflateAll(z_stream& z, const unsigned char* src, int n);
    int Inflate();
    // 0, or -4 when the budget has no room for the text.
    int MakeText();

    const Coding iCoding;
    const int iMax;
    ZQXDataBuf iInput;
    ZQXDataBuf iOutput;
    ZQXPeerHold iOutputHold; // iOutput's block
    bool iAsText = false;
    ZQXHttpHubStub::BodyUnpack lpUnpack = nullptr;
    bool iNonAscii = false; // a byte of the inflated output is past ASCII
    std::shared_ptr<ZQXAnswerText> lpText;
    std::atomic<bool> iStop{false};
    std::atomic<bool> iDone{false};
    int iResult = -1;
};
