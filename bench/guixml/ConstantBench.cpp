// String constant substitution as a GUI file's attribute texts go through it:
// 1,000 constants over 20,000 texts, in the first syntax (every name replaced
// as a substring) and in the braced syntax.
#include "DeclarativeUI/SShared.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
constexpr int kConstants = 1000;
constexpr int kTexts = 20000;

// Names of one width, so that none is a substring of another.
std::string Name(int inIndex)
{
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "K_%04d_", inIndex);
    return buffer;
}

SShared MakeShared(int inSyntax)
{
    SShared shared;
    shared.SetSyntaxVersion(inSyntax);
    for (int i = 0; i < kConstants; ++i)
        shared.AddStringConstant(Name(i), std::to_string(i * 3), false);
    return shared;
}

// A mix of attribute texts: plain words, whole constant names, and expressions
// naming two constants.
std::vector<std::string> MakeTexts(bool inBraced)
{
    auto reference = [&](int i) { return inBraced ? "${" + Name(i % kConstants) + "}" : Name(i % kConstants); };
    std::vector<std::string> texts;
    texts.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i)
    {
        switch (i % 3)
        {
            case 0:
                texts.push_back("slider_" + std::to_string(i));
                break;
            case 1:
                texts.push_back(reference(i * 7));
                break;
            default:
                texts.push_back("(" + reference(i) + " + " + reference(i * 13) + ") * 2");
                break;
        }
    }
    return texts;
}

void Substitute(benchmark::State& ioState, int inSyntax)
{
    const SShared shared = MakeShared(inSyntax);
    const std::vector<std::string> texts = MakeTexts(inSyntax > 1);
    std::size_t total = 0;
    for (auto _ : ioState)
    {
        for (const std::string& text : texts)
            total += shared.ExpandConstants(text).size();
        benchmark::DoNotOptimize(total);
    }
    ioState.SetItemsProcessed(ioState.iterations() * kTexts);
}

void BM_FirstSyntaxSubstitution(benchmark::State& ioState)
{
    Substitute(ioState, 1);
}
BENCHMARK(BM_FirstSyntaxSubstitution)->Unit(benchmark::kMillisecond);

void BM_BracedSyntaxSubstitution(benchmark::State& ioState)
{
    Substitute(ioState, 2);
}
BENCHMARK(BM_BracedSyntaxSubstitution)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
