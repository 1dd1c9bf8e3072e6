#pragma once
#include <atomic>

#include "ZQXString.h"

// The result of the asynchronous input box, written by the root view
// controller on the main thread and taken by the application object's frame
// on the engine thread. The text and the code are written before the done
// flag is released, and read only after it has been seen set (acquire), so
// the reader always finds them complete.
struct ZQXAsyncBoxResult {
    std::atomic<int> iDlgBoxDone{0};
    std::atomic<int> iDlgBoxDoneCode{0};
    ZQXString sInputBoxText;

    // Main thread: the box closed with a button (done 1) or was hidden
    // (done 0, nothing for the engine to call).
    void Write(const ZQXString& text, int code, int done) {
        sInputBoxText = text;
        iDlgBoxDoneCode.store(code, std::memory_order_relaxed);
        iDlgBoxDone.store(done, std::memory_order_release);
    }
    bool Done() const { return iDlgBoxDone.load(std::memory_order_acquire) != 0; }
};
