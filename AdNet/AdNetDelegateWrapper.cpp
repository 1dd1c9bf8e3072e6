/*
 * Stands between the ad code and the host's delegate, which may be absent. Where a method has a
 * deprecated form and the delegate is an AdNetOldDelegate, that form is asked and its use logged;
 * otherwise the current method is asked with the ad view. Results and notices are carried to the
 * main thread and waited for, while questions are answered on the calling thread. The host's
 * answers about the user are also gathered here into request fields.
 */
#include "AdNetDelegateWrapper.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "AdNetFlexAd.h"
#include "AdNetProfile.h"
#include "ZQXDebug.h"
#include "ZQXMainThread.h"
#include "ZQXShellText.h"

const char* const AdNetDelegateWrapper::kDefaultEndpointPath = "/ad_source.php";

namespace {

// Longer results are cut at 63 characters. The timestamp, its one use, needs at most 24.
std::string Format(const char* format, double a) {
    char text[64];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

void Replaced(const char* name) {
    ZQX_DPF(2,
            "<AdNet> The delegate method %s has been replaced by %sFromAd:(AdNetView *)adView.  Please update your "
            "code.",
            name, name);
}

} // namespace

AdNetDelegateWrapper::AdNetDelegateWrapper(ZQXAdDelegate* delegate, ZQXAdView* adView)
    : lpDelegate(delegate), lpAdView(adView) {}

// Null means either no delegate or one of the current kind, so callers test lpDelegate themselves
// to tell these apart. The cast is made at each call and so follows SetDelegate.
AdNetOldDelegate* AdNetDelegateWrapper::Old() const {
    return dynamic_cast<AdNetOldDelegate*>(lpDelegate);
}

// Compares part by part as numbers, so "3.10" is above "3.9"; a missing part counts as 0, which
// makes "3" equal to "3.0". A character that is no digit is read as a 0 digit, so "3b" counts as
// 30. Parts are capped at 1,000,000 to keep long digit runs from overflowing.
int AdNetDelegateWrapper::CompareVersions(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        long x = 0, y = 0;
        while (i < a.size() && a[i] != '.')
            x = x * 10 + (a[i] >= '0' && a[i] <= '9' ? a[i] - '0' : 0), x = x > 1000000 ? 1000000 : x, ++i;
        while (j < b.size() && b[j] != '.')
            y = y * 10 + (b[j] >= '0' && b[j] <= '9' ? b[j] - '0' : 0), y = y > 1000000 ? 1000000 : y, ++j;
        if (x != y) return x < y ? -1 : 1;
        // Steps over the dots. The index of the shorter text may run past its end, which the
        // comparisons with size() allow for.
        ++i, ++j;
    }
    return 0;
}

// Empty text stands for no id. An old delegate that gives none is not asked through the current
// method.
std::string AdNetDelegateWrapper::PublisherId() {
    if (!lpDelegate) return "";
    AdNetOldDelegate* old = Old();
    if (!old) return ZQXToUtf8(lpDelegate->PublisherIdForAd(lpAdView));
    if (std::optional<std::string> id = old->PublisherId()) {
        ZQX_DPF(2, "<AdNet> -publisherId has been deprecated and can be deleted from your code.  "
                   "-publisherIdForAd:(AdNetView *)adView is used instead.");
        return *id;
    }
    ZQX_DPF(2, "<AdNet> Must implement required method -publisherIdForAd:(AdNetView *)adView in your delegate.");
    return "";
}

void* AdNetDelegateWrapper::CurrentViewController() {
    // Systems below 3.0 get null without the host being asked; "2.2.1" falls under this, "3.0"
    // does not.
    if (CompareVersions(AdNetProfile::Shared().systemVersion, "3.0") < 0 || !lpDelegate) return nullptr;
    AdNetOldDelegate* old = Old();
    if (!old) return lpDelegate->CurrentViewControllerForAd(lpAdView);
    // A null controller inside the optional still counts as an answer and is returned; an empty
    // optional means the method is not there.
    if (std::optional<void*> controller = old->CurrentViewController()) {
        ZQX_DPF(2, "<AdNet> -currentViewController has been deprecated and can be deleted from your code.  "
                   "-currentViewControllerForAd:(AdNetView *)adView is used instead.");
        return *controller;
    }
    ZQX_DPF(2, "<AdNet> Must implement required method -currentViewControllerForAd:(AdNetView *)adView in your "
               "delegate.");
    return nullptr;
}

void AdNetDelegateWrapper::Result(void (ZQXAdDelegate::*result)(ZQXAdView*)) {
    // The host hears results on the main thread only; a call from another
    // thread waits there.
    ZQXMainThread::Static()->PostAndWait([this, result] {
        // The delegate is read when the call runs on the main thread, so one cleared in the
        // meantime is not called.
        if (lpDelegate) (lpDelegate->*result)(lpAdView);
    });
}

