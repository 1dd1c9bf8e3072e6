// Fuzzes what the web view reads from a site: any bytes parse as a page
// (title, body attributes, elements, links, inline scripts), and as the
// header lines of an answer whose Set-Cookie lines go into the cookie
// storage, which then answers and forgets them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "UICookieStorage.h"
#include "UIWebPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    UIWebPage page = UIWebPage::Parse(text);
    (void)page;
    UICookieStorage* cookies = UICookieStorage::Shared().get();
    cookies->TakeSetCookies("http://www.site.example/a", text);
    cookies->CookieHeader("http://sub.www.site.example/");
    cookies->DeleteCookiesForURL("http://www.site.example/");
    return 0;
}
