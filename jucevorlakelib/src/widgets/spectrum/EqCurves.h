// The response curves the EQ spectrum computes itself, in dB per frequency:
// a low shelf, a bell and a high shelf (each shelf with a companion bell that
// its curve parameter deepens), or a low-pass and high-pass pair.
#pragma once

#include <vector>

namespace Vorlake::JuceVorlakeLib::EqCurves
{
enum SectionType
{
    kBell,
    kLowShelf,
    kHighShelf
};
struct Section
{
    SectionType mType = kBell;
    float mFrequency = 1000.0f;
    float mQ = 0.70710677f;
    float mGainDb = 0.0f;
};

// The gain in dB of one analog section at a frequency.
float SectionDb(const Section& inSection, float inFrequency);

// Plain band values and normalised shape values of the three EQ bands.
struct EqBands
{
    float mLowFrequency = 100.0f;
    float mLowGainDb = 0.0f;
    float mLowCurve = 0.0f; // normalised
    float mBellFrequency = 1000.0f;
    float mBellGainDb = 0.0f;
    float mBellQ = 0.5f; // normalised
    float mHighFrequency = 8000.0f;
    float mHighGainDb = 0.0f;
    float mHighCurve = 0.0f; // normalised
};
// The five sections of the bands.
std::vector<Section> EqSections(const EqBands& inBands);
// The bell's Q of a normalised value: 0.1 at 0, 12 at 1, exponential between.
float BellQ(float inNormalised);
void ComputeEq(const EqBands& inBands, const std::vector<float>& inFrequencies, std::vector<float>& outDb);

struct FilterPair
{
    float mLowPassFrequency = 20000.0f;
    float mLowPassResonance = 0.0f; // normalised
    bool mLowPassActive = true;     // below the top of its range
    float mHighPassFrequency = 20.0f;
    float mHighPassResonance = 0.0f; // normalised
    bool mHighPassActive = true;     // above the bottom of its range
};
void ComputeFilters(const FilterPair& inFilters, const std::vector<float>& inFrequencies, std::vector<float>& outDb);
} // namespace Vorlake::JuceVorlakeLib::EqCurves
