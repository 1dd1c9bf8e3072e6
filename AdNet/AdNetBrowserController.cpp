#include "AdNetBrowserController.h"

const std::vector<std::string>& AdNetBrowserController::BrowserIcons() {
    static const std::vector<std::string> names = {"back", "back_disable", "forward", "forward_disable"};
    return names;
}
