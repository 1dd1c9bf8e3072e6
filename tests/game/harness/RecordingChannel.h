/*
 * Stands in for a network channel by gathering packed integers into a message and filing it on
 * Send, so tests can compare whole messages as vectors.
 */
#pragma once
// A data channel that keeps what is sent, connected or not as the test says.
#include <vector>

#include "ZQXDataChannel.h"

class RecordingChannel : public ZQXDataChannel {
public:
    int connected = 1;
    std::vector<int> packing;
    std::vector<std::vector<int>> sent;
    void AddObserver(ZQXDataChannelObserver*) override {}
    void RemoveObserver(ZQXDataChannelObserver*) override {}
    int Connect(const ZQXString&) override { return 0; }
    int Close() override { return 0; }
    void PackData(const void*, int) override {}
    // Fixed-point values are kept raw beside plain integers, so 1.5 shows up as 98304.
    void PackFixed(int v) override { packing.push_back(v); }
    void PackInt(int v) override { packing.push_back(v); }
    void PackStr(const ZQXString&) override {}
    void Send() override {
        // Files the message even when connected is 0, then empties packing so the next one starts
        // fresh.
        sent.push_back(packing);
        packing.clear();
    }
    int IsConnected() override { return connected; }
    void Free() override {}
    void Releasei() override { delete this; }
};
