/*
 * Runs a search screen from typing to the ad's click. Each text change starts a suggestion
 * download tagged with that text, and the tag decides on arrival whether the answer fills the list
 * that the table reads. A typed query and a picked row both end in PerformSearch, which clears the
 * screen down to a spinner and clicks the ad. The setters only store values that
 * LoadViewWithBounds reads, so they must come before the view is loaded.
 */
#include "AdNetSearchViewController.h"

#include "AdNetAd.h"
#include "AdNetDelegateWrapper.h"
#include "AdNetOldSchoolSingleAdView.h"
#include "AdNetSearchBar.h"
#include "AdNetURLDownload.h"
#include "AdNetUtil.h"
#include "AdNetView.h"
#include "CJSONDeserializer.h"
#include "UIActivityIndicatorView.h"
#include "UIFont.h"
#include "UINotificationCenter.h"
#include "UITableViewCell.h"
#include "UIWebView.h"

namespace {

const char* const kKeyboardDidShow = "UIKeyboardDidShowNotification";
const char* const kKeyboardWillHide = "UIKeyboardWillHideNotification";

} // namespace

std::shared_ptr<AdNetSearchScreen> AdNetSearchViewController::Make() {
    return Create();
}

std::shared_ptr<AdNetSearchViewController> AdNetSearchViewController::Create() {
    // The constructor is private and out of reach of make_shared, hence the plain new.
    return std::shared_ptr<AdNetSearchViewController>(new AdNetSearchViewController);
}

AdNetSearchViewController::~AdNetSearchViewController() {
    // The observers, the downloads, the bar and the table all point back to this object without
    // owning it, and the shared ones may outlive it, so each link is cut here.
    UINotificationCenter::DefaultCenter()->RemoveObserver(this);
    for (const auto& download : iDownloads)
        download->Cancel();
    if (lpSearchBar) lpSearchBar->SetDelegate(nullptr);
    if (lpTable) {
        lpTable->SetDataSource(nullptr);
        lpTable->SetDelegate(nullptr);
    }
}

void AdNetSearchViewController::SetTileImage(const std::optional<AdNetImage>& image) {
    lpTileImage = image ? AdNetOldSchoolSingleAdView::ImageFrom(*image, "tile") : nullptr;
}

void AdNetSearchViewController::SetWebpageURL(const std::string& url) {
    // An empty address counts as none, and then no web view is made.
    iWebpageURL = url.empty() ? std::nullopt : std::optional<std::string>(url);
}

void AdNetSearchViewController::PresentFromView(AdNetView* view, AdNetAd* ad, AdNetDelegateWrapper* wrapper) {
    // The ad is held strongly because PerformSearch clicks it later. Both objects must already be
    // owned by a shared_ptr for shared_from_this to work.
    lpOriginalAd = ad ? ad->shared_from_this() : nullptr;
    lpOriginalAdView = view ? view->shared_from_this() : nullptr;
    CommandeerScreenFromAdView(view, kSlide, wrapper);
}

void AdNetSearchViewController::RelinquishScreen() {
    if (iAlreadyRelinquished) return;
    // Set before the base call, so a second request, even one made during that call, returns at
    // once.
    iAlreadyRelinquished = true;
    AdNetModalViewController::RelinquishScreen();
}

void AdNetSearchViewController::LoadViewWithBounds(const CGRect& bounds) {
    UIView* content = ModalContentView();
    const double W = bounds.size.width, H = bounds.size.height;
    content->SetBackgroundColor(UIColorRGBA(1.0 / 3, 1.0 / 3, 1.0 / 3, 1));
    lpSearchBar = std::make_shared<AdNetSearchBar>(CGRectMake(0, 0, W, fSearchBarHeight), lpTileImage);
    lpSearchBar->SetDelegate(this);
    lpSearchBar->SetPlaceholder(sPlaceholder);
    lpSearchBar->SetAutoresizingMask(UIView::kFlexibleWidth);
    content->AddSubview(lpSearchBar);
    // With a height of 480 and a bar of 44 the list starts at 44 and is 436 high. It stays hidden
    // until an answer brings suggestions.
    lpTable = std::make_shared<UITableView>(CGRectMake(0, fSearchBarHeight, W, H - fSearchBarHeight));
    lpTable->SetDataSource(this);
    lpTable->SetDelegate(this);
    lpTable->SetScrollEnabled(true);
    lpTable->SetHidden(true);
    lpTable->SetAutoresizingMask(UIView::kFlexibleWidth);
    content->AddSubview(lpTable);
    iDownloads.clear();
    if (iWebpageURL) {
        // Takes the list's frame and is added after it, so the help page covers the list at first.
        lpWebView = std::make_shared<UIWebView>(lpTable->Frame());
        lpWebView->SetAutoresizingMask(UIView::kFlexibleWidth);
        UIURLRequest request;
        request.url = *iWebpageURL;
        lpWebView->LoadRequest(request);
        content->AddSubview(lpWebView);
    }
}

