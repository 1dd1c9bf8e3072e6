#pragma once
// A UI environment over the real file loader: pages are files written into
// the harness's resource folder ("res://x" is res/x) and loaded as an
// application's root page or as sub-pages.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "UIHarness.h"
#include "ZQXLogCapture.h"
#include "ZQXUIPage.h"

class UIPageFixture : public ::testing::Test {
protected:
    UIHarness h;

    void SetUp() override {
        UIHarness::Options o;
        o.network = true;
        ASSERT_EQ("", h.Start(o));
    }
    // A file of the resource folder ("res://" + name).
    void Write(const std::string& name, const std::string& text) { h.dir.Write("res/" + name, text); }
    ZQXUIPage* Root() { return h.env->GetRootPage(); }
    // A fresh application on url, stepped until its root page settles.
    void Open(const std::string& url) {
        h.LoadApp(url);
        Settle();
    }
    static bool Busy(ZQXUIPage* page) {
        const int s = page->GetLoadState();
        return s == ZQXUIPage::LOAD_FILE || s == ZQXUIPage::LOAD_INCLUDE || s == ZQXUIPage::LOAD_RESLIB ||
               s == ZQXUIPage::LOAD_DOWNLOAD;
    }
    // Steps until page (the root page when null) has loaded or failed: the
    // loader answers on later frames.
    void Settle(ZQXUIPage* page = nullptr, int frames = 2000) {
        for (int i = 0; i < frames; ++i) {
            ZQXUIPage* p = page ? page : Root();
            if (!p || !Busy(p)) break;
            h.Step();
            // HTTP answers come from the hub's worker threads.
            if (i > 20) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        h.Step();
    }
};

// A page without its picture preloads ("reslib" lines): the fake resource
// library never answers them, so such a page is built at once and a test
// follows its scripts alone.
inline std::string WithoutPreloads(const std::string& page) {
    std::istringstream in(page);
    std::string kept, line;
    while (std::getline(in, line))
        if (line.rfind("<reslib", 0) != 0) kept += line + "\n";
    return kept;
}
