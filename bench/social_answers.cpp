// The social client's XML answer reader on answers of many distinct
// elements (<r><k0>v</k0>...</r>), at 100,000 and 300,000 elements, against
// a plain peer: expat whose callbacks put each element's text into a hash
// map beside a list of the keys in order, which is the same work. Finding
// each key used to walk every key before it: the reader took seconds at
// 100,000 elements and a minute at 300,000.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "SNXMLHandler.h"

namespace {

std::string WideAnswer(int n) {
    std::string xml = "<r>";
    for (int i = 0; i < n; ++i) {
        const std::string k = "k" + std::to_string(i);
        xml += "<" + k + ">v</" + k + ">";
    }
    return xml + "</r>";
}

const std::string& Answer(int n) {
    static std::unordered_map<int, std::string> made;
    auto found = made.find(n);
    return found != made.end() ? found->second : made.emplace(n, WideAnswer(n)).first->second;
}

void BM_SocialAnswerRead(benchmark::State& state) {
    const std::string& xml = Answer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SNXMLHandler handler;
        if (handler.Parse(xml.data(), xml.size()) != 0) state.SkipWithError("the reader refused the answer");
        benchmark::DoNotOptimize(handler.RootObject().Keys().size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}

struct PlainMap {
    std::vector<std::string> keys;
    std::unordered_map<std::string, std::string> values;
    std::string name, text;
    int depth = 0;
};

void XMLCALL OnStart(void* user, const XML_Char* name, const XML_Char**) {
    auto* m = static_cast<PlainMap*>(user);
    if (++m->depth == 2) {
        m->name = name;
        m->text.clear();
    }
}

void XMLCALL OnEnd(void* user, const XML_Char*) {
    auto* m = static_cast<PlainMap*>(user);
    if (m->depth-- != 2) return;
    auto placed = m->values.emplace(m->name, m->text);
    if (placed.second)
        m->keys.push_back(m->name);
    else
        placed.first->second = m->text;
}

void XMLCALL OnText(void* user, const XML_Char* text, int len) {
    auto* m = static_cast<PlainMap*>(user);
    if (m->depth == 2) m->text.append(text, static_cast<size_t>(len));
}

void BM_PlainExpatMap(benchmark::State& state) {
    const std::string& xml = Answer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        PlainMap map;
        XML_Parser p = XML_ParserCreate("UTF-8");
        XML_SetUserData(p, &map);
        XML_SetElementHandler(p, OnStart, OnEnd);
        XML_SetCharacterDataHandler(p, OnText);
        if (XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_OK)
            state.SkipWithError("expat refused the answer");
        XML_ParserFree(p);
        benchmark::DoNotOptimize(map.keys.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}

} // namespace

BENCHMARK(BM_SocialAnswerRead)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainExpatMap)->Arg(100000)->Arg(300000)->Unit(benchmark::kMillisecond);