void AdNetSearchViewController::LandingPageDidAppear() {
    AdNetModalViewController::LandingPageDidAppear();
    if (lpSearchBar) lpSearchBar->BecomeFirstResponder();
}

void AdNetSearchViewController::ViewWillAppear(bool animated) {
    AdNetModalViewController::ViewWillAppear(animated);
    // No keyboard covers the screen on this platform: its height is 0.
    UINotificationCenter* center = UINotificationCenter::DefaultCenter();
    center->AddObserver(this, kKeyboardDidShow, [this] { KeyboardDidShow(0); });
    center->AddObserver(this, kKeyboardWillHide, [this] { KeyboardWillHide(); });
}

void AdNetSearchViewController::ViewWillDisappear(bool animated) {
    // The callbacks capture this, so they are removed as soon as the screen goes, not only in the
    // destructor.
    UINotificationCenter::DefaultCenter()->RemoveObserver(this);
    AdNetModalViewController::ViewWillDisappear(animated);
}

void AdNetSearchViewController::KeyboardDidShow(double keyboardHeight) {
    if (!lpTable) return;
    const CGSize content = ModalContentView()->Bounds().size;
    // A content height of 480, a bar of 44 and a keyboard of 216 leave the list 220.
    lpTable->SetFrame(CGRectMake(0, fSearchBarHeight, content.width, content.height - fSearchBarHeight - keyboardHeight));
}

void AdNetSearchViewController::KeyboardWillHide() {
    // Height 0 gives the list all the room under the bar again.
    KeyboardDidShow(0);
}

void AdNetSearchViewController::SearchBarTextDidChange(UISearchBar*, const std::string& text) {
    UIView* content = ModalContentView();
    // PerformSearch takes the page off the screen; this test keeps a later text change from
    // putting it back.
    if (lpWebView && lpWebView->Superview() == content) {
        // The help page shows while nothing is typed.
        if (text.empty())
            content->AddSubview(lpWebView);
        else
            content->InsertSubviewAt(lpWebView, 0);
    }
    // Without an address or a text no request starts, and the old rows go at once.
    if (!iSuggestionUrl || text.empty()) {
        lpTable->SetHidden(true);
        iSuggestions.clear();
        lpTable->ReloadData();
        return;
    }
    // Parameters are appended with "&", so the suggestion address must already contain its "?"
    // part.
    std::string url = *iSuggestionUrl + "&query=" + AdNetURLDownload::EncodeURL(text);
    if (AdNetDelegateWrapper* wrapper = PubDelegate()) {
        const SNValue info = wrapper->UserDemographicInfo();
        for (size_t i = 0; i < info.Keys().size(); ++i)
            url += "&" + AdNetURLDownload::EncodeURL(info.Keys()[i]) + "=" +
                   AdNetURLDownload::EncodeURL(AdNetURLDownload::Describe(info.Items()[i]));
    }
    std::shared_ptr<AdNetURLDownload> download = AdNetURLDownload::Create();
    download->SetDelegate(this, &AdNetSearchViewController::SuggestionDownloadDidSucceed,
                          &AdNetSearchViewController::SuggestionDownloadDidFail);
    // The text serves as the tag that SuggestionDownloadDidSucceed compares with the bar's current
    // text.
    download->SetIdentifier(text);
    iDownloads.insert(download);
    // Earlier requests go on; their answers are dropped when they come.
    download->LoadContentsOfURLAtString(url);
}

// Compares raw addresses because the callbacks pass a plain pointer while the set holds shared
// ones. The erase may release the last hold, so callers keep their own until this returns.
void AdNetSearchViewController::Forget(AdNetURLDownload* download) {
    download->Cancel();
    for (auto it = iDownloads.begin(); it != iDownloads.end(); ++it)
        if (it->get() == download) {
            iDownloads.erase(it);
            break;
        }
}

