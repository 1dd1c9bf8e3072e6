/*
 * Turns a decoded markup dictionary into a tree of views under one container and reports once the
 * assets those views need are in. Create constructs the ad and runs BuildFlexAd, which reads the
 * asset table and then lets ViewsFromArray and ElementFromDictionary call each other down through
 * nested pages. Elements that need an asset raise a shared count as they are built and lower it
 * through AssetLoaded, possibly on other threads; when it reaches zero, the load report goes to
 * the delegate on the main thread. Host notices walk the finished tree, and the Describe and Dump
 * functions print it as text.
 */
#include "AdNetFlexAd.h"

#include <algorithm>
#include <cstdio>

#include "AdNetDelegateWrapper.h"
#include "AdNetFlexAdContainerView.h"
#include "AdNetFlexWebView.h"
#include "AdNetGradientView.h"
#include "AdNetImageView.h"
#include "AdNetLabelView.h"
#include "AdNetMovieView.h"
#include "AdNetPagingScrollView.h"
#include "AdNetPlainView.h"
#include "CAAnimation.h"
#include "UIFont.h"
#include "UIPageControl.h"
#include "UIRunLoop.h"
#include "ZQXMainThread.h"

const char* const AdNetFlexAd::kErrorDomain = "kAdNetFlexAdErrorDomain";

