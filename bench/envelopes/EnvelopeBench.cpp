// The envelope editors' drawing: a software paint of a 32-point multi-segment
// envelope editor (curved segments, glow and fill), and one OpenGL frame of a
// 72-point function through the curve tracer, timed on the OpenGL thread of a
// real context. The editors are built on the message thread from GUI XML.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/Button.h"
#include "widgets/envelopes/BasicMultiPointEnvelopEditor.h"
#include "widgets/envelopes/FunctionEditor.h"

#include "basictools/Resources.h"
#include "graphics/RenderContext.h"

#include "../GLBenchRunner.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace juce::gl;
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
// Benchmark functions receive only the state, so main leaves what they need in these globals. They
// own nothing: the editors belong to the interface built in main, which stays alive until the run
// has ended.
juce::OpenGLContext* gContext = nullptr;
Envelopes::BasicMultiPointEnvelopEditor* gEnvelope = nullptr;
Envelopes::ParamDataFunctionEditor* gFunction = nullptr;

void BM_PaintMultiSegment32(benchmark::State& state)
{
    // The benchmarks run off the message thread, and JUCE components may be painted there only
    // while this lock is held.
    const juce::MessageManagerLock lock;
    // The software image type keeps the drawing on the CPU instead of a native or GPU-backed
    // image.
    juce::Image image(juce::Image::ARGB, gEnvelope->getWidth(), gEnvelope->getHeight(), true,
                      juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        gEnvelope->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_PaintMultiSegment32)->Unit(benchmark::kMillisecond);

void BM_OpenGLFrameFunction72(benchmark::State& state)
{
    RenderContext render;
    render.SetOpenGLContext(gContext);
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
    // The editor now holds the address of a local object, so it must be detached again before this
    // function returns.
    gFunction->SetRenderContext(&render);
    const int w = gFunction->getWidth();
    const int h = gFunction->getHeight();
    // An off-screen target of the editor's size makes the frame independent of the window's size.
    juce::OpenGLFrameBuffer target;
    target.initialise(*gContext, w, h);
    target.makeCurrentRenderingTarget();
    glViewport(0, 0, w, h);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        gFunction->RenderOpenGLContent();
        // Waits until the GPU has finished; without it the loop would mostly time the queuing of
        // commands.
        glFinish();
    }
    target.releaseAsRenderingTarget();
    // The error text is copied before the shader programs are released and reported only after the
    // clean-up, so a shader error still leaves the editor detached.
    const std::string error = render.GetLastShaderError();
    render.ReleaseShaderPrograms();
    gFunction->SetRenderContext(nullptr);
    if (!error.empty())
        state.SkipWithError(error.c_str());
}
BENCHMARK(BM_OpenGLFrameFunction72)->Unit(benchmark::kMillisecond);

// Writes one parameter element per name, using the name as its title too. Names go into the XML
// unescaped, so they must not contain quotes, ampersands or angle brackets.
std::string Params(const std::vector<std::string>& inNames)
{
    std::string text;
    for (const std::string& name : inNames)
        text += "<multiple_params param=\"" + name + "\" title=\"" + name + "\"/>";
    return text;
}
} // namespace

int main(int argc, char** argv)
{
    // Declared first so that JUCE outlives the components created below.
    juce::ScopedJuceInitialiser_GUI juce;
    RegisterControlWidgets();
    ParameterModel model;
    std::vector<std::string> names;
    // X runs evenly from 0 to 1 over the 32 points, and Y follows a sine between 0.1 and 0.9, so
    // neighbouring segments differ in slope.
    for (int i = 0; i < 32; ++i)
    {
        names.push_back("X" + std::to_string(i));
        model.Add({names.back(), names.back(), {}, static_cast<float>(i) / 31.0f, static_cast<float>(i) / 31.0f});
        names.push_back("Y" + std::to_string(i));
        const float level = 0.5f + 0.4f * static_cast<float>(std::sin(i * 0.7));
        model.Add({names.back(), names.back(), {}, level, level});
    }
    // 32 points have 31 segments between them, hence one curve value fewer; the values alternate
    // between 0.3 and 0.7.
    for (int i = 0; i < 31; ++i)
    {
        names.push_back("C" + std::to_string(i));
        const float curve = i % 2 == 0 ? 0.3f : 0.7f;
        model.Add({names.back(), names.back(), {}, curve, curve});
    }
    std::vector<std::string> items;
    for (int i = 0; i < 32; ++i)
        items.push_back(std::to_string(i));
    names.push_back("EnvelopLastActivePointIndex");
    model.Add({names.back(), names.back(), items, 1.0f, 1.0f});
    const int dataId = model.Add({"function-data", "function-data", {}, 0.0f, 0.0f});
    // 868 bytes are a 4-byte count plus 72 records of three floats: 4 + 72 * 12. The block filled
    // below must keep this size.
    model.SetDataSize(dataId, 868);

    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_envelope_bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path gui = folder / "gui.xml";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before BuildUI reads it. The two editors, each 300 high, fill the root's 600.
    std::ofstream(gui)
        << "<rootnode><components x=\"0\" y=\"0\"><multisegment title=\"Env\" x=\"0\" y=\"0\" w=\"800\" h=\"300\" "
           "segment-color=\"FF20C0FF\" max-points=\"32\" widgets-scale=\"0.4\">"
        << Params(names) << "</multisegment><functioneditor title=\"F\" x=\"0\" y=\"300\" w=\"800\" h=\"300\">"
        << Params({"function-data"}) << "</functioneditor></components></rootnode>";
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(800, 600);
    // Built on root and model, which are declared earlier and therefore outlive it.
    ModelUIBuilder builder(&root, model);
    if (!builder.BuildUI(gui.string(), {}, {}, true, nullptr))
    {
        std::fprintf(stderr, "%s\n", builder.GetLastError().c_str());
        return 1;
    }
    // The names must match the titles in the XML above, and the casts must name the classes its
    // elements create.
    gEnvelope = dynamic_cast<Envelopes::BasicMultiPointEnvelopEditor*>(builder.FindComponent("Env"));
    gFunction = dynamic_cast<Envelopes::ParamDataFunctionEditor*>(builder.FindComponent("F"));
    std::vector<std::uint8_t> block(868, 0);
    const std::uint32_t count = 72;
    std::memcpy(block.data(), &count, 4);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const Envelopes::FunctionRecord record{static_cast<float>(i) / 71.0f,
                                               0.5f + 0.45f * static_cast<float>(std::sin(i * 0.4)),
                                               i % 3 == 0 ? 0.5f : 0.8f};
        // Records follow the count without gaps: record 2 starts at byte 28, and the last one
        // fills bytes 856 to 867.
        std::memcpy(block.data() + 4 + i * sizeof(record), &record, sizeof(record));
    }
    model.SetData(dataId, block.data(), block.size(), true);
    return kyvbench::RunBenchmarksOnGLThread(argc, argv, gContext);
}
