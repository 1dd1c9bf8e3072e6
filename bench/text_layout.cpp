// Laying out one unbroken word in lines of a text item, as the word grows
// from 10,000 to 1,000,000 characters. Each size reports its time per
// character ("per_unit"); the table compares the largest size with the
// smallest, so linear work shows a ratio near 1 (the layout once rescanned
// the rest of the word for every line: 1 M characters took 79 s).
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
    text->sText = ZQXString(std::string(size_t(n), 'a').c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(text->GenLines());
    state.counters["lines"] = text->iLines.Num();
    state.counters["per_unit"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
    text->lpFont = nullptr;
    text->Release();
}
BENCHMARK(BM_TextLayoutOneWord)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