namespace {

// Accepts any kind of value, so callers can chain lookups without checking first: a list item that
// is a number gives null here, just like a missing key.
const SNValue* Get(const SNValue& dict, const char* key) {
    return dict.GetKind() == SNValue::kDict ? dict.Get(key) : nullptr;
}

// Only real text counts. A number under the key gives nullopt, the same as no key at all, and is
// not converted.
std::optional<std::string> StringAt(const SNValue& dict, const char* key) {
    const SNValue* v = Get(dict, key);
    if (!v || v->GetKind() != SNValue::kString) return std::nullopt;
    return v->GetText();
}

// The host's colours, or the wrapper's own defaults without a host.
UIColor Background(AdNetDelegateWrapper* w) {
    return w ? w->AdBackgroundColor() : UIColorRGBA(0.443, 0.514, 0.631, 1);
}
UIColor Primary(AdNetDelegateWrapper* w) {
    return w ? w->PrimaryTextColor() : UIColorRGBA(1, 1, 1, 1);
}
// Without a wrapper there is no separate secondary colour, so it falls back to the same white as
// Primary.
UIColor Secondary(AdNetDelegateWrapper* w) {
    return w ? w->SecondaryTextColor() : Primary(w);
}

// The fonts there are: the platform's sans and bold sans, by their names
// here and on the phone.
std::shared_ptr<UIFont> FontNamed(const std::optional<std::string>& name, double size) {
    // The match is exact and case-sensitive. Any other name, or none, gets the regular system
    // font, so an unknown font never drops a label.
    if (name && (*name == "Helvetica-Bold" || *name == "DejaVuSans-Bold" || *name == "DejaVu Sans Bold"))
        return UIFont::BoldSystemFont(size);
    return UIFont::SystemFont(size);
}

std::string Number(double v) {
    char text[32];
    // %g keeps six significant digits and drops trailing zeros: 44.0 prints as 44, 0.4375 stays
    // 0.4375, and 1234567 becomes 1.23457e+06. The dump therefore shows rounded values.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string DescribeValue(const CAValue& v) {
    switch (v.kind) {
    case CAValue::kNumber: return Number(v.number);
    case CAValue::kRect:
        return "[" + Number(v.rect.MinX()) + "," + Number(v.rect.MinY()) + "," + Number(v.rect.size.width) + "," +
               Number(v.rect.size.height) + "]";
    case CAValue::kPoint: return "(" + Number(v.point.x) + "," + Number(v.point.y) + ")";
    case CAValue::kSize: return Number(v.size.width) + "x" + Number(v.size.height);
    case CAValue::kTransform3D: {
        std::string out = "m[";
        for (size_t i = 0; i < v.m.size(); ++i)
            out += (i ? "," : "") + Number(v.m[i]);
        return out + "]";
    }
    case CAValue::kColor: {
        char text[16];
        // One '#', eight hex digits and the terminator take 10 of the 16 bytes.
        std::snprintf(text, sizeof text, "#%08X", v.color);
        return text;
    }
    }
    return "?";
}

// Appends one line for the view, then its animation, then its subviews one level deeper. Each
// level adds two spaces.
void DumpView(UIView* view, int depth, std::string& out) {
    std::string line(size_t(depth) * 2, ' ');
    // The first test that matches names the view, so the order matters: an element that is also a
    // UIScrollView is described by its own FlexDescription, not by the generic scroll line. The
    // plain UIView case must stay last.
    auto* element = dynamic_cast<AdNetFlexAdViewProtocol*>(view);
    if (element)
        line += element->FlexDescription();
    else if (auto* control = dynamic_cast<UIPageControl*>(view))
        line += "UIPageControl pages=" + std::to_string(control->NumberOfPages()) +
                " current=" + std::to_string(control->CurrentPage()) + (control->Hidden() ? " hidden" : "");
    else if (dynamic_cast<AdNetTouchForwardingView*>(view))
        line += "AdNetTouchForwardingView";
    else if (auto* scroll = dynamic_cast<UIScrollView*>(view))
        line += "UIScrollView content=" + Number(scroll->ContentSize().width) + "x" +
                Number(scroll->ContentSize().height) + " offset=" + Number(scroll->ContentOffset().x);
    else
        line += "UIView";
    const CGRect f = view->Frame();
    line += " frame=" + Number(f.MinX()) + "," + Number(f.MinY()) + "," + Number(f.size.width) + "," +
            Number(f.size.height);
    // A background of 0, which is also what ViewsFromArray sets when the markup gives none, is
    // left out of the line.
    if (view->BackgroundColor()) {
        char text[24];
        std::snprintf(text, sizeof text, " bg=#%08X", view->BackgroundColor());
        line += text;
    }
    if (element && element->UiTag()) line += " tag=" + *element->UiTag();
    // The anchor is printed only when it differs from the centre, 0.5,0.5.
    if (element && (element->AnchorPoint().x != 0.5 || element->AnchorPoint().y != 0.5))
        line += " anchor=" + Number(element->AnchorPoint().x) + "," + Number(element->AnchorPoint().y);
    out += line + "\n";
    if (element && element->Animation()) {
        std::string text = AdNetFlexAd::DescribeAnimation(*element->Animation());
        const std::string indent(size_t(depth) * 2 + 2, ' ');
        // DescribeAnimation puts a group's members on lines of their own, so the text is cut at
        // each newline and every piece indented. At depth 1 the view has 2 spaces, the group 4 and
        // its members 6. On the last piece find returns npos, substr stops at the end of the text,
        // and setting at to the size ends the loop.
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            out += indent + text.substr(at, end - at) + "\n";
            at = end == std::string::npos ? text.size() : end + 1;
        }
    }
    for (const auto& v : view->Subviews())
        DumpView(v.get(), depth + 1, out);
}

} // namespace

std::string AdNetFlexAd::DescribeAnimation(const CAAnimation& a) {
    // Indexed directly by a.type, so the names must follow the order of the CAAnimation type
    // values, and a new type needs an entry here.
    static const char* const kTypes[] = {"basic", "keyframe", "group"};
    std::string out = std::string("animation ") + kTypes[a.type];
    if (!a.keyPath.empty()) out += " " + a.keyPath;
    out += " begin=" + Number(a.beginTime) + " offset=" + Number(a.timeOffset) + " repeat=" + Number(a.repeatCount) +
           " duration=" + Number(a.duration) + " speed=" + Number(a.speed) + " autoreverses=" +
           (a.autoreverses ? "1" : "0") + " removed=" + (a.removedOnCompletion ? "1" : "0") + " fill=" + a.fillMode;
    // A missing end of a basic animation prints as "-", which keeps it distinct from a value of 0.
    if (a.type == CAAnimation::kBasic)
        out += " from=" + (a.fromValue ? DescribeValue(*a.fromValue) : "-") +
               " to=" + (a.toValue ? DescribeValue(*a.toValue) : "-") + " timing=" + a.timingFunction;
    if (a.type == CAAnimation::kKeyframe) {
        out += " values=";
        // Values are separated by semicolons because rectangles, points and transforms contain
        // commas themselves; the times and timings below can use plain commas.
        for (size_t i = 0; i < a.values.size(); ++i)
            out += (i ? ";" : "") + DescribeValue(a.values[i]);
        if (!a.keyTimes.empty()) {
            out += " times=";
            for (size_t i = 0; i < a.keyTimes.size(); ++i)
                out += (i ? "," : "") + Number(a.keyTimes[i]);
        }
        if (!a.timingFunctions.empty()) {
            out += " timings=";
            for (size_t i = 0; i < a.timingFunctions.size(); ++i)
                out += (i ? "," : "") + a.timingFunctions[i];
        }
    }
    // Members are described recursively, each starting on a new line with two extra spaces;
    // DumpView relies on those newlines when it indents.
    for (const auto& member : a.animations)
        out += "\n  " + DescribeAnimation(*member);
    return out;
}

