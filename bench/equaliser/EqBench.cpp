// The five-band equaliser editor's response: coefficients of every band and
// the smoothed curve over one column per pixel (what a parameter change
// costs before the repaint), and the software stroke and fill of the stored
// paths (what the repaint itself costs).
#include "widgets/ParamEQEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
// Makes a low shelf, three peaks and a high shelf, all switched on, ordered from low to high
// frequency.
std::vector<EqResponse::Band> FiveBands(const EqResponse::Axis& inAxis)
{
    std::vector<EqResponse::Band> bands(5);
    const float frequencies[] = {0.15f, 0.35f, 0.5f, 0.65f, 0.85f};
    const float gains[] = {0.8f, 0.3f, 0.7f, 0.4f, 0.9f};
    for (std::size_t b = 0; b < bands.size(); ++b)
    {
        EqResponse::Band& band = bands[b];
        band.mType = b == 0 ? EqResponse::BandType::kLowShelf
                            : (b == 4 ? EqResponse::BandType::kHighShelf : EqResponse::BandType::kPeak);
        band.mFrequency = frequencies[b];
        band.mGain = gains[b];
        band.mOn = 1;
        // Comes last because BandFrequency is given the band itself, with its type and position
        // already set.
        band.mHz = static_cast<float>(inAxis.BandFrequency(band, band.mFrequency));
    }
    return bands;
}

// The height is two thirds of the width in integer arithmetic: 590 gives 393.
EqResponse::Axis AxisOf(int inWidth)
{
    EqResponse::Axis axis;
    axis.mWidth = inWidth;
    axis.mHeight = inWidth * 2 / 3;
    return axis;
}

void EqResponseRebuild(benchmark::State& ioState)
{
    const EqResponse::Axis axis = AxisOf(static_cast<int>(ioState.range(0)));
    std::vector<EqResponse::Band> bands = FiveBands(axis);
    juce::Path curve;
    juce::Path fill;
    for (auto _ : ioState)
    {
        // Coefficients come first because the curve is built from the bands they are stored in.
        // Both steps are repeated in the loop, as a parameter change needs both.
        EqResponse::ComputeCoefficients(bands, EqResponse::QFactor(12, 20000), false);
        EqResponse::BuildCurve(axis, bands, curve, fill);
        benchmark::DoNotOptimize(curve.getBounds());
    }
}
BENCHMARK(EqResponseRebuild)->Arg(300)->Arg(590)->Arg(1200)->Unit(benchmark::kMicrosecond);

void EqResponsePaint(benchmark::State& ioState)
{
    const EqResponse::Axis axis = AxisOf(static_cast<int>(ioState.range(0)));
    std::vector<EqResponse::Band> bands = FiveBands(axis);
    EqResponse::ComputeCoefficients(bands, EqResponse::QFactor(12, 20000), false);
    juce::Path curve;
    juce::Path fill;
    // Built once outside the loop, so only drawing is timed.
    EqResponse::BuildCurve(axis, bands, curve, fill);
    juce::Image image(juce::Image::ARGB, axis.mWidth, axis.mHeight, true, juce::SoftwareImageType());
    for (auto _ : ioState)
    {
        // The image is not cleared between rounds, so each one blends over the last; the pixels
        // drawn stay the same in number.
        juce::Graphics g(image);
        g.setColour(juce::Colour(0xFFFF8000u));
        g.strokePath(curve, juce::PathStrokeType(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // Alpha 0x33 is 51 of 255, a fifth, so the fill takes the blending path while the stroke's
        // colour is opaque.
        g.setColour(juce::Colour(0x33FF8000u));
        g.fillPath(fill);
    }
}
BENCHMARK(EqResponsePaint)->Arg(300)->Arg(590)->Arg(1200)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
