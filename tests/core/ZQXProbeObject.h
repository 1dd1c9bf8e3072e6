#pragma once

#include <string>

#include "ZQXObject.h"

// An engine object that records the order of Free ("F") and Releasei ("R").
struct ZQXProbeObject : ZQXObject {
    std::string* log;
    explicit ZQXProbeObject(std::string* l) : log(l) {}
    void Free() override { *log += "F"; }
    void Releasei() override {
        *log += "R";
        delete this;
    }
};
