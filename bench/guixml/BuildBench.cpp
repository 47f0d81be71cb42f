// A whole GUI file built into a widget tree: 5,000 components (some of them in
// included files), 500 constants and 50 styles, in the first constant syntax
// and in the braced one.
#include "DeclarativeUI/Builder/ParameterModel.h"

#include "basictools/Resources.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
// Generates a main GUI file and its included parts in a temporary folder, then times the builder
// turning them into a component tree. WriteFiles runs once before the timed loop and the files are
// removed after it, while each iteration builds into a new root. The parameter model is kept
// across iterations.
constexpr int kConstants = 500;
constexpr int kStyles = 50;
constexpr int kIncludes = 10;
constexpr int kPerInclude = 100;
// 40 groups of one parent and 99 children give 4,000 components; the 10 included files of 100 add
// 1,000.
constexpr int kGroups = 40;
constexpr int kPerGroup = 99;

std::string Ref(bool inBraced, const std::string& inName)
{
    return inBraced ? "${" + inName + "}" : inName;
}

// The fixed width and closing underscore keep any name from being part of another, which matters
// where names are replaced as substrings.
std::string ConstantName(int inIndex)
{
    char text[16];
    std::snprintf(text, sizeof(text), "C_%03d_", inIndex);
    return text;
}

std::string Components(const std::string& inPrefix, int inCount)
{
    std::string text;
    for (int i = 0; i < inCount; ++i)
    {
        const std::string title = inPrefix + std::to_string(i);
        // For i = 57 this gives style S7, y "C_057_ + 1" and h "C_064_". With the values i % 40
        // written to the main file, y is 17 + 1 = 18 and h is 24.
        text += "<smartcomponent title=\"" + title + "\" predefined-style=\"S" + std::to_string(i % kStyles) +
                "\" x=\"PXE\" y=\"" + ConstantName(i % kConstants) + " + 1\" w=\"10\" h=\"" +
                ConstantName((i + 7) % kConstants) + "\"/>";
    }
    return text;
}

fs::path WriteFiles(bool inBraced)
{
    // One folder per syntax, so the two runs do not share files.
    const fs::path folder = fs::temp_directory_path() / ("kyv_build_bench_" + std::to_string(inBraced ? 2 : 1));
    fs::create_directories(folder / "parts");
    const std::string version = inBraced ? " syntax_version=\"2\"" : "";
    for (int f = 0; f < kIncludes; ++f)
        std::ofstream(folder / "parts" / ("part" + std::to_string(f) + ".xml"))
            << "<rootnode" << version << "><components x=\"0\" y=\"0\">"
            << Components("Inc" + std::to_string(f) + "_", kPerInclude) << "</components></rootnode>";
    std::ofstream main(folder / "main.xml");
    main << "<rootnode" << version << "><constants>";
    for (int i = 0; i < kConstants; ++i)
        main << "<double name=\"" << ConstantName(i) << "\" value=\"" << (i % 40) << "\"/>";
    main << "<string name=\"LABEL\" value=\"Group\"/></constants><predefined-styles>";
    main << "<predefined-style title=\"S0\" w=\"12\"/>";
    // Each title also names the style before it, as in "S2:S1", so S49 ends a chain of 50; S0 is
    // written apart because it has none before it.
    for (int i = 1; i < kStyles; ++i)
        main << "<predefined-style title=\"S" << i << ":S" << (i - 1) << "\" h=\"" << i << "\"/>";
    main << "</predefined-styles><components x=\"0\" y=\"0\">";
    for (int g = 0; g < kGroups; ++g)
        main << "<smartcomponent title=\"" << Ref(inBraced, "LABEL") << g << "\" w=\"800\" h=\"600\">"
             << Components("G" + std::to_string(g) + "_", kPerGroup) << "</smartcomponent>";
    for (int f = 0; f < kIncludes; ++f)
        main << "<xmlfile_component title=\"Part" << f << "\" filename=\"parts/part" << f << ".xml\"/>";
    main << "</components></rootnode>";
    return folder / "main.xml";
}

void BuildGui(benchmark::State& ioState)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const fs::path path = WriteFiles(ioState.range(0) == 2);
    ParameterModel model;
    std::size_t components = 0;
    for (auto _ : ioState)
    {
        // Declared before the builder, which holds a raw pointer to it, so the builder is
        // destroyed first. Tearing down both is part of the measured time.
        auto root = std::make_unique<SmartComponent>("JUCED_VIEW_COMP");
        root->setSize(800, 600);
        ModelUIBuilder builder(root.get(), model, 0);
        if (!builder.BuildUI(path.string(), {}, {}, true, nullptr))
        {
            ioState.SkipWithError(builder.GetLastError().c_str());
            break;
        }
        components = builder.GetShared().mComponents.size();
    }
    ioState.counters["components"] = static_cast<double>(components);
    // Only after the loop, since every build is given the path again. The parent path is the run's
    // own folder, so the parts go with it.
    fs::remove_all(path.parent_path());
}
} // namespace

BENCHMARK(BuildGui)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
