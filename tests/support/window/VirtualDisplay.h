#pragma once
#include <sys/types.h>

#include <string>

// A private X server (Xvfb) for one test: it picks a free display number
// itself and says which once it accepts clients, so parallel tests never
// share a display and nobody waits on a timer. With a window manager
// (openbox), the display is ready once the manager runs: windows then get
// frames, focus on being shown or clicked, and may be resized and made
// full-screen the way a desktop does it. Stopped when the object goes.
class VirtualDisplay {
public:
    // Starts Xvfb with one screen of w x h pixels, 24 bits deep, and the
    // window manager when asked; their own messages go to logPath.
    VirtualDisplay(const std::string& logPath, int w, int h, bool windowManager = false);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // True once the server accepts clients; otherwise Why() says what failed.
    bool Ready() const { return !name_.empty(); }
    const std::string& Why() const { return why_; }
    // The DISPLAY value, ":N".
    const std::string& Name() const { return name_; }
    // The server's process, whose CPU time a bench adds to a client's.
    pid_t ServerPid() const { return pid_; }

private:
    void Stop();
    static void Stop(pid_t& pid);
    // Starts openbox on the display; false with why_ set when it does not
    // come up.
    bool StartWindowManager(const std::string& logPath);

    pid_t pid_ = -1;
    pid_t wm_ = -1;
    std::string name_;
    std::string why_;
};
