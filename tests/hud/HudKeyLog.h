#pragma once
// HUD items that report to the page's key handler: a HUD fixture whose
// layer takes touches and whose key handler logs each event once, as
// "d70:1" (key 70 down for index 1; u up, r repeat), and calls the script
// function onKey(phase, pass) when one is set; and an audio device that
// records the plays of sound items.
#include <utility>
#include <vector>

#include "HudFixture.h"
#include "ZQXGenAudioDevice.h"

class HudKeyLogFixture : public HudFixture {
protected:
    void SetUp() override {
        HudFixture::SetUp();
        layer->MakeTop();
        ASSERT_EQ(h.Eval("var log = [], onKey = null; addEventHandler('key', L, function (ph, k, p, i) {"
                         " if (p == 0) log.push('dur'.charAt(ph) + k + ':' + i); if (onKey) onKey(ph, p); }); 0"),
                  "0");
    }
    // The events since the last call, space-separated.
    std::string Log() {
        std::string out = h.Eval("log.join(' ')");
        h.Eval("log = []");
        return out.size() >= 2 ? out.substr(1, out.size() - 2) : out;
    }
    // A pen event (2 down, 1 move, 3 up) and the frame that handles it.
    void Pen(int type, int x, int y) {
        h.Pen(type, x, y);
        h.Step();
    }
};

// Records the plays of sound items (volume, the group at the time).
class RecordingDevice : public ZQXGenAudioDevice {
public:
    std::vector<std::pair<int, int>> plays;
    explicit RecordingDevice(ZQXEngine* engine) : ZQXGenAudioDevice(engine) {}
    int PlayItem(ZQXAudioItem*, int volume) override {
        plays.emplace_back(volume, GetGroup());
        return 0;
    }
};