void AdNetDelegateWrapper::DidReceiveAd() {
    Result(&ZQXAdDelegate::DidReceiveAd);
}
void AdNetDelegateWrapper::DidFailToReceiveAd() {
    Result(&ZQXAdDelegate::DidFailToReceiveAd);
}
void AdNetDelegateWrapper::DidReceiveRefreshedAd() {
    Result(&ZQXAdDelegate::DidReceiveRefreshedAd);
}
void AdNetDelegateWrapper::DidFailToReceiveRefreshedAd() {
    Result(&ZQXAdDelegate::DidFailToReceiveRefreshedAd);
}

// Takes the three forms of one event as member pointers, so that the five notices below share the
// order and the choice between them. The name serves the log line alone.
void AdNetDelegateWrapper::Notice(const char* name, bool (AdNetOldDelegate::*old)(),
                                  void (ZQXAdDelegate::*current)(ZQXAdView*), void (AdNetFlexAd::*flex)()) {
    ZQXMainThread::Static()->PostAndWait([this, name, old, current, flex] {
        // The flex ad hears of the event before the host, and also when there is no delegate.
        if (AdNetFlexAd* flexAd = iFlexAdSource ? iFlexAdSource() : nullptr) (flexAd->*flex)();
        if (!lpDelegate) return;
        AdNetOldDelegate* o = Old();
        if (!o)
            (lpDelegate->*current)(lpAdView);
        else if ((o->*old)())
            Replaced(name);
    });
}

void AdNetDelegateWrapper::WillPresentFullScreenModal() {
    Notice("willPresentFullScreenModal", &AdNetOldDelegate::WillPresentFullScreenModal,
           &ZQXAdDelegate::WillPresentFullScreenModalFromAd, &AdNetFlexAd::WillPresentFullScreenModal);
}
void AdNetDelegateWrapper::DidPresentFullScreenModal() {
    Notice("didPresentFullScreenModal", &AdNetOldDelegate::DidPresentFullScreenModal,
           &ZQXAdDelegate::DidPresentFullScreenModalFromAd, &AdNetFlexAd::DidPresentFullScreenModal);
}
void AdNetDelegateWrapper::WillDismissFullScreenModal() {
    Notice("willDismissFullScreenModal", &AdNetOldDelegate::WillDismissFullScreenModal,
           &ZQXAdDelegate::WillDismissFullScreenModalFromAd, &AdNetFlexAd::WillDismissFullScreenModal);
}
void AdNetDelegateWrapper::DidDismissFullScreenModal() {
    Notice("didDismissFullScreenModal", &AdNetOldDelegate::DidDismissFullScreenModal,
           &ZQXAdDelegate::DidDismissFullScreenModalFromAd, &AdNetFlexAd::DidDismissFullScreenModal);
}
void AdNetDelegateWrapper::ApplicationWillTerminate() {
    Notice("applicationWillTerminate", &AdNetOldDelegate::ApplicationWillTerminate,
           &ZQXAdDelegate::ApplicationWillTerminateFromAd, &AdNetFlexAd::ApplicationWillTerminate);
}

// The fallback applies without a delegate and also when the host gives no colour. An old delegate
// is asked through its own method alone.
UIColor AdNetDelegateWrapper::Colour(const char* name, std::optional<uint32_t> (ZQXAdDelegate::*current)(ZQXAdView*),
                                     std::optional<uint32_t> (AdNetOldDelegate::*old)(), UIColor fallback) {
    if (!lpDelegate) return fallback;
    AdNetOldDelegate* o = Old();
    if (!o) return (lpDelegate->*current)(lpAdView).value_or(fallback);
    if (std::optional<uint32_t> colour = (o->*old)()) {
        ZQX_DPF(2,
                "<AdNet> The delegate method %s has been replaced by %sForAd:(AdNetView *)adView.  Please update "
                "your code.",
                name, name);
        return *colour;
    }
    return fallback;
}

UIColor AdNetDelegateWrapper::AdBackgroundColor() {
    return Colour("adBackgroundColor", &ZQXAdDelegate::AdBackgroundColorForAd, &AdNetOldDelegate::AdBackgroundColor,
                  UIColorRGBA(0.443, 0.514, 0.631, 1));
}

UIColor AdNetDelegateWrapper::PrimaryTextColor() {
    return Colour("primaryTextColor", &ZQXAdDelegate::PrimaryTextColorForAd, &AdNetOldDelegate::PrimaryTextColor,
                  UIColorRGBA(1, 1, 1, 1));
}

UIColor AdNetDelegateWrapper::SecondaryTextColor() {
    if (lpDelegate) {
        AdNetOldDelegate* o = Old();
        const bool answered = o ? o->SecondaryTextColor().has_value()
                                : lpDelegate->SecondaryTextColorForAd(lpAdView).has_value();
        // The first question only finds out whether there is an answer; Colour then asks again and
        // logs a deprecated method. The 0 would be used just if the second answer were missing.
        if (answered)
            return Colour("secondaryTextColor", &ZQXAdDelegate::SecondaryTextColorForAd,
                          &AdNetOldDelegate::SecondaryTextColor, 0);
    }
    // A host that sets the primary colour alone thus gets it for the secondary text too.
    return PrimaryTextColor();
}

