// Generated pages in the real engine, as browsers' script engines are
// fuzzed: the input becomes a page script that makes objects of every
// script class the engine binds, calls their methods (found on their
// prototypes) with numbers, texts, lists, descriptions and natives of every
// class, among them values whose valueOf, toString or getters, and
// callbacks the engine runs later, call further methods, free, remove,
// re-append, end worlds and layers and switch to an empty page: links of an
// object to itself, callbacks that free the other side of a link, objects
// of a world used after it ended. The page (its library is
// support/page_prelude.js) runs as the application's root page of a
// headless engine with the shell's services, for under a second of page
// time; then an empty page replaces it and frees what it made. Nothing may
// crash or trip the sanitizer; a page's own errors are no finding.
//
// An input that begins with "//page" is a page script as it stands (the
// seeds that hold hand-made pages, such as the findings of earlier rounds);
// any other input is read as a program of steps, one byte at a time.
#include <jsapi.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/FuzzEngine.h"
#include "support/FuzzOfflineShell.h"
#include "ZQXDate.h"
#include "ZQXGenUIEnv.h"
#include "ZQXJSBinding.h"

namespace {

// The page: the layer "world" in the 3D division "box", a second 3D
// division beside it, the library, then the script.
const char kPageHead[] = "<html><body>{ body: { w: '100%', h: '100%', items: [\n"
                         "  { type: '3ddiv', id: 'box', w: 64, h: 64, items: [\n"
                         "    { type: '3dlayer', id: 'world', w: 64, h: 64, frame_update: 1 } ] },\n"
                         "  { type: '3ddiv', id: 'spare', w: 64, h: 64, items: [] } ] } }</body>\n<script>\n";
const char kVerbatim[] = "//page";
// Frames a page runs (16 ms each on the engine's clock), and the frames
// the empty page that follows takes to free it.
constexpr int kPageFrames = 48;
constexpr int kEmptyFrames = 4;
// How deep values and callbacks nest, how many steps a callback holds, and
// how many steps a whole page holds.
constexpr int kDepth = 3;
constexpr int kNestedSteps = 3;
constexpr int kPageSteps = 256;

// The script of a program: each step and value is chosen by the next byte
// (0 once the input is used up, so every choice ends).
class Writer {
public:
    Writer(const uint8_t* data, size_t size) : at(data), left(size) {}

    std::string Page() {
        std::string out;
        for (int i = 0; i < kPageSteps && left; ++i)
            out += Step(0) + "\n";
        return out;
    }

private:
    int Byte() { return left ? (--left, *at++) : 0; }
    std::string Num() { return std::to_string(Byte()); }

    // Every choice is read in its own statement: the operands of one
    // expression are read in no fixed order, and the fuzz build's compiler
    // and the replay's must make the same page of the same input.
    std::string Steps(int depth) {
        std::string out = "function () { ";
        for (int n = 1 + Byte() % kNestedSteps; n > 0; --n)
            out += Step(depth + 1) + " ";
        return out + "}";
    }

    std::string Args(int depth, const std::string& self) {
        std::string out = "[";
        for (int n = Byte() % 4; n > 0; --n)
            out += Value(depth, self) + (n > 1 ? ", " : "");
        return out + "]";
    }

    std::string Step(int depth) {
        const std::string s = Num();
        if (depth > kDepth) return "K(" + s + ");";
        const int op = Byte() % 8;
        if (op == 0) return "K(" + s + ");";
        if (op == 5) return "X(" + s + ");";
        const std::string second = op == 7 ? std::to_string(Byte() % 8) : Num();
        switch (op) {
        case 1:
            return "C(" + s + ", " + second + ", " + Args(depth, s) + ");";
        case 2:
            return "C(O.length - 1, " + second + ", " + Args(depth, "O.length - 1") + ");";
        case 3:
            return "L(" + s + ", " + second + ", " + Args(depth, s) + ");";
        case 4:
            return "P(" + s + ", " + second + ", " + Steps(depth) + ");";
        case 6:
            return "F(" + s + ", " + second + ");";
        default:
            return "T(" + second + ", " + Steps(depth) + ");";
        }
    }