void AdNetSearchViewController::SuggestionDownloadDidSucceed(AdNetURLDownload* download) {
    // The download may be the set's last hold on it.
    std::shared_ptr<AdNetURLDownload> keep = download->shared_from_this();
    // An answer for other text leaves the list as it is and is only forgotten.
    if (lpSearchBar && download->Identifier() == lpSearchBar->Text()) {
        iSuggestions.clear();
        std::optional<SNValue> answer = CJSONDeserializer::Deserialize(download->Data(), nullptr);
        // The kind is checked before each access, so a malformed answer just gives an empty list.
        const SNValue* data = answer && answer->GetKind() == SNValue::kDict ? answer->Get("data") : nullptr;
        if (data && data->GetKind() == SNValue::kArray && !data->Items().empty()) {
            lpTable->SetHidden(false);
            for (const SNValue& item : data->Items())
                if (item.GetKind() == SNValue::kString || item.IsNumber())
                    iSuggestions.push_back(AdNetURLDownload::Describe(item));
        }
        lpTable->ReloadData();
    }
    Forget(download);
}

void AdNetSearchViewController::SuggestionDownloadDidFail(AdNetURLDownload* download) {
    std::shared_ptr<AdNetURLDownload> keep = download->shared_from_this();
    if (lpSearchBar) lpSearchBar->SetUserInteractionEnabled(true);
    Forget(download);
}

int AdNetSearchViewController::NumberOfRowsInSection(UITableView&, int) {
    return int(iSuggestions.size());
}

std::shared_ptr<UITableViewCell> AdNetSearchViewController::CellForRowAtIndexPath(UITableView& table, int row) {
    const std::string& text = iSuggestions.at(size_t(row));
    // The text itself is the reuse identifier, so a reused cell already shows the right words and
    // needs no update. Rows index iSuggestions directly, which is why each change to it is
    // followed by a reload.
    std::shared_ptr<UITableViewCell> cell = table.DequeueReusableCellWithIdentifier(text);
    if (cell) return cell;
    cell = AdNetUtil::NewTableViewCellWithStyle(0, text, text);
    AdNetUtil::SetFontForUITableViewCell(cell.get(), UIFont::SystemFont(15)); // "Helvetica" 15
    return cell;
}

void AdNetSearchViewController::DidSelectRowAtIndexPath(UITableView& table, int row) {
    // The query is read from the cell, not the list; a row without a cell does nothing.
    if (UITableViewCell* cell = table.CellForRow(row)) PerformSearch(AdNetUtil::TextForUITableViewCell(cell));
}

void AdNetSearchViewController::SearchBarSearchButtonClicked(UISearchBar*) {
    if (lpSearchBar) PerformSearch(lpSearchBar->Text());
}

void AdNetSearchViewController::SearchBarCancelButtonClicked(UISearchBar*) {
    if (lpSearchBar) lpSearchBar->ResignFirstResponder();
    RelinquishScreen();
}

void AdNetSearchViewController::PerformSearch(const std::optional<std::string>& text) {
    if (!text || !lpSearchBar) return;
    // Locks the bar, so the query cannot be edited or sent again from it while the click is under
    // way.
    lpSearchBar->SetUserInteractionEnabled(false);
    lpSearchBar->SetShowsCancelButton(false);
    SNValue data = PubDelegate() ? PubDelegate()->UserDemographicInfo() : SNValue::Dict();
    // Anything but a dictionary is replaced by an empty one, so that "query" can be set as a key.
    if (data.GetKind() != SNValue::kDict) data = SNValue::Dict();
    data.Set("query", SNValue::Text(*text));
    // Read before the list is removed, to centre the spinner where it was: a list at (0, 44) of
    // 320 by 436 has its centre at (160, 262), so the 25 point spinner starts at (147.5, 249.5).
    const CGRect table = lpTable->Frame();
    const CGPoint centre = CGPointMake(table.MinX() + table.size.width * 0.5, table.MinY() + table.size.height * 0.5);
    lpTable->RemoveFromSuperview();
    if (lpWebView) lpWebView->RemoveFromSuperview();
    lpSearchBar->SetText(*text);
    lpSpinner = std::make_shared<UIActivityIndicatorView>(CGRectMake(centre.x - 12.5, centre.y - 12.5, 25, 25));
    lpSpinner->StartAnimating();
    ModalContentView()->AddSubview(lpSpinner);
    // The click's landing page opens over this screen; a failed click
    // makes the ad controller close it.
    if (lpOriginalAd) lpOriginalAd->ClickWithData(&data);
}
