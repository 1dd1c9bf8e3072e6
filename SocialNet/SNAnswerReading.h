#pragma once
#include <atomic>
#include <string>
#include <thread>

#include "SNXMLHandler.h"
#include "ZQXPeerBudget.h"
#include "ZQXStream.h"

// One REST answer read on a thread of its own: reading a wide answer takes
// a large share of a second, which the engine's frame must not wait for.
// It holds the answer's body as the stub held it (never copied on the
// engine thread), counted in the peers' budget until it goes, and makes
// the answer's long texts ready for the script library (SNValue::Made), so
// the engine thread converts none of them.
// Its owner asks Done() once a frame and then takes the handler. Dropping
// it stops the reading at its next element and waits for the thread.
class SNAnswerReading {
public:
    // Takes body over (body is left empty), and its count (hold).
    SNAnswerReading(int status, ZQXDataBuf& body, ZQXPeerHold& hold);
    ~SNAnswerReading();
    SNAnswerReading(const SNAnswerReading&) = delete;
    SNAnswerReading& operator=(const SNAnswerReading&) = delete;

    bool Done() const { return iDone.load(); }
    int Status() const { return iStatus; }
    // The parsed answer; only once Done().
    SNXMLHandler& Handler() { return iHandler; }

    // Texts from this many bytes on are made here.
    static constexpr size_t kMadeFrom = 64 * 1024;

private:
    void MakeTexts();
    const int iStatus;
    ZQXDataBuf iBody;
    ZQXPeerHold iHold;
    SNXMLHandler iHandler;
    std::atomic<bool> iStop{false};
    std::atomic<bool> iDone{false};
    std::thread iThread;
};
