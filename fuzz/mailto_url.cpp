// Feeds arbitrary bytes to the reader of a landing page's "mailto:" links
// (recipients, cc/bcc lists, subject, body), and checks that a message's
// subject and body come back unchanged from the URL the composer writes.
// Seeds: fuzz/corpus/mailto_url.
#include <cstddef>
#include <cstdint>
#include <string>

#include "AdNetWebView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    MFMailComposeViewController::Message m = AdNetWebView::MailFromURL(url);
    m.to.clear(); // recipients are written as they are given, not encoded
    const MFMailComposeViewController::Message again =
        AdNetWebView::MailFromURL(MFMailComposeViewController::MailtoURL(m));
    if (again.subject != m.subject || again.body != m.body) __builtin_trap();
    return 0;
}
