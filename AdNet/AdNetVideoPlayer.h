#pragma once
#include <optional>
#include <string>

// What the video overlay's controls ask of the video page that plays: an
// overlay button reports its press, the skip or done button closes.
class AdNetVideoPlayer {
public:
    // A button without an analytics name records nothing.
    virtual void RecordButtonPress(const std::optional<std::string>& analyticsPageName) = 0;
    virtual void Stop() = 0;

protected:
    ~AdNetVideoPlayer() = default;
};