std::shared_ptr<AdNetFlexAd> AdNetFlexAd::Create(const SNValue& markup, AdNetFlexAdDelegate* delegate,
                                                 AdNetDelegateWrapper* pubDelegate, const CGRect& frame) {
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<AdNetFlexAd> ad(new AdNetFlexAd(markup, delegate, pubDelegate, frame));
    // Building waits until a shared_ptr owns the ad: BuildFlexAd calls weak_from_this, which would
    // give an empty pointer inside the constructor, and the timer would then never find the ad.
    ad->BuildFlexAd();
    return ad;
}

// lpContainer is set from lpOwnedContainer, which works because the class declares the owning
// pointer first and members are initialised in declaration order. Swapping the two declarations
// would leave the weak pointer empty.
AdNetFlexAd::AdNetFlexAd(const SNValue& markup, AdNetFlexAdDelegate* delegate, AdNetDelegateWrapper* pubDelegate,
                         const CGRect& frame)
    : lpDelegate(delegate), lpPubDelegate(pubDelegate),
      lpOwnedContainer(std::make_shared<AdNetFlexAdContainerView>(frame)), lpContainer(lpOwnedContainer),
      iMarkup(markup) {}

AdNetFlexAd::~AdNetFlexAd() {
    // The timer set in BuildFlexAd is registered under this pointer, so it is cancelled before the
    // address stops being valid.
    UIRunLoop::Main()->CancelTarget(this);
    // The container may outlive the ad in a view tree, so it is told that the ad is going. If the
    // ad still owns it, it is alive here too, since members are destroyed only after this body.
    if (std::shared_ptr<AdNetFlexAdContainerView> container = lpContainer.lock()) container->FlexAdKilled();
}

AdNetFlexAdContainerView* AdNetFlexAd::ContainerView() const {
    // The temporary strong reference ends with this statement, so the raw pointer stays valid only
    // as long as the ad or someone else holds the container.
    return lpContainer.lock().get();
}

std::shared_ptr<AdNetFlexAdContainerView> AdNetFlexAd::TakeContainerView() {
    std::shared_ptr<AdNetFlexAdContainerView> container = lpContainer.lock();
    // The view tree holds it from now on; it holds the ad in turn.
    lpOwnedContainer.reset();
    // The local reference carries the container past the reset above. From here the caller must
    // keep it: if nobody does, it is destroyed and lpContainer goes empty, which turns the notices
    // and DumpTree into no-ops.
    return container;
}

void AdNetFlexAd::SetPubDelegate(AdNetDelegateWrapper* wrapper) {
    lpPubDelegate = wrapper;
}

int AdNetFlexAd::DownloadCount() const {
    // Elements may lower the count from other threads, so even a plain read takes the lock.
    std::lock_guard<std::recursive_mutex> hold(iLock);
    return iDownloadCount;
}

