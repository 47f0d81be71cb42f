// The operator envelope page painted in software at 200 %: per operator a
// DADSR editor and a multi-segment envelope of eight points, built from GUI
// XML against a parameter model, then every widget doubled in size as the
// editor's zoom does.
#include "controller/gui/envelopes/EnvelopeWidgets.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/Button.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
constexpr int kOperators = 6;
constexpr int kPoints = 8;

class ProductModelBuilder : public ModelUIBuilder
{
public:
    using ModelUIBuilder::ModelUIBuilder;

protected:
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        return Vorlake::KYV::CreateEnvelopeWidget(*this, inNode, inTitle);
    }
};

ViewComp* gRoot = nullptr;

void BM_EnvelopePage200(benchmark::State& state)
{
    juce::Image image(juce::Image::ARGB, gRoot->getWidth(), gRoot->getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        gRoot->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_EnvelopePage200)->Unit(benchmark::kMillisecond);

std::string Params(const std::vector<std::string>& inNames)
{
    std::string text;
    for (const std::string& name : inNames)
        text += "<multiple_params param=\"" + name + "\" title=\"" + name + "\"/>";
    return text;
}

std::vector<std::string> Items(int inCount)
{
    std::vector<std::string> items;
    for (int i = 0; i < inCount; ++i)
        items.push_back(std::to_string(i));
    return items;
}
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RegisterControlWidgets();
    ParameterModel model;
    const auto add = [&model](const std::string& inName, float inValue, int inItems = 0) {
        model.Add({inName, inName, Items(inItems), inValue, inValue});
        return inName;
    };
    std::string components;
    for (int op = 1; op <= kOperators; ++op)
    {
        const std::string p = "Op " + std::to_string(op) + " ";
        std::vector<std::string> dadsr;
        for (const char* stage : {"attack", "peak", "decay", "sustain", "release", "delay"})
            dadsr.push_back(add(p + stage, 0.05f + 0.1f * static_cast<float>(op % 3)));
        std::vector<std::string> segments;
        for (int i = 0; i < kPoints; ++i)
        {
            segments.push_back(add(p + "X" + std::to_string(i), i == 0 ? 0.0f : 0.1f));
            segments.push_back(add(p + "Y" + std::to_string(i), 0.5f + 0.4f * static_cast<float>(std::sin(i + op))));
        }
        for (int i = 0; i + 1 < kPoints; ++i)
            segments.push_back(add(p + "C" + std::to_string(i), i % 2 == 0 ? 0.3f : 0.7f));
        segments.push_back(add(p + "EnvelopLastActivePointIndex", 1.0f, kPoints));
        const std::string y = std::to_string((op - 1) * 120);
        components += "<kyvdadsr title=\"D" + std::to_string(op) + "\" x=\"0\" y=\"" + y +
                      "\" w=\"300\" h=\"120\" index=\"" + std::to_string(op) +
                      "\" bg-color=\"FF101418\" fg-color=\"FF40C0FF\">" + Params(dadsr) + "</kyvdadsr>";
        components += "<kyvmultisegment title=\"M" + std::to_string(op) + "\" x=\"300\" y=\"" + y +
                      "\" w=\"300\" h=\"120\" max-points=\"8\" segment-color=\"FF20C0FF\" widgets-scale=\"0.4\">" +
                      Params(segments) + "</kyvmultisegment>";
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_product_envelopes_bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path gui = folder / "gui.xml";
    std::ofstream(gui) << "<rootnode><components x=\"0\" y=\"0\">" << components << "</components></rootnode>";
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(600, 720);
    ProductModelBuilder builder(&root, model);
    if (!builder.BuildUI(gui.string(), {}, {}, true, nullptr))
    {
        std::fprintf(stderr, "%s\n", builder.GetLastError().c_str());
        return 1;
    }
    // 200 %: the page and every widget at twice their size.
    root.setSize(1200, 1440);
    for (int op = 1; op <= kOperators; ++op)
        for (const char* prefix : {"D", "M"})
        {
            SmartComponent* widget = builder.FindComponent(prefix + std::to_string(op));
            if (widget == nullptr)
            {
                std::fprintf(stderr, "no widget %s%d\n", prefix, op);
                return 1;
            }
            widget->setBounds(widget->getBounds() * 2);
        }
    gRoot = &root;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