std::optional<std::string> AdNetDelegateWrapper::TestAdAction() {
    if (!lpDelegate) return std::nullopt;
    // An old delegate's answer is final, even when it is none.
    if (AdNetOldDelegate* o = Old()) return o->TestAdAction();
    return lpDelegate->TestAdActionForAd(lpAdView);
}

std::optional<std::vector<std::string>> AdNetDelegateWrapper::TestDevices() {
    return lpDelegate ? lpDelegate->TestDevices() : std::nullopt;
}
std::optional<std::string> AdNetDelegateWrapper::SearchString() {
    return lpDelegate ? lpDelegate->SearchString() : std::nullopt;
}
std::optional<std::string> AdNetDelegateWrapper::Keywords() {
    return lpDelegate ? lpDelegate->Keywords() : std::nullopt;
}
std::optional<std::string> AdNetDelegateWrapper::Gender() {
    return lpDelegate ? lpDelegate->Gender() : std::nullopt;
}
std::optional<std::string> AdNetDelegateWrapper::AreaCode() {
    return lpDelegate ? lpDelegate->AreaCode() : std::nullopt;
}
std::optional<std::string> AdNetDelegateWrapper::PostalCode() {
    return lpDelegate ? lpDelegate->PostalCode() : std::nullopt;
}

std::optional<std::string> AdNetDelegateWrapper::DateOfBirthString() {
    std::optional<int64_t> ms = lpDelegate ? lpDelegate->DateOfBirth() : std::nullopt;
    if (!ms) return std::nullopt;
    // Rounds down, not towards zero, for dates before 1970: -1 ms becomes second -1 and so
    // 19691231, where plain division would give second 0 and 19700101.
    const int64_t seconds = *ms / 1000 - (*ms % 1000 < 0 ? 1 : 0);
    const time_t t = static_cast<time_t>(seconds);
    struct tm parts;
    // The date is taken in UTC, so the device's time zone does not shift the day.
    if (!gmtime_r(&t, &parts)) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
    return std::string(text);
}

std::optional<std::string> AdNetDelegateWrapper::LocationTimestampString() {
    std::optional<int64_t> ms = lpDelegate ? lpDelegate->LocationTimestamp() : std::nullopt;
    if (!ms) return std::nullopt;
    // Milliseconds become seconds with six decimals: 1500 gives "1.500000".
    return Format("%f", double(*ms) / 1000.0);
}

std::optional<std::string> AdNetDelegateWrapper::LocationString() {
    if (!lpDelegate) return std::nullopt;
    if (AdNetOldDelegate* o = Old()) {
        // These two checks do no more than log. The position comes from latitude and longitude
        // below for old delegates as well.
        if (o->AnswersMayAskForLocation())
            ZQX_DPF(2, "<AdNet> -(BOOL)mayAskForLocation has been deprecated.  Implement -(double)locationLatitude, "
                       "-(double)locationLongitude, and -(NSDate *)locationTimestamp instead.");
        if (o->AnswersLocation())
            ZQX_DPF(2, "<AdNet> -(CLLocation *)location has been deprecated.  Implement -(double)locationLatitude, "
                       "-(double)locationLongitude, and -(NSDate *)locationTimestamp instead.");
    }
    std::optional<double> lat = lpDelegate->LocationLatitude(), lon = lpDelegate->LocationLongitude();
    // Half a position is no use, and a NaN or infinity would be printed as a word instead of a
    // number.
    if (!lat || !lon || !std::isfinite(*lat) || !std::isfinite(*lon)) return std::nullopt;
    // Both values within 0.001 of zero count as no position. A point on the equator such as 0,30
    // passes, as one value alone is not enough.
    if (std::fabs(*lat) <= 0.001 && std::fabs(*lon) <= 0.001) return std::nullopt;
    char text[128];
    std::snprintf(text, sizeof text, "%f,%f", *lat, *lon);
    return std::string(text);
}

SNValue AdNetDelegateWrapper::UserDemographicInfo() {
    SNValue info = SNValue::Dict();
    if (std::optional<std::string> coord = LocationString()) {
        // The timestamp goes in only along with a position; without one it is not even asked for.
        info.Set("d[coord]", SNValue::Text(*coord));
        if (std::optional<std::string> stamp = LocationTimestampString())
            info.Set("d[coord_timestamp]", SNValue::Text(*stamp));
    }
    const std::pair<const char*, std::optional<std::string>> pairs[] = {
        {"d[pc]", PostalCode()}, {"d[ac]", AreaCode()}, {"d[gender]", Gender()}, {"d[dob]", DateOfBirthString()}};
    // An unanswered question leaves its key out of the dictionary instead of adding an empty
    // value.
    for (const auto& p : pairs)
        if (p.second) info.Set(p.first, SNValue::Text(*p.second));
    return info;
}

std::string AdNetDelegateWrapper::AdserverEndpoint() {
    // The host's endpoint replaces the whole address, path included. Otherwise the default path,
    // which brings its own leading slash, is added to the profile's server.
    if (lpDelegate)
        if (std::optional<std::string> endpoint = lpDelegate->AdserverEndpoint()) return *endpoint;
    return AdNetProfile::Shared().adServer + kDefaultEndpointPath;
}