void AdNetFlexAd::BuildFlexAd() {
    const SNValue& markup = *iMarkup;
    Assets assets;
    // No "$" key is fine and leaves the table empty. A table that is present must be a dictionary
    // whose entries are all dictionaries with a text "u"; the loop stops at the first that is not.
    if (const SNValue* table = Get(markup, "$")) {
        bool valid = table->GetKind() == SNValue::kDict;
        for (size_t i = 0; valid && i < table->Keys().size(); ++i) {
            std::optional<std::string> url = StringAt(table->Items()[i], "u");
            valid = table->Items()[i].GetKind() == SNValue::kDict && url;
            if (valid) assets[table->Keys()[i]] = *url;
        }
        if (!valid) {
            SNError error;
            error.domain = kErrorDomain;
            error.code = -1;
            // Returning here leaves the container without views and starts no timer, so this
            // failure is not followed by a load report.
            DidFail(&error);
            return;
        }
    }
    AdNetFlexAdContainerView* container = lpOwnedContainer.get();
    // A missing or malformed area becomes an empty rectangle and so fails the size test. Both
    // sides must reach 44: an area of 320x40 is replaced by the container's whole bounds.
    const CGRect area = RectWithValue(Get(markup, "ta"), CGRect());
    container->SetTouchableArea(area.size.width >= kMinTouchableSide && area.size.height >= kMinTouchableSide
                                    ? area
                                    : container->Bounds());
    for (const auto& view : ViewsFromArray(Get(markup, "v"), assets, 0))
        container->AddSubview(view);
    container->SetInitialTouchIgnoreDuration(FloatWithValue(Get(markup, "itid"), 0));
    container->SetUseCATransaction(BoolWithValue(Get(markup, "ucat"), true));
    // With nothing left to wait for, no later AssetLoaded would bring the count to zero, so a
    // timer gives the report instead. The 100 ms delay also lets Create return the ad before its
    // delegate hears of it.
    if (DownloadCount() == 0) {
        std::weak_ptr<AdNetFlexAd> weak = weak_from_this();
        UIRunLoop::Main()->After(this, int64_t(kEmptyLoadSeconds * 1000), [weak] {
            if (std::shared_ptr<AdNetFlexAd> ad = weak.lock()) ad->AssetsDidFinishLoading();
        });
    }
}

std::vector<std::shared_ptr<UIView>> AdNetFlexAd::ViewsFromArray(const SNValue* array, const Assets& assets,
                                                                 int depth) {
    std::vector<std::shared_ptr<UIView>> views;
    // The top list has depth 0 and each level of pages adds one, so lists down to depth 8 are
    // built and one at depth 9 comes back empty. This bounds the recursion whatever the markup
    // holds.
    if (!array || array->GetKind() != SNValue::kArray || depth > kMaxDepth) return views;
    AdNetFlexAdContainerView* container = lpContainer.lock().get();
    for (const SNValue& item : array->Items()) {
        std::optional<std::string> kind = StringAt(item, "t");
        if (!kind) continue;
        Element element = ElementFromDictionary(item, RectWithValue(Get(item, "f"), CGRect()), assets, depth);
        // An unknown kind or a missing required field gives an empty Element. It is skipped before
        // anything is counted, so it cannot hold up the load report.
        if (!element.view) continue;
        UIView* view = element.view.get();
        auto* flex = dynamic_cast<AdNetFlexAdViewProtocol*>(view);
        if (flex) {
            flex->SetFlexAd(this);
            flex->SetPubDelegate(lpPubDelegate);
            if (flex->RequiresAsset()) {
                // Elements started earlier in this loop may already be reporting from another
                // thread, hence the lock around the increment.
                std::lock_guard<std::recursive_mutex> hold(iLock);
                ++iDownloadCount;
            }
        }
        view->SetBackgroundColor(ColorWithValue(Get(item, "bgc"), 0));
        if (flex) flex->SetAnchorPoint(PointWithValue(Get(item, "ap"), flex->AnchorPoint()));
        // The presence of "cav" is enough; its value is not read.
        if (Get(item, "cav") && container) container->SetClickAnimationView(view);
        const SNValue* animations = Get(item, "a");
        if (flex && animations && animations->GetKind() == SNValue::kArray)
            flex->SetAnimation(AnimationGroupFromArray(*animations, Get(item, "ag")));
        if (flex) {
            if (std::optional<std::string> tag = StringAt(item, "ut")) flex->SetUiTag(tag);
            flex->SetContainerView(container);
        }
        // Loading starts last, when the element knows its ad and has been counted. Started
        // earlier, an asset that was ready at once would lower a count it had not yet raised.
        if (element.start) element.start();
        views.push_back(element.view);
    }
    return views;
}

