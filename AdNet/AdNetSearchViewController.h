#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AdNetController.h"
#include "AdNetModalViewController.h"
#include "UISearchBar.h"
#include "UITableView.h"

class AdNetAd;
class AdNetSearchBar;
class AdNetURLDownload;
class UIActivityIndicatorView;
class UIImage;
class UIWebView;

// The search screen of a search ad: the search bar at the top (the ad's
// tile in it), live suggestions from the ad network under it as the user
// types (an answer for older text is dropped), and the ad's help page
// behind them while the bar is empty. Submitting a query -- typed, or a
// suggestion picked -- is the ad's click: the click data carries the
// host's targeting answers and "query", and the click's landing page opens
// over the screen (and closes it when it closes).
class AdNetSearchViewController : public AdNetModalViewController,
                                  public AdNetSearchScreen,
                                  public UISearchBarDelegate,
                                  public UITableViewDataSource,
                                  public UITableViewDelegate {
public:
    static std::shared_ptr<AdNetSearchScreen> Make();
    static std::shared_ptr<AdNetSearchViewController> Create();
    ~AdNetSearchViewController() override;

    // AdNetSearchScreen.
    void SetSearchBarHeight(double height) override { fSearchBarHeight = height; }
    void SetTileImage(const std::optional<AdNetImage>& image) override;
    void SetSuggestionUrl(const std::optional<std::string>& url) override { iSuggestionUrl = url; }
    void SetPlaceholderText(const std::string& text) override { sPlaceholder = text; }
    void SetWebpageURL(const std::string& url) override;
    void PresentFromView(AdNetView* view, AdNetAd* ad, AdNetDelegateWrapper* wrapper) override;
    void RelinquishScreen() override;

    // Hooks.
    void LoadViewWithBounds(const CGRect& bounds) override;
    bool ShouldDismissWhenChildIsDismissed() override { return true; }
    void LandingPageDidAppear() override;
    void ViewWillAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;

    // The search bar's and the list's questions.
    void SearchBarTextDidChange(UISearchBar* bar, const std::string& text) override;
    void SearchBarSearchButtonClicked(UISearchBar* bar) override;
    void SearchBarCancelButtonClicked(UISearchBar* bar) override;
    int NumberOfRowsInSection(UITableView& table, int section) override;
    std::shared_ptr<UITableViewCell> CellForRowAtIndexPath(UITableView& table, int row) override;
    void DidSelectRowAtIndexPath(UITableView& table, int row) override;

    // Sends the query as the ad's click (nothing for none).
    void PerformSearch(const std::optional<std::string>& text);
    void SuggestionDownloadDidSucceed(AdNetURLDownload* download);
    void SuggestionDownloadDidFail(AdNetURLDownload* download);
    // The keyboard came up (its height) or went away: the list fits above it.
    void KeyboardDidShow(double keyboardHeight);
    void KeyboardWillHide();

    double SearchBarHeight() const { return fSearchBarHeight; }
    const std::optional<std::string>& SuggestionUrl() const { return iSuggestionUrl; }
    const std::string& PlaceholderText() const { return sPlaceholder; }
    const std::optional<std::string>& WebpageURL() const { return iWebpageURL; }
    AdNetSearchBar* SearchBar() const { return lpSearchBar.get(); }
    UITableView* SuggestionTable() const { return lpTable.get(); }
    const std::vector<std::string>& SuggestionList() const { return iSuggestions; }
    size_t ActiveSuggestionDownloads() const { return iDownloads.size(); }
    UIWebView* WebView() const { return lpWebView.get(); }
    UIActivityIndicatorView* Spinner() const { return lpSpinner.get(); }

private:
    AdNetSearchViewController() = default;
    void Forget(AdNetURLDownload* download);

    std::shared_ptr<AdNetSearchBar> lpSearchBar;
    double fSearchBarHeight = 0;
    std::shared_ptr<UIImage> lpTileImage;
    std::string sPlaceholder;
    std::optional<std::string> iSuggestionUrl;
    std::shared_ptr<UITableView> lpTable;
    std::vector<std::string> iSuggestions;
    std::set<std::shared_ptr<AdNetURLDownload>> iDownloads;
    std::shared_ptr<UIWebView> lpWebView;
    std::optional<std::string> iWebpageURL;
    std::shared_ptr<AdNetAd> lpOriginalAd;
    // Not held: the ad view's controller holds this screen.
    std::weak_ptr<UIView> lpOriginalAdView;
    std::shared_ptr<UIActivityIndicatorView> lpSpinner;
    bool iAlreadyRelinquished = false;
};
