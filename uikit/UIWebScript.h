#pragma once
#include <memory>
#include <string>

#include "UIWebPage.h"

struct JSContext;
class JSObject;
class UIWebView;
class ZQXJSWatchdog;
namespace JS {
template <typename T>
class PersistentRooted;
}

// The script context of the main thread (one for every web view on it,
// made with the first and destroyed with the last) and one page's global
// in it.
class UIWebScript {
public:
    // A new page global for view, with the document of page at url.
    static std::shared_ptr<UIWebScript> ForPage(UIWebView* view, const UIWebPage& page, const std::string& url);
    ~UIWebScript();

    // Runs text in the page; false when it threw (reported to the log).
    bool Run(const std::string& text, const std::string& file, std::string* result);

    struct Context;

private:
    UIWebScript() = default;
    std::shared_ptr<Context> lpContext;
    UIWebView* lpView = nullptr;
    std::unique_ptr<JS::PersistentRooted<JSObject*>> lpGlobal;
};