AdNetFlexAd::Element AdNetFlexAd::ElementFromDictionary(const SNValue& item, const CGRect& frame,
                                                        const Assets& assets, int depth) {
    // Dereferenced unchecked: ViewsFromArray has already skipped items without a text "t".
    const std::string kind = *StringAt(item, "t");
    if (kind == "l") {
        auto label = std::make_shared<AdNetLabelView>(frame);
        label->SetText(StringAt(item, "x").value_or(""));
        label->SetFont(FontNamed(StringAt(item, "fn"),
                                 FloatWithValue(Get(item, "fs"), AdNetLabelView::kSystemFontSize)));
        // "fc" picks a host colour, 1 for secondary and anything else for primary; an explicit
        // "fco" colour overrides it.
        const UIColor byCode = IntegerWithValue(Get(item, "fc"), 0) == 1 ? Secondary(lpPubDelegate) : Primary(lpPubDelegate);
        label->SetTextColor(ColorWithValue(Get(item, "fco"), byCode));
        label->SetAdjustsFontSizeToFitWidth(BoolWithValue(Get(item, "afstfw"), true));
        label->SetMinimumFontSize(FloatWithValue(Get(item, "mfs"), 8.0));
        label->SetNumberOfLines(IntegerWithValue(Get(item, "nol"), 1));
        // The radius is set only when "br" is present. If it is present but malformed, 6.5 is
        // used.
        if (const SNValue* radius = Get(item, "br")) label->SetCornerRadius(FloatWithValue(radius, 6.5));
        return {label, nullptr};
    }
    if (kind == "i") {
        std::optional<std::string> asset = StringAt(item, "$");
        if (!asset) return {};
        auto image = std::make_shared<AdNetImageView>(frame);
        image->SetBeveled(BoolWithValue(Get(item, "b"), false));
        if (image->Beveled()) {
            image->SetBevelWidth(FloatWithValue(Get(item, "bw"), 0.5));
            image->SetBevelRadius(FloatWithValue(Get(item, "br"), 6.5));
            image->SetBevelCornerMeetingPoint(FloatWithValue(Get(item, "bcmp"), 0.5));
            image->SetBevelDarkColor(ColorWithValue(Get(item, "bdc"), UIColorRGBA(0.4, 0.4, 0.4, 1)));
        }
        auto found = assets.find(*asset);
        // An asset missing from the table has no URL: its download fails.
        std::optional<std::string> url;
        if (found != assets.end()) url = found->second;
        // The closure can hold a raw pointer because the Element keeps the view alive beside it,
        // and ViewsFromArray runs start while it still has that Element.
        AdNetImageView* view = image.get();
        return {image, [view, url] { view->SetImageURL(url); }};
    }
    if (kind == "bg") {
        const double alpha = FloatWithValue(Get(item, "ia"), 0.5);
        // The markup has one key for both: "ia" also places the end point.
        const double end = FloatWithValue(Get(item, "ia"), 0.4375);
        auto gradient = std::make_shared<AdNetGradientView>(frame, ColorWithValue(Get(item, "bc"), Background(lpPubDelegate)),
                                                            alpha, end);
        if (const SNValue* radius = Get(item, "br")) gradient->SetCornerRadius(FloatWithValue(radius, 6.5));
        return {gradient, nullptr};
    }
    if (kind == "p") {
        // Only "s" is built. A missing or non-text "pr" counts as "s"; any other text skips the
        // whole element, pages included.
        if (StringAt(item, "pr").value_or("s") != "s") return {};
        const int initial = IntegerWithValue(Get(item, "ip"), 0);
        // Negative start pages become 0 before the cast, since -1 as unsigned would be a huge page
        // number.
        auto pages = std::make_shared<AdNetPagingScrollView>(frame, unsigned(initial < 0 ? 0 : initial));
        const SNValue* list = Get(item, "p");
        const bool isList = list && list->GetKind() == SNValue::kArray;
        // The page count comes from the length of the list, not from what can be built. With three
        // entries and a malformed second one there are still three pages, the middle one empty,
        // and the third keeps index 2.
        pages->SetNumberOfPages(isList ? int(list->Items().size()) : 0, lpContainer.lock().get());
        if (isList)
            for (size_t i = 0; i < list->Items().size(); ++i)
                for (const auto& view : ViewsFromArray(Get(list->Items()[i], "v"), assets, depth + 1))
                    pages->AddContentSubview(view, int(i));
        return {pages, nullptr};
    }
    if (kind == "P") return {std::make_shared<AdNetPlainView>(frame), nullptr};
    if (kind == "wv") return WebViewFromDictionary(item, frame);
    if (kind == "m") {
        auto movie = std::make_shared<AdNetMovieView>(frame, StringAt(item, "u"));
        const int scaling = IntegerWithValue(Get(item, "msm"), 2);
        // Only 0, 1 and 3 pass through; everything else, such as 7, becomes 2. The ready state
        // below is narrowed in the same way, to 1.
        movie->SetScalingMode(scaling == 0 || scaling == 1 || scaling == 3 ? scaling : 2);
        movie->SetRepeat(BoolWithValue(Get(item, "mr"), false));
        movie->SetRemoveOnCompletion(BoolWithValue(Get(item, "mroc"), false));
        const int ready = IntegerWithValue(Get(item, "mrs"), 1);
        movie->SetReadyState(ready == 0 || ready == 2 ? ready : 1);
        // Held weakly, as the view tree owns the movie. With several movies in the markup,
        // MovieView gives the one built last.
        lpMovieView = movie;
        return {movie, nullptr};
    }
    return {};
}

