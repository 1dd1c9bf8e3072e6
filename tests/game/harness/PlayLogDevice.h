#pragma once
// The audio play log: a device on the "manual" sink (the test pumps it)
// that records every PlayItem with the volume and the group current at the
// call, then plays as the engine's device does. Tests plug it in through
// the engine's service factory (UIHarness::Options::makeAudio).
#include <vector>

#include "ZQXAudioDeviceiPhone.h"

class PlayLogDevice : public ZQXAudioDeviceiPhone {
public:
    struct Play {
        ZQXAudioItem* item;
        int volume;
        int group;
    };
    std::vector<Play> plays;

    static ZQXAudioDevice* Create(ZQXEngine* engine) { return new PlayLogDevice(engine); }

    int PlayItem(ZQXAudioItem* item, int volume) override {
        plays.push_back({item, volume, GetGroup()});
        return ZQXAudioDeviceiPhone::PlayItem(item, volume);
    }

protected:
    explicit PlayLogDevice(ZQXEngine* engine) : ZQXAudioDeviceiPhone(engine, ZQXString("manual")) {}
};