    std::string Value(int depth, const std::string& self) {
        static const char* const kNumbers[] = {"0",     "1",   "-1",          "0.5",        "2",
                                               "7",     "100", "-2147483648", "2147483647", "4294967296",
                                               "1e300", "NaN", "Infinity",    "-0"};
        static const char* const kTexts[] = {"''",
                                             "'x'",
                                             "'tm'",
                                             "'move'",
                                             "'world'",
                                             "'shape'",
                                             "'div'",
                                             "'res://cube.j3d'",
                                             "'res://t.png'",
                                             "'gun'",
                                             "'shell'",
                                             "'a'"};
        const bool nest = depth < kDepth;
        const int kind = Byte() % 10;
        if (!nest && (kind == 2 || (kind >= 6 && kind <= 8))) return "null";
        if (kind == 5) return "N(" + self + ")"; // the object itself: a link to itself
        if (kind == 2) return Args(depth + 1, self);
        if (kind == 8) return Steps(depth);
        const int pick = Byte();
        switch (kind) {
        case 0:
            return kNumbers[pick % (sizeof kNumbers / sizeof *kNumbers)];
        case 1:
            return kTexts[pick % (sizeof kTexts / sizeof *kTexts)];
        case 3:
            return "D(" + std::to_string(pick) + ")";
        case 4:
            return "N(" + std::to_string(pick) + ")";
        case 6: {
            const std::string steps = Steps(depth);
            return "V(" + steps + ", " + Value(depth + 1, self) + ")";
        }
        case 7:
            return "G(" + Steps(depth) + ", D(" + std::to_string(pick) + "))";
        default:
            return "'x'.repeat(" + std::to_string(pick * 64) + ")";
        }
    }

    const uint8_t* at;
    size_t left;
};

struct Pages {
    FuzzOfflineShell factory;
    FuzzEngine base{"page"};
    ZQXGenUIEnv* env = nullptr;
    std::string res = base.Res();
    std::string library; // CLASSES and the prelude

    Pages() {
        // The model and picture the library's descriptions name: copies of
        // other targets' seeds (the model's without its selector byte).
        const std::string corpus = ZQX_FUZZ_CORPUS "/";
        const std::string model = FuzzRead(corpus + "model_reader/model").substr(1);
        FuzzWrite(res + "cube.j3d", model.data(), model.size());
        const std::string picture = FuzzRead(corpus + "image_decoder/rgba.png");
        FuzzWrite(res + "t.png", picture.data(), picture.size());
        Write("empty.zml", "<body>{ body: { items: [] } }</body>");
        library = "var CLASSES = [";
        for (int i = 0; i < zqxJSBoundClassCount(); ++i)
            library += std::string(i ? ", '" : "'") + zqxJSBoundClassAt(i).clasp->name + "'";
        library += "];\n" + FuzzRead(ZQX_FUZZ_SUPPORT "/page_prelude.js");
        ZQXDate::SetFixedTime(1000000);
        base.Start(&factory);
        env = static_cast<ZQXGenUIEnv*>(base.engine->GetUIEnv());
        if (!env) abort();
        env->SetScreenPos(ZQXPoint(0, 0));
        env->SetScreenSize(ZQXPoint(64, 64));
    }

    void Write(const char* name, const std::string& text) { FuzzWrite(res + name, text.data(), text.size()); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ZQXDate::AdvanceTime(16);
            base.engine->Update();
        }
    }

    void Run(const std::string& script) {
        if (std::getenv("ZQX_FUZZ_LOG")) fprintf(stderr, "page script:\n%s\n", script.c_str());
        Write("page.zml", kPageHead + library + "\n" + script + "\n</script></html>\n");
        env->LoadApp(ZQXString("res://page.zml"), 0, 0, 1);
        Frames(kPageFrames);
        env->LoadApp(ZQXString("res://empty.zml"), 0, 0, 1);
        Frames(kEmptyFrames);
        JS_GC(base.engine->GetJSCX());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Pages* pages = new Pages; // one engine for the process, as in zml_page
    const size_t mark = sizeof kVerbatim - 1;
    if (size >= mark && std::memcmp(data, kVerbatim, mark) == 0)
        pages->Run(std::string(reinterpret_cast<const char*>(data), size));
    else
        pages->Run(Writer(data, size).Page());
    return 0;
}