AdNetFlexAd::Element AdNetFlexAd::WebViewFromDictionary(const SNValue& item, const CGRect& frame) {
    const SNValue* u = Get(item, "u");
    std::optional<std::string> url = StringAt(item, "u"), html = StringAt(item, "html");
    // "u" takes precedence: if the key is there it must be text, even when "html" is given as
    // well. Only without "u" is "html" needed. This check is what allows *html to be read in the
    // closure.
    if (u ? !url : !html) return {};
    auto web = std::make_shared<AdNetFlexWebView>(frame);
    const SNValue* data = Get(item, "d");
    // The host's colours are read now and copied into the closure. Without a wrapper the
    // dictionary stays empty, but it is still passed in.
    SNValue colours = SNValue::Dict();
    if (lpPubDelegate) {
        colours.Set("ptc", ArrayWithColor(lpPubDelegate->PrimaryTextColor()));
        colours.Set("stc", ArrayWithColor(lpPubDelegate->SecondaryTextColor()));
        colours.Set("bgc", ArrayWithColor(lpPubDelegate->AdBackgroundColor()));
    }
    const std::string base = StringAt(item, "base").value_or("");
    AdNetFlexWebView* view = web.get();
    std::optional<SNValue> passed;
    if (data && data->GetKind() == SNValue::kDict) passed = *data;
    return {web, [view, url, html, base, passed, colours] {
                if (url) {
                    // Only an address without blanks or control characters
                    // forms a URL; anything else loads nothing.
                    if (!url->empty() && std::none_of(url->begin(), url->end(),
                                                      [](char c) { return static_cast<unsigned char>(c) <= ' '; })) {
                        UIURLRequest request;
                        request.url = *url;
                        view->LoadRequest(request);
                    }
                } else {
                    view->LoadHTMLStringForAd(*html, base);
                }
                if (passed) view->PassInData(*passed);
                view->PassInSDKData(colours);
                // Comes after both PassIn calls, so that the item's data and the colours are
                // already with the view when it feeds them to the page.
                view->FeedDataThroughJavaScript();
            }};
}

void AdNetFlexAd::AssetLoaded() {
    bool done;
    {
        std::lock_guard<std::recursive_mutex> hold(iLock);
        // Lowering and testing happen under one lock, so when two last elements report together,
        // going from 2 to 1 to 0, only the one that reaches 0 goes on to post the report.
        done = --iDownloadCount == 0;
    }
    if (!done) return;
    // A weak pointer, so a pending report does not keep the ad alive; if the ad has gone by then,
    // nothing is reported.
    std::weak_ptr<AdNetFlexAd> weak = weak_from_this();
    ZQXMainThread::Static()->Post([weak] {
        if (std::shared_ptr<AdNetFlexAd> ad = weak.lock()) ad->AssetsDidFinishLoading();
    });
}

