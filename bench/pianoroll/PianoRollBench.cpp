// The free piano roll at its note limit: 1,024 notes on 128 rows over 64
// steps, painted in software, and dragged (every note selected) by the mouse.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "widgets/Button.h"
#include "widgets/FreePianoRoll.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;

namespace
{
using Roll = FreePianoRoll<1024>;
Roll* gRoll = nullptr;

juce::MouseEvent At(float inX, float inY, juce::ModifierKeys inMods, juce::Point<float> inDown)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {inX, inY}, inMods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, gRoll, gRoll, now, inDown, now, 1, false);
}

void BM_PaintRoll1024(benchmark::State& state)
{
    juce::Image image(juce::Image::ARGB, gRoll->getWidth(), gRoll->getHeight(), true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g(image);
        gRoll->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(1, 1));
    }
}
BENCHMARK(BM_PaintRoll1024)->Unit(benchmark::kMillisecond);

void BM_DragRoll1024(benchmark::State& state)
{
    // Press inside note 0 (step 0, pitch 2: the third row from the bottom),
    // then alternate drag positions so that each event moves all notes.
    const float sw = gRoll->StepWidth();
    const float y = static_cast<float>(gRoll->getHeight()) - gRoll->RowHeight() * 2.5f;
    const juce::Point<float> down{sw * 0.25f, y};
    gRoll->mouseDown(At(down.x, down.y, juce::ModifierKeys::leftButtonModifier, down));
    int i = 0;
    for (auto _ : state)
    {
        const float x = down.x + sw * static_cast<float>(1 + (i++ % 3));
        gRoll->mouseDrag(At(x, y + gRoll->RowHeight() * 2.0f, juce::ModifierKeys::leftButtonModifier, down));
        benchmark::DoNotOptimize(gRoll->GetActiveNotes().mCount);
    }
    const bool dragged = gRoll->IsDragging();
    // Back to the start before the release, so the next run finds the notes.
    gRoll->mouseDrag(At(down.x, down.y, juce::ModifierKeys::leftButtonModifier, down));
    gRoll->mouseUp(At(down.x, down.y, {}, down));
    if (!dragged)
        state.SkipWithError("the press found no note");
    if (gRoll->GetNotes().mCount != 1024)
        state.SkipWithError("the drag lost notes");
}
BENCHMARK(BM_DragRoll1024)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    RegisterControlWidgets();
    ParameterModel model;
    const int dataId = model.Add({"Notes", "Notes", {}, 0.0f, 0.0f});
    model.SetDataSize(dataId, Roll::kBlockSize);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kyv_pianoroll_bench";
    std::filesystem::create_directories(folder);
    const std::filesystem::path gui = folder / "gui.xml";
    std::ofstream(gui)
        << "<rootnode><components x=\"0\" y=\"0\"><freepianoroll title=\"P\" x=\"0\" y=\"0\" w=\"1024\" h=\"640\" "
           "track-max-length=\"64\"><multiple_params param=\"Notes\" title=\"Data\"/>"
           "</freepianoroll></components></rootnode>";
    ViewComp root("JUCED_VIEW_COMP");
    root.setSize(1024, 640);
    ModelUIBuilder builder(&root, model);
    if (!builder.BuildUI(gui.string(), {}, {}, true, nullptr))
    {
        std::fprintf(stderr, "%s\n", builder.GetLastError().c_str());
        return 1;
    }
    gRoll = dynamic_cast<Roll*>(builder.FindComponent("P"));
    // 1,024 selected notes, eight per row over 128 rows, half a step long
    // with room between them, so a drag of a few steps keeps them all.
    Roll::Notes notes;
    for (std::uint32_t i = 0; i < 1024; ++i)
    {
        FreePianoRollNote& note = notes.mNotes[notes.mCount++];
        note.mStart = static_cast<float>((i % 8) * 6);
        note.mLength = 0.5f;
        note.mPitch = static_cast<std::uint8_t>(i / 8);
        note.mRequestedPitch = note.mPitch;
        note.mVelocity = static_cast<std::uint8_t>(1 + i % 127);
        note.SetSelected(true);
    }
    // Pitches from 2 up, so that a drag two rows down still fits the grid.
    for (std::uint32_t i = 0; i < 1024; ++i)
        notes.mNotes[i].mPitch = notes.mNotes[i].mRequestedPitch =
            static_cast<std::uint8_t>(std::min<std::uint32_t>(127, 2 + i / 8));
    gRoll->SetNotes(notes);
    if (gRoll->NoteAt(
            {gRoll->StepWidth() * 0.25f, static_cast<float>(gRoll->getHeight()) - gRoll->RowHeight() * 2.5f}) < 0)
    {
        std::fprintf(stderr, "no note under the press\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
