#pragma once

// Whether the window takes typed text (SDL text input, which also places an
// input method's candidate box near the given rectangle, in window units).
// Main thread only; SDL is called only when the wish changes.
class PlatformTextInput {
public:
    void Want(bool on, int x = 0, int y = 0, int w = 0, int h = 0);
    bool On() const { return on_; }

private:
    bool on_ = false;
    bool known_ = false;
    int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};
