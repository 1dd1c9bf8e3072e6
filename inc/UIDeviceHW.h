#pragma once
#include "ZQXString.h"

// The device model and its speed class, which becomes the engine property
// "DeviceSpeed". On this platform the model is the hardware name.
class UIDeviceHW {
public:
    // The model text (the machine's hardware name, e.g. "x86_64").
    static ZQXString platform();
    // 0 slow, 1 middle, 2 fast; models not in the table count as fast.
    static int platformSpeed();
    static int platformSpeed(const ZQXString& model);
    // A display name for the model; the model text itself when unknown.
    static ZQXString platformString();
    static ZQXString platformString(const ZQXString& model);
};
