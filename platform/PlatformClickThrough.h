#pragma once
// While any holder is on, a click on one of the program's windows counts
// even when it comes with the window's focus. SDL drops such a click by
// default; a modal window (a dialog, a panel) that would drop it leaves a
// person clicking a button that does nothing. Main thread only.
class PlatformClickThrough {
public:
    PlatformClickThrough() = default;
    PlatformClickThrough(const PlatformClickThrough&) = delete;
    PlatformClickThrough& operator=(const PlatformClickThrough&) = delete;
    ~PlatformClickThrough() { Off(); }

    void On();
    void Off();

private:
    bool on_ = false;
};
