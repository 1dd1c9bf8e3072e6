/*
 * Builds small files in memory, writes them under a temporary resource folder and steps the engine
 * by hand, so a test controls when answers can arrive. SetUp opens the window and makes the
 * folders before it starts the engine and then the script engine. A test writes its files, calls
 * Load with a Spy, runs frames through Frame or PumpUntil, and then reads the Spy's log and the
 * returned stub.
 */
#pragma once
// A headless engine with the real resource library (file loader, HTTP hub,
// script host) over temporary folders and a headless GL surface for the
// texture pictures, plus a listener that records its answers in order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../audio/AudioFixtures.h"
#include "../graph2d/PictureFixtures.h"
#include "HeadlessWindow.h"
#include "PlatformWindow.h"
#include "ScriptEval.h"
#include "TempDir.h"
#include "ZQXGenResLib.h"
#include "ZQXHeadlessApp.h"
#include "ZQXJSBinding.h"
#include "ZQXJSHelper.h"
#include "ZQXLogCapture.h"
#include "ZQXResLibFactory.h"

// Reserves three bytes per unit of Len() plus one, so a length of 4 gets 13 bytes; a count of zero
// or less gives an empty string.
inline std::string Text8(const ZQXString& s) {
    std::vector<char> buf(static_cast<size_t>(s.Len()) * 3 + 1);
    const int n = s.ToText8(buf.data(), 0);
    return std::string(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
}

// Lowest byte first: 258 becomes the bytes 2, 1, 0, 0. Shifting the unsigned copy keeps a negative
// value's sign out of the shifts.
inline std::string Le32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    return std::string{char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char(u >> 24)};
}

// A package: {name count, name, size, bytes} per entry, then a zero count.
inline std::string Package(const std::vector<std::pair<std::string, std::string>>& entries, bool ended = true) {
    std::string out;
    for (const auto& e : entries)
        out += Le32(int32_t(e.first.size())) + e.first + Le32(int32_t(e.second.size())) + e.second;
    // With ended false the bytes stop right after the last entry, with no zero count to mark the
    // end.
    if (ended) out += Le32(0);
    return out;
}

// A w x h opaque PNG of one colour.
inline std::string PngBytes(int w, int h) {
    std::vector<unsigned char> rgba(static_cast<size_t>(w * h * 4), 0xFF);
    return fixtures::EncodeRgbaPng(w, h, rgba);
}

inline std::string WavBytes() {
    return wav::Canonical(1, 8000, {1, 2, 3, 4});
}

// Records each answer as "load:<param>" or "error:<param>" and may act on it.
class Spy : public ZQXResListener {
public:
    // Points at the Spy's own vector or at a shared one, which must outlive the Spy. A copied Spy
    // would still log into the original's vector.
    std::vector<std::string>* log;
    std::string name;
    // Runs after the answer is logged, so a callback already finds its own entry there.
    std::function<void(ZQXResStub*, unsigned long)> onAnswer;

    explicit Spy(std::vector<std::string>* shared = nullptr, std::string who = "")
        : log(shared ? shared : &own), name(std::move(who)) {}
    int OnResLoad(ZQXResStub* stub, unsigned long param) override {
        Note("load", param);
        if (onAnswer) onAnswer(stub, param);
        return 0;
    }
    int OnResError(ZQXResStub* stub, unsigned long param) override {
        Note("error", param);
        if (onAnswer) onAnswer(stub, param);
        return 0;
    }
    // Joins the whole log, so with a shared one any of its Spies returns everybody's entries, such
    // as "A:load:11,B:load:22".
    std::string Joined() const {
        std::string out;
        for (const auto& e : *log)
            out += (out.empty() ? "" : ",") + e;
        return out;
    }

private:
    std::vector<std::string> own;
    void Note(const char* what, unsigned long param) {
        log->push_back((name.empty() ? "" : name + ":") + what + ":" + std::to_string(param));
    }
};

class ResLibTest : public testing::Test {
protected:
    LogCapture iLog;
    TempDir iDir;
    ZQXResLibFactory iFactory;
    ZQXHeadlessApp iApp;
    std::unique_ptr<PlatformWindow> iWindow;
    std::unique_ptr<ZQXHeadlessEngine> iEngine;
    // Borrowed from the engine, so it must not be used after TearDown.
    ZQXGenResLib* lib = nullptr;

    void SetUp() override {
        std::string error;
        iWindow = OpenHeadlessWindow(16, 16, &error);
        ASSERT_TRUE(iWindow) << error;
        for (const char* sub : {"res", "save", "cache", "temp"})
            mkdir((iDir / sub).c_str(), 0700);
        iEngine.reset(new ZQXHeadlessEngine(&iFactory, &iApp));
        ASSERT_EQ(0, iEngine->InitEngine(ZQXString(iDir.Path().c_str()), ZQXString((iDir / "res/").c_str()),
                                         ZQXString((iDir / "save").c_str()), ZQXString((iDir / "cache").c_str()),
                                         ZQXString((iDir / "temp").c_str()), ZQXString()));
        ASSERT_EQ(0, iEngine->InitJSEngine(4194304));
        lib = dynamic_cast<ZQXGenResLib*>(iEngine->GetResLib());
        ASSERT_NE(nullptr, lib);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp stopped at a failed assertion, and without a
        // window there is no engine to free.
        if (!iEngine) return;
        iEngine->FreeEngine();
        iEngine->FreeJSEngine();
        iEngine.reset();
    }

    // Writes a file under the resource folder (sub-folders made).
    void WriteRes(const std::string& path, const std::string& bytes) {
        const std::string full = iDir / ("res/" + path);
        // Starts past the temporary root and makes a folder at each slash: "ui/k.png" gives res,
        // then res/ui. For a folder that exists mkdir just fails, which is harmless here.
        for (size_t at = full.find('/', iDir.Path().size() + 1); at != std::string::npos;
             at = full.find('/', at + 1))
            mkdir(full.substr(0, at).c_str(), 0700);
        // The unnamed stream closes at the end of this statement, so the bytes are written before
        // a load can ask for them.
        std::ofstream(full, std::ios::binary) << bytes;
    }

    ZQXGenResStub* Load(const std::string& url, ZQXResListener* who, unsigned long param = 0, bool lock = true) {
        auto* stub = static_cast<ZQXGenResStub*>(lib->LoadRes(ZQXString(url.c_str()), who, 0, 1, 0, param));
        // Locks before any frame runs, because a picture nobody holds on arrival is not decoded.
        // Each locking call adds a lock, even on a shared stub.
        if (lock) lib->LockRes(stub);
        return stub;
    }
    ZQXGenResStub* Find(const std::string& url) {
        return static_cast<ZQXGenResStub*>(lib->FindRes(ZQXString(url.c_str())));
    }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            iEngine->Update();
    }
    // Engine frames, 1 ms apart, until done() holds; whether it did.
    bool PumpUntil(const std::function<bool()>& done, int frames = 20000) {
        for (int i = 0; i < frames; ++i) {
            // Tested before each frame, so a condition that already holds costs no frame.
            if (done()) return true;
            iEngine->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    std::string Run(const std::string& text) {
        JSContext* cx = iEngine->GetJSCX();
        JS::RootedValue v(cx);
        // A script that fails gives "<error>"; otherwise the result is its JSON text, so 6 * 7
        // gives "42".
        if (!zqxTestEvaluate(cx, text, &v)) return "<error>";
        ZQXString out;
        zqxToJASON(cx, v, out);
        return Text8(out);
    }
};
