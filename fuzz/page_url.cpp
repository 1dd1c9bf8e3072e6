// URL splitting and resolution, from a page's address to the request the
// HTTP client writes: a page loads a URL (split into host, folder, path,
// query and fragment; its host picks the cookie jar), is given a session
// and a cookie, and resolves a relative URL; the result is completed with
// session and cookies, made log-safe and percent-encoded, and its request
// head is built. Input: lines "page URL", "relative URL", "session",
// "cookie name", "cookie value".
//
// Besides not crashing: a relative URL resolved on a web page stays on that
// page's host (the page's cookies go with it), and a request head that is
// built holds only its own lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/FuzzEngine.h"
#include "ZQXDate.h"
#include "ZQXDomain.h"
#include "ZQXGenHttpHub.h"
#include "ZQXGenUIEnv.h"
#include "ZQXHttpHubStub.h"
#include "ZQXServiceFactory.h"
#include "ZQXUIPage.h"

namespace {

// Pages and cookie jars only: no file loader, so a load asks for nothing.
class PageFactory : public ZQXServiceFactory {
public:
    ZQXUIEnv* CreateUIEnv(ZQXEngine* engine) override { return new ZQXGenUIEnv(engine); }
    ZQXDomain* CreateDomain() override { return ZQXDomain::Create(); }
};

// A page whose request URL (session and cookies added) the harness reads.
class Page : public ZQXUIPage {
public:
    explicit Page(ZQXGenUIEnv* env) : ZQXUIPage(env) {}
    using ZQXUIPage::RequestURL;
};

struct Run {
    PageFactory factory;
    FuzzEngine base{"url"};
    ZQXGenUIEnv* env = nullptr;
    Run() {
        base.Start(&factory);
        env = static_cast<ZQXGenUIEnv*>(base.engine->GetUIEnv());
        if (!env) abort();
    }
};

Run& TheRun() {
    static Run run;
    return run;
}

ZQXString Text(const std::string& utf8) {
    ZQXString s;
    s.FromText8(utf8.data(), static_cast<int>(utf8.size()));
    return s;
}

// As the HTTP client takes it: the scheme in any case.
bool IsWeb(const ZQXString& url) {
    const ZQXString head = url.Left(8).ToLowerCase();
    return head.StartWith(ZQXString("http://")) || head.StartWith(ZQXString("https://"));
}

// The host part of a web URL as the HTTP client reads it: after the scheme,
// up to the first of ; ? # /.
std::u16string WebHost(const ZQXString& url) {
    std::u16string s(reinterpret_cast<const char16_t*>(*url), static_cast<size_t>(url.Len()));
    const size_t start = s.find(u"://") + 3;
    const size_t end = s.find_first_of(u";?#/", start);
    return s.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

// Every line of a built request head ends in CR LF, and there are only the
// request line, "Host", "Accept-Encoding" and the blank line.
bool HeadHasOwnLinesOnly(ZQXDataBuf& head) {
    const std::string text(reinterpret_cast<const char*>(head.lpBuf), static_cast<size_t>(head.iBufSize));
    int lines = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\n' && (at == 0 || text[at - 1] != '\r')) return false;
        if (text[at] == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n')) return false;
        if (text[at] == '\n') ++lines;
    }
    return lines == 4 && text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0;
}

} // namespace

// A page's font comes from the system's font list, read on the first one.
extern "C" void ZQXFuzzWarmUp() {
    (new Page(TheRun().env))->Release();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Run& run = TheRun();
    if (size > 4096) return 0;
    std::vector<std::string> field(5);
    size_t which = 0;
    for (size_t i = 0; i < size && which < field.size(); ++i) {
        if (data[i] == '\n')
            ++which;
        else
            field[which] += static_cast<char>(data[i]);
    }

    Page* page = new Page(run.env);
    page->LoadPage(Text(field[0]), 0, 0, nullptr, 0);
    if (ZQXDomain* jar = page->GetDomain()) {
        jar->sSession = Text(field[2]);
        if (!field[3].empty()) jar->SetCookie(Text(field[3]), Text(field[4]), ZQXDate(0), 0);
    }
    const ZQXString rel = Text(field[1]);
    const ZQXString resolved = page->GenURL(rel);
    if (IsWeb(page->GetURL()) && rel.IndexOf(ZQX_T("://")) < 0 &&
        WebHost(resolved) != WebHost(page->GetURL()))
        __builtin_trap();
    page->CompleteURL(rel, 1, 1);
    page->CompleteURL(resolved, 0, 1);
    const ZQXString request = page->RequestURL(resolved);
    ZQXHttpUtils::LogSafeURL(request);
    ZQXHttpUtils::HttpEncodeString(rel);

    ZQXGenHttpHubStub* stub = ZQXGenHttpHubStub::Create();
    stub->SetRequestMethod(ZQXString("GET"));
    stub->sURL = request;
    if (stub->BuildHeader() == 0 && !HeadHasOwnLinesOnly(stub->iHeadData)) __builtin_trap();
    stub->Release();

    page->Release();
    // Each input's host made a jar; none is kept or saved.
    run.base.engine->ClearAllLiveDomain();
    return 0;
}
