// A 61-key soft keyboard (notes 36..96, 36 white keys cloned from a white
// and a black template) on 1000 x 160 pixels, built from a GUI file against
// a parameter model and painted into one picture per round. The playing
// round presses a chord of three keys and releases the previous one first,
// as notes arriving from a host would.
#include "../sliders/SliderBenchScene.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace
{
struct Scene : SliderBench::SceneBase
{
    Scene()
    {
        for (int i = 0; i < 61; ++i)
        {
            const std::string name = "Key" + std::to_string(i);
            mModel.Add({name, name, {}, 0.0f, 0.0f});
        }
        BuildComponents(R"(<soft-keyboard title="KB" x="0" y="0" w="1000" h="160" param="Key0" nb-keys="61"
                               first-midi-note="36">
                             <ibutton title="KB White Key Template" x="0" y="0" w="26" h="160" bg-color="FFF0F0F0"
                                      active-bg-color="FFA0C0F0" border-color="FF303030" border-thickness="1"/>
                             <ibutton title="KB Black Key Template" x="0" y="0" w="16" h="100" bg-color="FF202020"
                                      active-bg-color="FF4060C0"/>
                           </soft-keyboard>)",
                        "kyv_keyboard_bench.xml");
    }
};

void PaintRounds(benchmark::State& ioState, bool inPlaying)
{
    Scene scene;
    juce::Image image(juce::Image::ARGB, 1000, 160, true, juce::SoftwareImageType());
    int round = 0;
    for (auto _ : ioState)
    {
        if (inPlaying)
        {
            for (int k = 0; k < 3; ++k)
            {
                scene.mModel.SetValue((round * 7 + k * 4) % 61, 0.0f, true);
                scene.mModel.SetValue(((round + 1) * 7 + k * 4) % 61, 0.8f, true);
            }
            ++round;
        }
        juce::Graphics g(image);
        scene.mRoot->paintEntireComponent(g, true);
        benchmark::DoNotOptimize(image.getPixelAt(50, 50));
    }
    ioState.SetItemsProcessed(ioState.iterations());
}

void BM_Paint61KeySoftKeyboard(benchmark::State& ioState)
{
    PaintRounds(ioState, false);
}
BENCHMARK(BM_Paint61KeySoftKeyboard)->Unit(benchmark::kMicrosecond);

void BM_Paint61KeySoftKeyboardPlaying(benchmark::State& ioState)
{
    PaintRounds(ioState, true);
}
BENCHMARK(BM_Paint61KeySoftKeyboardPlaying)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
