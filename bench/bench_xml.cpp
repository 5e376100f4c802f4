// Parsing one element with n attributes and one with n children, at n = 20,000 and 200,000: a
// linear parse takes about ten times as long for ten times as many; a quadratic one a hundred.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/memory.h"
#include "foundation/xml_parser.h"
#include "foundation/xml_writer.h"

namespace {

std::string Attributes(int n) {
    std::string text = "<e";
    for (int i = 0; i < n; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text + "/>";
}

std::string Children(int n) {
    std::string text = "<list>";
    for (int i = 0; i < n; ++i) text += "<i>" + std::to_string(i) + "</i>";
    return text + "</list>";
}

void Parse(benchmark::State& state, std::string (*make)(int)) {
    if (MemState() != 0x90100005u) MemInit(nullptr, nullptr);
    const std::string text = make(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        XmlNode* root = nullptr;
        if (XmlParse(text.data(), static_cast<uint32_t>(text.size()), &root) != 0) state.SkipWithError("parse failed");
        XmlFreeNode(root);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Write(benchmark::State& state, std::string (*make)(int)) {
    if (MemState() != 0x90100005u) MemInit(nullptr, nullptr);
    const std::string text = make(static_cast<int>(state.range(0)));
    XmlNode* root = nullptr;
    if (XmlParse(text.data(), static_cast<uint32_t>(text.size()), &root) != 0) state.SkipWithError("parse failed");
    for (auto _ : state) {
        char* out = XmlToString(root, 1, 0, 0);
        benchmark::DoNotOptimize(out);
        MemFree(out);
    }
    XmlFreeNode(root);
}

BENCHMARK_CAPTURE(Parse, attributes, Attributes)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Parse, children, Children)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, attributes, Attributes)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, children, Children)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
