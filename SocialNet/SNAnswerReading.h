#pragma once
#include <atomic>
#include <string>
#include <thread>

#include "SNXMLHandler.h"

// One REST answer read on a thread of its own: reading a wide answer takes
// a large share of a second, which the engine's frame must not wait for.
// Its owner asks Done() once a frame and then takes the handler. Dropping
// it stops the reading at its next element and waits for the thread.
class SNAnswerReading {
public:
    SNAnswerReading(int status, std::string text);
    ~SNAnswerReading();
    SNAnswerReading(const SNAnswerReading&) = delete;
    SNAnswerReading& operator=(const SNAnswerReading&) = delete;

    bool Done() const { return iDone.load(); }
    int Status() const { return iStatus; }
    // The parsed answer; only once Done().
    SNXMLHandler& Handler() { return iHandler; }

private:
    const int iStatus;
    const std::string sText;
    SNXMLHandler iHandler;
    std::atomic<bool> iStop{false};
    std::atomic<bool> iDone{false};
    std::thread iThread;
};
