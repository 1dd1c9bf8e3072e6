#pragma once
// What the rich-ad tests share: markup from JSON text, a flex-ad delegate
// that records its reports, a movie file's bytes and an element that
// records the movie events the ad hands its web elements.
#include "AdNetFlexAd.h"
#include "AdNetFlexAdViewProtocol.h"
#include "CJSONDeserializer.h"
#include "UIRunLoop.h"
#include "ZQXMainThread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace flexrig {

// A tenth of a second of main-loop cycles: work that was posted runs.
inline void Drain() {
    ZQXMainThread::Static()->BindCurrentThread();
    for (int i = 0; i < 50; ++i)
        UIRunLoop::Main()->RunOnce(2);
}

inline SNValue Markup(const std::string& json) {
    std::optional<SNValue> v = CJSONDeserializer::DeserializeAsDictionary(json, nullptr);
    EXPECT_TRUE(v.has_value()) << json;
    return v ? *v : SNValue::Dict();
}

class Reports : public AdNetFlexAdDelegate {
public:
    int loaded = 0, failed = 0;
    std::optional<SNError> error;
    void FlexAdDidLoad(AdNetFlexAd*) override { ++loaded; }
    void FlexAdDidFailLoad(AdNetFlexAd*, const SNError* e) override {
        ++failed;
        if (e) error = *e;
    }
};

// A movie file with only the header the player reads: "ftyp", then "moov"
// holding "mvhd" (version 0) of the given time scale and length.
inline std::string MovieBytes(uint32_t timescale, uint32_t length, int version = 0) {
    auto be = [](uint64_t v, int n) {
        std::string out;
        for (int i = n - 1; i >= 0; --i)
            out += char((v >> (8 * i)) & 0xFF);
        return out;
    };
    std::string mvhd = std::string(1, char(version)) + std::string(3, '\0');
    if (version == 1)
        mvhd += be(0, 8) + be(0, 8) + be(timescale, 4) + be(length, 8);
    else
        mvhd += be(0, 4) + be(0, 4) + be(timescale, 4) + be(length, 4);
    mvhd += std::string(80, '\0');
    const std::string mvhdBox = be(8 + mvhd.size(), 4) + "mvhd" + mvhd;
    const std::string moov = be(8 + mvhdBox.size(), 4) + "moov" + mvhdBox;
    const std::string ftyp = be(16, 4) + "ftypisom" + be(0, 4);
    return ftyp + moov;
}

// An element that keeps the movie events and the host's notices it is
// handed, as a web element would pass them to its page.
class EventSink : public AdNetFlexElement<UIView> {
public:
    EventSink() : AdNetFlexElement<UIView>(CGRectMake(0, 0, 1, 1)) {}
    std::vector<std::string> events;
    void NotifyHtmlOfEvent(const std::string& event) override { events.push_back(event); }
    void WillPresentFullScreenModal() override { events.push_back("willPresent"); }
    void DidPresentFullScreenModal() override { events.push_back("didPresent"); }
    void WillDismissFullScreenModal() override { events.push_back("willDismiss"); }
    void DidDismissFullScreenModal() override { events.push_back("didDismiss"); }
    void ApplicationWillTerminate() override { events.push_back("terminate"); }
    std::string FlexDescription() const override { return "EventSink"; }
};

} // namespace flexrig
