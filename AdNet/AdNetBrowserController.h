#pragma once
#include <string>
#include <vector>

// The in-application browser of landing pages. Its pages are not built
// yet; the ad fetches its toolbar icons into the image cache before a
// click, so the list of their names lives here.
class AdNetBrowserController {
public:
    // "back", "back_disable", "forward", "forward_disable".
    static const std::vector<std::string>& BrowserIcons();
};
