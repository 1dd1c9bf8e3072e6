#pragma once
#include <string>

#include "ZQXNesting.h"

// The once-a-call lines of ZQXNesting (ZQXNesting.h), for refusals a call
// meets again and again, and for work a call leaves for later frames.
namespace ZQXNesting {

// The number of the outermost read open on this thread, or 0 outside a
// read: work a call leaves behind (requests served frames later) tells its
// lines once for the call it came from.
unsigned ReadNumber();

// A read for work a call left behind and does in a later frame (a long
// list handed over in slices): outermost, it takes the call's number
// (ReadNumber's, 0 for a fresh one), so the work's lines stay once for
// the call.
class ResumedRead {
public:
    explicit ResumedRead(unsigned number);
    ResumedRead(const ResumedRead&) = delete;
    ResumedRead& operator=(const ResumedRead&) = delete;

private:
    Read iRead;
};

// FirstLine for a line the script's place (ZQXScriptPlace::Suffix) ends:
// once a read, and once for a run of such lines from one place (a loop of
// calls on one line, each a read of its own). A line of no place is told
// each time FirstLine tells it.
bool FirstOfRun(const char* what, const std::string& place);

} // namespace ZQXNesting