void AdNetFlexAd::AssetsDidFinishLoading() {
    ZQXMainThread* main = ZQXMainThread::Static();
    // On any other thread this posts itself to the main thread and returns, so iFinished and
    // iMarkup are touched only there and need no lock.
    if (!main->IsCurrent()) {
        std::weak_ptr<AdNetFlexAd> weak = weak_from_this();
        main->Post([weak] {
            if (std::shared_ptr<AdNetFlexAd> ad = weak.lock()) ad->AssetsDidFinishLoading();
        });
        return;
    }
    // Both the empty-tree timer and the last asset may come: one report.
    if (iFinished) return;
    // Set before the delegate is called, so a second arrival during the callback is turned away
    // above.
    iFinished = true;
    // The markup was needed only for building. From here on DecodedMarkup() is empty, so a
    // delegate cannot read it in FlexAdDidLoad.
    iMarkup.reset();
    // A strong reference is handed over before the callback, in which the delegate may drop its
    // own.
    main->ReleaseLater(shared_from_this());
    if (lpDelegate) lpDelegate->FlexAdDidLoad(this);
}

void AdNetFlexAd::AssetFailedToLoad() {
    ZQXMainThread* main = ZQXMainThread::Static();
    // Unlike the load report, this one captures a strong reference, so the failure is delivered
    // even if the other owners let go first. The ad must be owned by a shared_ptr at this point,
    // or shared_from_this throws.
    std::shared_ptr<AdNetFlexAd> self = shared_from_this();
    main->ReleaseLater(self);
    // The null error marks a failed element, as opposed to a malformed table. The count is not
    // lowered, so a failure does not bring the load report closer.
    main->Post([self] { self->DidFail(nullptr); });
}

void AdNetFlexAd::DidFail(const SNError* error) {
    if (lpDelegate) lpDelegate->FlexAdDidFailLoad(this, error);
}

void AdNetFlexAd::ToEveryElement(const std::function<void(AdNetFlexAdViewProtocol*)>& fn) {
    // The strong reference keeps the container alive through the walk, even if a called element
    // causes it to be removed from its view tree. With no container left, the notice is dropped.
    std::shared_ptr<AdNetFlexAdContainerView> container = lpContainer.lock();
    if (!container) return;
    AdNetFlexWalk(container.get(), [&fn](UIView* v) {
        if (auto* element = dynamic_cast<AdNetFlexAdViewProtocol*>(v)) fn(element);
    });
}

void AdNetFlexAd::NotifyOfMovieEvent(const std::string& event) {
    // Goes to every element, not just web ones; how each responds is up to its own
    // NotifyHtmlOfEvent.
    ToEveryElement([&event](AdNetFlexAdViewProtocol* e) { e->NotifyHtmlOfEvent(event); });
}

void AdNetFlexAd::ApplicationWillTerminate() {
    ToEveryElement([](AdNetFlexAdViewProtocol* e) { e->ApplicationWillTerminate(); });
}

void AdNetFlexAd::WillPresentFullScreenModal() {
    ToEveryElement([](AdNetFlexAdViewProtocol* e) { e->WillPresentFullScreenModal(); });
}

void AdNetFlexAd::DidPresentFullScreenModal() {
    ToEveryElement([](AdNetFlexAdViewProtocol* e) { e->DidPresentFullScreenModal(); });
}

void AdNetFlexAd::WillDismissFullScreenModal() {
    ToEveryElement([](AdNetFlexAdViewProtocol* e) { e->WillDismissFullScreenModal(); });
}

void AdNetFlexAd::DidDismissFullScreenModal() {
    ToEveryElement([](AdNetFlexAdViewProtocol* e) { e->DidDismissFullScreenModal(); });
}

std::string AdNetFlexAd::DumpTree() const {
    std::string out;
    // The container is printed at depth 0 with no indent. Once it has gone, the result is an empty
    // string.
    if (std::shared_ptr<AdNetFlexAdContainerView> container = lpContainer.lock()) DumpView(container.get(), 0, out);
    return out;
}
