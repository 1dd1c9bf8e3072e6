/*
 * Turns the body of an ad server's answer into one AdNetAnswer whose outcome tells the caller what
 * to do next. Unusable bodies return at once with the default outcome. From then on kFail is the
 * working assumption, and a better outcome is set only where all that the ad needs has been found.
 * Full-screen formats take their own short path through the opener, while the others collect
 * pixels, picture, texts and click action before the final checks.
 */
#include "AdNetAnswer.h"

#include "AdNetAd.h"
#include "AdNetFlexAd.h"
#include "AdNetOpener.h"
#include "AdNetURLDownload.h"
#include "AdNetValues.h"
#include "CJSONDeserializer.h"

AdNetAnswer AdNetAnswer::Read(const std::string& body, int format, const CGSize& size, const std::string& staticHost,
                              AdNetDelegateWrapper* wrapper) {
    using AdNetValues::String;
    AdNetAnswer a;
    a.size = size;
    std::optional<SNValue> parsed;
    // The cheap size and encoding checks come first, so the parser sees only bounded, valid UTF-8.
    // A refused body leaves parsed empty and the outcome at kUnableToFill.
    if (!body.empty() && body.size() <= kMaxBytes && AdNetValues::IsUtf8(body))
        parsed = CJSONDeserializer::DeserializeAsDictionary(body, nullptr);
    if (!parsed || parsed->GetKind() != SNValue::kDict || parsed->Keys().empty()) return a;
    const SNValue& answer = *parsed;
    a.data = answer;
    a.outcome = kFail;
    if (format == AdNetAd::kFullScreen) {
        // Zero or a negative number leaves the time-out absent, as if the server had sent none.
        if (std::optional<double> timeout = AdNetValues::Number(answer, "timeout"))
            if (*timeout > 0) a.timeout = timeout;
        a.opener = AdNetOpener::CreateWithDictionary(answer, wrapper);
        a.openerIsSet = true;
        const int action = a.opener ? a.opener->GetAction() : 0;
        if (action != AdNetOpener::kScreen && action != AdNetOpener::kMovie) return a;
        a.medium = action == AdNetOpener::kScreen ? AdNetAd::kFullScreenPage : AdNetAd::kFullScreenMovie;
        a.accountingPixelUrl = a.opener->AccountingURL();
        a.trackingPixelUrl = a.opener->ThirdPartyTrackingURL();
        a.outcome = kFullScreenLoaded;
        return a;
    }
    std::optional<std::string> cpm = String(answer, "cpm_url");
    if (cpm && !cpm->empty()) a.accountingPixelUrl = cpm;
    std::optional<std::string> tracking = String(answer, "tracking_pixel");
    // A value that is already a URL is kept as it is; anything else is percent-encoded whole.
    if (tracking && !tracking->empty())
        a.trackingPixelUrl = AdNetOpener::IsURLString(*tracking) ? *tracking : AdNetURLDownload::EncodeURL(*tracking);
    a.jsonpUrl = String(answer, "jsonp_url");
    a.nextRefresh = AdNetValues::Number(answer, "refreshInterval");
    if (std::optional<std::string> banner = String(answer, "banner")) {
        a.bannerURL = banner;
        a.medium = AdNetAd::kImage;
    } else if (std::optional<std::string> tile = String(answer, "204")) {
        // A tile comes as a path only, so the host goes in front. It is looked at only when there
        // is no "banner".
        a.bannerURL = staticHost + *tile;
        a.medium = AdNetAd::kText;
    }
    // Overrides the image or text medium chosen above, but keeps the bannerURL.
    if (answer.Get("20")) a.medium = AdNetAd::kSearch;
    const SNValue* complete = answer.Get("o");
    if (!complete) {
        a.text = String(answer, "text");
        std::optional<std::string> actionName = String(answer, "6");
        if (actionName) a.action = AdNetOpener::ActionFromString(*actionName);
        a.actionImageName = String(answer, "18");
        // With no icon of its own, the ad uses the action's name as the icon name.
        if (!a.actionImageName) a.actionImageName = actionName;
        a.userString = String(answer, "8");
        a.suggestionUrl = String(answer, "suggestion_url");
        a.searchPlaceholder = String(answer, "21");
        a.searchHelpURL = String(answer, "22");
        a.opener = AdNetOpener::Create();
        a.opener->SetAction(a.action);
        a.opener->SetTitle(a.userString);
        a.opener->SetPublisherDelegate(wrapper);
        if (!actionName || !a.jsonpUrl) return a;
    } else {
        // An action that no opener takes would make an ad that no click can
        // open: it fails like an answer with nothing to show.
        if (complete->GetKind() == SNValue::kDict) a.opener = AdNetOpener::CreateWithDictionary(*complete, wrapper);
        a.openerIsSet = a.opener != nullptr;
        if (!a.opener) return a;
    }
    if (format == AdNetAd::kOtherSize) a.size = AdNetFlexAd::SizeWithValue(answer.Get("d"), size);
    const SNValue* markup = answer.Get("markup");
    if (markup && markup->GetKind() == SNValue::kDict) {
        a.outcome = kRichAd;
        return a;
    }
    // A text ad also needs its text: a "204" tile without "text" stays kFail, while a "banner"
    // without it can still load.
    if (a.actionImageName && a.bannerURL && (a.text || a.medium != AdNetAd::kText)) a.outcome = kLoadImages;
    return a;
}
