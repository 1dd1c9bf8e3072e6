#pragma once
#include <mutex>
#include <string>

// The log of a peer's repeated failures: the first of a run of like
// failures (the same kind) logs its line, the rest are counted, and the
// count is logged when the run ends (another kind of failure, a success,
// or the holder goes). A peer that fails a thousand times in a row costs
// two lines, not a thousand. Any thread.
class ZQXFailureRun {
public:
    ZQXFailureRun() = default;
    ~ZQXFailureRun() { End(); }
    ZQXFailureRun(const ZQXFailureRun&) = delete;
    ZQXFailureRun& operator=(const ZQXFailureRun&) = delete;

    // One failure of kind (which names the peer), line its whole text.
    void Failed(const std::string& kind, const std::string& line);
    // The run ends: "<kind>: N more times" when it failed more than once.
    void End();

private:
    void EndLocked();

    std::mutex iLock;
    std::string iKind;
    int iCount = 0;
};
