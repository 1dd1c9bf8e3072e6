// Laying out one unbroken word in lines of a text item, as the word grows
// from 1,024 characters to 16,384, the most a text item lays out. Each size
// reports its time per character ("per_unit"); the table compares the
// largest size with the smallest, so linear work shows a ratio near 1 (the
// layout once rescanned the rest of the word for every line: 1 M
// characters took 79 s).
#include <benchmark/benchmark.h>

#include <string>

#include "UIHarness.h"
#include "UITestKit.h"
#include "ZQXUIText.h"

namespace {

void BM_TextLayoutOneWord(benchmark::State& state) {
    const int n = int(state.range(0));
    UIHarness h;
    if (!h.Start().empty()) {
        state.SkipWithError("no UI environment");
        return;
    }
    FakeFont font(6, 10);
    ZQXUIText* text = ZQXUIText::Create(h.env);
    text->iAutoW = 0;
    text->SetSize(120, 0);
    text->lpFont = &font;
    text->iWrap = 1;
    text->SetText(ZQXString(std::string(size_t(n), 'a').c_str()));
    if (text->iLines.Num() == 0) {
        state.SkipWithError("the word was not laid out");
        text->lpFont = nullptr;
        text->Release();
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(text->GenLines());
    state.counters["lines"] = text->iLines.Num();
    state.counters["per_unit"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    text->lpFont = nullptr;
    text->Release();
}
BENCHMARK(BM_TextLayoutOneWord)->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

} // namespace
