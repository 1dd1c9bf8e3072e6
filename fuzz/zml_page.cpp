// Fuzzes the ZML readers through the real UI environment and file loader:
// a page text (includes, resource-library, download and resource sections,
// pre-, body- and post-scripts) loaded as an application's root page, or an
// item description list set as the inner ZML of a loaded page (items of
// every type, styles, nesting). Nothing may crash; every load settles
// (loaded or failed) within a few frames. The first byte picks the reader.
// Pages load one after another into the same application, as a game's
// pages do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/FuzzEngine.h"
#include "ZQXGenUIEnv.h"
#include "ZQXResLibFactory.h"
#include "ZQXUIPage.h"

namespace {

// The product's page services (file loader, resource library, script host)
// with the UI environment, but without a network: a fuzzer must not reach
// other machines, so http URLs fail at once.
class OfflineFactory : public ZQXResLibFactory {
public:
    ZQXHttpHub* CreateHttpHub(ZQXEngine*, int) override { return nullptr; }
    ZQXUIEnv* CreateUIEnv(ZQXEngine* engine) override { return new ZQXGenUIEnv(engine); }
};

void Write(const std::string& path, const std::string& text) {
    FuzzWrite(path, text.data(), text.size());
}

struct Pages {
    OfflineFactory factory;
    FuzzEngine base{"zml"};
    ZQXHeadlessEngine* engine = nullptr;
    ZQXGenUIEnv* env = nullptr;
    std::string res = base.Res();

    Pages() {
        // Files the fuzzed pages may name: an include, a page to load into a
        // division, and the page that takes fuzzed descriptions.
        Write(res + "inc.zml", "<script>var included = (typeof included == 'number') ? included + 1 : 1;</script>");
        Write(res + "sub.zml", "<body>{body: {items: [{type: 'text', text: 'sub'}]}}</body>");
        Write(res + "base.zml", "<body>{head: {css: {big: {w: 40, h: 20}}}, body: {items: []}}</body>");
        base.Start(&factory);
        engine = base.engine;
        env = static_cast<ZQXGenUIEnv*>(engine->GetUIEnv());
        if (!env) abort();
        env->SetScreenPos(ZQXPoint(0, 0));
        env->SetScreenSize(ZQXPoint(320, 480));
    }

    static bool Busy(ZQXUIPage* page) { return page && page->Loading(); }

    // Loads url into the root page (a fresh application on base.zml when a
    // script ended the last one) and steps until the load settles. The loader
    // serves local files on the engine thread, so a page without network
    // work settles in a few frames; false when it did not. The application,
    // and so the script runtime, stays from input to input: starting a
    // runtime per input would leave the fuzzer a few inputs a second.
    bool Open(const char* url) {
        if (!env->GetRootPage()) env->LoadApp(ZQXString("res://base.zml"), 0, 0, 1);
        if (ZQXUIPage* root = env->GetRootPage()) root->LoadPage(ZQXString(url), 0, 0, nullptr, 0);
        for (int frame = 0; frame < 64; ++frame) {
            if (!Busy(env->GetRootPage())) return true;
            engine->Update();
        }
        return !Busy(env->GetRootPage());
    }

    // The root page on base.zml, loaded only when it is not there already
    // (the last input was a page, or a script loaded another one): item
    // descriptions replace its body, so one load serves many of them.
    bool OnBase() {
        ZQXUIPage* root = env->GetRootPage();
        if (root && root->GetLoadState() == ZQXUIPage::LOAD_DONE && root->GetURL() == ZQXString("res://base.zml"))
            return true;
        return Open("res://base.zml");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Pages* pages = new Pages; // one engine for the process
    if (size < 1) return 0;
    const bool description = data[0] & 1;
    ++data;
    --size;
    if (!description) {
        FuzzWrite(pages->res + "fuzz.zml", data, size);
        if (!pages->Open("res://fuzz.zml")) __builtin_trap();
    } else {
        if (!pages->OnBase()) __builtin_trap();
        ZQXUIPage* root = pages->env->GetRootPage();
        if (root && root->GetLoadState() == ZQXUIPage::LOAD_DONE) {
            ZQXString text;
            text.FromText8(reinterpret_cast<const char*>(data), static_cast<int>(size));
            root->SetInnerZML(text);
            pages->engine->Update();
        }
    }
    return 0;
}
