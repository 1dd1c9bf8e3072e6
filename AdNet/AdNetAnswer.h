#pragma once
#include <memory>
#include <optional>
#include <string>

#include "SNValue.h"
#include "UIGeometry.h"

class AdNetDelegateWrapper;
class AdNetOpener;

// What the ad server's answer to an ad request says, read without side
// effects beyond the opener it builds: whether the ad can be shown, its
// texts, pictures to fetch, click action and refresh pace. Bodies larger
// than kMaxBytes, not UTF-8, not a JSON object or an empty object cannot
// fill the request.
struct AdNetAnswer {
    static const size_t kMaxBytes = 256 * 1024;

    enum Outcome {
        kUnableToFill,     // no usable answer at all
        kFail,             // an answer with nothing this client can show
        kRichAd,           // markup for a rich ad, built from it
        kLoadImages,       // fetch the banner (and the action icon), then show
        kFullScreenLoaded, // a full-screen page or movie, ready at once
    };
    Outcome outcome = kUnableToFill;
    SNValue data; // the whole answer
    std::optional<double> timeout; // full screen: the server's time-out default
    std::optional<std::string> accountingPixelUrl, trackingPixelUrl, jsonpUrl;
    std::optional<double> nextRefresh;
    std::optional<std::string> bannerURL;
    int medium = 0;
    std::optional<std::string> text;
    int action = 0;
    std::optional<std::string> actionImageName, userString, suggestionUrl, searchPlaceholder, searchHelpURL;
    std::shared_ptr<AdNetOpener> opener;
    bool openerIsSet = false;
    CGSize size; // the ad's size (format 2 reads it from the answer)

    // staticHost: the host a tile's path is on.
    static AdNetAnswer Read(const std::string& body, int format, const CGSize& size, const std::string& staticHost,
                            AdNetDelegateWrapper* wrapper);
};
