#pragma once
#include <sys/types.h>

#include <string>

// A private X server (Xvfb) for one test: it picks a free display number
// itself and says which once it accepts clients, so parallel tests never
// share a display and nobody waits on a timer. Stopped when the object goes.
class VirtualDisplay {
public:
    // Starts Xvfb with one screen of w x h pixels, 24 bits deep; its own
    // messages go to logPath.
    VirtualDisplay(const std::string& logPath, int w, int h);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // True once the server accepts clients; otherwise Why() says what failed.
    bool Ready() const { return !name_.empty(); }
    const std::string& Why() const { return why_; }
    // The DISPLAY value, ":N".
    const std::string& Name() const { return name_; }

private:
    void Stop();

    pid_t pid_ = -1;
    std::string name_;
    std::string why_;
};
